/*
 * Turns the main part of a .docx package into table rows by streaming its XML through expat.
 * readDocxData takes the part out of the zip and feeds it in pieces; the C callbacks pass each
 * event to one BodyCollector, which tracks open elements, nested tables and the current paragraph,
 * and adds rows as paragraphs and table rows close. A refusal stops the parser from within a
 * callback, so its reason is read from the collector once XML_Parse has failed. The collector
 * needs its parser pointer before parsing starts.
 */
#include "import/office/docx_reader.h"

#include "import/office/reader_support.h"
#include "import/office/zip_archive.h"
#include "workspace/text_rules.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace veltrana {

namespace {

constexpr std::string_view WordNamespace
        = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Documents saved in the strict variant of the format use this namespace with the same local
// names, so both count as Word elements.
constexpr std::string_view StrictWordNamespace = "http://purl.oclc.org/ooxml/wordprocessingml/main";
constexpr std::string_view MarkupCompatibilityNamespace
        = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Element names arrive as "namespace|local".
struct ElementName
{
    bool word = false;
    bool markupCompatibility = false;
    std::string_view local;
};

ElementName splitName(const XML_Char *name)
{
    const std::string_view full(name);
    // The last bar is the separator, since a local name cannot contain one. The views in the
    // result point into expat's string and hold only during the callback.
    const std::size_t bar = full.rfind('|');
    ElementName result;
    if (bar == std::string_view::npos) {
        result.local = full;
        return result;
    }
    const std::string_view space = full.substr(0, bar);
    result.word = space == WordNamespace || space == StrictWordNamespace;
    result.markupCompatibility = space == MarkupCompatibilityNamespace;
    result.local = full.substr(bar + 1);
    return result;
}

// One level of table nesting: the row being read and the cell being read.
struct TableLevel
{
    std::vector<std::string> cells;
    std::string cell;
    // Tells a cell with an empty first paragraph from one with no paragraph yet, which the text
    // alone cannot.
    bool cellHasParagraph = false;
    // True between the cell's start and end tags; it decides whether a paragraph or a nested row
    // goes into this cell.
    bool inCell = false;
};

class BodyCollector
{
public:
    explicit BodyCollector(const ReadLimits &limits) : rows(limits) { }

    DocumentRows rows;
    bool refused = false;          // a document type declaration was found
    XML_Parser parser = nullptr;   // the parser feeding this collector, stopped on a refusal

    void start(const XML_Char *rawName)
    {
        const ElementName name = splitName(rawName);
        // Pushed before any early return, skipped elements included, so that each end tag finds
        // its own entry to pop. Elements outside Word's namespaces go in as empty names and cannot
        // pass for a Word parent.
        m_stack.emplace_back(name.word ? name.local : std::string_view());
        // The depth counts open elements from the skipped one down: a drawing sets 1, its child
        // makes it 2, the child's end gives 1 and the drawing's end 0, where reading resumes.
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            return;
        }
        // Fallback offers an alternative to the content in Choice; reading both could give the
        // same text twice.
        if (name.markupCompatibility && name.local == "Fallback") {
            m_skipDepth = 1;
            return;
        }
        if (!name.word)
            return;
        const std::string_view local = name.local;
        // Ruby (rt) is the small reading text above its base text, not part of the line.
        if (local == "txbxContent" || local == "drawing" || local == "pict" || local == "object"
                || local == "delText" || local == "instrText" || local == "footnoteReference"
                || local == "endnoteReference" || local == "commentReference" || local == "rt") {
            m_skipDepth = 1;
        } else if (local == "p") {
            m_paragraph.clear();
        } else if (local == "t") {
            m_inText = true;
        } else if (local == "tbl") {
            m_tables.emplace_back();
        } else if (local == "tr") {
            if (!m_tables.empty())
                m_tables.back().cells.clear();
        } else if (local == "tc") {
            if (!m_tables.empty()) {
                TableLevel &level = m_tables.back();
                level.cell.clear();
                level.cellHasParagraph = false;
                level.inCell = true;
            }
        } else if (parentIs("r")) {
            // Only a tab inside a run is a character. The same element name under a paragraph's
            // properties defines a tab stop and must add nothing.
            if (local == "tab")
                m_paragraph += '\t';
            else if (local == "br" || local == "cr")
                m_paragraph += '\n';
            else if (local == "noBreakHyphen")
                m_paragraph += '-';
        }
    }

    void end()
    {
        // A copy, not a reference, because the entry is popped before the name is used.
        const std::string local = m_stack.empty() ? std::string() : m_stack.back();
        if (!m_stack.empty())
            m_stack.pop_back();
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return;
        }
        if (local == "t") {
            m_inText = false;
        } else if (local == "p") {
            endParagraph();
        } else if (local == "tc") {
            if (!m_tables.empty()) {
                TableLevel &level = m_tables.back();
                // Asked before the cell is stored, so an overlong row is refused while it grows
                // and not only at its end tag.
                if (!rows.roomForCell(level.cells.size()))
                    return stop();
                level.cells.push_back(std::move(level.cell));
                level.cell.clear();
                // From here until the next cell opens, paragraphs no longer go to this level.
                level.inCell = false;
            }
        } else if (local == "tr") {
            endRow();
        } else if (local == "tbl") {
            if (!m_tables.empty())
                m_tables.pop_back();
        }
    }

    void text(const XML_Char *data, int length)
    {
        // Expat may hand over one element's text in several calls, so it is appended. Indentation
        // between elements arrives here as well and is dropped, as no text element is open.
        if (m_inText && m_skipDepth == 0)
            m_paragraph.append(data, std::size_t(length));
    }

private:
    void stop()
    {
        // XML_FALSE makes the stop final: XML_Parse returns an error, and readDocxData finds the
        // reason in the collector. Expat may still deliver a callback or so after this.
        if (parser)
            XML_StopParser(parser, XML_FALSE);
    }

    void addRow(std::vector<Text> &&row)
    {
        if (!rows.add(std::move(row)))
            stop();
    }

    bool parentIs(std::string_view local) const
    {
        // The top entry is the element just opened, so its parent is the one below. This holds
        // only when called from start(), after the push.
        return m_stack.size() >= 2 && m_stack[m_stack.size() - 2] == local;
    }

    // Text that belongs to the cell of the innermost table, if any.
    void appendToCell(TableLevel &level, std::string_view text)
    {
        // The flag, not the text, decides on the line feed, so empty paragraphs keep their line:
        // "a", "" and "b" become "a\n\nb".
        if (level.cellHasParagraph)
            level.cell += '\n';
        level.cell += trimWhiteSpace(text);
        level.cellHasParagraph = true;
    }

    void endParagraph()
    {
        // When a nested table closes, the enclosing level is last again with its cell still open,
        // so text after the nested table goes on in the outer cell.
        if (!m_tables.empty() && m_tables.back().inCell) {
            appendToCell(m_tables.back(), m_paragraph);
        } else {
            // A body paragraph: each of its lines is a row, cut like a pasted line.
            std::size_t start = 0;
            // The body runs at least once, so an empty paragraph still makes one addRow call.
            // "a\nb" makes two, and a break at the very end adds a last, empty line.
            for (;;) {
                const std::size_t end = m_paragraph.find('\n', start);
                addRow(splitPastedLine(std::string_view(m_paragraph)
                                               .substr(start,
                                                       end == std::string::npos ? std::string::npos
                                                                                : end - start)));
                if (end == std::string::npos)
                    break;
                start = end + 1;
            }
        }
        m_paragraph.clear();
    }

    void endRow()
    {
        if (m_tables.empty())
            return;
        TableLevel &level = m_tables.back();
        // The enclosing level must have an open cell to receive the line. With "a" already in that
        // cell, a nested row of "x" and "y" makes it "a\nx\ty".
        if (m_tables.size() >= 2 && m_tables[m_tables.size() - 2].inCell) {
            // A row of a nested table becomes one line of the enclosing cell.
            std::string line;
            for (std::size_t i = 0; i < level.cells.size(); ++i) {
                if (i > 0)
                    line += '\t';
                line += trimWhiteSpace(level.cells[i]);
            }
            appendToCell(m_tables[m_tables.size() - 2], line);
        } else {
            std::vector<Text> row;
            row.reserve(level.cells.size());
            // Each paragraph was trimmed when it was added, but the line feeds joining empty ones
            // remain: "", "a" and "" give "\na\n", which this trim turns into "a".
            for (const std::string &cell : level.cells)
                row.emplace_back(trimWhiteSpace(cell));
            addRow(std::move(row));
        }
        level.cells.clear();
    }

    std::vector<std::string> m_stack;   // local names of Word elements (empty for others)
    // Outermost table first; the last entry is the one being read.
    std::vector<TableLevel> m_tables;
    // One buffer is enough because a paragraph can sit inside another only through a text box, and
    // text box content is skipped. Were it read, its paragraphs would wipe the outer one.
    std::string m_paragraph;
    int m_skipDepth = 0;
    bool m_inText = false;
};

void XMLCALL onStart(void *user, const XML_Char *name, const XML_Char **)
{
    static_cast<BodyCollector *>(user)->start(name);
}
void XMLCALL onEnd(void *user, const XML_Char *)
{
    static_cast<BodyCollector *>(user)->end();
}
void XMLCALL onText(void *user, const XML_Char *data, int length)
{
    static_cast<BodyCollector *>(user)->text(data, length);
}

void XMLCALL onDoctype(void *user, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    auto *collector = static_cast<BodyCollector *>(user);
    // Entities are declared in a document type declaration, so stopping here also keeps a small
    // part from expanding into a huge text. The flag lets readDocxData name this cause instead of
    // expat's general message.
    collector->refused = true;
    XML_StopParser(collector->parser, XML_FALSE);
}

struct ParserDeleter
{
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// The main document part named by the package relationships, or the usual one.
std::string mainPartName(const ZipArchive &archive, const ReadLimits &limits)
{
    const std::string usual = "word/document.xml";
    // The usual name wins whenever it exists; the relationships are read only without it. Each
    // failure below returns that same name, which the caller then fails to find and reports as
    // Damaged.
    if (archive.find(usual))
        return usual;
    const ZipEntry *relationships = archive.find("_rels/.rels");
    std::string xml;
    if (!relationships
            || archive.read(*relationships,
                       std::min<std::uint64_t>(limits.maxInflatedBytes, 1 << 20), xml, nullptr)
                    != ZipStatus::Ok)
        return usual;
    // <Relationship Type=".../officeDocument" Target="/word/document2.xml"/>
    const std::size_t type = xml.find("/officeDocument\"");
    // The closing quote in the search matters: relationship types also contain "/officeDocument/"
    // in the middle of their path, and only the main part's type ends with the word.
    if (type == std::string::npos)
        return usual;
    // Cutting out the whole element lets Target stand before or after Type.
    const std::size_t open = xml.rfind('<', type);
    const std::size_t close = xml.find('>', type);
    if (open == std::string::npos || close == std::string::npos)
        return usual;
    const std::string element = xml.substr(open, close - open);
    const std::size_t target = element.find("Target=\"");
    if (target == std::string::npos)
        return usual;
    // 8 is the length of Target=" with its quote.
    const std::size_t valueStart = target + 8;
    const std::size_t valueEnd = element.find('"', valueStart);
    std::string name = element.substr(
            valueStart, valueEnd == std::string::npos ? std::string::npos : valueEnd - valueStart);
    // A target with a leading slash counts from the package root, while zip members are named
    // without one: "/word/document2.xml" becomes "word/document2.xml".
    while (!name.empty() && name.front() == '/')
        name.erase(0, 1);
    return name;
}

}   // namespace

ImportResult readDocxData(std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        const ReadLimits &limits)
{
    if (limits.stopRequested())
        return stoppedError(path);
    if (bytes.empty())
        return makeError(ImportErrorKind::Damaged, path, "the file is empty");
    // An encrypted package is a compound file and not a zip, so this must precede the open below,
    // which would report it as no archive.
    if (looksLikeEncryptedPackage(bytes))
        return makeError(ImportErrorKind::PasswordProtected, path, "the document is encrypted");
    ZipArchive archive;
    std::string detail;
    const ZipStatus opened = archive.open(bytes, &detail);
    if (opened != ZipStatus::Ok)
        return toImportError(opened, path, detail.empty() ? "not a zip archive" : detail);
    const ZipEntry *entry = archive.find(mainPartName(archive, limits));
    if (!entry)
        return makeError(ImportErrorKind::Damaged, path, "no word/document.xml in the package");
    std::string xml;
    const ZipStatus status
            = archive.read(*entry, limits.maxInflatedBytes, xml, &detail, limits.stop);
    if (status != ZipStatus::Ok)
        return toImportError(status, path, detail);

    // Declared before the parser so that it is destroyed after it; the parser holds a pointer to
    // it.
    BodyCollector collector(limits);
    // The bar must match the one splitName looks for. The null encoding leaves the choice to the
    // document's own declaration.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreateNS(nullptr, '|'));
    if (!parser)
        return makeError(ImportErrorKind::TooLarge, path, "out of memory");
    collector.parser = parser.get();
    XML_SetUserData(parser.get(), &collector);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);
    // Parse in pieces: expat takes int lengths.
    const std::size_t chunk = 1 << 20;
    // A text of 2.5 MiB goes in as 1, 1 and 0.5 MiB, the third marked last. An empty text still
    // makes one call of length 0, which expat rejects for having no root element. A stop request
    // waits for one piece at most.
    for (std::size_t offset = 0;; offset += chunk) {
        if (limits.stopRequested())
            return stoppedError(path);
        const std::size_t length = std::min(chunk, xml.size() - std::min(offset, xml.size()));
        const bool last = offset + length >= xml.size();
        if (XML_Parse(parser.get(), xml.data() + std::min(offset, xml.size()), int(length),
                    last ? XML_TRUE : XML_FALSE)
                != XML_STATUS_OK) {
            // A stop from a callback looks to expat like any other error, so the collector's own
            // reasons are looked at first; only then is it a fault in the XML, reported with its
            // line.
            if (!collector.rows.refusal().empty())
                return makeError(ImportErrorKind::TooLarge, path, collector.rows.refusal());
            if (collector.refused)
                return makeError(ImportErrorKind::Damaged, path,
                        "document type declarations are not accepted in word/document.xml");
            return makeError(ImportErrorKind::Damaged, path,
                    std::string("word/document.xml line ")
                            + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": "
                            + XML_ErrorString(XML_GetErrorCode(parser.get())));
        }
        if (last)
            break;
    }
    // Catches a request raised during the last piece, after the loop's own check.
    if (limits.stopRequested())
        return stoppedError(path);

    ImportedBook book;
    ImportedSheet sheet;
    sheet.name = path.stem().string();
    sheet.table = collector.rows.takeTable();
    book.sheets.push_back(std::move(sheet));
    return book;
}

ImportResult readDocx(const std::filesystem::path &path, const ReadLimits &limits)
{
    return readFileWith(path, limits,
            [&](std::span<const std::uint8_t> bytes) { return readDocxData(bytes, path, limits); });
}

}   // namespace veltrana

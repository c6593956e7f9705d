/*
 * Turns bytes holding a web page or an XML spreadsheet into an imported book. readMarkupTableData
 * picks the branch by the content's signature, not by the file's name. Both branches collect
 * PlacedText values with zero-based rows and columns, from which tableFromPlacedTexts makes the
 * tables. A web page is decoded first and then scanned by hand in one forward pass; XML goes
 * undecoded to Expat, whose callbacks fill one shared state object. Both poll the stop flag and
 * give up with a stopped error once it has risen.
 */
#include "import/office/xls_markup_reader.h"

#include "import/office/document_kind.h"
#include "import/office/number_format.h"
#include "import/office/reader_support.h"
#include "import/office/stop_check.h"
#include "import/office/text_decoding.h"
#include "workspace/text_rules.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

namespace veltrana {

namespace {

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters stay as they are and
// positions in the result match those in the input.
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// ---- web pages ----

// An entity's ';' comes at most this many characters after its '&'.
constexpr std::size_t EntityReach = 10;

// Where the end tag "</name" (name in lower case) next starts from position from on, ignoring the
// case of its letters.
std::size_t findEndTag(std::string_view html, std::string_view name, std::size_t from)
{
    for (std::size_t at = html.find("</", from); at != std::string_view::npos;
            at = html.find("</", at + 2)) {
        // Near the end of the page substr gives a shorter piece, so the sizes are compared before
        // the letters.
        const std::string_view candidate = html.substr(at + 2, name.size());
        if (candidate.size() == name.size() && lowered(candidate) == name)
            return at;
    }
    return std::string_view::npos;
}

// Takes the name without its '&' and ';'. Both "#65" and "#x41" append "A". A name not listed is
// put back as it was written, so "&foo;" stays in the text.
void appendEntity(std::string_view name, std::string &out)
{
    if (name.starts_with("#")) {
        std::uint32_t value = 0;
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const char *first = name.data() + (hex ? 2 : 1);
        const auto result = std::from_chars(first, name.data() + name.size(), value, hex ? 16 : 10);
        // A reference without digits, with a number too large for 32 bits or with the value 0
        // appends nothing. The non-breaking space becomes a plain one, so that it collapses and is
        // trimmed like other spaces.
        if (result.ec == std::errc() && value > 0)
            appendUtf8(out, value == 0xA0 ? U' ' : char32_t(value));
        return;
    }
    if (name == "amp")
        out += '&';
    else if (name == "lt")
        out += '<';
    else if (name == "gt")
        out += '>';
    else if (name == "quot")
        out += '"';
    else if (name == "apos")
        out += '\'';
    else if (name == "nbsp")
        out += ' ';
    else {
        out += '&';
        out += name;
        out += ';';
    }
}

// The value of a numeric attribute such as colspan="3" inside a tag's text.
int attributeNumber(std::string_view tag, std::string_view name)
{
    // The name must be in lower case, as the tag was lowered before.
    const std::size_t at = tag.find(name);
    if (at == std::string_view::npos)
        return 1;
    std::size_t i = at + name.size();
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '=' || tag[i] == '"' || tag[i] == '\''))
        ++i;
    int value = 1;
    // from_chars leaves value at 1 when it finds no number or one too large for an int. The clamp
    // turns colspan="0" into 1 and colspan="5000" into 1000, which bounds how far one cell can
    // move the column.
    std::from_chars(tag.data() + i, tag.data() + tag.size(), value);
    return std::clamp(value, 1, 1000);
}

// Finds table cells without building a tree. read() splits the page into tags, entities and text;
// tagSeen() moves the row and column and opens cells, addText() fills the open cell, and endCell()
// stores it. Rows count on through the whole page, so a second table lands below the first. An
// object reads one page only, because its position is not reset.
class HtmlTableReader
{
public:
    std::vector<PlacedText> texts;

    explicit HtmlTableReader(const ReadLimits &limits) : m_stop(limits) { }

    // False when the stop flag rose before the end.
    bool read(std::string_view html)
    {
        std::size_t i = 0;
        while (i < html.size()) {
            if (m_stop.requested())
                return false;
            if (html[i] == '<') {
                // A comment may hold '>' and whole tags, so it is skipped to its own end mark. One
                // that is never closed takes the rest of the page with it.
                if (html.substr(i, 4) == "<!--") {
                    const std::size_t end = html.find("-->", i + 4);
                    i = end == std::string_view::npos ? html.size() : end + 3;
                    continue;
                }
                const std::size_t end = html.find('>', i + 1);
                // A '<' without any '>' after it ends the scan; the cell open at that point is
                // still stored below.
                if (end == std::string_view::npos)
                    break;
                const std::string tag = lowered(html.substr(i + 1, end - i - 1));
                i = end + 1;
                const bool closing = !tag.empty() && tag[0] == '/';
                std::size_t nameEnd = closing ? 1 : 0;
                while (nameEnd < tag.size()
                        && std::isalnum(static_cast<unsigned char>(tag[nameEnd])))
                    ++nameEnd;
                const std::string name = tag.substr(closing ? 1 : 0, nameEnd - (closing ? 1 : 0));
                if (!closing && (name == "script" || name == "style")) {
                    // Skipped up to its end tag, searched from here on only.
                    const std::size_t close = findEndTag(html, name, i);
                    // The position stays on the end tag, which the next turn reads as an ordinary
                    // closing tag.
                    i = close == std::string_view::npos ? html.size() : close;
                    continue;
                }
                tagSeen(name, closing, tag);
                continue;
            }
            // The search starts one character on, so a '&' that begins no entity is taken as text
            // together with what follows it, and the scan moves forward on each turn.
            const std::size_t next = html.find_first_of("<&", i + 1);
            const std::size_t stop = next == std::string_view::npos ? html.size() : next;
            if (html[i] == '&') {
                // An entity is short: look for its end only a few characters on.
                const std::size_t semicolon = html.substr(i, EntityReach + 1).find(';');
                // In "&nbsp;" the semicolon is at 5: the name is the 4 characters after the '&',
                // and the scan goes on 6 characters later.
                if (semicolon != std::string_view::npos) {
                    if (m_inCell) {
                        std::string entity;
                        appendEntity(html.substr(i + 1, semicolon - 1), entity);
                        // Goes through addText like other text, so that several "&nbsp;" in a row
                        // shrink to one space.
                        addText(entity);
                    }
                    i += semicolon + 1;
                    continue;
                }
            }
            if (m_inCell)
                addText(html.substr(i, stop - i));
            i = stop;
        }
        // The page may end inside a cell, whose text would otherwise be lost.
        endCell();
        return true;
    }

private:
    // Makes one space of a run of white space and drops it at the start of a cell or after a line
    // break: "a", a line feed and two spaces, then "b" give "a b". It looks at the end of m_cell,
    // so a run split over several calls shrinks too.
    void addText(std::string_view text)
    {
        for (const char c : text) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                if (!m_cell.empty() && m_cell.back() != ' ' && m_cell.back() != '\n')
                    m_cell += ' ';
            } else {
                m_cell += c;
            }
        }
    }
    void endCell()
    {
        // Called for tags that may or may not follow an open cell, so it must do nothing outside
        // one.
        if (!m_inCell)
            return;
        const std::string_view text = trimWhiteSpace(m_cell);
        if (!text.empty())
            texts.push_back({ m_row, m_column, Text(text) });
        // An empty cell is not stored but still takes its columns: after a cell at column 2 with
        // colspan="3", the next one goes to column 5.
        m_column += std::uint32_t(m_span);
        m_inCell = false;
        m_cell.clear();
    }
    void tagSeen(const std::string &name, bool closing, std::string_view tag)
    {
        if (name == "table") {
            if (closing) {
                endCell();
                // A stray </table> must not make the depth negative, or the next real table would
                // not reach depth 1 and its cells would be ignored.
                m_depth = std::max(0, m_depth - 1);
            } else {
                ++m_depth;
            }
            return;
        }
        if (m_depth > 1)
            return;   // nested tables read as the text of their cell
        if (name == "tr") {
            // HTML lets </td> and </tr> be left out, so an opening tag ends the cell before it as
            // well.
            endCell();
            if (!closing) {
                // The row moves on at the opening tag, and not at the first one, which takes row
                // 0. A missing </tr> therefore does no harm.
                if (m_rowStarted)
                    ++m_row;
                m_rowStarted = true;
                m_column = 0;
            }
        } else if (name == "td" || name == "th") {
            endCell();
            // Cells count only directly inside an outermost table and after a <tr>, since the
            // column is set back to 0 there.
            if (!closing && m_depth == 1 && m_rowStarted) {
                m_inCell = true;
                m_span = attributeNumber(tag, "colspan");
            }
        } else if (name == "br" && m_inCell) {
            // Spaces before the break go here; addText drops those after it.
            while (!m_cell.empty() && m_cell.back() == ' ')
                m_cell.pop_back();
            m_cell += '\n';
        }
    }

    StopCheck m_stop;
    std::uint32_t m_row = 0;
    // The column of the open cell, or of the next one when none is open.
    std::uint32_t m_column = 0;
    bool m_rowStarted = false;
    bool m_inCell = false;
    // How many columns the open cell takes; endCell() adds it to m_column.
    int m_span = 1;
    // How many tables are open at the current position.
    int m_depth = 0;
    std::string m_cell;
};

// ---- XML Spreadsheet 2003 ----

std::string_view localName(const XML_Char *name)
{
    // Drops a namespace prefix: "ss:Index" and "Index" both give "Index". The result points into
    // the given name and lives no longer than it.
    const std::string_view full(name);
    const std::size_t colon = full.rfind(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

// Expat passes names and values in turn and ends them with a null pointer, hence the steps of two.
// The value returned belongs to Expat and must be copied to outlive the callback.
const XML_Char *attribute(const XML_Char **attributes, std::string_view local)
{
    for (int i = 0; attributes[i]; i += 2)
        if (localName(attributes[i]) == local)
            return attributes[i + 1];
    return nullptr;
}

// 0 stands for an attribute that is missing, unreadable or negative. For Index, which counts from
// 1, that means no position given; for MergeAcross it means no further columns. The upper bound
// keeps the later conversion to 32 bits from wrapping.
long indexAttribute(const XML_Char **attributes, std::string_view local)
{
    const XML_Char *value = attribute(attributes, local);
    if (!value)
        return 0;
    long number = 0;
    std::from_chars(value, value + std::strlen(value), number);
    return std::clamp(number, 0L, long(ReadLimits::SheetColumns) * 64);
}

// One worksheet element, with its values placed by zero-based row and column.
struct XmlSheet
{
    std::string name;
    std::vector<PlacedText> texts;
};

// The state the Expat callbacks share. Start tags set the position where an Index is given, and
// end tags move it on, so row and column name the current cell while its data is read.
struct XmlSpreadsheet
{
    // Not owned; the document type callback needs it to stop the parse.
    XML_Parser parser = nullptr;
    std::vector<XmlSheet> sheets;
    // Set before the parser is stopped, to tell a refused document from broken XML.
    bool refused = false;
    bool inData = false;
    std::string dataType;
    std::string data;
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    // Columns taken by the current cell, itself included.
    std::uint32_t span = 1;
    bool inTable = false;

    void start(const XML_Char *rawName, const XML_Char **attributes)
    {
        const std::string_view name = localName(rawName);
        if (name == "Worksheet") {
            XmlSheet sheet;
            const XML_Char *sheetName = attribute(attributes, "Name");
            // A first worksheet without a name becomes "Sheet1".
            sheet.name = sheetName ? sheetName : "Sheet" + std::to_string(sheets.size() + 1);
            sheets.push_back(std::move(sheet));
            row = 0;
            inTable = false;
        } else if (name == "Table" && !sheets.empty()) {
            inTable = true;
            row = 0;
        } else if (name == "Row" && inTable) {
            // Index lets the file leave out empty rows: Index="5" gives row 4. Without it, the row
            // is the one the last </Row> moved to.
            if (const long index = indexAttribute(attributes, "Index"); index > 0)
                row = std::uint32_t(index - 1);
            column = 0;
        } else if (name == "Cell" && inTable) {
            if (const long index = indexAttribute(attributes, "Index"); index > 0)
                column = std::uint32_t(index - 1);
            // MergeAcross="2" gives a span of 3, so a merged cell at column 1 is followed by one
            // at column 4.
            span = 1 + std::uint32_t(indexAttribute(attributes, "MergeAcross"));
        } else if (name == "Data" && inTable) {
            inData = true;
            const XML_Char *type = attribute(attributes, "Type");
            dataType = type ? type : "String";
            data.clear();
        }
    }
    void end(const XML_Char *rawName)
    {
        const std::string_view name = localName(rawName);
        if (name == "Data" && inData) {
            inData = false;
            // The trimmed view points into this string, which has to live until the Text is made.
            std::string text = shownText();
            const std::string_view trimmed = trimWhiteSpace(text);
            if (!trimmed.empty() && !sheets.empty())
                sheets.back().texts.push_back({ row, column, Text(trimmed) });
        } else if (name == "Cell" && inTable) {
            // The move does not depend on any data, so an empty cell element keeps its place too.
            column += span;
        } else if (name == "Row" && inTable) {
            ++row;
        } else if (name == "Table") {
            inTable = false;
        }
    }
    // Gives the collected characters as the cell shows them, by dataType. A number or date that
    // cannot be parsed comes back as it was stored.
    std::string shownText() const
    {
        if (dataType == "Number") {
            double value = 0;
            const std::string_view stored = trimWhiteSpace(data);
            const auto result
                    = std::from_chars(stored.data(), stored.data() + stored.size(), value);
            if (result.ec != std::errc())
                return data;
            std::string out;
            appendGeneralNumber(value, out);
            return out;
        }
        if (dataType == "Boolean")
            return trimWhiteSpace(data) == "1" ? "TRUE" : "FALSE";
        if (dataType == "DateTime" && data.size() >= 10) {
            // 2012-05-10T13:45:00.000
            int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
            // The three date fields are enough; the time fields then stay 0 and are not shown.
            // 2012-05-10T13:45:00.000 gives "2012/5/10 13:45:00", and the same day at midnight
            // gives "2012/5/10".
            if (std::sscanf(data.c_str(), "%d-%d-%dT%d:%d:%d", &year, &month, &day, &hour, &minute,
                        &second)
                    >= 3) {
                std::string out;
                // Only years after 1899 show their date: 1899-12-31T08:30:00 gives just "8:30:00".
                if (year > 1899 || (year == 1899 && month == 12 && day == 31 && false))
                    out = std::to_string(year) + "/" + std::to_string(month) + "/"
                            + std::to_string(day);
                if (hour || minute || second) {
                    char time[32];
                    std::snprintf(time, sizeof time, "%d:%02d:%02d", hour, minute, second);
                    out += out.empty() ? time : std::string(" ") + time;
                }
                return out;
            }
        }
        return data;
    }
};

ImportResult readSpreadsheetXml(
        std::string_view xml, const std::filesystem::path &path, const ReadLimits &limits)
{
    XmlSpreadsheet state;
    // The deleter frees the parser on each of the returns below.
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(
            XML_ParserCreate(nullptr), XML_ParserFree);
    if (!parser)
        return makeError(ImportErrorKind::TooLarge, path, "out of memory");
    state.parser = parser.get();
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(
            parser.get(),
            [](void *user, const XML_Char *name, const XML_Char **attributes) {
                static_cast<XmlSpreadsheet *>(user)->start(name, attributes);
            },
            [](void *user, const XML_Char *name) {
                static_cast<XmlSpreadsheet *>(user)->end(name);
            });
    // Expat may deliver one text in several pieces, so they are appended until the end tag comes.
    XML_SetCharacterDataHandler(parser.get(), [](void *user, const XML_Char *data, int length) {
        auto *self = static_cast<XmlSpreadsheet *>(user);
        if (self->inData)
            self->data.append(data, std::size_t(length));
    });
    // Entities are declared inside a document type, so stopping at its start means none is ever
    // expanded. XML_FALSE makes the stop final, and XML_Parse then reports an error.
    XML_SetStartDoctypeDeclHandler(parser.get(),
            [](void *user, const XML_Char *, const XML_Char *, const XML_Char *, int) {
                auto *self = static_cast<XmlSpreadsheet *>(user);
                self->refused = true;
                XML_StopParser(self->parser, XML_FALSE);
            });
    // Pieces of 1 MiB keep each length within an int and let the stop flag be polled between them.
    // A text of 2.5 MiB takes three calls, the third one marked as last.
    const std::size_t chunk = 1 << 20;
    for (std::size_t offset = 0;; offset += chunk) {
        if (limits.stopRequested())
            return stoppedError(path);
        const std::size_t start = std::min(offset, xml.size());
        const std::size_t length = std::min(chunk, xml.size() - start);
        // Also true for an empty text, so Expat is told of the end and reports the missing root
        // element.
        const bool last = start + length >= xml.size();
        if (XML_Parse(parser.get(), xml.data() + start, int(length), last ? XML_TRUE : XML_FALSE)
                != XML_STATUS_OK) {
            if (state.refused)
                return makeError(ImportErrorKind::Damaged, path,
                        "document type declarations are not accepted");
            return makeError(ImportErrorKind::Damaged, path,
                    "XML spreadsheet line " + std::to_string(XML_GetCurrentLineNumber(parser.get()))
                            + ": " + XML_ErrorString(XML_GetErrorCode(parser.get())));
        }
        if (last)
            break;
    }
    ImportedBook book;
    for (XmlSheet &sheet : state.sheets) {
        if (limits.stopRequested())
            return stoppedError(path);
        // Sheets beyond the limit are only listed by name; no table is built for them.
        if (int(book.sheets.size()) >= limits.maxSheets) {
            book.skippedSheets.push_back(sheet.name);
            continue;
        }
        ImportedSheet imported;
        imported.name = sheet.name;
        // One sheet that cannot be made into a table fails the whole book.
        if (auto error
                = tableFromPlacedTexts(sheet.texts, sheet.name, path, limits, imported.table))
            return *error;
        book.sheets.push_back(std::move(imported));
    }
    if (book.sheets.empty())
        return makeError(ImportErrorKind::Damaged, path, "the XML spreadsheet has no worksheet");
    return book;
}

}   // namespace

ImportResult readMarkupTableData(std::span<const std::uint8_t> bytes,
        const std::filesystem::path &path, const ReadLimits &limits)
{
    if (limits.stopRequested())
        return stoppedError(path);
    // The signature is judged from the first 4096 bytes at most; min keeps subspan within a
    // shorter file.
    const ContentSignature signature
            = contentSignature(bytes.subspan(0, std::min<std::size_t>(bytes.size(), 4096)));
    std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    // Expat finds the encoding itself from the byte-order mark or the XML declaration, so the
    // bytes are not decoded here.
    if (signature == ContentSignature::SpreadsheetXml)
        return readSpreadsheetXml(text, path, limits);
    if (signature != ContentSignature::Html)
        return makeError(
                ImportErrorKind::UnknownKind, path, "neither a web page nor an XML spreadsheet");

    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // The page's charset has to be found before decoding. "charset=gb" matches gb2312, gbk and
    // gb18030 alike; GB18030 extends the other two, so one decoder serves for them all.
    const std::string head = lowered(text.substr(0, 4096));
    const bool chinese = head.find("charset=gb") != std::string::npos
            || head.find("charset=\"gb") != std::string::npos;
    const std::optional<std::string> decoded
            = chinese ? decodeGb18030(text, limits.stop) : decodeTextFile(text, limits.stop);
    // Having no text is taken to mean that the stop flag rose during decoding.
    if (!decoded)
        return stoppedError(path);
    HtmlTableReader reader(limits);
    if (!reader.read(*decoded))
        return stoppedError(path);
    ImportedBook book;
    ImportedSheet sheet;
    sheet.name = path.stem().string();
    if (auto error = tableFromPlacedTexts(reader.texts, sheet.name, path, limits, sheet.table))
        return *error;
    book.sheets.push_back(std::move(sheet));
    return book;
}

ImportResult readMarkupTable(const std::filesystem::path &path, const ReadLimits &limits)
{
    // The path goes along with the bytes because it names the sheet and appears in errors.
    return readFileWith(path, limits, [&](std::span<const std::uint8_t> bytes) {
        return readMarkupTableData(bytes, path, limits);
    });
}

}   // namespace veltrana

#include "import/office/xlsx_parts.h"

#include "import/office/stop_check.h"
#include "import/office/xlsx_xml.h"
#include "workspace/text_rules.h"
#include "workspace/utf8.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace veltrana {

namespace {

int parseInt(std::string_view text, int fallback)
{
    int value = fallback;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : fallback;
}

bool failed(const XmlScanner &scanner, std::string *error)
{
    if (error)
        *error = scanner.errorText();
    return false;
}

}   // namespace

bool parseRelationships(
        std::string_view xml, std::vector<PackageRelationship> &relationships, std::string *error)
{
    XmlScanner scanner(xml, true);
    while (true) {
        const XmlToken token = scanner.next();
        if (token.kind == XmlTokenKind::End)
            return true;
        if (token.kind == XmlTokenKind::Error)
            return failed(scanner, error);
        if (token.kind == XmlTokenKind::StartTag && token.name == "Relationship") {
            PackageRelationship relationship;
            relationship.id = xmlAttributeText(token.attributes, "Id");
            relationship.type = xmlAttributeText(token.attributes, "Type");
            relationship.target = xmlAttributeText(token.attributes, "Target");
            relationship.external = xmlAttributeText(token.attributes, "TargetMode") == "External";
            relationships.push_back(std::move(relationship));
        }
    }
}

std::string relationshipsPartName(std::string_view part)
{
    const std::size_t slash = part.rfind('/');
    const std::string_view folder
            = slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
    const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return std::string(folder) + "_rels/" + std::string(file) + ".rels";
}

std::string resolvePartName(std::string_view sourcePart, std::string_view target)
{
    std::vector<std::string_view> segments;
    auto push = [&](std::string_view path) {
        std::size_t at = 0;
        while (at <= path.size()) {
            std::size_t slash = path.find_first_of("/\\", at);
            if (slash == std::string_view::npos)
                slash = path.size();
            const std::string_view segment = path.substr(at, slash - at);
            if (segment == "..") {
                if (!segments.empty())
                    segments.pop_back();
            } else if (!segment.empty() && segment != ".") {
                segments.push_back(segment);
            }
            at = slash + 1;
        }
    };
    if (!target.starts_with('/')) {
        const std::size_t slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos)
            push(sourcePart.substr(0, slash));
    }
    push(target);
    std::string name;
    for (const std::string_view segment : segments) {
        if (!name.empty())
            name.push_back('/');
        name.append(segment);
    }
    return name;
}

bool parseWorkbook(std::string_view xml, WorkbookInfo &workbook, std::string *error)
{
    XmlScanner scanner(xml, true);
    bool sawWorkbook = false;
    while (true) {
        const XmlToken token = scanner.next();
        if (token.kind == XmlTokenKind::End)
            break;
        if (token.kind == XmlTokenKind::Error)
            return failed(scanner, error);
        if (token.kind != XmlTokenKind::StartTag)
            continue;
        if (token.name == "workbook") {
            sawWorkbook = true;
        } else if (token.name == "workbookPr") {
            const std::string value = xmlAttributeText(token.attributes, "date1904");
            workbook.date1904 = value == "1" || value == "true";
        } else if (token.name == "sheet") {
            WorkbookSheet sheet;
            sheet.name = xmlAttributeText(token.attributes, "name");
            sheet.relationId = xmlAttributeText(token.attributes, "id");
            workbook.sheets.push_back(std::move(sheet));
        }
    }
    if (!sawWorkbook) {
        if (error)
            *error = "no workbook element";
        return false;
    }
    return true;
}

bool CellStyles::parse(std::string_view xml, std::string *error)
{
    XmlScanner scanner(xml, true);
    std::map<int, std::string> customCodes;
    std::vector<int> xfFormatIds;
    bool inCellXfs = false;
    while (true) {
        const XmlToken token = scanner.next();
        if (token.kind == XmlTokenKind::End)
            break;
        if (token.kind == XmlTokenKind::Error)
            return failed(scanner, error);
        if (token.kind == XmlTokenKind::EndTag && token.name == "cellXfs") {
            inCellXfs = false;
            continue;
        }
        if (token.kind != XmlTokenKind::StartTag)
            continue;
        if (token.name == "numFmt") {
            const int id = parseInt(xmlAttributeText(token.attributes, "numFmtId"), -1);
            if (id >= 0)
                customCodes[id] = xmlAttributeText(token.attributes, "formatCode");
        } else if (token.name == "cellXfs") {
            inCellXfs = !token.selfClosing;
        } else if (token.name == "xf" && inCellXfs) {
            xfFormatIds.push_back(parseInt(xmlAttributeText(token.attributes, "numFmtId"), 0));
        }
    }
    // One compiled format per distinct id.
    std::map<int, int> compiled;
    m_styles.clear();
    m_formats.clear();
    m_styles.reserve(xfFormatIds.size());
    for (const int id : xfFormatIds) {
        auto found = compiled.find(id);
        if (found == compiled.end()) {
            const auto custom = customCodes.find(id);
            NumberFormat format = custom != customCodes.end()
                    ? NumberFormat::fromCode(custom->second)
                    : NumberFormat::builtIn(id);
            int index = -1;
            if (!format.isGeneral()) {
                index = static_cast<int>(m_formats.size());
                m_formats.push_back(std::move(format));
            }
            found = compiled.emplace(id, index).first;
        }
        Style style;
        style.format = found->second;
        if (style.format >= 0) {
            const NumberFormat &format = m_formats[static_cast<std::size_t>(style.format)];
            style.display = format.isDate() ? Display::Date : Display::Formatted;
            std::string probe;
            format.appendText("\x01", probe);
            style.formatsText = probe != "\x01";
        }
        m_styles.push_back(style);
    }
    return true;
}

bool SharedStringTable::holdsValue(std::uint32_t index) const
{
    return !texts[index].empty()
            || std::binary_search(whiteSpaceOnly.begin(), whiteSpaceOnly.end(), index);
}

SharedStringsReader::SharedStringsReader(
        SharedStringTable &strings, std::uint64_t expectedSize, const std::atomic<bool> *stop)
    : m_strings(strings),
      m_stopCheck(stop)
{
    // Entries are at least "<si/>" long, which bounds what a count can make us reserve.
    m_strings.texts.reserve(static_cast<std::size_t>(expectedSize / 64));
}

bool SharedStringsReader::finishItem()
{
    decodeOfficeEscapes(m_current);
    const std::string_view trimmed = trimWhiteSpace(m_current);
    if (trimmed.empty() && !m_current.empty())
        m_strings.whiteSpaceOnly.push_back(static_cast<std::uint32_t>(m_strings.texts.size()));
    // Looked at here, while its bytes are at hand, so that the cells given it need not be.
    if (m_strings.textsValid && !isValidUtf8(trimmed))
        m_strings.textsValid = false;
    m_strings.texts.emplace_back(trimmed);
    m_inItem = false;
    return !m_stopCheck.requested();
}

std::optional<std::size_t> SharedStringsReader::feed(std::string_view text, bool complete)
{
    XmlScanner scanner(text, complete, m_taken);
    // Nearly every string is written <si><t>text</t></si>: that shape is taken at once, the text
    // read as the scanner would have given it; anything else goes token by token.
    constexpr std::string_view PlainOpen = "<t>";
    constexpr std::string_view PlainClose = "</t></si>";
    const auto takePlainItem = [&]() {
        const std::string_view rest = scanner.rest();
        if (m_phoneticDepth != 0 || !rest.starts_with(PlainOpen))
            return false;
        const std::size_t end = rest.find('<', PlainOpen.size());
        if (end == std::string_view::npos || rest.compare(end, PlainClose.size(), PlainClose) != 0)
            return false;
        appendXmlText(rest.substr(PlainOpen.size(), end - PlainOpen.size()), m_current);
        scanner.skip(end + PlainClose.size());
        m_inText = false;
        return true;
    };
    const auto took = [&]() {
        m_taken += scanner.position();
        return std::optional<std::size_t>(scanner.position());
    };
    while (true) {
        const XmlToken token = scanner.next();
        switch (token.kind) {
        case XmlTokenKind::End: return took();
        case XmlTokenKind::NeedMore:
            if (!complete)
                return took();   // the token cut by the window's end comes again
            return failed(scanner.errorText());
        case XmlTokenKind::Error: return failed(scanner.errorText());
        case XmlTokenKind::StartTag:
            if (token.name == "si") {
                m_current.clear();
                m_inItem = !token.selfClosing;
                if (token.selfClosing)
                    m_strings.texts.emplace_back();
                else if (takePlainItem() && !finishItem())
                    return failed("stopped");
            } else if (token.name == "rPh" && !token.selfClosing) {
                ++m_phoneticDepth;
            } else if (token.name == "t" && m_inItem && m_phoneticDepth == 0) {
                m_inText = !token.selfClosing;
            }
            break;
        case XmlTokenKind::EndTag:
            if (token.name == "t") {
                m_inText = false;
            } else if (token.name == "rPh") {
                if (m_phoneticDepth > 0)
                    --m_phoneticDepth;
            } else if (token.name == "si" && m_inItem) {
                if (!finishItem())
                    return failed("stopped");
            }
            break;
        case XmlTokenKind::Text:
            if (m_inText)
                appendTokenText(token, m_current);
            break;
        }
    }
}

bool parseSharedStrings(std::string_view xml, SharedStringTable &strings, std::string *error,
        const std::atomic<bool> *stop)
{
    SharedStringsReader reader(strings, xml.size(), stop);
    if (reader.feed(xml, true))
        return true;
    if (error)
        *error = reader.error();
    return false;
}

}   // namespace veltrana

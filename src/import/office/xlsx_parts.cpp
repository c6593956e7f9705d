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

namespace {

bool stopped(std::string *error)
{
    if (error)
        *error = "stopped";
    return false;
}

}   // namespace

bool parseSharedStrings(std::string_view xml, SharedStringTable &strings, std::string *error,
        const std::atomic<bool> *stop, const std::function<void(std::size_t)> &readPast)
{
    // What has been read is told in steps, so that its text can go.
    constexpr std::size_t Step = 8u << 20;
    std::size_t told = 0;
    StopCheck stopCheck(stop);
    XmlScanner scanner(xml, true);
    std::string current;
    bool inItem = false;
    bool inText = false;
    int phoneticDepth = 0;
    // Entries are at least "<si/>" long, which bounds what a count can make us reserve.
    strings.texts.reserve(xml.size() / 64);
    // The string read since its <si> ends with </si>; false when a stop was asked for.
    const auto finishItem = [&]() {
        decodeOfficeEscapes(current);
        const std::string_view trimmed = trimWhiteSpace(current);
        if (trimmed.empty() && !current.empty())
            strings.whiteSpaceOnly.push_back(static_cast<std::uint32_t>(strings.texts.size()));
        // Looked at here, while its bytes are at hand, so that the cells given it need not be.
        if (strings.textsValid && !isValidUtf8(trimmed))
            strings.textsValid = false;
        strings.texts.emplace_back(trimmed);
        inItem = false;
        if (readPast && scanner.position() >= told + Step) {
            told = scanner.position();
            readPast(told);
        }
        return !stopCheck.requested();
    };
    // Nearly every string is written <si><t>text</t></si>: that shape is taken at once, the text
    // read as the scanner would have given it; anything else goes token by token.
    constexpr std::string_view PlainOpen = "<t>";
    constexpr std::string_view PlainClose = "</t></si>";
    const auto takePlainItem = [&]() {
        const std::string_view rest = scanner.rest();
        if (phoneticDepth != 0 || !rest.starts_with(PlainOpen))
            return false;
        const std::size_t end = rest.find('<', PlainOpen.size());
        if (end == std::string_view::npos || rest.compare(end, PlainClose.size(), PlainClose) != 0)
            return false;
        appendXmlText(rest.substr(PlainOpen.size(), end - PlainOpen.size()), current);
        scanner.skip(end + PlainClose.size());
        inText = false;
        return true;
    };
    while (true) {
        const XmlToken token = scanner.next();
        switch (token.kind) {
        case XmlTokenKind::End: return true;
        case XmlTokenKind::Error:
        case XmlTokenKind::NeedMore: return failed(scanner, error);
        case XmlTokenKind::StartTag:
            if (token.name == "si") {
                current.clear();
                inItem = !token.selfClosing;
                if (token.selfClosing)
                    strings.texts.emplace_back();
                else if (takePlainItem() && !finishItem())
                    return stopped(error);
            } else if (token.name == "rPh" && !token.selfClosing) {
                ++phoneticDepth;
            } else if (token.name == "t" && inItem && phoneticDepth == 0) {
                inText = !token.selfClosing;
            }
            break;
        case XmlTokenKind::EndTag:
            if (token.name == "t") {
                inText = false;
            } else if (token.name == "rPh") {
                if (phoneticDepth > 0)
                    --phoneticDepth;
            } else if (token.name == "si" && inItem) {
                if (!finishItem())
                    return stopped(error);
            }
            break;
        case XmlTokenKind::Text:
            if (inText)
                appendTokenText(token, current);
            break;
        }
    }
}

}   // namespace veltrana

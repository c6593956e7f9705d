#include "import/office/xlsx_sheet.h"

#include "import/office/number_format.h"
#include "import/office/reader_support.h"
#include "import/office/stop_check.h"
#include "import/office/xlsx_xml.h"
#include "workspace/text_rules.h"

#include <charconv>
#include <cmath>

namespace veltrana {

namespace {

enum class CellType { Number, Shared, Inline, FormulaText, Boolean, Error, Date };

CellType cellType(std::string_view type)
{
    if (type.empty() || type == "n")
        return CellType::Number;
    if (type == "s")
        return CellType::Shared;
    if (type == "inlineStr")
        return CellType::Inline;
    if (type == "str")
        return CellType::FormulaText;
    if (type == "b")
        return CellType::Boolean;
    if (type == "e")
        return CellType::Error;
    if (type == "d")
        return CellType::Date;
    return CellType::FormulaText;
}

bool parseUnsigned(std::string_view text, std::uint32_t &value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// An ISO 8601 date-time ("2012-05-10T13:30:00") as a serial number of the 1900 system.
bool isoToSerial(std::string_view text, bool date1904, double &serial)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    if (std::sscanf(std::string(text).c_str(), "%d-%d-%dT%d:%d:%lf", &year, &month, &day, &hour,
                &minute, &second)
            < 3)
        return false;
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    // Days from 1899-12-30 (the 1900 system's effective epoch from March 1900 on).
    long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))
            - daysFromCivil(date1904 ? 1904 : 1899, date1904 ? 1 : 12, date1904 ? 1 : 30);
    if (!date1904 && days < 61)
        days -= 1;   // before the spreadsheet's fictitious 1900-02-29
    serial = static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
    return true;
}

// An attribute value as XML reads it. Values written with references are rare: they are taken as
// written first, and decoded (into the given string) only when they do not read.
std::string_view attributeText(std::string_view raw, std::string &decoded)
{
    if (raw.find('&') == std::string_view::npos)
        return raw;
    decoded = xmlAttributeValueText(raw);
    return decoded;
}

class SheetReader
{
public:
    SheetReader(const SheetContext &context, CellCollector &cells, SheetProblem &problem)
        : m_context(context),
          m_cells(cells),
          m_problem(problem)
    {
    }

    // Returns false on a problem; true when the token was taken.
    bool take(const XmlToken &token);

private:
    bool fail(ImportErrorKind kind, std::string detail)
    {
        m_problem.kind = kind;
        m_problem.detail = std::move(detail);
        return false;
    }
    bool startCell(const XmlToken &token);
    bool finishCell();
    // Whether the cell just read holds a value: any text that is not empty, any other value that
    // is not white space alone.
    bool holdsValue() const;
    // Shows a stored number in its cell's format; false when it is no number.
    bool displayNumber(std::string_view stored, std::uint32_t style);
    // Resolves the references and line ends of a value taken as written; false when it has none.
    bool decodeRawValue();

    const SheetContext &m_context;
    CellCollector &m_cells;
    SheetProblem &m_problem;

    bool m_inSheetData = false;
    bool m_inCell = false;
    bool m_inValue = false;
    bool m_inInline = false;
    bool m_inInlineText = false;
    int m_phoneticDepth = 0;
    std::int64_t m_row = -1;
    std::uint32_t m_nextColumn = 0;

    std::uint32_t m_cellRow = 0;
    std::uint32_t m_cellColumn = 0;
    std::uint32_t m_cellStyle = 0;
    CellType m_cellType = CellType::Number;
    std::string m_value;
    std::string m_display;
    std::string m_decoded;   // an attribute value written with references, decoded
};

bool SheetReader::take(const XmlToken &token)
{
    switch (token.kind) {
    case XmlTokenKind::StartTag:
        if (m_inCell) {
            if (token.name == "v") {
                m_inValue = !token.selfClosing;
            } else if (token.name == "is") {
                m_inInline = !token.selfClosing;
            } else if (token.name == "rPh" && !token.selfClosing) {
                ++m_phoneticDepth;
            } else if (token.name == "t" && m_inInline && m_phoneticDepth == 0) {
                m_inInlineText = !token.selfClosing;
            }
            return true;
        }
        if (!m_inSheetData) {
            if (token.name == "sheetData")
                m_inSheetData = !token.selfClosing;
            return true;
        }
        if (token.name == "c")
            return startCell(token);
        if (token.name == "row") {
            const std::string_view number = xmlAttribute(token.attributes, "r");
            std::uint32_t row = 0;
            if (!number.empty()) {
                if ((!parseUnsigned(number, row)
                            && !parseUnsigned(attributeText(number, m_decoded), row))
                        || row == 0 || row > static_cast<std::uint32_t>(ReadLimits::SheetRows))
                    return fail(ImportErrorKind::Damaged,
                            "row number " + std::string(number) + " out of range");
                m_row = static_cast<std::int64_t>(row) - 1;
            } else {
                ++m_row;
                if (m_row >= ReadLimits::SheetRows)
                    return fail(ImportErrorKind::Damaged, "too many rows");
            }
            m_nextColumn = 0;
        }
        return true;
    case XmlTokenKind::EndTag:
        if (token.name == "sheetData") {
            m_inSheetData = false;
        } else if (m_inCell) {
            if (token.name == "v")
                m_inValue = false;
            else if (token.name == "t")
                m_inInlineText = false;
            else if (token.name == "rPh" && m_phoneticDepth > 0)
                --m_phoneticDepth;
            else if (token.name == "is")
                m_inInline = false;
            else if (token.name == "c")
                return finishCell();
        }
        return true;
    case XmlTokenKind::Text:
        if (!m_inValue && !m_inInlineText)
            return true;
        // Numbers and string indexes are taken as written; only one that does not read as such
        // is looked at again for references (see decodeRawValue()).
        if (!token.cdata && (m_cellType == CellType::Number || m_cellType == CellType::Shared))
            m_value.append(token.text);
        else
            appendTokenText(token, m_value);
        return true;
    default: return true;
    }
}

bool SheetReader::startCell(const XmlToken &token)
{
    const std::string_view attributes = token.attributes;
    std::string_view reference, style, type;
    // One pass over the attributes: r, s and t are all a cell usually has.
    std::size_t at = 0;
    while (at < attributes.size()) {
        while (at < attributes.size()
                && (attributes[at] == ' ' || attributes[at] == '\t' || attributes[at] == '\r'
                        || attributes[at] == '\n'))
            ++at;
        const std::size_t nameStart = at;
        while (at < attributes.size() && attributes[at] != '=')
            ++at;
        if (at + 1 >= attributes.size())
            break;
        std::string_view name = attributes.substr(nameStart, at - nameStart);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        ++at;
        while (at < attributes.size() && attributes[at] == ' ')
            ++at;
        if (at >= attributes.size() || (attributes[at] != '"' && attributes[at] != '\''))
            break;
        const char quote = attributes[at++];
        const std::size_t valueStart = at;
        while (at < attributes.size() && attributes[at] != quote)
            ++at;
        const std::string_view value = attributes.substr(valueStart, at - valueStart);
        ++at;
        if (name == "r")
            reference = value;
        else if (name == "s")
            style = value;
        else if (name == "t")
            type = value;
    }
    if (m_row < 0)
        m_row = 0;
    m_cellRow = static_cast<std::uint32_t>(m_row);
    m_cellColumn = m_nextColumn;
    // Values are taken as written; one that does not read is looked at again for references.
    if (!reference.empty()) {
        std::uint32_t row = 0, column = 0;
        if (!parseCellReference(reference, row, column)
                && !parseCellReference(attributeText(reference, m_decoded), row, column))
            return fail(ImportErrorKind::Damaged,
                    "cell reference " + std::string(reference.substr(0, 20)) + " out of range");
        m_cellRow = row;
        m_cellColumn = column;
    } else if (m_cellColumn >= static_cast<std::uint32_t>(ReadLimits::SheetColumns)) {
        return fail(ImportErrorKind::Damaged, "too many columns");
    }
    m_nextColumn = m_cellColumn + 1;
    m_cellStyle = 0;
    if (!style.empty() && !parseUnsigned(style, m_cellStyle)
            && !parseUnsigned(attributeText(style, m_decoded), m_cellStyle))
        m_cellStyle = 0;
    m_cellType = cellType(
            type.find('&') == std::string_view::npos ? type : attributeText(type, m_decoded));
    m_value.clear();
    m_inValue = m_inInline = m_inInlineText = false;
    m_phoneticDepth = 0;
    m_inCell = !token.selfClosing;
    return true;
}

bool SheetReader::displayNumber(std::string_view stored, std::uint32_t styleIndex)
{
    if (stored.empty())
        return true;
    const CellStyles::Style &style = m_context.styles->style(styleIndex);
    if (style.display == CellStyles::Display::General
            && appendStoredGeneralNumber(stored, m_display))
        return true;
    double value = 0;
    const auto result = std::from_chars(stored.data(), stored.data() + stored.size(), value);
    if (result.ec != std::errc() || result.ptr != stored.data() + stored.size())
        return false;
    if (style.display == CellStyles::Display::General)
        appendGeneralNumber(value, m_display);
    else
        m_context.styles->format(style.format).appendNumber(value, m_context.date1904, m_display);
    return true;
}

bool SheetReader::decodeRawValue()
{
    if (m_value.find('&') == std::string::npos && m_value.find('\r') == std::string::npos)
        return false;
    m_value = xmlText(m_value);
    return true;
}

bool SheetReader::finishCell()
{
    m_inCell = false;
    m_display.clear();
    switch (m_cellType) {
    case CellType::Number: {
        if (!displayNumber(trimWhiteSpace(m_value), m_cellStyle)
                && (!decodeRawValue() || !displayNumber(trimWhiteSpace(m_value), m_cellStyle)))
            m_display.assign(trimWhiteSpace(m_value));   // not a number after all: as stored
        break;
    }
    case CellType::Shared: {
        std::uint32_t index = 0;
        if (m_value.empty())
            return true;
        if (!parseUnsigned(trimWhiteSpace(m_value), index)
                && !(decodeRawValue() && parseUnsigned(trimWhiteSpace(m_value), index)))
            return fail(ImportErrorKind::Damaged,
                    "shared string " + m_value.substr(0, 20) + " does not exist");
        if (!m_cells.addPending(m_cellRow, m_cellColumn, index, m_cellStyle))
            return fail(ImportErrorKind::TooLarge, "too many cells");
        return true;
    }
    case CellType::Inline:
    case CellType::FormulaText: {
        decodeOfficeEscapes(m_value);
        const CellStyles::Style &style = m_context.styles->style(m_cellStyle);
        if (style.formatsText)
            m_context.styles->format(style.format).appendText(m_value, m_display);
        else
            m_display = m_value;
        break;
    }
    case CellType::Boolean: {
        const std::string_view stored = trimWhiteSpace(m_value);
        if (!stored.empty())
            m_display = stored == "0" || stored == "false" ? "FALSE" : "TRUE";
        break;
    }
    case CellType::Error: m_display = m_value; break;
    case CellType::Date: {
        double serial = 0;
        const std::string_view stored = trimWhiteSpace(m_value);
        if (stored.empty())
            break;
        if (!isoToSerial(stored, m_context.date1904, serial)) {
            m_display.append(stored);
            break;
        }
        const CellStyles::Style &style = m_context.styles->style(m_cellStyle);
        if (style.display == CellStyles::Display::General) {
            const bool withTime = serial != std::floor(serial);
            NumberFormat::builtIn(withTime ? 22 : 14)
                    .appendNumber(serial, m_context.date1904, m_display);
        } else {
            m_context.styles->format(style.format)
                    .appendNumber(serial, m_context.date1904, m_display);
        }
        break;
    }
    }
    const std::string_view shown = trimWhiteSpace(m_display);
    if (shown.empty()) {
        // Spaces alone, or a value its format does not show: a value all the same.
        if (holdsValue())
            m_cells.addHiddenValue(m_cellRow, m_cellColumn);
        return true;
    }
    if (!m_cells.add(m_cellRow, m_cellColumn, Text(shown)))
        return fail(ImportErrorKind::TooLarge, "too many cells");
    return true;
}

bool SheetReader::holdsValue() const
{
    switch (m_cellType) {
    case CellType::Inline:
    case CellType::FormulaText:
    case CellType::Error: return !m_value.empty();
    default: return !trimWhiteSpace(m_value).empty();
    }
}

}   // namespace

bool resolveSharedStrings(CellCollector &cells, const SharedStringTable &strings,
        const CellStyles &styles, SheetProblem &problem)
{
    using Resolution = CellCollector::Resolution;
    std::string shown;
    std::uint32_t missing = 0;
    const bool resolved = cells.resolve(
            [&](std::uint32_t reference, std::uint32_t styleIndex, Text &text) {
                if (reference >= strings.texts.size()) {
                    missing = reference;
                    return Resolution::Refused;
                }
                const CellStyles::Style &style = styles.style(styleIndex);
                if (!style.formatsText) {
                    text = strings.texts[reference];
                } else {
                    shown.clear();
                    styles.format(style.format).appendText(strings.texts[reference].view(), shown);
                    text = Text(trimWhiteSpace(shown));
                }
                return text.empty() && strings.holdsValue(reference) ? Resolution::HiddenValue
                                                                     : Resolution::Text;
            });
    if (!resolved) {
        problem.kind = ImportErrorKind::Damaged;
        problem.detail = "shared string " + std::to_string(missing) + " does not exist";
    }
    return resolved;
}

bool parseCellReference(std::string_view reference, std::uint32_t &row, std::uint32_t &column)
{
    std::size_t at = 0;
    std::uint32_t letters = 0;
    std::uint32_t columnNumber = 0;
    while (at < reference.size() && at < 4) {
        char c = reference[at];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        if (c < 'A' || c > 'Z')
            break;
        columnNumber = columnNumber * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
        ++letters;
        ++at;
    }
    if (letters == 0 || letters > 3
            || columnNumber > static_cast<std::uint32_t>(ReadLimits::SheetColumns))
        return false;
    std::uint32_t rowNumber = 0;
    const std::string_view digits = reference.substr(at);
    if (digits.empty() || digits.size() > 7 || !parseUnsigned(digits, rowNumber) || rowNumber == 0
            || rowNumber > static_cast<std::uint32_t>(ReadLimits::SheetRows))
        return false;
    row = rowNumber - 1;
    column = columnNumber - 1;
    return true;
}

bool readWorksheet(const InflatedBuffer &buffer, const SheetContext &context, CellCollector &cells,
        SheetProblem &problem)
{
    std::uint64_t seen = buffer.progress();
    XmlScanner scanner(
            { buffer.data(), static_cast<std::size_t>(seen & ~InflatedBuffer::FinishedBit) },
            (seen & InflatedBuffer::FinishedBit) != 0);
    SheetReader reader(context, cells, problem);
    StopCheck stop(context.stop);
    constexpr std::size_t ReleaseStep = 8u << 20;
    std::size_t releasedUpTo = 0;
    while (true) {
        if (stop.requested()) {
            problem.kind = ImportErrorKind::Stopped;
            problem.detail.clear();
            buffer.cancel();
            return false;
        }
        const XmlToken token = scanner.next();
        if (token.kind == XmlTokenKind::NeedMore) {
            // Wait for the inflater to write more.
            std::uint64_t now = buffer.progress();
            while (now == seen) {
                buffer.waitPast(seen);
                now = buffer.progress();
            }
            seen = now;
            const bool finished = (seen & InflatedBuffer::FinishedBit) != 0;
            if (finished && buffer.status() != ZipStatus::Ok) {
                problem.kind = toImportErrorKind(buffer.status());
                problem.detail = buffer.detail();
                return false;
            }
            scanner.extend({ buffer.data(),
                                   static_cast<std::size_t>(seen & ~InflatedBuffer::FinishedBit) },
                    finished);
            continue;
        }
        if (token.kind == XmlTokenKind::End) {
            if (buffer.status() != ZipStatus::Ok) {
                problem.kind = toImportErrorKind(buffer.status());
                problem.detail = buffer.detail();
                return false;
            }
            return true;
        }
        if (token.kind == XmlTokenKind::Error) {
            problem.kind = ImportErrorKind::Damaged;
            problem.detail = scanner.errorText();
            buffer.cancel();
            return false;
        }
        if (!reader.take(token)) {
            buffer.cancel();
            return false;
        }
        // The reader keeps copies of what it needs: the text read so far can go.
        if (scanner.position() >= releasedUpTo + ReleaseStep) {
            releasedUpTo = scanner.position();
            buffer.release(releasedUpTo);
        }
    }
}

}   // namespace veltrana

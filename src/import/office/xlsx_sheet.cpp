#include "import/office/xlsx_sheet.h"

#include "import/office/number_format.h"
#include "import/office/reader_support.h"
#include "import/office/stop_check.h"
#include "import/office/xlsx_xml.h"
#include "workspace/parallel_rows.h"
#include "workspace/text_rules.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <future>
#include <optional>
#include <system_error>
#include <thread>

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
    // withinSheetData: the reader starts where a row of the sheet's data starts (the rest of a
    // sheet read on another thread).
    SheetReader(const SheetContext &context, CellCollector &cells, SheetProblem &problem,
            bool withinSheetData = false)
        : m_context(context),
          m_cells(cells),
          m_problem(problem),
          m_inSheetData(withinSheetData)
    {
    }

    // Between the rows or cells of the sheet's data: where a row that names its number reads the
    // same whatever came before it.
    bool betweenCells() const { return m_inSheetData && !m_inCell; }

    // Returns false on a problem; true when the token was taken.
    bool take(const XmlToken &token);
    // Right after the start tag of a cell, takes the rest of it when it is written
    // <v>value</v></c>, as the tokens would have given it: how many bytes of the text that was (0
    // for another shape, left to the tokens). ok is false on a problem.
    std::size_t takePlainValue(std::string_view rest, bool &ok);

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

std::size_t SheetReader::takePlainValue(std::string_view rest, bool &ok)
{
    constexpr std::string_view Open = "<v>";
    constexpr std::string_view Close = "</v></c>";
    ok = true;
    if (!m_inCell || m_inValue || m_inInline || !rest.starts_with(Open))
        return 0;
    const std::size_t end = rest.find('<', Open.size());
    if (end == std::string_view::npos || rest.compare(end, Close.size(), Close) != 0)
        return 0;
    const std::string_view raw = rest.substr(Open.size(), end - Open.size());
    if (m_cellType == CellType::Number || m_cellType == CellType::Shared)
        m_value.append(raw);
    else
        appendXmlText(raw, m_value);
    ok = finishCell();
    return end + Close.size();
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

namespace {

// Resolves the pending cells of one part of a sheet's cells; the reference refused, if any.
std::optional<std::uint32_t> resolvePart(
        CellCollector &cells, const SharedStringTable &strings, const CellStyles &styles)
{
    using Resolution = CellCollector::Resolution;
    std::string shown;
    std::uint32_t missing = 0;
    if (!strings.textsValid)
        cells.noteUncheckedTexts();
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
                    cells.noteText(text.view());
                }
                return text.empty() && strings.holdsValue(reference) ? Resolution::HiddenValue
                                                                     : Resolution::Text;
            });
    return resolved ? std::nullopt : std::optional<std::uint32_t>(missing);
}

}   // namespace

bool resolveSharedStrings(CellCollector &cells, const SharedStringTable &strings,
        const CellStyles &styles, SheetProblem &problem)
{
    // The parts of a sheet read at the same time are resolved at the same time too, each on a
    // thread of its own: by now the other readers are done and their cores free.
    const std::vector<CellCollector *> parts = cells.parts();
    std::vector<std::optional<std::uint32_t>> refused(parts.size());
    std::vector<std::future<void>> others;
    for (std::size_t index = 1; index < parts.size(); ++index) {
        const auto resolveOne
                = [&, index] { refused[index] = resolvePart(*parts[index], strings, styles); };
        try {
            others.push_back(std::async(std::launch::async, resolveOne));
        } catch (const std::system_error &) {
            resolveOne();   // no thread: here, in turn
        }
    }
    std::exception_ptr failure;
    try {
        refused[0] = resolvePart(*parts[0], strings, styles);
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::future<void> &other : others) {
        try {
            other.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    // The first refusal in the order of the cells, as one reader going through them would meet.
    for (const std::optional<std::uint32_t> &missing : refused) {
        if (missing) {
            problem.kind = ImportErrorKind::Damaged;
            problem.detail = "shared string " + std::to_string(*missing) + " does not exist";
            return false;
        }
    }
    return true;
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

namespace {

// How a scan of part of a sheet's text ended.
enum class ScanEnd {
    End,         // the text ended and the reader took all of it
    Problem,     // the text is damaged, too large or stopped: the problem says which
    Landed,      // the next token starts at the landing place, the reader between cells
    Passed,      // a token went past the landing place, or the reader was not between cells
    Abandoned,   // given up from outside
};

struct Scan
{
    const InflatedBuffer &buffer;
    const SheetContext &context;
    SheetReader &reader;
    SheetProblem &problem;
    std::size_t from = 0;   // where the scanned text starts in the buffer
    // Where to land, in the buffer: may be made known while the scan runs.
    const std::atomic<std::size_t> *landAt = nullptr;
    const std::atomic<bool> *abandon = nullptr;
    // Pages the scan has read may go back to the system below this (in the buffer); none of
    // them when null.
    const std::atomic<std::uint64_t> *releaseBelow = nullptr;
    std::size_t position = 0;   // in the buffer, once the scan has ended
};

// Takes the tokens of the buffer's text from scan.from on, following the inflater.
ScanEnd scanText(Scan &scan)
{
    const InflatedBuffer &buffer = scan.buffer;
    const auto available = [&](std::uint64_t progress) {
        return static_cast<std::size_t>(progress & ~InflatedBuffer::FinishedBit);
    };
    std::uint64_t seen = buffer.progress();
    XmlScanner scanner({ buffer.data() + scan.from, available(seen) - scan.from },
            (seen & InflatedBuffer::FinishedBit) != 0);
    StopCheck stop(scan.context.stop);
    // The reader keeps copies of what it needs: what it has read can go, in steps.
    constexpr std::size_t ReleaseStep = 8u << 20;
    std::size_t releasedUpTo = scan.from;
    const auto ended = [&](ScanEnd end) {
        scan.position = scan.from + scanner.position();
        return end;
    };
    while (true) {
        if (stop.requested()) {
            scan.problem.kind = ImportErrorKind::Stopped;
            scan.problem.detail.clear();
            return ended(ScanEnd::Problem);
        }
        if (scan.abandon && scan.abandon->load(std::memory_order_relaxed))
            return ended(ScanEnd::Abandoned);
        if (scan.landAt) {
            const std::size_t at = scan.from + scanner.position();
            const std::size_t landing = scan.landAt->load(std::memory_order_acquire);
            if (at >= landing)
                return ended(at == landing && scan.reader.betweenCells() ? ScanEnd::Landed
                                                                         : ScanEnd::Passed);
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
                scan.problem.kind = toImportErrorKind(buffer.status());
                scan.problem.detail = buffer.detail();
                return ended(ScanEnd::Problem);
            }
            scanner.extend({ buffer.data() + scan.from, available(seen) - scan.from }, finished);
            continue;
        }
        if (token.kind == XmlTokenKind::End) {
            if (buffer.status() != ZipStatus::Ok) {
                scan.problem.kind = toImportErrorKind(buffer.status());
                scan.problem.detail = buffer.detail();
                return ended(ScanEnd::Problem);
            }
            return ended(ScanEnd::End);
        }
        if (token.kind == XmlTokenKind::Error) {
            scan.problem.kind = ImportErrorKind::Damaged;
            scan.problem.detail = scanner.errorText();
            return ended(ScanEnd::Problem);
        }
        if (!scan.reader.take(token))
            return ended(ScanEnd::Problem);
        if (token.kind == XmlTokenKind::StartTag) {
            bool ok = true;
            if (const std::size_t taken = scan.reader.takePlainValue(scanner.rest(), ok))
                scanner.skip(taken);
            if (!ok)
                return ended(ScanEnd::Problem);
        }
        const std::size_t read = scan.from + scanner.position();
        if (scan.releaseBelow && read >= releasedUpTo + ReleaseStep) {
            const std::size_t upTo = std::min<std::uint64_t>(read, scan.releaseBelow->load());
            if (upTo > releasedUpTo) {
                buffer.release(releasedUpTo, upTo);
                releasedUpTo = upTo;
            }
        }
    }
}

// A sheet at least this large is read in two halves at the same time.
constexpr std::uint64_t HalvedSheet = 16u << 20;

// The second half of a sheet, read on a thread of its own from the first row that starts past
// the middle of its text, while the first half is read up to there. It counts only when that row
// names its number (what it holds then reads the same however the first half ended) and when the
// first half lands exactly where it starts; otherwise the first half goes on alone, as if it had
// never been.
class SecondHalf
{
public:
    SecondHalf(const InflatedBuffer &buffer, const SheetContext &context, const ReadLimits &limits)
        : m_buffer(buffer),
          m_context(context),
          m_cells(limits),
          m_reader(context, m_cells, m_problem, true)
    {
        m_cells.reserve(static_cast<std::size_t>(buffer.capacity() / 48));
        try {
            m_reading = std::async(std::launch::async, [this] { read(); });
        } catch (const std::system_error &) {
            // No thread: the first half reads the whole sheet.
        }
    }
    ~SecondHalf() { abandon(); }
    SecondHalf(const SecondHalf &) = delete;
    SecondHalf &operator=(const SecondHalf &) = delete;

    // Where the second half starts, SIZE_MAX until it has found it (or when it reads nothing).
    const std::atomic<std::size_t> &start() const { return m_start; }

    // The first half landed where the second starts: the second's pages may go once read, and
    // its cells follow the first half's. Nothing when it did not read to the end cleanly, else
    // whether the cells fitted in the limits.
    std::optional<bool> takeInto(CellCollector &cells)
    {
        if (!m_reading.valid())
            return std::nullopt;
        m_releaseBelow = UINT64_MAX;
        m_reading.get();
        if (m_end != ScanEnd::End)
            return std::nullopt;
        return cells.append(std::move(m_cells));
    }
    void abandon()
    {
        if (!m_reading.valid())
            return;
        m_abandon = true;
        m_reading.wait();
        m_reading = {};
    }

private:
    void read()
    {
        const std::size_t middle = static_cast<std::size_t>(m_buffer.capacity() / 2);
        const std::size_t start = findRow(middle);
        if (start == SIZE_MAX)
            return;
        m_start.store(start, std::memory_order_release);
        Scan scan { m_buffer, m_context, m_reader, m_problem };
        scan.from = start;
        scan.abandon = &m_abandon;
        scan.releaseBelow = &m_releaseBelow;
        m_end = scanText(scan);
    }

    // The first "<row" tag that names its number at or past from, within a little way of it.
    std::size_t findRow(std::size_t from)
    {
        constexpr std::size_t LookAhead = 1u << 20;
        const std::size_t wanted = from + LookAhead;
        std::uint64_t seen = m_buffer.progress();
        while ((seen & InflatedBuffer::FinishedBit) == 0
                && (seen & ~InflatedBuffer::FinishedBit) < wanted) {
            if (m_abandon)
                return SIZE_MAX;
            m_buffer.waitPast(seen);
            seen = m_buffer.progress();
        }
        const std::string_view text = m_buffer.view();
        if ((seen & InflatedBuffer::FinishedBit) != 0 && m_buffer.status() != ZipStatus::Ok)
            return SIZE_MAX;
        for (std::size_t at = text.find("<row", from); at != std::string_view::npos && at < wanted;
                at = text.find("<row", at + 1)) {
            XmlScanner scanner(text.substr(at), true);
            const XmlToken token = scanner.next();
            if (token.kind == XmlTokenKind::StartTag && token.name == "row"
                    && !xmlAttribute(token.attributes, "r").empty())
                return at;
        }
        return SIZE_MAX;
    }

    const InflatedBuffer &m_buffer;
    const SheetContext &m_context;
    CellCollector m_cells;
    SheetProblem m_problem;
    SheetReader m_reader;
    std::future<void> m_reading;
    std::atomic<std::size_t> m_start { SIZE_MAX };
    std::atomic<bool> m_abandon { false };
    std::atomic<std::uint64_t> m_releaseBelow { 0 };
    ScanEnd m_end = ScanEnd::Abandoned;
};

}   // namespace

bool readWorksheet(const InflatedBuffer &buffer, const SheetContext &context, CellCollector &cells,
        SheetProblem &problem)
{
    SheetReader reader(context, cells, problem);
    // The first half gives back what it has read: the second half reads only past where the
    // first lands, and counts for nothing when the first goes past that.
    const std::atomic<std::uint64_t> anywhere { UINT64_MAX };
    Scan scan { buffer, context, reader, problem };
    scan.releaseBelow = &anywhere;
    const auto failed = [&] {
        buffer.cancel();
        return false;
    };
    if (buffer.capacity() >= HalvedSheet && usableCores() >= 2) {
        SecondHalf second(buffer, context, cells.limits());
        scan.landAt = &second.start();
        const ScanEnd end = scanText(scan);
        if (end == ScanEnd::Problem)
            return failed();
        if (end == ScanEnd::End)
            return true;
        if (end == ScanEnd::Landed) {
            if (const std::optional<bool> fitted = second.takeInto(cells)) {
                if (*fitted)
                    return true;
                problem.kind = ImportErrorKind::TooLarge;
                problem.detail = "too many cells";
                return failed();
            }
        }
        // The halves do not meet: the first reads on alone from where it stopped.
        second.abandon();
        scan.from = scan.position;
        scan.landAt = nullptr;
    }
    return scanText(scan) == ScanEnd::End || failed();
}

}   // namespace veltrana

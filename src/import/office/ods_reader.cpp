#include "import/office/ods_reader.h"

#include "import/office/number_format.h"
#include "import/office/reader_support.h"
#include "import/office/stop_check.h"
#include "import/office/used_range.h"
#include "import/office/xlsx_xml.h"
#include "import/office/zip_archive.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <future>
#include <new>
#include <optional>
#include <system_error>

// The content of an OpenDocument spreadsheet, read with our own zip archive and XML scanner (the
// ones the .xlsx reader uses): content.xml inflates on a thread of its own while it is scanned, the
// scanner refuses document type declarations (no entity is ever expanded), and the archive counts
// every member against one inflate budget. Styles are not needed: a spreadsheet saves the text it
// shows for every cell beside the value.
namespace veltrana {

namespace {

// Repeat counts past this are taken as this: far beyond any sheet, and safe to add up.
constexpr std::uint64_t RepeatCap = std::uint64_t(1) << 30;
// Spaces written as <text:s text:c="n"/> grow a cell's text to at most this many bytes: a count
// of a billion in a few bytes of XML must not become a billion bytes.
constexpr std::size_t SpacedTextBytes = std::size_t(1) << 17;
// The part of a package that lists encrypted members, read to tell an encrypted document.
constexpr std::uint64_t ManifestBytes = std::uint64_t(4) << 20;

struct Problem
{
    ImportErrorKind kind = ImportErrorKind::Damaged;
    std::string detail;
};

bool isXmlWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A repeat or span count: 1 when missing or not a positive number.
std::uint64_t countAttribute(std::string_view attributes, std::string_view name)
{
    const std::string_view raw = trimWhiteSpace(xmlAttribute(attributes, name));
    if (raw.empty())
        return 1;
    std::uint64_t value = 0;
    for (const char c : raw) {
        if (c < '0' || c > '9')
            return 1;
        value = std::min(RepeatCap, value * 10 + static_cast<std::uint64_t>(c - '0'));
    }
    return value == 0 ? 1 : value;
}

// "2012-05-10" or "2012-05-10T13:30:00" as the workbooks' short date (and time) shows it.
void appendDateValue(std::string_view value, std::string &out)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    const std::string text(value.substr(0, 64));
    const int fields = std::sscanf(
            text.c_str(), "%d-%d-%dT%d:%d:%lf", &year, &month, &day, &hour, &minute, &second);
    if (fields < 3) {
        out.append(value);
        return;
    }
    out += std::to_string(year) + "/" + std::to_string(month) + "/" + std::to_string(day);
    if (fields >= 5 && (hour != 0 || minute != 0)) {
        char time[16];
        std::snprintf(time, sizeof time, " %d:%02d", hour, minute);
        out += time;
    }
}

// "PT13H30M05S" as 13:30:05.
void appendTimeValue(std::string_view value, std::string &out)
{
    long long hours = 0, minutes = 0;
    double seconds = 0;
    const std::string text(value.substr(0, 64));
    if (std::sscanf(text.c_str(), "PT%lldH%lldM%lfS", &hours, &minutes, &seconds) < 2) {
        out.append(value);
        return;
    }
    char time[64];
    std::snprintf(time, sizeof time, "%02lld:%02lld:%02d", hours, minutes,
            static_cast<int>(std::floor(seconds)));
    out += time;
}

void appendNumberValue(std::string_view value, double scale, std::string &out)
{
    value = trimWhiteSpace(value);
    if (scale == 1 && appendStoredGeneralNumber(value, out))
        return;
    double number = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
    if (result.ec != std::errc() || result.ptr != value.data() + value.size()) {
        out.append(value);
        return;
    }
    appendGeneralNumber(number * scale, out);
}

// Elements inside a cell whose text is not the cell's: comments, notes, shapes and their text
// boxes, the reading above ruby text, tables of their own.
bool isForeignToCellText(std::string_view name)
{
    static constexpr std::string_view Names[] = { "annotation", "note", "ruby-text", "frame",
        "custom-shape", "text-box", "rect", "line", "polyline", "polygon", "regular-polygon",
        "path", "circle", "ellipse", "g", "connector", "control", "caption", "measure",
        "page-thumbnail", "table", "tracked-changes", "deletion" };
    return std::find(std::begin(Names), std::end(Names), name) != std::end(Names);
}

// The cells of one sheet as runs: equal cells side by side and equal rows one under the other are
// kept once with their count.
class SheetCells
{
public:
    explicit SheetCells(const ReadLimits &limits) : m_limits(limits) { }

    // A run of cells of the row being read; an empty text is a value that shows as nothing.
    void addCells(std::uint32_t column, std::uint32_t count, Text text)
    {
        m_cells.push_back({ column, count, std::move(text) });
        m_rowCells += count;
    }
    // Ends the row being read, which stands for count equal rows from row on. False with the
    // problem when the values outgrow the limits.
    bool endRows(std::uint64_t row, std::uint64_t count, Problem &problem);

    // Fills the table from the first to the last row and column holding a value. False with the
    // problem when the grid would be too large or the reading was stopped.
    bool build(Table &table, Problem &problem);

private:
    struct CellRun
    {
        std::uint32_t column;
        std::uint32_t count;
        Text text;
    };
    struct RowRun
    {
        std::uint32_t row;
        std::uint32_t count;
        std::size_t firstCell;
        std::size_t cellCount;
    };

    const ReadLimits &m_limits;
    std::vector<CellRun> m_cells;
    std::vector<RowRun> m_rows;
    std::size_t m_rowStart = 0;       // first cell run of the row being read
    std::uint64_t m_rowCells = 0;     // cells of the row being read that hold values
    std::uint64_t m_valueCells = 0;   // cells holding values, repeats counted
    UsedRange m_range;
};

bool SheetCells::endRows(std::uint64_t row, std::uint64_t count, Problem &problem)
{
    const std::size_t runs = m_cells.size() - m_rowStart;
    const std::uint64_t rowCells = std::exchange(m_rowCells, 0);
    if (runs == 0)
        return true;
    if (row + count > std::uint64_t(ReadLimits::SheetRows)) {
        problem = { ImportErrorKind::Damaged, "cells beyond the last row of a sheet" };
        return false;
    }
    m_valueCells += rowCells * count;
    if (m_valueCells > m_limits.maxCellsPerSheet) {
        problem = { ImportErrorKind::TooLarge, "too many cells" };
        return false;
    }
    m_rows.push_back({ static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(count),
            m_rowStart, runs });
    const CellRun &last = m_cells.back();
    m_range.include(static_cast<std::uint32_t>(row), m_cells[m_rowStart].column);
    m_range.include(static_cast<std::uint32_t>(row + count - 1), last.column + last.count - 1);
    m_rowStart = m_cells.size();
    return true;
}

bool SheetCells::build(Table &table, Problem &problem)
{
    Table filled = Table::emptyLike(table);
    if (m_rows.empty()) {
        table.replaceCells(std::move(filled));
        return true;
    }
    if (const std::optional<std::string> refusal
            = usedRangeRefusal(m_range, m_valueCells, m_limits)) {
        problem = { ImportErrorKind::TooLarge, *refusal };
        return false;
    }
    const std::uint32_t firstColumn = m_range.firstColumn();
    const auto columns = static_cast<std::size_t>(m_range.columns());
    filled.setColumnCount(static_cast<int>(columns));
    filled.reserveRows(static_cast<int>(m_range.rows()));
    StopCheck stop(m_limits);
    // Room for one more column than the sheet has: the row tags a source table gets.
    const auto emptyRow = [&] {
        std::vector<Text> texts;
        texts.reserve(columns + 1);
        texts.resize(columns);
        return texts;
    };
    std::uint32_t next = m_range.firstRow();
    for (const RowRun &run : m_rows) {
        for (; next < run.row; ++next) {
            if (stop.requested()) {
                problem = { ImportErrorKind::Stopped, {} };
                return false;
            }
            filled.appendRow(emptyRow());
        }
        std::vector<Text> texts = emptyRow();
        for (std::size_t at = run.firstCell; at < run.firstCell + run.cellCount; ++at) {
            const CellRun &cells = m_cells[at];
            std::fill_n(texts.begin() + (cells.column - firstColumn), cells.count, cells.text);
        }
        for (std::uint32_t copy = 1; copy < run.count; ++copy) {
            if (stop.requested()) {
                problem = { ImportErrorKind::Stopped, {} };
                return false;
            }
            std::vector<Text> same;
            same.reserve(columns + 1);
            same.assign(texts.begin(), texts.end());
            filled.appendRow(std::move(same));
        }
        filled.appendRow(std::move(texts));
        next = run.row + run.count;
    }
    m_cells = {};
    m_rows = {};
    table.replaceCells(std::move(filled));
    return true;
}

// Takes the tokens of content.xml (or of a flat document) and fills the book.
class ContentReader
{
public:
    ContentReader(const ReadLimits &limits, ImportedBook &book) : m_limits(limits), m_book(book) { }

    // False on a problem.
    bool take(const XmlToken &token);
    // Checks that the document was whole; false with the problem otherwise.
    bool end();

    const Problem &problem() const { return m_problem; }

private:
    bool fail(ImportErrorKind kind, std::string detail)
    {
        m_problem.kind = kind;
        m_problem.detail = std::move(detail);
        return false;
    }
    bool sheetFailure(const Problem &problem)
    {
        if (problem.kind == ImportErrorKind::Stopped)
            return fail(problem.kind, {});
        if (problem.kind == ImportErrorKind::TooLarge && problem.detail.starts_with("已用区域"))
            return fail(problem.kind, "工作表“" + m_sheetName + "”的" + problem.detail);
        return fail(problem.kind, m_sheetName + ": " + problem.detail);
    }

    bool startTag(const XmlToken &token, int level);
    bool endTag(int level);
    void startTable(std::string_view attributes);
    bool finishTable();
    void startCell(std::string_view attributes, int level);
    bool finishCell();
    void startParagraph(int level);
    void appendText(const XmlToken &token);
    void appendLiteral(char c, std::size_t count);
    std::string valueText() const;

    const ReadLimits &m_limits;
    ImportedBook &m_book;
    Problem m_problem;

    int m_depth = 0;               // elements open
    int m_skipLevel = -1;          // an element whose content is passed over
    int m_spreadsheetLevel = -1;   // office:spreadsheet
    int m_tableLevel = -1;         // a table being read
    int m_rowLevel = -1;
    int m_cellLevel = -1;
    int m_paragraphLevel = -1;
    bool m_sawSpreadsheet = false;
    bool m_finished = false;

    std::string m_sheetName;
    std::optional<SheetCells> m_sheet;
    std::uint64_t m_row = 0;   // first row of the row being read
    std::uint64_t m_rowCount = 1;
    std::uint64_t m_column = 0;   // first column of the cell being read

    std::string_view m_cellAttributes;
    std::uint64_t m_cellCount = 1;
    int m_paragraphs = 0;
    bool m_pendingSpace = false;
    bool m_paragraphHasText = false;
    std::string m_text;
    std::string m_decoded;
};

bool ContentReader::take(const XmlToken &token)
{
    switch (token.kind) {
    case XmlTokenKind::StartTag: {
        const int level = m_depth;
        if (!token.selfClosing)
            ++m_depth;
        if (m_skipLevel >= 0)
            return true;
        if (!startTag(token, level))
            return false;
        if (token.selfClosing) {
            if (m_skipLevel == level)
                m_skipLevel = -1;
            return endTag(level);
        }
        return true;
    }
    case XmlTokenKind::EndTag:
        if (m_depth == 0)
            return fail(ImportErrorKind::Damaged, "an end tag without its start tag");
        --m_depth;
        if (m_skipLevel >= 0) {
            if (m_depth == m_skipLevel)
                m_skipLevel = -1;
            return true;
        }
        return endTag(m_depth);
    case XmlTokenKind::Text:
        if (m_paragraphLevel >= 0 && m_skipLevel < 0)
            appendText(token);
        return true;
    default: return true;
    }
}

bool ContentReader::startTag(const XmlToken &token, int level)
{
    const std::string_view name = token.name;
    if (m_cellLevel >= 0) {
        if (isForeignToCellText(name)) {
            m_skipLevel = level;
        } else if (m_paragraphLevel < 0) {
            if (name == "p" || name == "h")
                startParagraph(level);
        } else if (name == "s") {
            const std::uint64_t count = countAttribute(token.attributes, "c");
            const std::size_t room
                    = m_text.size() < SpacedTextBytes ? SpacedTextBytes - m_text.size() : 0;
            appendLiteral(' ', static_cast<std::size_t>(std::min<std::uint64_t>(count, room)));
        } else if (name == "tab") {
            appendLiteral('\t', 1);
        } else if (name == "line-break") {
            appendLiteral('\n', 1);
        }
        return true;
    }
    if (m_rowLevel >= 0) {
        if (name == "table-cell") {
            startCell(token.attributes, level);
        } else {
            // A covered cell is empty, whatever it holds; anything else in a row is no cell.
            if (name == "covered-table-cell")
                m_column += countAttribute(token.attributes, "number-columns-repeated");
            m_skipLevel = level;
        }
        return true;
    }
    if (m_tableLevel >= 0) {
        if (name == "table-row") {
            m_rowLevel = level;
            m_rowCount = countAttribute(token.attributes, "number-rows-repeated");
            m_column = 0;
        } else if (name == "shapes" || name == "named-expressions" || name == "table-source"
                || name == "scenario" || name == "forms" || name == "table") {
            m_skipLevel = level;
        }
        return true;
    }
    if (m_spreadsheetLevel >= 0) {
        if (level == m_spreadsheetLevel + 1 && name == "table") {
            const std::string sheetName = xmlAttributeText(token.attributes, "name");
            if (static_cast<int>(m_book.sheets.size()) >= m_limits.maxSheets) {
                m_book.skippedSheets.push_back(sheetName);
                m_skipLevel = level;
                return true;
            }
            m_sheetName = sheetName;
            m_tableLevel = level;
            m_sheet.emplace(m_limits);
            m_row = 0;
        } else {
            m_skipLevel = level;   // validations, named ranges, database ranges, pivot tables
        }
        return true;
    }
    if (name == "spreadsheet" && !m_sawSpreadsheet) {
        m_spreadsheetLevel = level;
        m_sawSpreadsheet = true;
    }
    return true;
}

bool ContentReader::endTag(int level)
{
    if (level == m_paragraphLevel) {
        m_paragraphLevel = -1;
    } else if (level == m_cellLevel) {
        return finishCell();
    } else if (level == m_rowLevel) {
        m_rowLevel = -1;
        Problem problem;
        if (!m_sheet->endRows(m_row, m_rowCount, problem))
            return sheetFailure(problem);
        m_row = std::min(m_row + m_rowCount, RepeatCap * RepeatCap);
    } else if (level == m_tableLevel) {
        return finishTable();
    } else if (level == m_spreadsheetLevel) {
        m_spreadsheetLevel = -1;
        m_finished = true;
    }
    return true;
}

bool ContentReader::finishTable()
{
    m_tableLevel = -1;
    ImportedSheet sheet;
    sheet.name = m_sheetName;
    Problem problem;
    const bool built = m_sheet->build(sheet.table, problem);
    m_sheet.reset();
    if (!built)
        return sheetFailure(problem);
    m_book.sheets.push_back(std::move(sheet));
    return true;
}

void ContentReader::startCell(std::string_view attributes, int level)
{
    m_cellLevel = level;
    m_cellAttributes = attributes;
    m_cellCount = countAttribute(attributes, "number-columns-repeated");
    m_paragraphs = 0;
    m_text.clear();
}

void ContentReader::startParagraph(int level)
{
    m_paragraphLevel = level;
    if (m_paragraphs++ > 0)
        m_text.push_back('\n');
    m_pendingSpace = false;
    m_paragraphHasText = false;
}

// Character data of a paragraph: every run of white space is one space, and none at its start
// or end (the spreadsheet writes the spaces it means as <text:s/>).
void ContentReader::appendText(const XmlToken &token)
{
    m_decoded.clear();
    appendTokenText(token, m_decoded);
    for (const char c : m_decoded) {
        if (isXmlWhiteSpace(c)) {
            m_pendingSpace = true;
            continue;
        }
        if (m_pendingSpace && m_paragraphHasText)
            m_text.push_back(' ');
        m_pendingSpace = false;
        m_paragraphHasText = true;
        m_text.push_back(c);
    }
}

void ContentReader::appendLiteral(char c, std::size_t count)
{
    if (m_pendingSpace && m_paragraphHasText)
        m_text.push_back(' ');
    m_pendingSpace = false;
    m_paragraphHasText = true;
    m_text.append(count, c);
}

// What a cell without a saved text shows: its value, as a workbook would show it in General.
std::string ContentReader::valueText() const
{
    const std::string type = xmlAttributeText(m_cellAttributes, "value-type");
    std::string out;
    if (type == "float" || type == "currency") {
        appendNumberValue(xmlAttribute(m_cellAttributes, "value"), 1, out);
    } else if (type == "percentage") {
        appendNumberValue(xmlAttribute(m_cellAttributes, "value"), 100, out);
        if (!out.empty())
            out.push_back('%');
    } else if (type == "date") {
        appendDateValue(trimWhiteSpace(xmlAttribute(m_cellAttributes, "date-value")), out);
    } else if (type == "time") {
        appendTimeValue(trimWhiteSpace(xmlAttribute(m_cellAttributes, "time-value")), out);
    } else if (type == "boolean") {
        const std::string_view value
                = trimWhiteSpace(xmlAttribute(m_cellAttributes, "boolean-value"));
        if (!value.empty())
            out = value == "true" || value == "1" ? "TRUE" : "FALSE";
    } else if (type == "string") {
        out = xmlAttributeText(m_cellAttributes, "string-value");
    }
    return out;
}

bool ContentReader::finishCell()
{
    m_cellLevel = -1;
    m_paragraphLevel = -1;
    const std::uint64_t column = m_column;
    const std::uint64_t count = m_cellCount;
    m_column = std::min(m_column + count, RepeatCap * RepeatCap);
    std::string shown = m_paragraphs > 0 ? std::move(m_text) : valueText();
    m_text.clear();
    const std::string_view trimmed = trimWhiteSpace(shown);
    // Spaces alone, or a number, date or truth value its format does not show: a value all the
    // same, which stretches the used range. An empty text is none.
    bool holdsValue = !shown.empty();
    if (!holdsValue) {
        const std::string type = xmlAttributeText(m_cellAttributes, "value-type");
        holdsValue = !type.empty() && type != "string";
    }
    if (!holdsValue)
        return true;
    if (column + count > std::uint64_t(ReadLimits::SheetColumns))
        return sheetFailure(
                { ImportErrorKind::Damaged, "cells beyond the last column of a sheet" });
    m_sheet->addCells(
            static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(count), Text(trimmed));
    return true;
}

bool ContentReader::end()
{
    if (!m_sawSpreadsheet)
        return fail(ImportErrorKind::Damaged, "the document holds no spreadsheet");
    if (!m_finished)
        return fail(ImportErrorKind::Damaged, "the document ends before its spreadsheet does");
    return true;
}

// Scans the text of a buffer that may still be being inflated on another thread (none for a
// flat document held whole) and hands every token to the reader.
bool scanContent(std::string_view whole, const InflatedBuffer *buffer, ContentReader &reader,
        const ReadLimits &limits, Problem &problem)
{
    std::uint64_t seen = buffer ? buffer->progress() : InflatedBuffer::FinishedBit;
    XmlScanner scanner(buffer ? std::string_view(buffer->data(),
                               static_cast<std::size_t>(seen & ~InflatedBuffer::FinishedBit))
                              : whole,
            (seen & InflatedBuffer::FinishedBit) != 0);
    StopCheck stop(limits);
    while (true) {
        if (stop.requested()) {
            problem = { ImportErrorKind::Stopped, {} };
            return false;
        }
        const XmlToken token = scanner.next();
        switch (token.kind) {
        case XmlTokenKind::NeedMore: {
            if (!buffer) {
                problem = { ImportErrorKind::Damaged, "unexpected end of document" };
                return false;
            }
            std::uint64_t now = buffer->progress();
            while (now == seen) {
                buffer->waitPast(seen);
                now = buffer->progress();
            }
            seen = now;
            const bool finished = (seen & InflatedBuffer::FinishedBit) != 0;
            if (finished && buffer->status() != ZipStatus::Ok) {
                problem = { toImportErrorKind(buffer->status()), buffer->detail() };
                return false;
            }
            scanner.extend({ buffer->data(),
                                   static_cast<std::size_t>(seen & ~InflatedBuffer::FinishedBit) },
                    finished);
            continue;
        }
        case XmlTokenKind::End:
            if (buffer && buffer->status() != ZipStatus::Ok) {
                problem = { toImportErrorKind(buffer->status()), buffer->detail() };
                return false;
            }
            if (!reader.end()) {
                problem = reader.problem();
                return false;
            }
            return true;
        case XmlTokenKind::Error:
            problem = { ImportErrorKind::Damaged, scanner.errorText() };
            return false;
        default:
            if (!reader.take(token)) {
                problem = reader.problem();
                return false;
            }
        }
    }
}

ImportResult readPackage(
        std::span<const std::uint8_t> bytes, const std::string &path, const ReadLimits &limits)
{
    ZipArchive zip;
    std::string detail;
    if (const ZipStatus status = zip.open(bytes, &detail); status != ZipStatus::Ok)
        return toImportError(status, path, detail);
    // An encrypted document keeps its parts in the archive as they are, named in the manifest
    // with the data to decrypt them.
    if (const ZipEntry *manifest = zip.find("META-INF/manifest.xml")) {
        std::string text;
        if (const ZipStatus status = zip.read(*manifest,
                    std::min(ManifestBytes, limits.maxInflatedBytes), text, &detail, limits.stop);
                status != ZipStatus::Ok)
            return toImportError(status, path, detail);
        if (text.find("encryption-data") != std::string::npos)
            return makeError(
                    ImportErrorKind::PasswordProtected, path, "the spreadsheet is encrypted");
    }
    const ZipEntry *content = zip.find("content.xml");
    if (!content)
        return makeError(ImportErrorKind::Damaged, path, "content.xml is missing");
    InflatedBuffer buffer;
    if (const ZipStatus status = zip.prepare(*content, limits.maxInflatedBytes, buffer, &detail);
            status != ZipStatus::Ok)
        return toImportError(status, path, detail);
    // The content inflates on another thread while this one reads what has arrived; where no
    // thread can be started, it inflates here first.
    std::future<void> inflating;
    try {
        inflating = std::async(
                std::launch::async, [&]() { zip.inflate(*content, buffer, limits.stop); });
    } catch (const std::system_error &) {
        zip.inflate(*content, buffer, limits.stop);
        inflating = std::async(std::launch::deferred, [] {});
    }
    ImportedBook book;
    ContentReader reader(limits, book);
    Problem problem;
    bool ok = false;
    try {
        ok = scanContent({}, &buffer, reader, limits, problem);
    } catch (...) {
        buffer.cancel();
        inflating.get();
        throw;
    }
    if (!ok)
        buffer.cancel();
    inflating.get();
    if (!ok) {
        if (problem.kind == ImportErrorKind::Stopped || limits.stopRequested())
            return stoppedError(path);
        return makeError(problem.kind, path, std::move(problem.detail));
    }
    return book;
}

ImportResult readFlat(
        std::span<const std::uint8_t> bytes, const std::string &path, const ReadLimits &limits)
{
    if (bytes.size() > limits.maxInflatedBytes)
        return makeError(ImportErrorKind::TooLarge, path,
                "file of " + std::to_string(bytes.size()) + " bytes");
    ImportedBook book;
    ContentReader reader(limits, book);
    Problem problem;
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    if (!scanContent(text, nullptr, reader, limits, problem)) {
        if (problem.kind == ImportErrorKind::Stopped)
            return stoppedError(path);
        return makeError(problem.kind, path, std::move(problem.detail));
    }
    return book;
}

}   // namespace

ImportResult readOdsData(std::span<const std::uint8_t> bytes, const std::string &pathForErrors,
        const ReadLimits &limits)
{
    return guardedRead(pathForErrors, [&]() -> ImportResult {
        if (limits.stopRequested())
            return stoppedError(pathForErrors);
        if (bytes.empty())
            return makeError(ImportErrorKind::Damaged, pathForErrors, "the file is empty");
        if (looksLikeCompoundFile(bytes))
            return makeError(ImportErrorKind::Damaged, pathForErrors,
                    "a compound document, not an OpenDocument spreadsheet");
        if (looksLikeZip(bytes))
            return readPackage(bytes, pathForErrors, limits);
        return readFlat(bytes, pathForErrors, limits);
    });
}

ImportResult readOds(const std::filesystem::path &path, const ReadLimits &limits)
{
    return readMappedFile(path, limits, readOdsData);
}

}   // namespace veltrana

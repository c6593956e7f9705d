#include "import/office/reader_support.h"

#include "import/office/ole2_storage.h"
#include "import/office/used_range.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace veltrana {

std::string utf16LeToUtf8(const std::uint8_t *data, std::size_t unitCount)
{
    std::string out;
    out.reserve(unitCount);
    for (std::size_t i = 0; i < unitCount; ++i) {
        char32_t unit = readU16(data + 2 * i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < unitCount) {
            const char32_t low = readU16(data + 2 * (i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(out, unit);
    }
    return out;
}

char32_t cp1252CodePoint(std::uint8_t byte)
{
    static constexpr char16_t High[32] = { 0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
        0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018,
        0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153,
        0xFFFD, 0x017E, 0x0178 };
    return byte >= 0x80 && byte < 0xA0 ? char32_t(High[byte - 0x80]) : char32_t(byte);
}

void appendCp1252(std::string &out, std::uint8_t byte)
{
    appendUtf8(out, cp1252CodePoint(byte));
}

std::vector<Text> splitPastedLine(std::string_view line)
{
    std::vector<Text> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == '\t' || line[i] == ',') {
            fields.emplace_back(trimWhiteSpace(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    return fields;
}

namespace {

// A fresh table of the given width holding the rows, each padded with empty cells.
Table tableOfWidth(std::vector<std::vector<Text>> &&rows, std::size_t columns)
{
    Table table { TableRole::Query };
    Table filled = Table::emptyLike(table);
    filled.setColumnCount(int(columns));
    for (auto &row : rows)
        filled.appendRow(std::move(row));
    rows.clear();
    table.replaceCells(std::move(filled));
    return table;
}

}   // namespace

Table tableFromRows(std::vector<std::vector<Text>> &&rows)
{
    std::size_t columns = 0;
    for (const auto &row : rows)
        columns = std::max(columns, row.size());
    return tableOfWidth(std::move(rows), columns);
}

bool DocumentRows::refuse(std::string detail)
{
    if (m_refusal.empty())
        m_refusal = std::move(detail);
    m_rows = {};
    return false;
}

bool DocumentRows::roomForCell(std::size_t cellsSoFar)
{
    if (!m_refusal.empty())
        return false;
    if (cellsSoFar >= std::size_t(ReadLimits::SheetColumns))
        return refuse("文档中有一行超过 " + std::to_string(ReadLimits::SheetColumns) + " 列");
    return true;
}

bool DocumentRows::add(std::vector<Text> &&row)
{
    if (!m_refusal.empty())
        return false;
    const std::size_t width = row.size();
    if (width > std::size_t(ReadLimits::SheetColumns))
        return roomForCell(width);
    while (!row.empty() && row.back().empty())
        row.pop_back();
    if (row.empty()) {
        ++m_emptyRows;
        m_emptyRowColumns = std::max(m_emptyRowColumns, width);
        return true;
    }
    const std::uint64_t rowCount = std::uint64_t(m_rows.size()) + m_emptyRows + 1;
    const std::size_t columns = std::max({ m_columns, m_emptyRowColumns, width });
    for (const Text &cell : row)
        m_values += cell.empty() ? 0 : 1;
    if (rowCount > std::uint64_t(ReadLimits::SheetRows))
        return refuse("文档超过 " + std::to_string(ReadLimits::SheetRows) + " 行");
    // Like a sheet's used range: the grid grows with the text, not with empty table cells.
    if (rowCount * columns > std::max(FreeGridCells, m_values * GridCellsPerValue)
            && rowCount * columns <= m_limits.maxCellsPerSheet)
        return refuse("文档排成表格有 " + std::to_string(rowCount) + " 行 × "
                + std::to_string(columns) + " 列，其中只有 " + std::to_string(m_values)
                + " 个单元格有文字");
    if (rowCount * columns > m_limits.maxCellsPerSheet)
        return refuse("文档排成表格至少有 " + std::to_string(rowCount) + " 行 × "
                + std::to_string(columns) + " 列，超过一张表 "
                + std::to_string(m_limits.maxCellsPerSheet) + " 个单元格的上限");
    m_rows.resize(m_rows.size() + m_emptyRows);
    m_rows.push_back(std::move(row));
    m_columns = columns;
    m_emptyRows = 0;
    m_emptyRowColumns = 0;
    return true;
}

Table DocumentRows::takeTable()
{
    m_emptyRows = 0;
    m_emptyRowColumns = 0;
    return tableOfWidth(std::move(m_rows), m_columns);
}

std::optional<ImportError> tableFromPlacedTexts(std::vector<PlacedText> &texts,
        const std::string &sheetName, const std::filesystem::path &path, const ReadLimits &limits,
        Table &table)
{
    if (limits.stopRequested())
        return stoppedError(path);
    if (texts.empty()) {
        table = tableFromRows({});
        return std::nullopt;
    }
    UsedRange range;
    for (const PlacedText &cell : texts)
        range.include(cell.row, cell.column);
    const std::uint64_t rows = range.rows();
    const std::uint64_t columns = range.columns();
    const std::uint32_t firstRow = range.firstRow();
    const std::uint32_t firstColumn = range.firstColumn();
    if (rows > std::uint64_t(ReadLimits::SheetRows)
            || columns > std::uint64_t(ReadLimits::SheetColumns))
        return makeError(ImportErrorKind::Damaged, path,
                "sheet \"" + sheetName + "\" has cells beyond the bounds of a sheet");
    // Cells far apart (a wide colspan, a far row) must not make a grid of empty cells out of
    // proportion to the page.
    if (const auto refusal = usedRangeRefusal(range, texts.size(), limits))
        return makeError(ImportErrorKind::TooLarge, path, "工作表“" + sheetName + "”的" + *refusal);
    std::vector<std::vector<Text>> grid(rows, std::vector<Text>(columns));
    for (PlacedText &cell : texts)
        grid[cell.row - firstRow][cell.column - firstColumn] = std::move(cell.text);
    texts.clear();
    table = tableFromRows(std::move(grid));
    return std::nullopt;
}

std::variant<std::unique_ptr<Ole2Storage>, ImportError> openCompoundDocument(
        std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        std::string_view what)
{
    if (bytes.empty())
        return makeError(ImportErrorKind::Damaged, path, "the file is empty");
    std::string detail;
    auto storage = Ole2Storage::open(bytes, detail);
    if (!storage)
        return makeError(ImportErrorKind::Damaged, path, detail);
    if (storage->hasStream("EncryptedPackage"))
        return makeError(
                ImportErrorKind::PasswordProtected, path, std::string(what) + " is encrypted");
    return storage;
}

FileReadStatus readWholeFile(const std::filesystem::path &path, std::uint64_t maxBytes,
        std::vector<std::uint8_t> &bytes, std::string &detail, const std::atomic<bool> *stop)
{
    constexpr std::streamsize PieceSize = 16 << 20;
    if (stop && stop->load(std::memory_order_relaxed))
        return FileReadStatus::Stopped;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        if (error == std::errc::permission_denied)
            return FileReadStatus::NoPermission;
        detail = error ? error.message() : "not a regular file";
        if (!std::filesystem::exists(path, error))
            detail = "no such file";
        return FileReadStatus::Missing;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == EACCES || errno == EPERM)
            return FileReadStatus::NoPermission;
        detail = std::strerror(errno);
        return FileReadStatus::Missing;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        detail = "cannot read the file";
        return FileReadStatus::Missing;
    }
    if (std::uint64_t(size) > maxBytes) {
        detail = "file of " + std::to_string(size) + " bytes";
        return FileReadStatus::TooLarge;
    }
    in.seekg(0);
    bytes.resize(std::size_t(size));
    for (std::streamoff done = 0; done < size; done += PieceSize) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            bytes = {};
            return FileReadStatus::Stopped;
        }
        const auto piece = std::streamsize(std::min<std::streamoff>(PieceSize, size - done));
        if (!in.read(reinterpret_cast<char *>(bytes.data()) + done, piece)) {
            detail = "read error";
            return FileReadStatus::Missing;
        }
    }
    return FileReadStatus::Ok;
}

ImportError makeError(ImportErrorKind kind, const std::filesystem::path &path, std::string detail)
{
    return ImportError { kind, path.string(), std::move(detail) };
}

ImportError stoppedError(const std::filesystem::path &path)
{
    return makeError(ImportErrorKind::Stopped, path, {});
}

ImportErrorKind toImportErrorKind(FileReadStatus status)
{
    switch (status) {
    case FileReadStatus::Missing: return ImportErrorKind::Missing;
    case FileReadStatus::NoPermission: return ImportErrorKind::NoPermission;
    case FileReadStatus::TooLarge: return ImportErrorKind::TooLarge;
    case FileReadStatus::Stopped: return ImportErrorKind::Stopped;
    case FileReadStatus::Ok: break;
    }
    return ImportErrorKind::Damaged;
}

ImportErrorKind toImportErrorKind(ZipStatus status)
{
    switch (status) {
    case ZipStatus::TooLarge: return ImportErrorKind::TooLarge;
    case ZipStatus::Encrypted: return ImportErrorKind::PasswordProtected;
    case ZipStatus::Stopped: return ImportErrorKind::Stopped;
    case ZipStatus::Damaged:
    case ZipStatus::Unsupported:
    case ZipStatus::Ok: break;
    }
    return ImportErrorKind::Damaged;
}

ImportErrorKind toImportErrorKind(Ole2Storage::StreamStatus status)
{
    switch (status) {
    case Ole2Storage::StreamStatus::TooLarge: return ImportErrorKind::TooLarge;
    case Ole2Storage::StreamStatus::Stopped: return ImportErrorKind::Stopped;
    case Ole2Storage::StreamStatus::Missing:
    case Ole2Storage::StreamStatus::ReadError:
    case Ole2Storage::StreamStatus::Ok: break;
    }
    return ImportErrorKind::Damaged;
}

}   // namespace veltrana

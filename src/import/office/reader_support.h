#pragma once

#include "import/office/import_result.h"
#include "import/office/ole2_storage.h"
#include "import/office/zip_archive.h"
#include "workspace/utf8.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Small text and file helpers shared by the binary and XML document readers.
namespace veltrana {

// UTF-16LE code units to UTF-8; lone surrogates become U+FFFD.
std::string utf16LeToUtf8(const std::uint8_t *data, std::size_t unitCount);
// A Windows-1252 byte as a code point, and appended as UTF-8.
char32_t cp1252CodePoint(std::uint8_t byte);
void appendCp1252(std::string &out, std::uint8_t byte);

// Splits a line at TAB and ASCII comma and trims every field; empty fields stay.
std::vector<Text> splitPastedLine(std::string_view line);

// Fills a fresh table from rows of texts; the column count is that of the longest row.
Table tableFromRows(std::vector<std::vector<Text>> &&rows);

// The rows of a document's text as they are read, held within the bounds of a sheet: more rows
// than a sheet has, a row of more cells than a sheet has columns, or a grid of more cells than
// limits.maxCellsPerSheet refuse the document. Empty cells at the end of a row and empty rows not
// yet followed by text are counted, not stored, so a grid of empty cells costs memory in proportion
// to the text that makes it. Empty rows at the end are dropped.
class DocumentRows
{
public:
    explicit DocumentRows(const ReadLimits &limits) : m_limits(limits) { }

    // Adds a row; false once the rows no longer fit a sheet (refusal() says why). A refused
    // collection takes no more rows.
    bool add(std::vector<Text> &&row);
    // Whether a row being gathered may take one more cell; false (with the refusal) when it would
    // outgrow a sheet.
    bool roomForCell(std::size_t cellsSoFar);
    // Why the rows were refused; empty while they fit.
    const std::string &refusal() const { return m_refusal; }

    // The table of the rows, as wide as the widest row that was kept.
    Table takeTable();

private:
    bool refuse(std::string detail);

    const ReadLimits &m_limits;
    std::vector<std::vector<Text>> m_rows;
    std::size_t m_columns = 0;
    std::size_t m_emptyRows = 0;         // empty rows waiting for a row with text
    std::size_t m_emptyRowColumns = 0;   // the widest of them
    std::uint64_t m_values = 0;          // cells holding text
    std::string m_refusal;
};

// A cell text at its place on a sheet.
struct PlacedText
{
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    Text text;
};
// Fills table with the block from the top-left to the bottom-right placed text (later texts at
// one place win). A block beyond the sheet's bounds or the cell limit gives an error instead.
std::optional<ImportError> tableFromPlacedTexts(std::vector<PlacedText> &texts,
        const std::string &sheetName, const std::filesystem::path &path, const ReadLimits &limits,
        Table &table);

// Reads a whole file, refusing files larger than maxBytes; a large file is read in pieces, giving
// up soon after the stop flag (when given) rises.
enum class FileReadStatus { Ok, Missing, NoPermission, TooLarge, Stopped };
FileReadStatus readWholeFile(const std::filesystem::path &path, std::uint64_t maxBytes,
        std::vector<std::uint8_t> &bytes, std::string &detail,
        const std::atomic<bool> *stop = nullptr);

ImportError makeError(ImportErrorKind kind, const std::filesystem::path &path, std::string detail);
// What a reader returns once it has seen the stop flag.
ImportError stoppedError(const std::filesystem::path &path);

// What a reader's work gives, or the error its own failure gives: running out of memory is
// TooLarge, anything else thrown Damaged, each naming the file.
template <typename Work>
ImportResult guardedRead(const std::string &pathForErrors, const Work &work)
{
    try {
        return work();
    } catch (const std::bad_alloc &) {
        return makeError(ImportErrorKind::TooLarge, pathForErrors, "out of memory");
    } catch (const std::exception &exception) {
        return makeError(ImportErrorKind::Damaged, pathForErrors, exception.what());
    } catch (...) {
        return makeError(ImportErrorKind::Damaged, pathForErrors, "unexpected failure");
    }
}

// The file mapped into memory and read by readBytes(bytes, path text, limits); Missing when it
// cannot be opened.
template <typename ReadBytes>
ImportResult readMappedFile(
        const std::filesystem::path &path, const ReadLimits &limits, const ReadBytes &readBytes)
{
    const std::string pathText = path.string();
    return guardedRead(pathText, [&]() -> ImportResult {
        MappedFile file;
        if (!file.open(path))
            return makeError(ImportErrorKind::Missing, pathText, file.errorText());
        return readBytes(file.bytes(), pathText, limits);
    });
}

// What a failed file read, zip member or compound-file stream means for the import: every reader
// reports a status the same way. An encrypted part is PasswordProtected wherever it sits; Ok is no
// failure and never asked about.
ImportErrorKind toImportErrorKind(FileReadStatus status);
ImportErrorKind toImportErrorKind(ZipStatus status);
ImportErrorKind toImportErrorKind(Ole2Storage::StreamStatus status);
// The error for a failed status; a stop carries no detail, like every other stop.
template <typename Status>
ImportError toImportError(Status status, const std::filesystem::path &path, std::string detail)
{
    const ImportErrorKind kind = toImportErrorKind(status);
    if (kind == ImportErrorKind::Stopped)
        return stoppedError(path);
    return makeError(kind, path, std::move(detail));
}

// Opens the compound file of an old workbook or document; an empty, damaged or encrypted file
// gives the error to report instead. what names the content in the detail ("the workbook").
std::variant<std::unique_ptr<Ole2Storage>, ImportError> openCompoundDocument(
        std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        std::string_view what);

// Reads a whole file within limits.maxInflatedBytes and hands its bytes to a reader; a file that
// cannot be read gives Missing or TooLarge, a raised stop flag Stopped.
template <typename Reader>
ImportResult readFileWith(const std::filesystem::path &path, const ReadLimits &limits, Reader read)
{
    std::vector<std::uint8_t> bytes;
    std::string detail;
    const FileReadStatus status
            = readWholeFile(path, limits.maxInflatedBytes, bytes, detail, limits.stop);
    if (status != FileReadStatus::Ok)
        return toImportError(status, path, std::move(detail));
    return read(std::span<const std::uint8_t>(bytes));
}

inline std::uint16_t readU16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
inline std::uint32_t readU32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
            | (std::uint32_t(p[3]) << 24);
}

}   // namespace veltrana

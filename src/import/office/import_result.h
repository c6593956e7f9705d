#pragma once

#include "workspace/table.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace veltrana {

// Bounds on what a file may make us allocate. Counts and offsets read from a file are untrusted.
struct ReadLimits
{
    static constexpr int SheetRows = 1'048'576;
    static constexpr int SheetColumns = 16'384;
    // Largest number of cells (rows x columns of the used range) one sheet may occupy.
    std::uint64_t maxCellsPerSheet = 200'000'000;
    // Largest number of bytes an archive member or stream may inflate to.
    std::uint64_t maxInflatedBytes = 4ull << 30;
    // Largest number of sheets or tables read from one file (the banks have ten slots).
    int maxSheets = 10;
    // Raised by another thread when the person asks to stop; a reader that sees it ends with
    // ImportErrorKind::Stopped. Not owned; none when null.
    const std::atomic<bool> *stop = nullptr;

    bool stopRequested() const { return stop && stop->load(std::memory_order_relaxed); }
};

enum class ImportErrorKind {
    Missing,             // the file does not exist or cannot be opened
    UnknownKind,         // neither the extension nor the content is a kind we read
    Damaged,             // the content is not what its kind requires
    PasswordProtected,   // encrypted or password-protected
    TooLarge,            // a limit of ReadLimits was hit
    Stopped,             // the person asked to stop before the file was read whole
    NoPermission,        // the file is there but we may not read it
};

struct ImportError
{
    ImportErrorKind kind = ImportErrorKind::Damaged;
    std::string path;     // as the user gave it
    std::string detail;   // library message or position, for the message text
};

enum class DocumentKind {
    Workbook,
    OldWorkbook,
    WordDocument,
    OldWordDocument,
    Database,
    Text,
    // WPS Office's own names (.et/.ett, .wps/.wpt): a name only. The content is an Excel or Word
    // file (compound or zip) and is read as what it holds.
    WpsSpreadsheet,
    WpsDocument,
    OpenDocumentSpreadsheet,   // .ods (a zip package) and .fods (flat XML)
    Unknown
};

// One worksheet, database table or document body, read whole.
struct ImportedSheet
{
    std::string name;
    Table table { TableRole::Query };   // row 0 is the first used row of the sheet
    // The reader looked at every cell text as it made it, and all are valid UTF-8: they need not
    // be looked at again.
    bool textsValid = false;
};

struct ImportedBook
{
    std::vector<ImportedSheet> sheets;   // at most ReadLimits::maxSheets, in the file's order
    // Names of the sheets or tables beyond the limit, which were not read.
    std::vector<std::string> skippedSheets;
    // What the file was read as, from its content where that overrides the extension (a .doc
    // that holds a workbook is a workbook); Unknown from a reader that does not say.
    DocumentKind kind = DocumentKind::Unknown;
};

using ImportResult = std::variant<ImportedBook, ImportError>;

}   // namespace veltrana

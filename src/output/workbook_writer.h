#pragma once

#include "workspace/table.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrana {

// One worksheet to write: a block of a table, every cell as text in the given font colour.
struct SheetBlock
{
    std::string name;
    const Table *table = nullptr;   // null: an empty sheet
    int firstColumn = 0;
    int lastColumn = -1;   // inclusive; below firstColumn: no columns
    Rgb fontColour = Colours::Black;
    // Each cell also keeps its own text and background colours; off, every cell of the sheet is
    // in fontColour on no fill.
    bool cellColours = false;
};

struct WorkbookWriteError
{
    std::string detail;     // why, in words for the person
    bool stopped = false;   // the progress asked to stop; the target is as it was
};

// What a written workbook could not hold as it was.
struct WorkbookWriteReport
{
    long long cutCells = 0;   // cells cut to MaxCellCharacters
};

// Writes a new .xlsx workbook with libxlsxwriter in its constant-memory mode. The target is
// replaced only by a workbook written whole: it is written in a private folder beside the target,
// read back and checked, put on the disk for good and then renamed over the target; on any
// failure the target is as it was and nothing of the attempt is left. A block of more rows than a
// sheet holds continues on further sheets named "<name>(2)", "<name>(3)", ...
// The progress callback gets the rows written so far and returns false to stop.
std::optional<WorkbookWriteError> writeWorkbook(const std::filesystem::path &target,
        const std::vector<SheetBlock> &sheets,
        const std::function<bool(long long rowsWritten)> &progress = {},
        WorkbookWriteReport *report = nullptr);

// A valid, unique worksheet name made from a caption: valid UTF-8, no []:*?/\ characters and no
// characters a name cannot hold, at most 31 characters, not already in use (compared without
// case).
std::string worksheetName(std::string_view caption, const std::vector<std::string> &taken);

}   // namespace veltrana

#pragma once

#include "import/office/import_result.h"
#include "import/office/xlsx_cells.h"
#include "import/office/xlsx_parts.h"
#include "import/office/zip_archive.h"

#include <atomic>
#include <string>
#include <vector>

namespace veltrana {

// Shared strings are left pending in the collector (they may still be being read); the caller
// resolves them with resolveSharedStrings() afterwards.
struct SheetContext
{
    const CellStyles *styles = nullptr;
    bool date1904 = false;
    const std::atomic<bool> *stop = nullptr;   // reading ends with Stopped once it rises
};

struct SheetProblem
{
    ImportErrorKind kind = ImportErrorKind::Damaged;
    std::string detail;
};

// Reads the cells of a worksheet part into the collector, following the buffer while it is still
// being inflated. Returns false with the problem when the part is damaged or too large.
bool readWorksheet(const InflatedBuffer &buffer, const SheetContext &context, CellCollector &cells,
        SheetProblem &problem);

bool resolveSharedStrings(CellCollector &cells, const SharedStringTable &strings,
        const CellStyles &styles, SheetProblem &problem);

// "AB12" -> column 27, row 11 (both from 0). False for anything that is not a cell reference
// within the sheet's bounds.
bool parseCellReference(std::string_view reference, std::uint32_t &row, std::uint32_t &column);

}   // namespace veltrana

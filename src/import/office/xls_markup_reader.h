#pragma once

#include "import/office/import_result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace veltrana {

// Workbooks saved as a web page or as XML Spreadsheet 2003 under an .xls name. A web page gives
// one sheet named after the file, one row per <tr> of its tables and one cell per <td>/<th> (a
// cell spanning columns is followed by empty cells); an XML spreadsheet gives its worksheets with
// their rows, cells and data. Cells are trimmed of ASCII white space.
ImportResult readMarkupTable(const std::filesystem::path &path, const ReadLimits &limits = {});
ImportResult readMarkupTableData(std::span<const std::uint8_t> bytes,
        const std::filesystem::path &path, const ReadLimits &limits = {});

}   // namespace veltrana

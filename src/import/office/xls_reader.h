#pragma once

#include "import/office/import_result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace veltrana {

// Excel 97-2003 workbooks (BIFF8 in a compound file): every worksheet in workbook order, each from
// the top-left to the bottom-right cell holding a value, cells as Excel displays them, trimmed of
// ASCII white space. Formula cells give their stored results.
ImportResult readXls(const std::filesystem::path &path, const ReadLimits &limits = {});
// The same for a file already in memory; path only names it in errors.
ImportResult readXlsData(std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        const ReadLimits &limits = {});

}   // namespace veltrana

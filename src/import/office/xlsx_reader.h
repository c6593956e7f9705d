#pragma once

#include "import/office/import_result.h"

#include <filesystem>

namespace veltrana {

// Reads the worksheets of an Office Open XML workbook (.xlsx, .xlsm), in the workbook's order, as
// the spreadsheet shows their cells. Chart sheets are left out; hidden worksheets are read. Sheets
// beyond limits.maxSheets are named in skippedSheets and not read. Never throws.
ImportResult readXlsx(const std::filesystem::path &path, const ReadLimits &limits = {});

// The same for a workbook already in memory (the bytes must stay valid during the call).
ImportResult readXlsxBytes(std::span<const std::uint8_t> bytes, const std::string &pathForErrors,
        const ReadLimits &limits = {});

}   // namespace veltrana

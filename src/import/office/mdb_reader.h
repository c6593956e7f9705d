#pragma once

#include "import/office/document_reader.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace veltrana {

// Access databases (.mdb Jet 3/4, .accdb): the user tables in the order the catalog lists them
// (no system tables, no queries), each with its field names in row 0 and one record per row
// from row 1. Values are texts as a spreadsheet shows them: dates 2012/5/10 (with the time when
// there is one), numbers without trailing zeros. Jet 3 text is read as the Chinese code page.
ImportResult readMdb(const std::filesystem::path &path, const ReadLimits &limits = {});
// The same for a file already in memory; path only names it in errors.
ImportResult readMdbData(std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        const ReadLimits &limits = {});

} // namespace veltrana

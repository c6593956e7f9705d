#pragma once

#include "import/office/import_result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace veltrana {

// OpenDocument spreadsheets: a package (.ods, content.xml in a zip archive) or a flat document
// (.fods), told apart by their bytes. The tables in the document's order, the first
// limits.maxSheets read and the others named in skippedSheets; each from the first to the last row
// and column holding a value. A cell shows what the spreadsheet saved as its displayed text (its
// paragraphs, joined by line feeds), or its value itself where it saved none, trimmed of ASCII
// white space. Repeated rows and columns stand for as many as they say, but cost only as much as
// the values among them: empty ones are counted, never stored. Covered cells (the rest of a merged
// block) are empty; the merged block's text stays in its first cell. An encrypted package gives
// PasswordProtected. Never throws.
ImportResult readOds(const std::filesystem::path &path, const ReadLimits &limits = {});

// The same for a document already in memory (the bytes must stay valid during the call).
ImportResult readOdsData(std::span<const std::uint8_t> bytes, const std::string &pathForErrors,
        const ReadLimits &limits = {});

}   // namespace veltrana

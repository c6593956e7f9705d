#pragma once

#include "import/office/import_result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace veltrana {

// Word 97-2003 documents (.doc): the main text from the piece table, as the same rows the .docx
// reader gives (paragraphs cut at TAB and comma, table rows at their cells). Field codes are left
// out, their results kept; a phonetic guide gives its base text. An encrypted document gives
// PasswordProtected; text pieces that share bytes or lie outside the document give Damaged; more
// rows, columns or cells than a sheet holds give TooLarge.
ImportResult readDoc(const std::filesystem::path &path, const ReadLimits &limits = {});
// The same for a file already in memory; path names it in errors and gives the sheet's name.
ImportResult readDocData(std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        const ReadLimits &limits = {});

}   // namespace veltrana

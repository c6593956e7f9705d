#pragma once

#include "import/office/import_result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace veltrana {

// Word documents (.docx): the body's paragraphs and table rows in document order, one row each.
// A paragraph is cut into cells at TAB and comma like a pasted line (a manual line break starts a
// new row); a table row is cut only at its cell boundaries, the paragraphs of one cell joined by a
// line feed, a nested table flattened into its cell (its cells joined by TAB, its rows by line
// feeds). Every cell is trimmed of ASCII white space. Text boxes, drawings, deleted text, field
// codes and ruby (the reading set above its base text) are not part of the body's text. The book
// holds one sheet named after the file; a body of more rows, columns or cells than a sheet holds
// gives TooLarge.
ImportResult readDocx(const std::filesystem::path &path, const ReadLimits &limits = {});
// The same for a file already in memory; path names it in errors and gives the sheet's name.
ImportResult readDocxData(std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        const ReadLimits &limits = {});

}   // namespace veltrana

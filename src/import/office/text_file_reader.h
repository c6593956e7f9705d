#pragma once

#include "import/office/import_result.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace veltrana {

// Reads a .csv or .txt file as one table named after the file's stem, like a worksheet: cells
// trimmed of white space at both ends, row 0 the first line holding a value. The text is decoded
// as decodeTextFile does (byte-order marks, UTF-8, otherwise the detected code page). Lines end at
// LF, CR LF or CR. Fields are separated by the delimiter that detectDelimiter finds; as RFC 4180
// has it, a double-quoted field may hold delimiters, doubled quotes and line breaks. A file that is
// no text (NUL characters, binary junk) is Damaged; a field longer than MaxTextFieldBytes, or more
// rows or columns than a sheet holds, is TooLarge. Never throws.
ImportResult readTextTable(const std::filesystem::path &path, const ReadLimits &limits = {});

// The same for text already decoded to UTF-8.
ImportResult readTextTableFromText(std::string_view text, const std::string &name,
        const std::string &pathForErrors, const ReadLimits &limits = {});

// The longest field read: thirty-two times what a worksheet cell holds.
inline constexpr std::size_t MaxTextFieldBytes = std::size_t(1) << 20;

// The delimiter of a text table: of comma, TAB, semicolon and '|', the one that splits the first
// records (quotes respected, blank lines left out) into the same number of fields most often.
// When two do that equally well, TAB, semicolon and '|' go before the comma, which numbers and
// prose hold more often. Comma when none splits a record.
char detectDelimiter(std::string_view text);

}   // namespace veltrana

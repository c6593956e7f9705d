#pragma once

#include "import/office/document_reader.h"

#include <filesystem>
#include <string_view>

namespace veltrana {

// Reads a .csv or .txt file as one table named after the file's stem, like a worksheet: cells
// trimmed of white space at both ends, row 0 the first line holding a value. Lines end at LF,
// CR LF or CR. Fields are separated by TAB when the first line holds a TAB, otherwise by comma;
// double-quoted fields may hold separators, doubled quotes and line breaks. Never throws.
ImportResult readTextTable(const std::filesystem::path &path, const ReadLimits &limits = {});

// The same for text already decoded to UTF-8.
ImportResult readTextTableFromText(std::string_view text, const std::string &name,
        const std::string &pathForErrors, const ReadLimits &limits = {});

} // namespace veltrana

#pragma once

#include "workspace/table.h"

#include <string>
#include <string_view>

namespace veltrana {

// True when some cell of the first three rows (the title row counts) holds any text; spaces are
// text here.
bool hasContent(const Table &table);

// The name an export proposes: the folder of the file imported last (up to and including its
// last '/'), the query file's base name, "◇", the source file's base name, and the extension of
// the file imported last. The labels are the file names shown for the two banks.
std::string proposedExportName(
        std::string_view lastPath, std::string_view queryLabel, std::string_view sourceLabel);

}   // namespace veltrana

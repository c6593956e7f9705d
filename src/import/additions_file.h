#pragma once

#include "workspace/workspace.h"

#include <cstdint>
#include <filesystem>

namespace veltrana {

class UiPort;

// The largest additions file read: lists of lookup values are far smaller.
inline constexpr std::uint64_t MaxAdditionsFileBytes = 64ULL << 20;

// Reads a whole text file (UTF-8, UTF-16 with a byte-order mark, or the code page its bytes show,
// GB18030 when in doubt) into the additions list. A file that cannot be read (missing, not
// readable, not a regular file, larger than MaxAdditionsFileBytes) adds nothing and says why in a
// message; false then.
bool importAdditionsFromFile(Workspace &workspace, UiPort &ui, const std::filesystem::path &path);

// The "导入" button of the additions editor: asks for a text file and imports it. Refused while a
// long command runs: an extraction run reads the list slot by slot.
void importAdditionsCommand(Workspace &workspace, UiPort &ui);

}   // namespace veltrana

#pragma once

#include "workspace/workspace.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace veltrana {

class UiPort;

// Appends the lines of a text to the additions list as "导入" of the additions editor does: spaces
// stripped, every line ending in CR LF whatever ended it in the file (LF, CR LF or CR), and no
// empty lines left behind.
void appendAdditions(Workspace &workspace, std::string_view text);

// Removes the empty lines of the additions list: every CR LF CR LF becomes one CR LF (one pass,
// matches do not overlap).
void removeEmptyAdditionLines(Workspace &workspace);

// Reads a whole text file (UTF-8, UTF-16 with a byte-order mark, or GB18030) into the additions
// list. A file that cannot be read adds nothing; false then.
bool importAdditionsFromFile(Workspace &workspace, UiPort &ui, const std::filesystem::path &path);

// The "导入" button of the additions editor: asks for a text file and imports it.
void importAdditionsCommand(Workspace &workspace, UiPort &ui);

} // namespace veltrana

#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace veltrana {

// veltrana-cli import FILE [--side query|source] [--json]: imports the file into that bank as
// "导入" would and prints the bank. Returns 0, 1 when the file could not be read, 2 for a wrong
// command line.
int runImportCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

}   // namespace veltrana

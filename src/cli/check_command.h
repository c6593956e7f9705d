#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace veltrana {

// veltrana-cli check FILE --key1 HEADER [--key2 HEADER] [--json]: imports the file into the query
// bank as "导入" would and prints the key check of every sheet that holds a key header. Returns
// 0, 1 when the file could not be read, 2 for a wrong command line.
int runCheckCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

}   // namespace veltrana

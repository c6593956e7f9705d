#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace veltrana {

// veltrana-cli compare --query FILE --source FILE --key1 HEADER [CONDITION] [--json]: imports
// both files, sets the condition as a person would and presses "比对提取"; prints the result bank.
int runCompareCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

}   // namespace veltrana

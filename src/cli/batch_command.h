#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace veltrana {

// veltrana-cli batch --query FILE... --source FILE... --key1 HEADER [CONDITION] [--out-dir DIR]
// [--json]: fills the two file lists, presses "自动比对" with the folder chosen and prints the
// files written for each pair.
int runBatchCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

}   // namespace veltrana

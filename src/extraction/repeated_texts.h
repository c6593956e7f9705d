#pragma once

#include "workspace/text.h"

#include <span>
#include <vector>

namespace veltrana {

// The positions whose text an earlier position already holds, ascending.
//
// Texts are first spread by hash over parts small enough for the cache, and each part is then
// checked with a table of its own, so a million texts cost a few passes over memory rather than
// a million random reads of a large table.
std::vector<int> laterRepeats(std::span<const Text *const> texts);

}   // namespace veltrana

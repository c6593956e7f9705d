#pragma once

#include "workspace/parallel_rows.h"

#include <vector>

namespace veltrana {

// The rows of [first, last) that pass a test, ascending, found on every core; tick is called
// after each row of the part this thread takes, so the window stays alive.
template <typename Test, typename Tick>
std::vector<int> rowsPassing(int first, int last, const Test &passes, Tick tick)
{
    const int parts = partsFor(first, last);
    std::vector<std::vector<int>> found(static_cast<std::size_t>(parts));
    inParts(first, last, parts, [&](int part, int from, int to) {
        // Filled here and handed over at the end: the parts' lists sit side by side in memory,
        // and growing them in place would make the cores fight over one cache line.
        std::vector<int> out;
        for (int row = from; row < to; ++row) {
            if (passes(row))
                out.push_back(row);
            if (part == 0)
                tick();
        }
        found[static_cast<std::size_t>(part)] = std::move(out);
    });
    for (std::size_t part = 1; part < found.size(); ++part)
        found[0].insert(found[0].end(), found[part].begin(), found[part].end());
    return std::move(found[0]);
}

}   // namespace veltrana

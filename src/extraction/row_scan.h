#pragma once

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace veltrana {

// How many parts rows [first, last) are cut into: one per core for long ranges, else one.
inline int partsFor(int first, int last)
{
    constexpr int RowsPerPart = 32768;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(std::max(0, last - first) / RowsPerPart, 1, cores);
}

// Calls work(part, from, to) for each of the given number of consecutive parts of rows
// [first, last), all at the same time; this thread takes part 0. Returns when all are done; an
// exception of any part is passed on. work must be safe to call from several threads.
template<typename Work>
void inParts(int first, int last, int parts, const Work &work)
{
    const long long rows = std::max(0, last - first);
    const auto bound = [&](int part) { return first + static_cast<int>(rows * part / parts); };
    std::vector<std::future<void>> others;
    for (int part = 1; part < parts; ++part)
        others.push_back(std::async(std::launch::async,
                [&work, part, from = bound(part), to = bound(part + 1)] { work(part, from, to); }));
    work(0, bound(0), bound(1));
    for (auto &other : others)
        other.get();
}

// The rows of [first, last) that pass a test, ascending, found on every core; tick is called
// after each row of the part this thread takes, so the window stays alive.
template<typename Test, typename Tick>
std::vector<int> rowsPassing(int first, int last, const Test &passes, Tick tick)
{
    const int parts = partsFor(first, last);
    std::vector<std::vector<int>> found(static_cast<std::size_t>(parts));
    inParts(first, last, parts, [&](int part, int from, int to) {
        std::vector<int> &out = found[static_cast<std::size_t>(part)];
        for (int row = from; row < to; ++row) {
            if (passes(row))
                out.push_back(row);
            if (part == 0)
                tick();
        }
    });
    for (std::size_t part = 1; part < found.size(); ++part)
        found[0].insert(found[0].end(), found[part].begin(), found[part].end());
    return std::move(found[0]);
}

} // namespace veltrana

#pragma once

#include <algorithm>
#include <cstddef>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace veltrana {

// The cores this process may run on: those of its affinity mask (a container or taskset may give
// it fewer than the machine has), else what the machine says. More threads than these would only
// take turns, and starve the window's thread of its turns.
inline int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// How many parts rows [first, last) are cut into: one per core for long ranges, else one.
inline int partsFor(int first, int last)
{
    constexpr int RowsPerPart = 32768;
    static const int cores = usableCores();
    return std::clamp(std::max(0, last - first) / RowsPerPart, 1, cores);
}

// Calls work(part, from, to) for each of the given number of consecutive parts of rows
// [first, last), all at the same time; this thread takes part 0, and any part for which no thread
// could be started after it. Returns when all are done; an exception of any part is passed on.
// work must be safe to call from several threads.
template <typename Work>
void inParts(int first, int last, int parts, const Work &work)
{
    const long long rows = std::max(0, last - first);
    const auto bound = [&](int part) { return first + static_cast<int>(rows * part / parts); };
    std::vector<std::future<void>> others;
    std::vector<int> left;
    for (int part = 1; part < parts; ++part) {
        try {
            others.push_back(std::async(
                    std::launch::async, [&work, part, from = bound(part), to = bound(part + 1)] {
                        work(part, from, to);
                    }));
        } catch (const std::system_error &) {
            left.push_back(part);
        }
    }
    work(0, bound(0), bound(1));
    for (const int part : left)
        work(part, bound(part), bound(part + 1));
    for (auto &other : others)
        other.get();
}

}   // namespace veltrana

#pragma once

#include "workspace/ui_port.h"

#include <chrono>
#include <future>
#include <system_error>

namespace veltrana {

// Runs work on a thread of its own and calls breathe every few milliseconds until it is done;
// returns what the work returns (an exception of the work is passed on). Where no thread can be
// started, the work runs here.
template <typename Work, typename Breathe>
auto whileDoing(Work work, Breathe breathe) -> decltype(work())
{
    std::future<decltype(work())> working;
    try {
        working = std::async(std::launch::async, work);
    } catch (const std::system_error &) {
        return work();
    }
    // Well under the window's own pump interval, so that a wait never holds up its turn for long.
    constexpr auto Breath = std::chrono::milliseconds(5);
    while (working.wait_for(Breath) != std::future_status::ready)
        breathe();
    return working.get();
}

// The same with the window breathing through its port. The work must leave the window's data
// alone but may read what no command changes meanwhile: the tables a long command holds. A stop
// the person asks for is told through stopAsked; the work itself goes on to its end.
template <typename Work>
auto whileBreathing(UiPort &ui, const Progress &progress, Work work, bool *stopAsked = nullptr)
        -> decltype(work())
{
    return whileDoing(work, [&] {
        if (!ui.pump(progress) && stopAsked)
            *stopAsked = true;
    });
}

}   // namespace veltrana

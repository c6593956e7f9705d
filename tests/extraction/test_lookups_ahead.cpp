#include "extraction/lookups_ahead.h"

#include "support/scripted_ui_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace veltrana {
namespace {

// Every answer comes in order from threads other than the window's, which breathes meanwhile;
// a stop asked for during a batch ends it after the lookups under way, and the answer asked for
// is still given.
TEST(LookupsAhead, AnswersComeFromOtherThreadsWhileTheWindowBreathes)
{
    for (const bool stopping : { false, true }) {
        SCOPED_TRACE(stopping ? "stopped" : "whole");
        Workspace workspace;
        ScriptedUiPort ui;
        if (stopping)
            ui.stopAfterPumps = 1;
        const FixedTextMeasurer measurer;
        RunContext context(workspace, ui, measurer);
        const std::thread::id window = std::this_thread::get_id();
        std::atomic<int> onTheWindowsThread = 0;
        std::atomic<int> made = 0;
        LookupsAhead<std::size_t> squares(context, 40, [&](std::size_t position) {
            if (std::this_thread::get_id() == window)
                ++onTheWindowsThread;
            ++made;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return position * position;
        });
        for (std::size_t position = 0; position < 40; ++position) {
            if (stopping && context.stopped())
                break;
            ASSERT_EQ(squares.at(position), position * position);
        }
        EXPECT_EQ(onTheWindowsThread, 0);
        EXPECT_GT(ui.pumpCount, 0);
        EXPECT_EQ(context.stopped(), stopping);
        // Stopped, each thread ends within a lookup or two of the stop, not with the batch of 16.
        EXPECT_LE(made, stopping ? 2 * usableCores() + 1 : 40);
    }
}

}   // namespace
}   // namespace veltrana

#pragma once

#include "workspace/workspace.h"

namespace veltrana {

class UiPort;

// How a run ended.
enum class RunEnd {
    Finished,        // every checked query table with data was searched
    Refused,         // the input was refused before any table was searched; the person was told
    HeaderMissing,   // a table lacked a key header: the run stopped there
    Stopped,         // the person stopped it
};

// The counters of one run, as the status line reports them, and how the run ended.
struct ExtractionCounts
{
    long long found = 0;
    long long notFound = 0;
    RunEnd end = RunEnd::Finished;
};

// The button "比对提取": locks the condition, notes the condition text and runs.
ExtractionCounts startExtraction(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer);

// One extraction run over the checked query and source tables with the condition on the window;
// batch mode calls it directly. Always unlocks the window at its end.
ExtractionCounts runExtraction(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer);

}   // namespace veltrana

#pragma once

#include "workspace/workspace.h"

namespace veltrana {

class UiPort;

// The counters of one run, as the status line reports them.
struct ExtractionCounts
{
    long long found = 0;
    long long notFound = 0;
};

// The button "比对提取": locks the condition, notes the condition text and runs.
ExtractionCounts startExtraction(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer);

// One extraction run over the checked query and source tables with the condition on the window;
// batch mode calls it directly. Always unlocks the window at its end.
ExtractionCounts runExtraction(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer);

}   // namespace veltrana

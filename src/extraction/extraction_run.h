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

// The frame that every command of the condition panel runs in, 比对提取 and the commands beside it.

// Checks that boxes on both sides are checked and KeyHeader1 is filled; false, after telling the
// person why, when the run is refused.
bool validateRunInput(Workspace &workspace, UiPort &ui);
// Finds QuerySlotLimit and SourceSlotLimit, unchecking and disabling the boxes of the empty slots
// after the last filled one.
void findSlotLimits(Workspace &workspace);
// Disables the buttons, raises BusyFlag and makes the key header boxes read-only.
void lockForRun(Workspace &workspace);
// Disables the condition labels and sets the status line a run starts with.
void beginRun(Workspace &workspace);

// Ends the run however it ends: the controls come back and the busy flag drops, also when the run
// fails half-way (memory ran out), so the window is never left locked.
class RunScope
{
public:
    explicit RunScope(Workspace &workspace) : m_workspace(workspace) { }
    ~RunScope();
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

private:
    Workspace &m_workspace;
};

}   // namespace veltrana

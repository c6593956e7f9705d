#pragma once

#include "workspace/workspace.h"

namespace veltrana {

class UiPort;

// Delete in a grid: the selected cells a person may edit lose their texts. Fixed cells, read-only
// cells and check boxes keep theirs, and so does a table that is not editable. Refused with the
// busy message while a long command holds the tables; in a query table the content watcher runs
// afterwards, as after an edit.
void emptySelectedCells(Workspace &workspace, UiPort &ui, BankId bank, int slotIndex);

}   // namespace veltrana

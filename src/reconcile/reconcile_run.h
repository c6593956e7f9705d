#pragma once

#include "extraction/extraction_run.h"
#include "reconcile/table_diff.h"

#include <vector>

namespace veltrana {

// What one slot's diff found.
struct SlotDiff
{
    int slotIndex = 0;
    TableDiff diff;
};

struct ReconcileOutcome
{
    RunEnd end = RunEnd::Finished;
    std::vector<SlotDiff> compared;   // the slots compared, in slot order
    DiffCounts totals;                // over all of them
};

// "核对差异": for every slot whose query and source tables both take part, the query table is
// the old version and the source table the new one; result table N shows what changed, and the
// status line the changed, added and removed rows of all slots. Checks, locks and ends like
// 比对提取, and can be stopped through the port's pump; a slot stopped half-way is left empty.
ReconcileOutcome startReconcile(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer);

// "§核对差异结果§  修改行: X   新增行: Y   删除行: Z".
std::string reconcileStatus(const DiffCounts &totals);

}   // namespace veltrana

#pragma once

#include "reconcile/table_diff.h"
#include "workspace/workspace.h"

#include <functional>
#include <optional>
#include <string>

namespace veltrana {

// Writes what changed into a result table: the header row, then the changed rows of the new
// version (changed cells on yellow), the added rows (dark green text) and the removed rows of the
// old version (red text). Column 0 holds the new rows' tags, column 1 "核对" says 修改, 新增 or
// 删除; then come the new version's columns, the columns only the old one has, and "原值" with
// "列名: 旧值" for each changed cell. The texts are shared with the two versions, not copied.
// breathe is called every few thousand rows, so that the window stays live; the table is filled
// whole all the same (a stop is heard by the caller afterwards).
void fillDiffResult(Table &result, const DiffSide &oldSide, const DiffSide &newSide,
        const TableDiff &diff, const TextMeasurer &measurer,
        const std::function<void()> &breathe = {});

// The tip over a cell of a result table that a diff filled: "原值: 旧值" for a changed cell,
// nothing for any other. It reads the row's "原值" cell, so it follows the row wherever sorting
// takes it.
std::optional<std::string> changedCellTip(const Table &result, int row, int column);

}   // namespace veltrana

/*
 * Empties the texts of the selected cells in one table, after checking the slot, the busy state,
 * the table and the selection. The range is cut to the cells that are neither fixed nor outside
 * the table, and its rows are kept for undo before the first text goes.
 */
#include "workspace/cell_keys.h"

#include "workspace/long_command.h"
#include "workspace/undo_history.h"

#include <algorithm>

namespace veltrana {

void emptySelectedCells(Workspace &workspace, UiPort &ui, BankId bank, int slotIndex)
{
    if (slotIndex < 0 || slotIndex >= SlotsPerBank || refuseWhileBusy(workspace, ui))
        return;
    Table &table = workspace.bank(bank).table(slotIndex);
    const CellRange range = table.selectionRange();
    if (!table.editable() || !range.valid())
        return;
    const int firstRow = std::max(range.firstRow, table.fixedRowCount());
    const int firstColumn = std::max(range.firstColumn, table.fixedColumnCount());
    const int lastRow = std::min(range.lastRow, table.rowCount() - 1);
    const int lastColumn = std::min(range.lastColumn, table.columnCount() - 1);
    UndoRecording undo(workspace, "删除内容");
    // Has to come before the loop, while the rows still hold their texts.
    undo.keepRows(bank, slotIndex, firstRow, lastRow - firstRow + 1);
    {
        // The inner block ends the bulk change before the content watcher runs.
        const auto bulk = table.bulkChange();
        for (int column = firstColumn; column <= lastColumn; ++column) {
            if (table.columnKind(column) == ColumnKind::CheckBox)
                continue;
            for (int row = firstRow; row <= lastRow; ++row)
                if (!table.isReadOnly(row, column) && !table.cellText(row, column).empty())
                    table.setCellText(row, column, std::string_view {});
        }
    }
    if (bank == BankId::Query)
        workspace.contentWatcher(slotIndex);
}

}   // namespace veltrana

/*
 * Computes the cell Enter leads to without moving anything; a cursor that is not on a cell, given
 * as a negative row or column, yields no move.
 */
#include "shell/enter_rule.h"

namespace veltrana {

std::optional<CellPlace> cellAfterEnter(const Table &table, CellPlace current)
{
    if (!table.settings().enterMovesDown || current.row < 0 || current.column < 0)
        return std::nullopt;
    if (current.row + 1 < table.rowCount())
        return CellPlace { current.row + 1, current.column };
    // The second test keeps a table whose rows are all fixed from yielding a row past its end.
    if (current.column + 1 < table.columnCount() && table.fixedRowCount() < table.rowCount())
        return CellPlace { table.fixedRowCount(), current.column + 1 };
    return std::nullopt;
}

}   // namespace veltrana

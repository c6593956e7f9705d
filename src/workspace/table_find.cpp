/*
 * Searches the data cells of a table for a text, row by row in either direction. findCell numbers
 * the cells along one line, walks once round it from the start and asks cellHoldsText about each
 * place.
 */
#include "workspace/table_find.h"

#include "workspace/text_rules.h"

#include <algorithm>

namespace veltrana {

bool cellHoldsText(const Table &table, int row, int column, std::string_view text)
{
    if (text.empty())
        return false;
    const std::string_view cell = table.cellText(row, column);
    return std::search(cell.begin(), cell.end(), text.begin(), text.end(), sameIgnoringLatinCase)
            != cell.end();
}

std::optional<FoundCell> findCell(
        const Table &table, std::string_view text, int row, int column, bool forward)
{
    const int firstRow = table.fixedRowCount();
    const int firstColumn = table.fixedColumnCount();
    const long long rows = table.rowCount() - firstRow;
    const long long columns = table.columnCount() - firstColumn;
    if (text.empty() || rows <= 0 || columns <= 0)
        return std::nullopt;
    // Cells are counted row by row from the first data cell; a start outside them starts before
    // the first cell going forward and after the last going back.
    const long long cells = rows * columns;
    long long start = forward ? -1 : cells;
    if (row >= firstRow && row < table.rowCount() && column >= firstColumn
            && column < table.columnCount())
        start = (row - firstRow) * columns + (column - firstColumn);
    for (long long step = 1; step <= cells; ++step) {
        // In C++ the remainder of a negative number is not positive, so cells is added before the
        // second remainder: with 6 cells, one step back from place 0 gives -1, then 5. From a data
        // cell, step 6 lands on the start again, so that cell is tested last.
        const long long place = ((forward ? start + step : start - step) % cells + cells) % cells;
        const int foundRow = firstRow + static_cast<int>(place / columns);
        const int foundColumn = firstColumn + static_cast<int>(place % columns);
        if (cellHoldsText(table, foundRow, foundColumn, text))
            return FoundCell { foundRow, foundColumn };
    }
    return std::nullopt;
}

}   // namespace veltrana

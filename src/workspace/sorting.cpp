#include "workspace/sorting.h"

#include "workspace/text_rules.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace veltrana {

void resultHeaderDoubleClicked(Workspace &workspace, int slotIndex, int column)
{
    if (slotIndex < 0 || slotIndex >= SlotsPerBank)
        return;
    Table &table = workspace.resultTable(slotIndex);
    // The event only arises on fixed cells.
    if (table.fixedRowCount() == 0 || column < 0 || column >= table.columnCount())
        return;
    const bool numeric = column == table.columnCount() - 1;
    bool descending = true;
    if (column == workspace.lastSortColumn)
        descending = !workspace.lastSortDescending;
    workspace.lastSortColumn = column;
    workspace.lastSortDescending = descending;
    sortResultTable(table, column, descending ? SortDirection::Descending : SortDirection::Ascending,
            numeric);
}

void sortResultTable(Table &table, int column, SortDirection direction, bool numeric)
{
    const int first = table.fixedRowCount();
    const int count = table.rowCount() - first;
    if (count <= 0 || table.columnCount() <= 0 || column < 0 || column >= table.columnCount())
        return;
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), first);
    const bool descending = direction == SortDirection::Descending;
    if (numeric) {
        std::vector<double> keys(static_cast<std::size_t>(table.rowCount()));
        for (int row = first; row < table.rowCount(); ++row)
            keys[static_cast<std::size_t>(row)] = leadingNumberOfText(table.cellText(row, column));
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const double ka = keys[static_cast<std::size_t>(a)];
            const double kb = keys[static_cast<std::size_t>(b)];
            return descending ? ka > kb : ka < kb;
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = compareGb18030(table.cellText(a, column), table.cellText(b, column));
            return descending ? c > 0 : c < 0;
        });
    }
    table.permuteRows(order);
}

} // namespace veltrana

#include "workspace/sorting.h"

#include "workspace/long_command.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace veltrana {

void resultHeaderDoubleClicked(Workspace &workspace, UiPort &ui, int slotIndex, int column)
{
    if (slotIndex < 0 || slotIndex >= SlotsPerBank || refuseWhileBusy(workspace, ui))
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
    sortResultTable(table, column,
            descending ? SortDirection::Descending : SortDirection::Ascending, numeric);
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
        // The first eight bytes of each key's legacy form decide most comparisons; only keys
        // that share them and run longer are compared in full.
        struct Key
        {
            std::uint64_t prefix;
            std::uint32_t length;
            int row;
        };
        std::vector<Key> keys;
        keys.reserve(order.size());
        std::string legacy;
        for (int row : order) {
            const std::string_view text = table.cellText(row, column);
            legacy = toGb18030(text);
            std::uint64_t prefix = 0;
            for (std::size_t i = 0; i < 8; ++i)
                prefix = (prefix << 8)
                        | (i < legacy.size() ? static_cast<unsigned char>(legacy[i]) : 0u);
            keys.push_back({ prefix,
                    static_cast<std::uint32_t>(std::min<std::size_t>(legacy.size(), UINT32_MAX)),
                    row });
        }
        const auto less = [&](const Key &a, const Key &b) {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix;
            if (a.length <= 8 && b.length <= 8)
                return a.length < b.length;
            return compareGb18030(table.cellText(a.row, column), table.cellText(b.row, column)) < 0;
        };
        if (descending)
            std::stable_sort(keys.begin(), keys.end(),
                    [&](const Key &a, const Key &b) { return less(b, a); });
        else
            std::stable_sort(keys.begin(), keys.end(), less);
        for (std::size_t i = 0; i < keys.size(); ++i)
            order[i] = keys[i].row;
    }
    table.permuteRows(order);
}

}   // namespace veltrana

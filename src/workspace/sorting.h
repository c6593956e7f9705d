#pragma once

#include <string_view>
#include <vector>

#include "workspace/workspace.h"

namespace veltrana {

class UiPort;

enum class SortDirection { Ascending, Descending };

// A double click on a header cell of result table slotIndex: sorts by that column, descending
// first, then alternating. The last column sorts as numbers. The direction is shared by all
// result tables.
void resultHeaderDoubleClicked(Workspace &workspace, UiPort &ui, int slotIndex, int column);

// Stable sort of the data rows (below the fixed rows) by one column; whole rows move, formats
// included. Text keys order as the legacy Chinese code page does; numeric keys by the leading
// number after reading full-width characters as ASCII.
void sortResultTable(Table &table, int column, SortDirection direction, bool numeric);
// The order sortResultTable puts the rows in (for Table::permuteRows); empty when it would leave
// them as they are. Only reads the table.
std::vector<int> sortedRowOrder(
        const Table &table, int column, SortDirection direction, bool numeric);
// What the window shows while a long table is sorted.
inline constexpr std::string_view SortProgressText = "排序";

}   // namespace veltrana

/*
 * Builds the tags that tell source rows apart and writes them as a table's first column.
 */
#include "workspace/row_tags.h"

#include <algorithm>

namespace veltrana {

char slotLetter(int slotIndex)
{
    // Index 2 gives C; the clamp keeps the result a capital letter, A below the range and Z above
    // it.
    return static_cast<char>('A' + std::clamp(slotIndex, 0, 25));
}

std::string rowTag(int slotIndex, int row)
{
    return slotLetter(slotIndex) + std::to_string(row);
}

void addRowTagColumn(Table &table, int slotIndex)
{
    const auto bulk = table.bulkChange();
    table.insertColumn(RowTagTitle, RowTagColumn);
    const int rows = table.rowCount();
    // Row 0 keeps the title, so the first tag of slot index 2 is C1.
    for (int row = 1; row < rows; ++row)
        table.setCell(row, RowTagColumn, Text(rowTag(slotIndex, row)));
    const int lastRow = rows - 1;
    table.setRangeFormat(0, RowTagColumn, lastRow, RowTagColumn,
            { Colours::Magenta, std::nullopt, Alignment::Centre, true });
}

}   // namespace veltrana

#pragma once

#include "workspace/table.h"

#include <string>
#include <string_view>

namespace veltrana {

// The title of column 0 of every source table read from a document or filled by deep extraction.
inline constexpr std::string_view RowTagTitle = "临时序号";
// The row-tag column is the first.
inline constexpr int RowTagColumn = 0;

// A for slot index 0 (slot 1), B for slot index 1, ... J for slot index 9.
char slotLetter(int slotIndex);

// The tag of a data row: the slot letter followed by the row number ("C4" for row 4 of slot 3).
// Tags of different slots never repeat, so rows of two tables are never taken for one.
std::string rowTag(int slotIndex, int row);

// Puts the `临时序号` column in front of a source table: row 0 holds the title, every later row its
// row tag; the column is magenta, centred and read-only. Views hear of it once.
void addRowTagColumn(Table &table, int slotIndex);

}   // namespace veltrana

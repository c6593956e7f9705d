#pragma once

#include "workspace/table.h"

#include <string>
#include <string_view>

namespace veltrana {

// The title of column 0 of every source table read from a document.
inline constexpr std::string_view RowTagTitle = "临时序号";

// A for slot index 0 (slot 1), B for slot index 1, ... J for slot index 9.
char slotLetter(int slotIndex);

// The tag of a data row: the slot letter followed by the row number ("C4" for row 4 of slot 3).
std::string rowTag(int slotIndex, int row);

// The spreadsheet name of column n (1 -> A, 26 -> Z, 27 -> AA, 702 -> ZZ); two letters at most,
// empty for n outside 1..702.
std::string columnLetters(int n);

// True when some cell of the first three rows (the title row counts) holds any text; spaces are
// text here.
bool hasContent(const Table &table);

// Puts the `临时序号` column in front of a source table: row 0 holds the title, every later row its
// RowTag; the column is magenta, centred and read-only.
void addRowTagColumn(Table &table, int slotIndex);

// The name an export proposes: the folder of the file imported last (up to and including its
// last '/'), the query file's base name, "◇", the source file's base name, and the extension of
// the file imported last. The labels are the file names shown for the two banks.
std::string proposedExportName(std::string_view lastPath, std::string_view queryLabel,
        std::string_view sourceLabel);

} // namespace veltrana

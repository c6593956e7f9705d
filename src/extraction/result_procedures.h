#pragma once

#include "workspace/workspace.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// Where a key header stands in a table.
struct KeyLocation
{
    int headerRow = -1;
    int keyColumn = -1;
    bool found() const { return headerRow >= 0; }
};

// True when stripSpaces(text) equals stripped, without building the stripped form.
bool strippedEquals(std::string_view text, std::string_view stripped);
// True when the text holds an ASCII or full-width space, so that stripping changes it.
bool holdsSpaces(std::string_view text);

// The first cell, row by row from the top and left to right within a row, whose stripped text
// equals the stripped header.
KeyLocation findKeyColumn(const Table &table, std::string_view strippedHeader);

// The second to sixth rows hold text once spaces are stripped; a source table's row tag column
// does not count.
enum class TableSide { Query, Source };
bool hasData(const Table &table, TableSide side);

// The stripped key cells below the header row, one value per line of a cell (cells are joined
// with CR LF and cut at every CR LF, a final empty piece dropped). With splitLines false each cell
// gives exactly one value.
std::vector<std::string> buildQueryValueList(
        const Table &table, KeyLocation location, bool splitLines = true);

// The largest column count among the ten source tables.
int resultColumnCount(const Workspace &workspace);

// Row 0 of a result table is empty in every column but the first, so a header row may be copied.
bool headerRowVacant(const Table &result);
// Copies the header row of a source table into row 0 while that row is vacant.
void copyHeaderRow(const Table &source, int headerRow, Table &result);

// The finishing steps of a result table.
void trimResultTable(Table &result);
// Keeps the first of the rows that carry the same column-0 text; returns how many rows went.
int removeRepeatedRows(Table &result);
// breathe, when given, is called now and then (every row) to let the window breathe.
void appendRowNumberColumn(Table &result, const std::function<void()> &breathe = {});

std::string foundStatus(long long found);

}   // namespace veltrana

#pragma once

#include "extraction/result_procedures.h"
#include "workspace/comparison_options.h"
#include "workspace/table.h"

#include <functional>
#include <string>
#include <vector>

namespace veltrana {

// The key headers that pair the rows of two versions of a table, stripped of spaces; key2 empty
// for one key.
struct DiffKeys
{
    std::string key1;
    std::string key2;
    bool twoKeys() const { return !key2.empty(); }
};

// One version of a table as the diff reads it.
struct DiffSide
{
    const Table *table = nullptr;
    // Column 0 holds the row tags a source table gets on import: not data.
    bool rowTags = false;
};

// A cell of an old row whose text differs from the paired cell of the new row.
struct CellChange
{
    int oldRow = 0;
    int newRow = 0;
    int oldColumn = 0;
    int newColumn = 0;
};

struct DiffCounts
{
    long long matched = 0;       // rows paired with a row of the other version
    long long changedRows = 0;   // paired rows with at least one changed cell
    long long changedCells = 0;
    long long added = 0;           // new rows left without a partner
    long long removed = 0;         // old rows left without a partner
    long long blankKeys = 0;       // rows of both versions that take no part, their key empty
    long long duplicateKeys = 0;   // distinct keys found more than once in either version
};

enum class DiffEnd { Done, OldHeaderMissing, NewHeaderMissing, Stopped };

// What changed from the old version of a table to the new one.
struct TableDiff
{
    DiffEnd end = DiffEnd::Done;
    KeyLocation oldKey1, oldKey2, newKey1, newKey2;
    int oldHeaderRow = -1;   // the row the column headers are read from
    int newHeaderRow = -1;
    DiffCounts counts;
    // The columns that take part, in the order of their tables: a header found in both (old
    // column, new column) in new order, found only in the new table, only in the old one.
    std::vector<std::pair<int, int>> pairedColumns;
    std::vector<int> addedColumns;
    std::vector<int> removedColumns;
    std::vector<CellChange> changes;   // by new row, then by the column's place in the new table
    std::vector<int> added;            // new rows, ascending
    std::vector<int> removed;          // old rows, ascending
    // Paired rows (new row, old row) that have a change, ascending by new row.
    std::vector<std::pair<int, int>> changedRows;
};

// The header of a column as columns are paired by: the text of its header cell without white
// space at either end. A column with an empty header takes no part.
std::string_view columnHeader(const Table &table, int headerRow, int column);

// True when two cells read the same: their texts without white space at either end, in the form
// the switches compare them in.
bool sameCellText(
        std::string_view oldText, std::string_view newText, const ComparisonOptions &options);

// Pairs the rows of two versions by their keys (compared as 等同 compares them: spaces stripped,
// the switches applied; with two keys both must be equal) and lists what changed. A key found
// several times pairs its k-th row in one version with its k-th row in the other. keepGoing is
// called now and then on this thread; once it answers false the diff ends as Stopped.
TableDiff diffTables(const DiffSide &oldSide, const DiffSide &newSide, const DiffKeys &keys,
        const ComparisonOptions &options, const std::function<bool()> &keepGoing = {});

}   // namespace veltrana

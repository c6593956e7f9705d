/*
 * Lays out the differences between two versions of a table as one coloured table, and answers from
 * that table alone what a changed cell held before. Filling first gives the columns of both
 * versions their places, then writes the header and the changed, added and removed rows in that
 * order. The yellow cells, the headers and the old-values text are what the tip reads back, so the
 * way they are written and the way they are parsed must change together.
 */
#include "reconcile/diff_result_table.h"

#include "extraction/result_procedures.h"
#include "reconcile/reconcile_texts.h"
#include "workspace/row_tags.h"
#include "workspace/text_rules.h"

#include <algorithm>

namespace veltrana {

namespace {

namespace rt = reconcileTexts;

constexpr int KindColumn = 1;
constexpr int FirstDataColumn = 2;

// Where each column of the two versions lands in the result table; -1 for none.
struct ColumnPlaces
{
    // Both are indexed by the column in the source table and hold a column of the result.
    std::vector<int> ofNew;
    std::vector<int> ofOld;
    int oldValues = 0;   // the "原值" column
    int count = 0;
};

// New columns come first, then removed old ones, then the old values. With a tagged new table of 4
// columns and one removed column, ofNew is -1, 2, 3, 4, the removed column gets 5, oldValues is 6
// and count is 7.
ColumnPlaces placeColumns(const DiffSide &oldSide, const DiffSide &newSide, const TableDiff &diff)
{
    ColumnPlaces places;
    places.ofNew.assign(static_cast<std::size_t>(newSide.table->columnCount()), -1);
    places.ofOld.assign(static_cast<std::size_t>(oldSide.table->columnCount()), -1);
    int next = FirstDataColumn;
    // Column 0 of a tagged table keeps -1: its tags are written separately for each row.
    for (int column = newSide.rowTags ? 1 : 0; column < newSide.table->columnCount(); ++column)
        places.ofNew[static_cast<std::size_t>(column)] = next++;
    // Old columns borrow the place of their new partner, so ofNew must be complete by now. An old
    // column that is neither paired, a key nor removed keeps -1 and is not shown.
    for (const auto &[oldColumn, newColumn] : diff.pairedColumns)
        places.ofOld[static_cast<std::size_t>(oldColumn)]
                = places.ofNew[static_cast<std::size_t>(newColumn)];
    places.ofOld[static_cast<std::size_t>(diff.oldKey1.keyColumn)]
            = places.ofNew[static_cast<std::size_t>(diff.newKey1.keyColumn)];
    // Only the old side is tested, so the diff must hold both second keys or neither.
    if (diff.oldKey2.found())
        places.ofOld[static_cast<std::size_t>(diff.oldKey2.keyColumn)]
                = places.ofNew[static_cast<std::size_t>(diff.newKey2.keyColumn)];
    for (const int column : diff.removedColumns)
        places.ofOld[static_cast<std::size_t>(column)] = next++;
    places.oldValues = next++;
    places.count = next;
    return places;
}

std::vector<Text> placedRow(const Table &table, int row, const std::vector<int> &places, int count)
{
    // Places that no source cell maps to stay empty, such as a removed column in a row of the new
    // version.
    std::vector<Text> texts(static_cast<std::size_t>(count));
    const auto cells = table.rowTexts(row);
    for (std::size_t column = 0; column < cells.size() && column < places.size(); ++column)
        if (places[column] >= 0)
            texts[static_cast<std::size_t>(places[column])] = cells[column];
    return texts;
}

}   // namespace

void fillDiffResult(Table &result, const DiffSide &oldSide, const DiffSide &newSide,
        const TableDiff &diff, const TextMeasurer &measurer, const std::function<void()> &breathe)
{
    // One count runs through the changed, added and removed rows, so breathe is called at every
    // 4096th row whatever its kind.
    long long rowsMade = 0;
    const auto made = [&] {
        if (++rowsMade % 4096 == 0 && breathe)
            breathe();
    };
    const Table &oldTable = *oldSide.table;
    const Table &newTable = *newSide.table;
    const ColumnPlaces places = placeColumns(oldSide, newSide, diff);
    const auto bulk = result.bulkChange();
    // The result must be a table apart from both sides, since it is emptied before their rows are
    // read.
    result.deleteRows(0, result.rowCount());
    result.setColumnCount(places.count);

    std::vector<Text> header = placedRow(newTable, diff.newHeaderRow, places.ofNew, places.count);
    for (const int column : diff.removedColumns)
        header[static_cast<std::size_t>(places.ofOld[static_cast<std::size_t>(column)])]
                = oldTable.cell(diff.oldHeaderRow, column);
    header[RowTagColumn] = Text(RowTagTitle);
    header[KindColumn] = Text(rt::KindTitle);
    header[static_cast<std::size_t>(places.oldValues)] = Text(rt::OldValuesTitle);
    result.appendRow(std::move(header));

    const auto tagOf = [&](int newRow) {
        return newSide.rowTags ? newTable.cell(newRow, RowTagColumn) : Text();
    };
    // This iterator moves forward once through all changes, so they must be grouped by row in the
    // order of changedRows. A group out of order would stop it, and the rows after that would get
    // no old values and no yellow cells.
    auto change = diff.changes.begin();
    for (const auto &[newRow, oldRow] : diff.changedRows) {
        made();
        std::vector<Text> texts = placedRow(newTable, newRow, places.ofNew, places.count);
        texts[RowTagColumn] = tagOf(newRow);
        texts[KindColumn] = Text(rt::Changed);
        std::string oldValues;
        std::vector<int> changedColumns;
        // Within a row the changes must run by ascending new column, because changedCellTip
        // matches the entries to the yellow cells from left to right.
        for (; change != diff.changes.end() && change->newRow == newRow; ++change) {
            if (!oldValues.empty())
                oldValues += rt::OldValueSeparator;
            oldValues += columnHeader(newTable, diff.newHeaderRow, change->newColumn);
            oldValues += rt::OldValueMark;
            oldValues += oldTable.cellText(oldRow, change->oldColumn);
            changedColumns.push_back(places.ofNew[static_cast<std::size_t>(change->newColumn)]);
        }
        texts[static_cast<std::size_t>(places.oldValues)] = Text(oldValues);
        // The row's index is known only once it is appended, so the columns to colour are
        // collected beforehand.
        const int row = result.appendRow(std::move(texts));
        for (const int column : changedColumns)
            result.setRangeBackColour(row, column, row, column, Colours::Yellow);
    }
    const int firstAdded = result.rowCount();
    for (const int newRow : diff.added) {
        made();
        std::vector<Text> texts = placedRow(newTable, newRow, places.ofNew, places.count);
        texts[RowTagColumn] = tagOf(newRow);
        texts[KindColumn] = Text(rt::Added);
        result.appendRow(std::move(texts));
    }
    // Without added rows the range would end before it starts. With the header and 3 changed rows,
    // firstAdded is 4, and two added rows colour rows 4 to 5.
    if (result.rowCount() > firstAdded)
        result.setRangeTextColour(
                firstAdded, 0, result.rowCount() - 1, places.count - 1, Colours::DarkGreen);
    const int firstRemoved = result.rowCount();
    for (const int oldRow : diff.removed) {
        made();
        std::vector<Text> texts = placedRow(oldTable, oldRow, places.ofOld, places.count);
        // A removed row does not exist in the new version, which is where tags come from.
        texts[RowTagColumn] = Text();
        texts[KindColumn] = Text(rt::Removed);
        result.appendRow(std::move(texts));
    }
    if (result.rowCount() > firstRemoved)
        result.setRangeTextColour(
                firstRemoved, 0, result.rowCount() - 1, places.count - 1, Colours::Red);

    result.setFixedRowCount(1);
    fitColumnWidths(result, measurer);
    if (result.rowCount() > 1)
        appendRowNumberColumn(result);
}

std::optional<std::string> changedCellTip(const Table &result, int row, int column)
{
    // The header row has no tip, and yellow is the only mark that tells a changed cell.
    if (row < 1 || result.ownBackColour(row, column) != Colours::Yellow)
        return std::nullopt;
    // Looks at the last two columns because filling may add a row number column after the old
    // values: placed at 6 of 7 columns, they are still found once there are 8.
    int oldValues = -1;
    for (int at = result.columnCount() - 1; at >= 0 && at >= result.columnCount() - 2; --at)
        if (result.cellText(HeaderRow, at) == rt::OldValuesTitle)
            oldValues = at;
    if (oldValues < 0 || column == oldValues)
        return std::nullopt;
    // The entries follow the changed cells from left to right, so each old text runs up to the
    // separator that starts the entry of the next changed cell: a separator inside an old text
    // does not cut it.
    const auto prefixOf = [&](int at) {
        return std::string(trimWhiteSpace(result.cellText(HeaderRow, at)))
                + std::string(rt::OldValueMark);
    };
    std::vector<int> changed;
    for (int at = 0; at < oldValues; ++at)
        if (result.ownBackColour(row, at) == Colours::Yellow)
            changed.push_back(at);
    const std::string_view entries = result.cellText(row, oldValues);
    std::size_t position = 0;
    // With ':' as the mark and ';' as the separator, say, "A:1;2;B:3" gives "1;2" for A, since the
    // search is for ";B:", and then goes on at "B:3".
    for (std::size_t at = 0; at < changed.size(); ++at) {
        const std::string prefix = prefixOf(changed[at]);
        // A header edited since the filling no longer matches its entry, and then there is no tip
        // rather than a wrong one.
        if (!entries.substr(position).starts_with(prefix))
            return std::nullopt;
        const std::size_t from = position + prefix.size();
        std::size_t end = std::string_view::npos;
        if (at + 1 < changed.size())
            end = entries.find(
                    std::string(rt::OldValueSeparator) + prefixOf(changed[at + 1]), from);
        if (end == std::string_view::npos)
            end = entries.size();
        if (changed[at] == column)
            return std::string(rt::TipPrefix) + std::string(entries.substr(from, end - from));
        // When the next entry was not found, end is already the size of the text; the limit keeps
        // substr from throwing on the next turn.
        position = std::min(entries.size(), end + rt::OldValueSeparator.size());
    }
    return std::nullopt;
}

}   // namespace veltrana

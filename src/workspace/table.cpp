/*
 * Stores a grid as a vector of rows, each with its own cells, formats and height, beside
 * per-column lists of widths and kinds. The edits keep these in step: a row holds m_columnCount
 * cells, the column lists have that same length, and the fixed counts stay within the table.
 * Growing goes through insertRowsAt and insertColumnsAt, while shrinking cuts the rows and then
 * repairs fixed counts, cursor and selection. Structural edits announce themselves to the
 * observers before touching the data and again once the data is consistent, so the order of these
 * calls matters. Work on many rows is split over threads by row range, while the format lists
 * shared between rows are handled on the calling thread.
 */
#include "workspace/table.h"

#include "workspace/parallel_rows.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace veltrana {

namespace {

// Lets cell() return a reference even for a position outside the table: the static object outlives
// every caller, where a temporary would leave the reference dangling.
const Text &emptyText()
{
    static const Text empty;
    return empty;
}

}   // namespace

// Starts from the default settings and overrides only what a role needs, so a query table keeps
// the defaults unchanged. The slot number matters for results alone: slot 1 selects single cells,
// other slots select whole rows.
DesignSettings DesignSettings::forRole(TableRole role, int slotNumber)
{
    DesignSettings settings;
    switch (role) {
    case TableRole::Query: break;
    case TableRole::Source: settings.enterMovesDown = false; break;
    case TableRole::Result:
        settings.columns = 8;
        settings.gridLines = Colours::DarkGreen;
        settings.wholeRowSelection = slotNumber != 1;
        break;
    case TableRole::FileList:
        settings.rows = 1;
        settings.columns = 2;
        settings.fixedRows = 1;
        settings.columnWidth = 60;
        settings.editable = false;
        settings.rangeSelection = false;
        settings.enterMovesDown = false;
        settings.gridLines = { 192, 192, 192 };
        settings.cursorFrame = Colours::Black;
        settings.selectedBackground = { 51, 153, 255 };
        break;
    }
    return settings;
}

Table::Table(TableRole role, int slotNumber) : Table(DesignSettings::forRole(role, slotNumber)) { }

// Columns are made before rows, so makeRow already knows the width and no row has to be widened
// afterwards. Negative sizes count as 0, and the fixed counts are cut to what exists: settings
// with 0 rows and 1 fixed row give 0 fixed rows.
Table::Table(const DesignSettings &settings) : m_settings(settings)
{
    m_editable = settings.editable;
    m_defaultText = settings.text;
    insertColumnsAt(0, std::max(0, settings.columns));
    insertRowsAt(0, std::max(0, settings.rows));
    m_fixedRows = std::min(settings.fixedRows, rowCount());
    m_fixedColumns = std::min(settings.fixedColumns, m_columnCount);
}

// Takes over the design settings but none of the contents. Changes made to the other table after
// its construction, such as its column widths or kinds, are not carried over, because the new
// table is built from the settings alone.
Table Table::emptyLike(const Table &other)
{
    DesignSettings empty = other.settings();
    empty.rows = 0;
    empty.columns = 0;
    empty.fixedRows = 0;
    empty.fixedColumns = 0;
    return Table(empty);
}

Table::Table(const Table &other)
    : m_settings(other.m_settings),
      m_columnCount(other.m_columnCount),
      m_columnWidths(other.m_columnWidths),
      m_columnKinds(other.m_columnKinds),
      m_fixedRows(other.m_fixedRows),
      m_fixedColumns(other.m_fixedColumns),
      m_editable(other.m_editable),
      m_defaultText(other.m_defaultText),
      m_cursorRow(other.m_cursorRow),
      m_cursorColumn(other.m_cursorColumn),
      m_selection(other.m_selection),
      m_revision(other.m_revision)
{
    // The copy's rows share format lists among themselves, never with the original's rows.
    FormatListCopier formats;
    // Reserving first means the row vector is allocated once and no copied row has to be moved
    // again as it grows.
    m_rows.reserve(other.m_rows.size());
    for (const Row &row : other.m_rows)
        m_rows.push_back(Row { row.cells, formats.copy(row.formats), row.height });
}

// The full copy is made before this table is touched, so an allocation failure leaves it as it
// was. The move assignment then swaps in the contents and tells the observers.
Table &Table::operator=(const Table &other)
{
    if (this != &other) {
        Table copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Takes the row store without copying a cell, then empties the other table so that it stays a
// valid table with no rows or columns.
Table::Table(Table &&other) noexcept
    : m_settings(other.m_settings),
      m_rows(std::move(other.m_rows)),
      m_columnCount(other.m_columnCount),
      m_columnWidths(std::move(other.m_columnWidths)),
      m_columnKinds(std::move(other.m_columnKinds)),
      m_fixedRows(other.m_fixedRows),
      m_fixedColumns(other.m_fixedColumns),
      m_editable(other.m_editable),
      m_defaultText(other.m_defaultText),
      m_cursorRow(other.m_cursorRow),
      m_cursorColumn(other.m_cursorColumn),
      m_selection(other.m_selection)
{
    // Moving the vectors out leaves the plain counters at their old values; without this call the
    // other table would claim columns, a cursor and fixed rows it no longer has.
    other.becomeEmpty();
}

// Observers of both tables are told: this one resets around the takeover, the other in
// becomeEmpty. The self-assignment check is essential, since becomeEmpty would otherwise wipe the
// table just assigned.
Table &Table::operator=(Table &&other) noexcept
{
    if (this != &other) {
        notifyAboutToReset();
        m_settings = other.m_settings;
        m_rows = std::move(other.m_rows);
        m_columnCount = other.m_columnCount;
        m_columnWidths = std::move(other.m_columnWidths);
        m_columnKinds = std::move(other.m_columnKinds);
        m_fixedRows = other.m_fixedRows;
        m_fixedColumns = other.m_fixedColumns;
        m_editable = other.m_editable;
        m_defaultText = other.m_defaultText;
        m_cursorRow = other.m_cursorRow;
        m_cursorColumn = other.m_cursorColumn;
        m_selection = other.m_selection;
        notifyReset();
        other.becomeEmpty();
    }
    return *this;
}

// Brings all counters and lists to the state of a table without cells, the cursor at -1 and the
// selection invalid. The settings stay, so the table can be filled again with the same design.
void Table::becomeEmpty()
{
    notifyAboutToReset();
    m_rows.clear();
    m_columnCount = 0;
    m_columnWidths.clear();
    m_columnKinds.clear();
    m_fixedRows = m_fixedColumns = 0;
    m_cursorRow = m_cursorColumn = -1;
    m_selection = {};
    notifyReset();
}

Table::~Table() = default;

Table::Row Table::makeRow() const
{
    Row row;
    // One spare cell: a column appended later (the row-number column of a result) then needs no
    // new allocation per row.
    row.cells.reserve(static_cast<std::size_t>(m_columnCount) + 1);
    row.cells.resize(static_cast<std::size_t>(m_columnCount));
    row.height = m_settings.rowHeight;
    return row;
}

// Expects an index from 0 to rowCount(); the callers check it. The parts write to separate rows
// and the vector does not change size meanwhile, so they need no lock. Fixed counts, cursor and
// selection are not adjusted here.
void Table::insertRowsAt(int index, int count)
{
    if (count <= 0)
        return;
    notifyStructureAboutToChange(&TableObserver::rowsAboutToBeInserted, index, count);
    // Empty rows are slid into place first and given their cells there, so no row is made twice;
    // the cells of many rows are made on all cores.
    m_rows.insert(m_rows.begin() + index, static_cast<std::size_t>(count), Row {});
    inParts(index, index + count, partsFor(index, index + count), [this](int, int from, int to) {
        for (int row = from; row < to; ++row)
            m_rows[static_cast<std::size_t>(row)] = makeRow();
    });
    notifyStructureChanged(&TableObserver::rowsInserted, index, count);
}

// Like insertRowsAt, relies on the caller for a valid index. Cells, formats, widths and kinds must
// all be shifted before the closing notification, since an observer may then read the new columns.
// The new columns start as text columns of the default width.
void Table::insertColumnsAt(int index, int count)
{
    if (count <= 0)
        return;
    notifyStructureAboutToChange(&TableObserver::columnsAboutToBeInserted, index, count);
    // Rows are widened on all cores when there are many; their formats, shared among rows, here.
    inParts(0, rowCount(), partsFor(0, rowCount()), [this, index, count](int, int from, int to) {
        for (int rowIndex = from; rowIndex < to; ++rowIndex) {
            // Appending at the end uses resize, which fills the spare cell left by makeRow without
            // allocating; inserting further left has to shift the cells behind it.
            std::vector<Text> &cells = m_rows[static_cast<std::size_t>(rowIndex)].cells;
            if (static_cast<std::size_t>(index) == cells.size())
                cells.resize(cells.size() + static_cast<std::size_t>(count));
            else
                cells.insert(cells.begin() + index, static_cast<std::size_t>(count), Text());
        }
    });
    shiftFormatColumns(index, count);
    m_columnWidths.insert(m_columnWidths.begin() + index, static_cast<std::size_t>(count),
            m_settings.columnWidth);
    m_columnKinds.insert(
            m_columnKinds.begin() + index, static_cast<std::size_t>(count), ColumnKind::Text);
    m_columnCount += count;
    notifyStructureChanged(&TableObserver::columnsInserted, index, count);
}

// A count of 0 or less is ignored, so this cannot empty the table. With ten rows and the cursor in
// row 7, a count of 5 clears the cursor, where deleteRows alone would have put it in row 4.
void Table::setRowCount(int count)
{
    if (count <= 0 || count == rowCount())
        return;
    if (count > rowCount()) {
        insertRowsAt(rowCount(), count - rowCount());
    } else {
        // A current cell in a row that goes is cleared (deleting rows would move it up instead),
        // before the views hear of the rows.
        if (m_cursorRow >= count)
            clearCursor();
        deleteRows(count, rowCount() - count);
    }
}

// As with setRowCount, zero and negative counts do nothing. Columns are added or cut at the right
// end only, so the remaining ones keep their index, width and kind.
void Table::setColumnCount(int count)
{
    if (count <= 0 || count == m_columnCount)
        return;
    if (count > m_columnCount) {
        insertColumnsAt(m_columnCount, count - m_columnCount);
        return;
    }
    const int removed = m_columnCount - count;
    notifyStructureAboutToChange(&TableObserver::columnsAboutToBeRemoved, count, removed);
    for (Row &row : m_rows)
        row.cells.resize(static_cast<std::size_t>(count));
    dropFormatColumnsFrom(count);
    m_columnWidths.resize(static_cast<std::size_t>(count));
    m_columnKinds.resize(static_cast<std::size_t>(count));
    m_columnCount = count;
    m_fixedColumns = std::min(m_fixedColumns, count);
    if (m_cursorColumn >= count)
        clearCursor();
    // A selection reaching past the new edge is trimmed, not lost: cut to 4 columns, a selection
    // of columns 2 to 6 becomes 2 to 3, and one starting at column 5 is dropped.
    if (m_selection.valid() && m_selection.lastColumn >= count) {
        if (m_selection.firstColumn >= count)
            m_selection = {};
        else
            m_selection.lastColumn = count - 1;
    }
    notifyStructureChanged(&TableObserver::columnsRemoved, count, removed);
}

void Table::reserveRows(int count)
{
    if (count > 0)
        m_rows.reserve(static_cast<std::size_t>(count));
}

// Asking for more fixed rows than exist appends the missing ones first, under their own
// notifications, before the reset begins. A cursor that ends up inside the fixed rows is cleared,
// because the cursor belongs to the data rows.
void Table::setFixedRowCount(int count)
{
    if (count < 0)
        return;
    if (count > rowCount())
        insertRowsAt(rowCount(), count - rowCount());
    notifyAboutToReset();
    // Only rows that change between fixed and data lose their own colours. Going from 1 to 3 fixed
    // rows, or from 3 to 1, clears rows 1 and 2 in both cases.
    const int low = std::min(count, m_fixedRows);
    const int high = std::max(count, m_fixedRows);
    for (int row = low; row < high; ++row)
        for (int column = 0; column < m_columnCount; ++column)
            clearOwnColours(row, column);
    m_fixedRows = count;
    if (m_cursorRow >= 0 && m_cursorRow < m_fixedRows)
        clearCursor();
    notifyReset();
}

// The column counterpart of setFixedRowCount: missing columns are appended first, and only columns
// whose fixed state changes lose their own colours.
void Table::setFixedColumnCount(int count)
{
    if (count < 0)
        return;
    if (count > m_columnCount)
        insertColumnsAt(m_columnCount, count - m_columnCount);
    notifyAboutToReset();
    const int low = std::min(count, m_fixedColumns);
    const int high = std::max(count, m_fixedColumns);
    for (int row = 0; row < rowCount(); ++row)
        for (int column = low; column < high; ++column)
            clearOwnColours(row, column);
    m_fixedColumns = count;
    if (m_cursorColumn >= 0 && m_cursorColumn < m_fixedColumns)
        clearCursor();
    notifyReset();
}

// The view points at the stored text, so it must not be kept across a change to that cell or to
// the rows. Outside the table it is empty.
std::string_view Table::cellText(int row, int column) const
{
    return cell(row, column).view();
}

const Text &Table::cell(int row, int column) const
{
    if (!contains(row, column))
        return emptyText();
    return m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
}

std::string Table::storedNumberText(std::string_view text, bool *refused) const
{
    const double value = leadingNumber(text);
    // Halves round away from zero.
    const double rounded = std::round(value);
    *refused = value == 0 && !text.empty() && text != "0";
    if (rounded == 0)
        return {};
    // Beyond this limit the cast to long long, which ends near 9.22e18, could overflow and would
    // be undefined, so larger values are formatted as floating point.
    if (std::fabs(rounded) >= 9.2e18)
        return std::to_string(static_cast<long double>(rounded));
    return std::to_string(static_cast<long long>(rounded));
}

// Applies the rules of the column kind, which setCell skips. Fixed cells hold titles and take any
// text; below and right of them a check box column ignores text, and a number column either stores
// the rounded number or keeps its old content when the text is refused.
void Table::setCellText(int row, int column, std::string_view text)
{
    if (!contains(row, column))
        return;
    const bool fixed = row < m_fixedRows || column < m_fixedColumns;
    const ColumnKind kind = m_columnKinds[static_cast<std::size_t>(column)];
    if (!fixed && kind == ColumnKind::CheckBox)
        return;
    if (!fixed && kind == ColumnKind::Number) {
        bool refused = false;
        const std::string stored = storedNumberText(text, &refused);
        if (refused)
            return;
        setCell(row, column, Text(stored));
        return;
    }
    setCell(row, column, Text(text));
}

void Table::setCellText(int row, int column, long long number)
{
    setCellText(row, column, std::string_view(std::to_string(number)));
}

// Writes the text as given, without regard to the column kind, and reports that single cell as
// changed. Callers who need number or check box rules go through setCellText.
void Table::setCell(int row, int column, Text text)
{
    if (!contains(row, column))
        return;
    m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)] = std::move(text);
    notifyCells({ row, column, row, column });
}

std::span<const Text> Table::rowTexts(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return m_rows[static_cast<std::size_t>(row)].cells;
}

// Texts beyond the last column are dropped and missing ones become empty cells, so the row always
// fits the table. The capacity is raised only when there is no spare cell: with 8 columns and a
// vector of capacity 8 it grows to 9.
int Table::appendRow(std::vector<Text> texts)
{
    notifyStructureAboutToChange(&TableObserver::rowsAboutToBeInserted, rowCount(), 1);
    Row row;
    row.cells = std::move(texts);
    if (row.cells.capacity() <= static_cast<std::size_t>(m_columnCount))
        row.cells.reserve(static_cast<std::size_t>(m_columnCount) + 1);
    row.cells.resize(static_cast<std::size_t>(m_columnCount));
    row.height = m_settings.rowHeight;
    m_rows.push_back(std::move(row));
    const int index = rowCount() - 1;
    notifyStructureChanged(&TableObserver::rowsInserted, index, 1);
    return index;
}

// Copies texts only; formats and height of the target row stay. If the source has 3 columns and
// the target 5, cells 0 to 2 are overwritten and the last two keep their text.
void Table::copyRowTexts(const Table &source, int sourceRow, int targetRow)
{
    if (targetRow < 0 || targetRow >= rowCount() || sourceRow < 0 || sourceRow >= source.rowCount())
        return;
    const auto &from = source.m_rows[static_cast<std::size_t>(sourceRow)].cells;
    auto &to = m_rows[static_cast<std::size_t>(targetRow)].cells;
    const std::size_t count = std::min(from.size(), to.size());
    std::copy_n(from.begin(), count, to.begin());
    if (count > 0)
        notifyCells({ targetRow, 0, targetRow, static_cast<int>(count) - 1 });
}

// Entry i of sourceRows goes to row firstTarget + i, and entries past the last row are left out.
// An invalid source row leaves its target row as it was instead of shifting the later ones up.
void Table::copyRowsTexts(const Table &source, std::span<const int> sourceRows, int firstTarget)
{
    if (firstTarget < 0 || firstTarget >= rowCount())
        return;
    const int count = std::min(static_cast<int>(sourceRows.size()), rowCount() - firstTarget);
    // Every row is copied on its own, so the rows are shared out over the cores; rows copied
    // within one table are copied in order, as one after another.
    const int parts = &source == this ? 1 : partsFor(0, count);
    // Order matters within one table: copying rows 1 and 2 to a first target of 2 puts row 1 into
    // row 2, and then that same text into row 3. Parallel parts would make the result depend on
    // timing.
    inParts(0, count, parts, [&](int, int from, int to) {
        for (int index = from; index < to; ++index) {
            const int sourceRow = sourceRows[static_cast<std::size_t>(index)];
            if (sourceRow < 0 || sourceRow >= source.rowCount())
                continue;
            const auto &cells = source.m_rows[static_cast<std::size_t>(sourceRow)].cells;
            auto &target = m_rows[static_cast<std::size_t>(firstTarget + index)].cells;
            std::copy_n(cells.begin(), std::min(cells.size(), target.size()), target.begin());
        }
    });
    if (count > 0 && m_columnCount > 0)
        notifyCells({ firstTarget, 0, firstTarget + count - 1, m_columnCount - 1 });
}

// Takes the rows with their texts and formats, but widths, kinds and heights go back to this
// table's own defaults. Its fixed counts are kept as far as the new size allows. The source has to
// be a different table, as it is emptied at the end.
void Table::replaceCells(Table &&source)
{
    notifyAboutToReset();
    m_rows = std::move(source.m_rows);
    m_columnCount = source.m_columnCount;
    m_columnWidths.assign(static_cast<std::size_t>(m_columnCount), m_settings.columnWidth);
    m_columnKinds.assign(static_cast<std::size_t>(m_columnCount), ColumnKind::Text);
    for (Row &row : m_rows)
        row.height = m_settings.rowHeight;
    m_fixedRows = std::min(m_fixedRows, rowCount());
    m_fixedColumns = std::min(m_fixedColumns, m_columnCount);
    m_cursorRow = m_cursorColumn = -1;
    m_selection = {};
    notifyReset();
    source.becomeEmpty();
}

// insertRows makes sure that column 0 exists, so the title has a cell to go to. It is stored
// through setCell, which ignores the column kind.
void Table::insertRow(std::optional<std::string_view> title, std::optional<int> beforeRow)
{
    const int index = insertRows(1, beforeRow);
    if (title)
        setCell(index, 0, Text(*title));
}

// Returns the index of the first new row, or -1 for a count below 1. A completely empty table
// first gets one fixed row and one fixed column: asking for 2 rows there gives 3 rows, the top one
// fixed, and returns 1.
int Table::insertRows(int count, std::optional<int> beforeRow)
{
    if (count <= 0)
        return -1;
    if (m_columnCount == 0)
        insertColumnsAt(0, 1);
    if (rowCount() == 0 && m_fixedRows == 0 && m_fixedColumns == 0) {
        insertRowsAt(0, 1);
        notifyAboutToReset();
        m_fixedRows = 1;
        m_fixedColumns = std::min(1, m_columnCount);
        notifyReset();
    }
    // Inside the fixed rows or past the last row the new rows are appended.
    const int index = insertionRow(beforeRow);
    insertRowsAt(index, count);
    return index;
}

// An empty table first gets a fixed row and a fixed column, so the requested column becomes column
// 1. A position inside the fixed columns or past the end means appending.
void Table::insertColumn(std::optional<std::string_view> title, std::optional<int> beforeColumn)
{
    if (rowCount() == 0)
        insertRowsAt(0, 1);
    if (m_columnCount == 0 && m_fixedRows == 0 && m_fixedColumns == 0) {
        insertColumnsAt(0, 1);
        notifyAboutToReset();
        m_fixedRows = 1;
        m_fixedColumns = 1;
        notifyReset();
    }
    int index = m_columnCount;
    if (beforeColumn && *beforeColumn >= m_fixedColumns && *beforeColumn < m_columnCount)
        index = *beforeColumn;
    insertColumnsAt(index, 1);
    if (title) {
        // The width follows the number of bytes, not of characters: a 4-byte title gives 4 * 7 +
        // 10 = 38 pixels.
        setCell(0, index, Text(*title));
        // As wide as the title needs, measured like column fitting with a 7-pixel unit.
        setColumnWidth(index, static_cast<int>(title->size()) * 7 + 10);
    }
}

// A first row outside the table does nothing, and a count running past the end is cut to the rows
// that exist.
void Table::deleteRows(int first, int count)
{
    if (first < 0 || count <= 0 || first >= rowCount())
        return;
    count = std::min(count, rowCount() - first);
    notifyStructureAboutToChange(&TableObserver::rowsAboutToBeRemoved, first, count);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
    // Counts the deleted rows that were fixed, before m_fixedRows changes. With 3 fixed rows,
    // deleting 4 rows from row 1 gives min(3, 5) - 1 = 2, leaving 1 fixed row; a deletion below
    // the fixed rows gives 0.
    const int fixedRemoved = std::max(0, std::min(m_fixedRows, first + count) - first);
    m_fixedRows -= fixedRemoved;
    afterRowsRemoved(first, count);
}

// Cuts the table at the given row and hands the removed rows to the caller, so their cells are
// released when the returned object goes and not during this call. An invalid row returns an empty
// object and changes nothing.
Table::TakenRows Table::takeRowsFrom(int first)
{
    TakenRows taken;
    if (first < 0 || first >= rowCount())
        return taken;
    const int count = rowCount() - first;
    notifyStructureAboutToChange(&TableObserver::rowsAboutToBeRemoved, first, count);
    // The rows that stay move to a store of their own, the old store goes with the taken rows.
    std::vector<Row> kept;
    kept.reserve(static_cast<std::size_t>(first));
    // The kept rows are moved, not copied, so the cost grows with the number of rows that stay,
    // however many are taken.
    std::move(m_rows.begin(), m_rows.begin() + first, std::back_inserter(kept));
    m_rows.swap(kept);
    taken.m_rows = std::move(kept);   // its first rows were moved out and hold nothing
    // Format lists are shared among rows without a lock: they are let go on this thread.
    for (auto row = taken.m_rows.begin() + first; row != taken.m_rows.end(); ++row)
        row->formats.reset();
    m_fixedRows = std::min(m_fixedRows, first);
    afterRowsRemoved(first, count);
    return taken;
}

// Must run after the rows are gone and m_fixedRows is updated, since it checks the cursor against
// both. The cursor keeps its index unless that is now past the end: in a table cut from 10 rows to
// 8, a cursor in row 9 moves to row 7. If it would land in the fixed rows it is cleared.
void Table::afterRowsRemoved(int first, int count)
{
    if (m_cursorRow >= 0) {
        if (m_cursorRow >= rowCount())
            m_cursorRow = rowCount() - 1;
        if (m_cursorRow < 0 || m_cursorRow < m_fixedRows)
            clearCursor();
    }
    m_selection = {};
    notifyStructureChanged(&TableObserver::rowsRemoved, first, count);
}

void Table::deleteRow(int row)
{
    deleteRows(row, 1);
}

// Cells, formats, width and kind of the column go together. The counts are lowered before the
// cursor is checked, which then follows the same rule as in afterRowsRemoved.
void Table::deleteColumn(int column)
{
    if (column < 0 || column >= m_columnCount)
        return;
    notifyStructureAboutToChange(&TableObserver::columnsAboutToBeRemoved, column, 1);
    for (Row &row : m_rows)
        row.cells.erase(row.cells.begin() + column);
    removeFormatColumn(column);
    m_columnWidths.erase(m_columnWidths.begin() + column);
    m_columnKinds.erase(m_columnKinds.begin() + column);
    --m_columnCount;
    if (column < m_fixedColumns)
        --m_fixedColumns;
    if (m_cursorColumn >= 0) {
        if (m_cursorColumn >= m_columnCount)
            m_cursorColumn = m_columnCount - 1;
        if (m_cursorColumn < 0 || m_cursorColumn < m_fixedColumns)
            clearCursor();
    }
    m_selection = {};
    notifyStructureChanged(&TableObserver::columnsRemoved, column, 1);
}

// Keeps the number of rows and columns but returns contents, sizes, kinds and fixed counts to the
// design settings. One reset covers it all, so the observers do not hear of each cell.
void Table::resetTable()
{
    notifyAboutToReset();
    for (Row &row : m_rows) {
        for (Text &text : row.cells)
            text = Text();
        row.formats.reset();
        row.height = m_settings.rowHeight;
    }
    m_columnWidths.assign(static_cast<std::size_t>(m_columnCount), m_settings.columnWidth);
    m_columnKinds.assign(static_cast<std::size_t>(m_columnCount), ColumnKind::Text);
    m_fixedRows = std::min(m_settings.fixedRows, rowCount());
    m_fixedColumns = std::min(m_settings.fixedColumns, m_columnCount);
    m_editable = m_settings.editable;
    m_defaultText = m_settings.text;
    m_cursorRow = m_cursorColumn = -1;
    m_selection = {};
    notifyReset();
}

// Each entry is the present index of a row, counted from the top of the table, and its place in
// the list is the new position below the fixed rows. With one fixed row over A, B, C, the order 3,
// 1, 2 gives C, A, B. An order of the wrong length is ignored; the entries themselves are not
// checked and must name each data row once, as a row moved out twice would arrive empty.
void Table::permuteRows(const std::vector<int> &order)
{
    const int first = m_fixedRows;
    const std::size_t count = order.size();
    if (count == 0 || first + static_cast<int>(count) != rowCount())
        return;
    if (m_held.depth > 0) {
        notifyAboutToReset();
    } else {
        ++m_revision;
        tell([](TableObserver &observer) { observer.rowsAboutToBeReordered(); });
    }
    // The rows pass through a second vector because writing straight into place would overwrite
    // rows that are still to be moved.
    std::vector<Row> moved;
    moved.reserve(count);
    for (int from : order)
        moved.push_back(std::move(m_rows[static_cast<std::size_t>(from)]));
    std::move(moved.begin(), moved.end(), m_rows.begin() + first);
    if (m_held.depth == 0)
        tell([&](TableObserver &observer) { observer.rowsReordered(first, order); });
}

// Stops at the first text found. The row limits and the column are clamped, so a range reaching
// beyond the table is allowed and a start column past the end finds nothing.
bool Table::holdsText(int firstRow, int lastRow, int firstColumn) const
{
    const int last = std::min(lastRow, rowCount() - 1);
    for (int row = std::max(firstRow, 0); row <= last; ++row) {
        const auto &cells = m_rows[static_cast<std::size_t>(row)].cells;
        for (auto cell = cells.begin() + std::clamp(firstColumn, 0, m_columnCount);
                cell != cells.end(); ++cell)
            if (!cell->empty())
                return true;
    }
    return false;
}

int Table::rowHeight(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    return m_rows[static_cast<std::size_t>(row)].height;
}

// A height of 0 is accepted; negative values and missing rows are ignored.
void Table::setRowHeight(int row, int pixels)
{
    if (row < 0 || row >= rowCount() || pixels < 0)
        return;
    m_rows[static_cast<std::size_t>(row)].height = pixels;
    notifyHeights(row, row);
}

int Table::columnWidth(int column) const
{
    if (column < 0 || column >= m_columnCount)
        return 0;
    return m_columnWidths[static_cast<std::size_t>(column)];
}

void Table::setColumnWidth(int column, int pixels)
{
    if (column < 0 || column >= m_columnCount || pixels < 0)
        return;
    m_columnWidths[static_cast<std::size_t>(column)] = pixels;
    notifyWidths(column, column);
}

ColumnKind Table::columnKind(int column) const
{
    if (column < 0 || column >= m_columnCount)
        return ColumnKind::Text;
    return m_columnKinds[static_cast<std::size_t>(column)];
}

// Of the codes 1 to 8 only 2 and 5 have a kind of their own; the others make a text column. Codes
// outside that range leave the column unchanged.
void Table::setColumnKind(int column, int kind)
{
    if (kind < 1 || kind > 8)
        return;
    setColumnKind(column,
            kind == 2           ? ColumnKind::Number
                    : kind == 5 ? ColumnKind::CheckBox
                                : ColumnKind::Text);
}

// Turning a column into numbers rewrites its existing texts below the fixed rows, while the other
// kinds leave them alone. The cells are written directly, since the surrounding reset already
// covers them.
void Table::setColumnKind(int column, ColumnKind kind)
{
    if (column < 0 || column >= m_columnCount)
        return;
    notifyAboutToReset();
    m_columnKinds[static_cast<std::size_t>(column)] = kind;
    if (kind == ColumnKind::Number) {
        for (int row = m_fixedRows; row < rowCount(); ++row) {
            // An empty cell stays empty (it reads as 0, which a number column shows as nothing).
            if (m_rows[static_cast<std::size_t>(row)]
                            .cells[static_cast<std::size_t>(column)]
                            .empty())
                continue;
            // The flag is not consulted here: a text that setCellText would refuse has no earlier
            // number to keep, so it becomes empty.
            bool refused = false;
            const std::string stored = storedNumberText(cellText(row, column), &refused);
            m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)]
                    = Text(stored);
        }
    }
    notifyReset();
}

// Counts cells, texts and formats but not the Row objects themselves, which memoryUsage adds. With
// unsharedOnly, texts count only by their unshared bytes; formats count the same either way.
std::size_t Table::rowsMemory(const std::vector<Row> &rows, bool unsharedOnly)
{
    const auto rowBytes = [&rows, unsharedOnly](std::size_t index) {
        const Row &row = rows[index];
        std::size_t bytes = row.cells.capacity() * sizeof(Text) + row.formats.sharedBytes();
        for (const Text &text : row.cells)
            bytes += unsharedOnly ? text.unsharedHeapBytes() : text.heapBytes();
        return bytes;
    };
    // Up to this many rows are measured one by one; of a longer table, rows evenly spread over it,
    // and the rest reckoned like them: the undo budget needs sizes, not every byte, and walking
    // every text of a million rows would hold the window.
    constexpr std::size_t Measured = 8192;
    if (rows.size() <= Measured) {
        std::size_t bytes = 0;
        for (std::size_t index = 0; index < rows.size(); ++index)
            bytes += rowBytes(index);
        return bytes;
    }
    // For 81920 rows this measures every tenth row, 0, 10, 20 and so on, and multiplies the sum by
    // 10. Summing in long double keeps that product from overflowing.
    long double sample = 0;
    for (std::size_t taken = 0; taken < Measured; ++taken)
        sample += static_cast<long double>(rowBytes(taken * rows.size() / Measured));
    return static_cast<std::size_t>(sample * static_cast<long double>(rows.size()) / Measured);
}

// Uses the capacity of the row vector, not its size, so reserved but unused rows are included. For
// long tables the result is an estimate, as rowsMemory samples them.
std::size_t Table::memoryUsage() const
{
    return sizeof(Table) + m_rows.capacity() * sizeof(Row) + rowsMemory(m_rows, false);
}

}   // namespace veltrana

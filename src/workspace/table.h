#pragma once

#include "workspace/cell_format.h"
#include "workspace/text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrana {

// Column kinds keep their numbers: callers pass them as numbers and other numbers are refused.
enum class ColumnKind : int { Text = 1, Number = 2, CheckBox = 5 };

// Where a table sits decides the settings it is created with and returns to on reset.
enum class TableRole { Query, Source, Result, FileList };

struct DesignSettings
{
    int rows = 7;
    int columns = 5;
    int fixedRows = 0;
    int fixedColumns = 0;
    int rowHeight = 24;
    int columnWidth = 200;
    bool editable = true;
    bool rangeSelection = true;
    bool wholeRowSelection = false;
    bool enterMovesDown = true;
    Rgb gridLines { 0, 128, 128 };
    Rgb text = Colours::Black;
    Rgb background = Colours::White;
    Rgb cursorFrame = Colours::Blue;
    Rgb selectedBackground { 68, 162, 255 };

    // slotNumber counts 1..10; it matters only for result tables (the first has no row selection).
    static DesignSettings forRole(TableRole role, int slotNumber = 1);
};

struct CellRange
{
    int firstRow = -1;
    int firstColumn = -1;
    int lastRow = -1;
    int lastColumn = -1;
    bool valid() const { return firstRow >= 0 && firstColumn >= 0; }
    friend bool operator==(const CellRange &, const CellRange &) = default;
};

// The text clipboard of the desktop, or a stand-in.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual std::string text() const = 0;
    virtual void setText(std::string_view text) = 0;
};

class MemoryClipboard : public Clipboard
{
public:
    std::string text() const override { return m_text; }
    void setText(std::string_view text) override { m_text = std::string(text); }

private:
    std::string m_text;
};

// Told what changed, so that a view can follow a table cheaply. Structural changes are announced
// before they happen and confirmed after, in the order a Qt item model signals them; everything
// else is told after the fact. Every notice does nothing unless overridden.
class TableObserver
{
public:
    virtual ~TableObserver() = default;
    // Texts or formats (colours, alignment, read-only and check marks) of the cells in the
    // rectangle changed.
    virtual void cellsChanged(const CellRange &) { }
    // Rows [first, first + count) are about to be inserted, then have been.
    virtual void rowsAboutToBeInserted(int, int) { }
    virtual void rowsInserted(int, int) { }
    virtual void rowsAboutToBeRemoved(int, int) { }
    virtual void rowsRemoved(int, int) { }
    virtual void columnsAboutToBeInserted(int, int) { }
    virtual void columnsInserted(int, int) { }
    virtual void columnsAboutToBeRemoved(int, int) { }
    virtual void columnsRemoved(int, int) { }
    // The rows from firstRow on are about to be put in a new order, then have been: the row now at
    // firstRow + p was at order[p] before. The counts do not change.
    virtual void rowsAboutToBeReordered() { }
    virtual void rowsReordered(int /*firstRow*/, std::span<const int> /*order*/) { }
    // Widths of columns first..last, or heights of rows first..last, changed.
    virtual void columnWidthsChanged(int, int) { }
    virtual void rowHeightsChanged(int, int) { }
    // Anything is about to change, then has: sizes, fixed counts, widths, kinds, every cell.
    virtual void tableAboutToBeReset() { }
    virtual void tableReset() { }
};

// A rectangular grid of text cells with its own view state, as shown by one grid on screen.
//
// Rows are stored one vector of texts each. Formats (colours, alignment, read-only marks) exist
// only for rows that have any, and travel with their row when rows move, so a sorted or copied
// row keeps its colours.
//
// Its code is split by concern: table.cpp keeps the storage (rows, columns, cells, sizes),
// table_formats.cpp the colours, alignment, read-only and check marks, table_selection.cpp the
// cursor, selection and clipboard, table_notices.cpp the observers and bulk changes.
class Table
{
public:
    explicit Table(TableRole role = TableRole::Query, int slotNumber = 1);
    explicit Table(const DesignSettings &settings);
    // A table of no rows and no columns, nothing fixed, with the settings of another otherwise:
    // what a reader fills before handing its cells over with replaceCells.
    static Table emptyLike(const Table &other);
    Table(const Table &other);
    Table &operator=(const Table &other);
    Table(Table &&other) noexcept;
    Table &operator=(Table &&other) noexcept;
    ~Table();

    const DesignSettings &settings() const { return m_settings; }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount() const { return m_columnCount; }
    void setRowCount(int count);
    void setColumnCount(int count);
    // Resizes without the bookkeeping of a user edit (no cursor checks beyond bounds): for readers
    // and the engine filling a fresh table.
    void reserveRows(int count);

    int fixedRowCount() const { return m_fixedRows; }
    int fixedColumnCount() const { return m_fixedColumns; }
    void setFixedRowCount(int count);
    void setFixedColumnCount(int count);

    bool editable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

    // Texts. Reading outside the table gives the empty text.
    std::string_view cellText(int row, int column) const;
    const Text &cell(int row, int column) const;
    // Follows the rules of number and check-box columns; ignored outside the table.
    void setCellText(int row, int column, std::string_view text);
    void setCellText(int row, int column, long long number);
    // Stores the text as it is, shared with its other holders, without the column-kind rules.
    void setCell(int row, int column, Text text);
    bool cellChecked(int row, int column) const;
    void setCellChecked(int row, int column, bool checked);

    // Whole rows: fast paths for readers and the engine.
    std::span<const Text> rowTexts(int row) const;
    // Appends a row of texts (cut or padded to the column count) and returns its index.
    int appendRow(std::vector<Text> texts);
    // Copies the texts (shared, not duplicated) of a row of another table into a row of this one,
    // column for column, as far as both have columns.
    void copyRowTexts(const Table &source, int sourceRow, int targetRow);
    // The same for many rows at once: source row sourceRows[i] into row firstTarget + i, for the
    // rows of both tables; told to the observer as one change.
    void copyRowsTexts(const Table &source, std::span<const int> sourceRows, int firstTarget);
    // Takes over the rows and column count of another table (its texts and formats), keeping this
    // table's own settings; the cursor and selection are cleared. For filling a bank from a reader.
    void replaceCells(Table &&source);

    void insertRow(std::optional<std::string_view> title = std::nullopt,
            std::optional<int> beforeRow = std::nullopt);
    // count empty rows where insertRow puts one; returns the index of the first, -1 for none.
    int insertRows(int count, std::optional<int> beforeRow = std::nullopt);
    // Where insertRows puts its rows in a table that has rows: before beforeRow unless that is in
    // the fixed rows, past the last row or not given; then after the last row.
    int insertionRow(std::optional<int> beforeRow) const
    {
        return beforeRow && *beforeRow >= m_fixedRows && *beforeRow < rowCount() ? *beforeRow
                                                                                 : rowCount();
    }
    void insertColumn(std::optional<std::string_view> title = std::nullopt,
            std::optional<int> beforeColumn = std::nullopt);
    void deleteRow(int row);
    void deleteColumn(int column);
    // Removes rows [first, first + count) in one step.
    void deleteRows(int first, int count);
    class TakenRows;
    // Removes the rows from first on as deleteRows does, and hands them over instead of freeing
    // them: a million rows take a while to free.
    [[nodiscard]] TakenRows takeRowsFrom(int first);
    void resetTable();

    // Moves the data rows so that new position p holds the row that was at order[p]; formats move
    // with them. order must be a permutation of fixedRowCount()..rowCount()-1.
    void permuteRows(const std::vector<int> &order);

    int cursorRow() const { return m_cursorRow; }
    int cursorColumn() const { return m_cursorColumn; }
    void setCursor(int row, int column);
    void clearCursor();
    // The cursor, the selection and the observers after rows [first, first + count) went.
    void afterRowsRemoved(int first, int count);

    CellRange selectionRange() const;
    void selectRange(int firstRow, int firstColumn, std::optional<int> lastRow = std::nullopt,
            std::optional<int> lastColumn = std::nullopt);
    void selectAll();
    void clearSelection();

    void copySelection(Clipboard &clipboard) const;
    void pasteAtCursor(const Clipboard &clipboard);

    // Colours: a cell without a colour of its own shows the table's default (text) or the
    // design's background. cellTextColour is empty outside the table.
    std::optional<Rgb> cellTextColour(int row, int column) const;
    Rgb cellBackColour(int row, int column) const;
    // The cell's own colours, if it has them.
    std::optional<Rgb> ownTextColour(int row, int column) const;
    std::optional<Rgb> ownBackColour(int row, int column) const;
    Rgb defaultTextColour() const { return m_defaultText; }
    // The default colour is the condition's cue, not content: it gives the table no new revision.
    void setDefaultTextColour(Rgb colour)
    {
        m_defaultText = colour;
        tellAllCells();
    }
    Alignment alignment(int row, int column) const;
    bool isReadOnly(int row, int column) const;
    // Formats of a range, in one pass: the parts that are given are set on every cell of it. A
    // range running past the table is cut at its edges; one starting outside changes nothing.
    // Written with designated initializers: { .text = Colours::Red }.
    struct RangeFormat
    {
        std::optional<Rgb> text {};
        std::optional<Rgb> back {};
        std::optional<Alignment> alignment {};
        std::optional<bool> readOnly {};
    };
    void setRangeFormat(int firstRow, int firstColumn, std::optional<int> lastRow,
            std::optional<int> lastColumn, const RangeFormat &format);
    // One format of a range.
    void setRangeTextColour(int firstRow, int firstColumn, std::optional<int> lastRow,
            std::optional<int> lastColumn, Rgb colour)
    {
        setRangeFormat(firstRow, firstColumn, lastRow, lastColumn, { .text = colour });
    }
    void setRangeBackColour(int firstRow, int firstColumn, std::optional<int> lastRow,
            std::optional<int> lastColumn, Rgb colour)
    {
        setRangeFormat(firstRow, firstColumn, lastRow, lastColumn, { .back = colour });
    }
    void setRangeAlignment(int firstRow, int firstColumn, std::optional<int> lastRow,
            std::optional<int> lastColumn, Alignment alignment)
    {
        setRangeFormat(firstRow, firstColumn, lastRow, lastColumn, { .alignment = alignment });
    }
    // The numbered form: 1 left, 2 centre, 3 right, any other number left.
    void setRangeAlignment(int firstRow, int firstColumn, std::optional<int> lastRow,
            std::optional<int> lastColumn, int alignment);
    void setRangeReadOnly(int firstRow, int firstColumn, std::optional<int> lastRow,
            std::optional<int> lastColumn, bool readOnly)
    {
        setRangeFormat(firstRow, firstColumn, lastRow, lastColumn, { .readOnly = readOnly });
    }
    // True when a cell of rows firstRow..lastRow (as far as the table has them), from column
    // firstColumn on, holds any text; spaces are text here.
    bool holdsText(int firstRow, int lastRow, int firstColumn = 0) const;
    // True when some cell of the row has a colour, alignment or read-only mark of its own.
    bool rowHasFormat(int row) const;

    int rowHeight(int row) const;
    void setRowHeight(int row, int pixels);
    int columnWidth(int column) const;
    void setColumnWidth(int column, int pixels);
    ColumnKind columnKind(int column) const;
    void setColumnKind(int column, ColumnKind kind);
    // The numbered form: 1 text, 2 number, 5 check box; 3, 4, 6, 7 and 8 make a text column, and
    // numbers outside 1..8 are ignored.
    void setColumnKind(int column, int kind);

    // Observers are told of every later change; not owned. A copy of a table starts without
    // observers; an assigned table keeps its own, and a table moved from keeps its own and
    // becomes empty (0 x 0), telling them so.
    void addObserver(TableObserver *observer);
    void removeObserver(TableObserver *observer);

    // While one is alive, the notices of the changes made are held back and sent as one when the
    // last one ends: a cellsChanged covering every changed cell, plus the width and height
    // notices; or, once a change inserts, removes or reorders rows or columns or resets the
    // table, a tableAboutToBeReset at that moment and a tableReset at the end. For commands and
    // engine passes that change many cells one by one. Brackets nest.
    class BulkChange
    {
    public:
        explicit BulkChange(Table &table);
        BulkChange(BulkChange &&other) noexcept : m_table(std::exchange(other.m_table, nullptr)) { }
        BulkChange(const BulkChange &) = delete;
        BulkChange &operator=(const BulkChange &) = delete;
        BulkChange &operator=(BulkChange &&) = delete;
        ~BulkChange();

    private:
        Table *m_table;
    };
    [[nodiscard]] BulkChange bulkChange() { return BulkChange(*this); }

    // Approximate memory held by the table's cells and rows, in bytes.
    std::size_t memoryUsage() const;

    // Which state of its texts, formats, counts and kinds the table is in: every change of them
    // gives a new number; widths, heights, the default text colour, the cursor and the selection
    // do not. The undo history tells by it whether a table is still as a command left it.
    std::uint64_t revision() const { return m_revision; }
    // The table holds again what it held at that revision: only the undo history says so, right
    // after putting back what a command changed.
    void restoreRevision(std::uint64_t revision) { m_revision = revision; }

    // A band of rows set aside with the table's shape (counts, fixed cells, kinds, editability,
    // cursor and selection), to put the table back as it was before a command changed rows in
    // the band. The texts are shared with the table, never copied.
    class SavedRows;
    // Rows [first, first + count) as they are now, cut to the table; a negative count: every row
    // from first on.
    SavedRows saveRows(int first, int count) const;
    // Every row and the column widths too: for commands that change columns or the whole table.
    SavedRows saveTable() const;
    // The same for a command that resets the table right after: the rows move out instead of
    // being copied, and the table is left without rows and columns, keeping its settings.
    SavedRows takeTable();
    // Puts the saved rows back in place of the rows that now stand where they stood, and the
    // table's shape as it was. The rows after the band must be the rows that followed it then (the
    // command changed rows only in the band); otherwise nothing happens and false is returned.
    // When a whole table comes back and displaced is given, the rows it had go there instead of
    // being freed here.
    bool restoreRows(SavedRows saved, TakenRows *displaced = nullptr);

private:
    struct Row
    {
        std::vector<Text> cells;
        FormatList formats;
        int height = 0;
    };
    // The memory of rows beyond the Row records themselves: their cells, formats and texts; of
    // the texts only those no one else holds when unsharedOnly. Of a long table, reckoned from
    // rows spread over it.
    static std::size_t rowsMemory(const std::vector<Row> &rows, bool unsharedOnly);

    bool contains(int row, int column) const
    {
        return row >= 0 && column >= 0 && row < rowCount() && column < m_columnCount;
    }
    // Applies the range rule; an empty optional when nothing may happen.
    std::optional<CellRange> ruledRange(int firstRow, int firstColumn, std::optional<int> lastRow,
            std::optional<int> lastColumn) const;
    const CellFormat *format(int row, int column) const;
    CellFormat &formatForWrite(int row, int column);
    // Calls change on the format of every cell of the range, making the missing ones; one walk
    // over each row's entries.
    template <typename Change>
    void changeFormats(const CellRange &range, Change change);
    void dropFormatIfDefault(Row &row);
    void dropDefaultFormats(const CellRange &range);
    // Applies transform to the format list of every row from first to last whose list needs it;
    // rows that shared one list before share the transformed one after.
    template <typename Needs, typename Transform>
    void transformFormats(int firstRow, int lastRow, Needs needs, Transform transform);
    Row makeRow() const;
    void insertRowsAt(int index, int count);
    void insertColumnsAt(int index, int count);
    // The format entries follow their columns: shifted right by count from column index on,
    // dropped from column count on, or dropped at column and shifted left after it.
    void shiftFormatColumns(int index, int count);
    void dropFormatColumnsFrom(int count);
    void removeFormatColumn(int column);
    void clearOwnColours(int row, int column);
    std::string storedNumberText(std::string_view text, bool *refused) const;

    // Every notice goes through these; inside a bulk change they are held back. A table nobody
    // watches (the engine's, a reader's) pays one test for each.
    template <typename Call>
    void tell(Call call) const
    {
        // By index: an observer may remove itself while it is told.
        for (std::size_t index = 0; index < m_observers.size(); ++index)
            call(*m_observers[index]);
    }
    void notifyCells(const CellRange &range)
    {
        ++m_revision;
        tellCells(range);
    }
    void tellCells(const CellRange &range)
    {
        if (!m_observers.empty())
            heldOrToldCells(range);
    }
    void tellAllCells();
    using Notice = void (TableObserver::*)(int, int);
    void notifyStructureAboutToChange(Notice notice, int first, int count)
    {
        ++m_revision;
        if (!m_observers.empty())
            heldOrToldStructureAboutToChange(notice, first, count);
    }
    void notifyStructureChanged(Notice notice, int first, int count)
    {
        if (!m_observers.empty() && m_held.depth == 0)
            tell([&](TableObserver &observer) { (observer.*notice)(first, count); });
    }
    void notifyAboutToReset()
    {
        ++m_revision;
        if (!m_observers.empty())
            heldOrToldAboutToReset();
    }
    void notifyReset()
    {
        if (!m_observers.empty() && m_held.depth == 0)
            tell([](TableObserver &observer) { observer.tableReset(); });
    }
    struct HeldSpan;
    void notifySizes(Notice notice, HeldSpan &held, int first, int last);
    void notifyWidths(int first, int last);
    void notifyHeights(int first, int last);
    void heldOrToldCells(const CellRange &range);
    void heldOrToldStructureAboutToChange(Notice notice, int first, int count);
    void heldOrToldAboutToReset();
    void endBulkChange();
    // Resets the table to 0 x 0, as a table moved from is left.
    void becomeEmpty();

    DesignSettings m_settings;
    std::vector<Row> m_rows;
    int m_columnCount = 0;
    std::vector<int> m_columnWidths;
    std::vector<ColumnKind> m_columnKinds;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    bool m_editable = true;
    Rgb m_defaultText = Colours::Black;
    int m_cursorRow = -1;
    int m_cursorColumn = -1;
    CellRange m_selection;
    std::uint64_t m_revision = 0;

    std::vector<TableObserver *> m_observers;
    // Notices held back by bulk changes.
    struct HeldSpan
    {
        int first = -1;
        int last = -1;
    };
    struct HeldNotices
    {
        int depth = 0;
        bool reset = false;   // tableAboutToBeReset was sent
        CellRange cells;
        HeldSpan widths;
        HeldSpan heights;
    };
    HeldNotices m_held;
};

// Rows taken out of a table and not yet let go. Nobody shows or reads them any more, so they may be
// freed on another thread: their formats were let go when they were taken (rows share those
// without a lock), and texts are safe to free anywhere.
class Table::TakenRows
{
public:
    // Fewer rows than this are freed faster than a thread starts.
    static constexpr std::size_t FreedElsewhereRows = 10'000;

    std::size_t count() const { return m_rows.size(); }
    // Frees the rows.
    void clear() { std::vector<Row>().swap(m_rows); }

private:
    friend class Table;
    std::vector<Row> m_rows;
};

class Table::SavedRows
{
public:
    // Bytes the saved rows hold that no other holder shared when they were measured: their cells
    // and rows, and the characters of the texts only they hold.
    std::size_t memoryUsage() const;
    int rowCount() const { return static_cast<int>(m_rows.size()); }

private:
    friend class Table;
    int m_first = 0;
    int m_rowCountBefore = 0;
    std::vector<Row> m_rows;
    int m_columnCount = 0;
    std::vector<int> m_columnWidths;
    bool m_widthsToo = false;
    std::vector<ColumnKind> m_columnKinds;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    bool m_editable = true;
    int m_cursorRow = -1;
    int m_cursorColumn = -1;
    CellRange m_selection;
};

}   // namespace veltrana

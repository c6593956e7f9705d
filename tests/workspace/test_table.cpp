/*
 * Pins down what the table model promises its callers: counts and fixed cells, cursor rules,
 * column kinds, formats, clipboard text and the moving or sharing of rows. Most tests make a small
 * table, change it and read single cells back. Others compare two ways to the same result, such as
 * taking rows against deleting them, or formats against a plain array. The two largest tables and
 * the use of a second thread cover work that is spread over cores or handed off to be freed
 * elsewhere.
 */
#include "support/table_builder.h"
#include "workspace/table.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace veltrana;
using veltrana::testing::columnOf;
using veltrana::testing::rowsOf;
using veltrana::testing::tableFromRows;

TEST(Table, DesignSettingsGiveEachRoleItsShape)
{
    EXPECT_EQ(Table(TableRole::Query).rowCount(), 7);
    EXPECT_EQ(Table(TableRole::Query).columnCount(), 5);
    EXPECT_EQ(Table(TableRole::Result).columnCount(), 8);
    // A file list starts with its header row only, and that row is fixed, so it has no data rows
    // yet.
    const Table list(TableRole::FileList);
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.fixedRowCount(), 1);
    EXPECT_EQ(list.columnWidth(0), 60);
    EXPECT_FALSE(list.editable());
    // The role alone does not settle whole-row selection: for a result table it is off with 1 as
    // the second argument and on with 2.
    EXPECT_FALSE(DesignSettings::forRole(TableRole::Result, 1).wholeRowSelection);
    EXPECT_TRUE(DesignSettings::forRole(TableRole::Result, 2).wholeRowSelection);
}

// A count of 0 is ignored and the seven rows stay. Going down to 2 rows also pulls the fixed count
// of 3 down to 2, since no more rows can be fixed than exist.
TEST(Table, CountsIgnoreNonPositiveAndLowerFixedCounts)
{
    Table table;
    table.setRowCount(0);
    EXPECT_EQ(table.rowCount(), 7);
    table.setFixedRowCount(3);
    table.setCursor(5, 2);
    table.setRowCount(2);
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.fixedRowCount(), 2);
    EXPECT_EQ(table.cursorRow(), -1);
    // A current cell below the new last row is cleared, not moved up; one above it stays.
    Table plain;
    plain.setCursor(5, 1);
    plain.setRowCount(3);
    EXPECT_EQ(plain.cursorRow(), -1);
    plain.setCursor(1, 1);
    plain.setRowCount(2);
    EXPECT_EQ(plain.cursorRow(), 1);
    // Deleting can empty a table although setRowCount cannot. Reading a cell that is not there
    // gives an empty text.
    for (int i = 0; i < 2; ++i)
        table.deleteRow(0);
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.cellText(0, 0), "");
}

// Two paths lead into a number column and treat text differently. Changing the kind blanks a cell
// that holds no number, while setting such a text later leaves the old number in place.
TEST(Table, NumberColumnsStoreRoundedNumbersAndRefuseText)
{
    Table table = tableFromRows({ { "序号" }, { "7.5" }, { "abc" }, { "0" } });
    // The header is fixed before the kind changes; otherwise its text would be handled like the
    // data and lost.
    table.setFixedRowCount(1);
    table.setColumnKind(0, 2);
    EXPECT_EQ(columnOf(table, 0), (std::vector<std::string> { "序号", "8", "", "" }));
    struct Case
    {
        std::string text;
        std::string stored;
    };
    // Halves round away from zero, so -2.5 becomes -3. Zero is stored as an empty text, also when
    // it comes from rounding 0.2, and "42kg" keeps the number it begins with.
    for (const Case &c : { Case { "abc", "8" }, Case { "0", "" }, Case { "12.6", "13" },
                 Case { "-2.5", "-3" }, Case { "0.2", "" }, Case { "42kg", "42" } }) {
        SCOPED_TRACE(c.text);
        // Starting from "8" each time tells a refused text, which leaves 8, from one that is
        // stored as empty.
        table.setCellText(1, 0, "8");
        table.setCellText(1, 0, c.text);
        EXPECT_EQ(table.cellText(1, 0), c.stored);
    }
    table.setCellText(0, 0, "标题");   // fixed cells keep any text
    EXPECT_EQ(table.cellText(0, 0), "标题");
}

// In a column of kind 5 the mark is kept apart from the text: the text is refused, the mark is
// set, and the cell below is not affected.
TEST(Table, CheckBoxColumnsRefuseText)
{
    Table table;
    table.setColumnKind(1, 5);
    table.setCellText(2, 1, "x");
    table.setCellChecked(2, 1, true);
    EXPECT_EQ(table.cellText(2, 1), "");
    EXPECT_TRUE(table.cellChecked(2, 1));
    EXPECT_FALSE(table.cellChecked(3, 1));
}

// One call on a table without rows makes two rows: a fixed header and the inserted row below it.
// It also fixes the first column.
TEST(Table, InsertRowIntoBareTableMakesFixedHeader)
{
    Table table;
    table.deleteRows(0, table.rowCount());
    table.insertRow();
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.fixedRowCount(), 1);
    EXPECT_EQ(table.fixedColumnCount(), 1);
}

// takeRowsFrom must leave the same table as deleting from that row to the end, but it hands the
// rows to the caller instead of freeing them. The cases differ in where the cut lies relative to
// the cursor and the fixed rows; with first at 4 there is nothing to take.
TEST(Table, TakingRowsLeavesTheTableAsDeletingThemDoes)
{
    struct Case
    {
        const char *name;
        int first;
        int cursorRow;
        int fixedRows;
    };
    const Case cases[] = {
        { "CursorInATakenRow", 2, 3, 1 },
        { "CursorInAKeptRow", 2, 1, 1 },
        { "FixedRowsTakenToo", 1, 0, 3 },
        { "AllRows", 0, 2, 1 },
        { "NoneBeyondTheEnd", 4, 3, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Table taking
                = tableFromRows({ { "甲", "1" }, { "乙", "2" }, { "丙", "3" }, { "丁", "4" } });
        // One format list held by every row: the kept rows keep it, whoever frees the others.
        taking.setRangeTextColour(0, 0, 3, 1, Colours::Red);
        taking.setFixedRowCount(c.fixedRows);
        taking.setCursor(c.cursorRow, 1);
        // Copied before anything is removed, so both tables start out the same, with formats,
        // fixed rows and cursor.
        Table deleting = taking;
        deleting.deleteRows(c.first, deleting.rowCount() - c.first);
        Table::TakenRows taken = taking.takeRowsFrom(c.first);
        // The rows taken can be freed on another thread while the table lives on. Joining at once
        // makes sure that they are gone before the kept rows are read.
        std::thread([&taken] { taken.clear(); }).join();

        EXPECT_EQ(rowsOf(taking), rowsOf(deleting));
        EXPECT_EQ(taking.fixedRowCount(), deleting.fixedRowCount());
        EXPECT_EQ(taking.cursorRow(), deleting.cursorRow());
        EXPECT_EQ(taking.cursorColumn(), deleting.cursorColumn());
        // A kept row that changes its colours makes the list its own; the others keep theirs.
        for (Table *table : { &taking, &deleting })
            if (table->rowCount() > 0)
                table->setRangeTextColour(0, 0, 0, 0, Colours::Blue);
        for (int row = 0; row < taking.rowCount(); ++row)
            for (int column = 0; column < taking.columnCount(); ++column)
                EXPECT_EQ(taking.cellTextColour(row, column), deleting.cellTextColour(row, column));
    }
}

// Follows an undo: the old rows are taken out, a larger content replaces them, and the restore
// puts the old ones back while passing the 500 newer ones to the caller.
TEST(Table, RestoredRowsHandOverTheRowsTheyReplace)
{
    Table table = tableFromRows({ { "甲", "乙" }, { "丙", "丁" } });
    table.setRangeTextColour(1, 0, 1, 1, Colours::Red);
    // A copy to compare with, since the next call takes the rows out of the table itself.
    const Table original = table;
    Table::SavedRows saved = table.takeTable();
    Table grown = tableFromRows(std::vector<std::vector<std::string>>(500, { "新", "行" }));
    grown.setRangeTextColour(0, 0, 499, 1, Colours::Blue);   // one format list for every row
    table.replaceCells(std::move(grown));
    Table::TakenRows displaced;
    // The saved rows are moved in and can be restored only once; the second argument receives the
    // rows that were in the table until now.
    ASSERT_TRUE(table.restoreRows(std::move(saved), &displaced));
    EXPECT_EQ(displaced.count(), 500u);
    std::thread([&displaced] { displaced.clear(); }).join();
    EXPECT_EQ(rowsOf(table), rowsOf(original));
    for (int row = 0; row < table.rowCount(); ++row)
        for (int column = 0; column < table.columnCount(); ++column)
            EXPECT_EQ(table.cellTextColour(row, column), original.cellTextColour(row, column));
}

TEST(Table, ManyRowsAndColumnsAreMadeAsFewAre)
{
    // Enough rows to be made on several cores: every row gets all its cells and its height, and
    // the texts move right with an inserted column, in every part of the table.
    constexpr int Rows = 100'000;
    Table table;
    table.setColumnCount(3);
    // The table grows in two steps, first to a few rows and then by almost 100,000, so the many
    // new rows are added to rows already there.
    table.setRowCount(2);
    table.setRowCount(Rows);
    for (int row = 0; row < Rows; ++row) {
        table.setCellText(row, 1, std::to_string(row));
        table.setCellText(row, 2, "乙");
    }
    // Everything from column 1 on moves one to the right: the numbers end up in column 2 and "乙"
    // in column 3. Together with the column added at the end that makes five.
    table.insertColumn("新", 1);
    table.insertColumn();   // at the end
    // These rows are made after the columns were inserted, so they must get all five cells at
    // once.
    table.setRowCount(2 * Rows);
    ASSERT_EQ(table.rowCount(), 2 * Rows);
    ASSERT_EQ(table.columnCount(), 5);
    const Table fresh;
    // Samples from the start, both sides of the middle and the end, where work split into parts
    // could leave a row out or handle it twice.
    for (const int row : { 1, Rows / 2 - 1, Rows / 2, Rows - 1 }) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table.rowTexts(row).size(), 5u);
        EXPECT_EQ(table.cellText(row, 1), "");
        EXPECT_EQ(table.cellText(row, 2), std::to_string(row));
        EXPECT_EQ(table.cellText(row, 3), "乙");
        EXPECT_EQ(table.cellText(row, 4), "");
    }
    for (const int row : { Rows, Rows + Rows / 2, 2 * Rows - 1 }) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table.rowTexts(row).size(), 5u);
        EXPECT_EQ(table.rowHeight(row), fresh.rowHeight(1));
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(table.cellText(row, column), "");
    }
}

// The cursor is an index and does not follow its row. After the insertion at 1 it is still 1, but
// now stands on the new row, and "b" has moved to 2.
TEST(Table, InsertAndDeleteKeepCursorIndex)
{
    Table table = tableFromRows({ { "a" }, { "b" }, { "c" } });
    table.setCursor(1, 0);
    table.insertRow("新", 1);
    EXPECT_EQ(columnOf(table, 0), (std::vector<std::string> { "a", "新", "b", "c" }));
    EXPECT_EQ(table.cursorRow(), 1);
    table.insertRow("尾");
    EXPECT_EQ(table.cellText(4, 0), "尾");

    table.setCursor(4, 0);
    table.deleteRow(4);   // the cursor was in the last row: one up
    EXPECT_EQ(table.cursorRow(), 3);
    // Three rows remain, so index 3 no longer exists and the cursor comes to 2, the new last row.
    table.deleteRow(0);
    EXPECT_EQ(table.cursorRow(), 2);
    table.deleteRow(99);   // outside: nothing
    EXPECT_EQ(table.rowCount(), 3);

    // With one fixed row, two deletions of row 1 leave nothing but the header.
    table.setFixedRowCount(1);
    table.setCursor(1, 0);
    table.deleteRow(1);
    table.deleteRow(1);
    // The cursor index now points at the fixed row: no current cell.
    EXPECT_EQ(table.cursorRow(), -1);
}

// The given text goes only into the top cell of the new column; the cells below it are empty. The
// cursor's column keeps its index, as its row does when a row is inserted.
TEST(Table, InsertColumnPutsTitleInRowZero)
{
    Table table = tableFromRows({ { "a", "b" }, { "1", "2" } });
    table.setCursor(1, 1);
    table.insertColumn("中", 1);
    EXPECT_EQ(rowsOf(table),
            (std::vector<std::vector<std::string>> { { "a", "中", "b" }, { "1", "", "2" } }));
    EXPECT_EQ(table.cursorColumn(), 1);
    table.setCursor(0, 2);
    // The last column goes while the cursor is in it, so the cursor steps back from 2 to 1.
    table.deleteColumn(2);
    EXPECT_EQ(table.cursorColumn(), 1);
}

TEST(Table, ResetKeepsCountsAndForgetsEverythingElse)
{
    Table table(TableRole::Query);
    // 20 by 9 differs from the initial 7 by 5, so keeping the counts cannot be mistaken for a
    // return to the initial shape.
    table.setRowCount(20);
    table.setColumnCount(9);
    table.setCellText(3, 3, "x");
    table.setRangeTextColour(0, 0, 5, 5, Colours::Red);
    table.setRangeReadOnly(1, 1, 2, 2, true);
    table.setColumnWidth(4, 33);
    table.setColumnKind(2, 2);
    table.setFixedRowCount(2);
    table.setCursor(5, 5);
    // Texts, formats, widths, kinds, fixed rows and cursor have all been changed above, so each
    // check below would fail if the reset skipped its part.
    table.resetTable();
    EXPECT_EQ(table.rowCount(), 20);
    EXPECT_EQ(table.columnCount(), 9);
    EXPECT_EQ(table.cellText(3, 3), "");
    EXPECT_EQ(table.cellTextColour(1, 1), Colours::Black);
    EXPECT_FALSE(table.isReadOnly(1, 1));
    EXPECT_EQ(table.columnWidth(4), 200);
    EXPECT_EQ(table.columnKind(2), ColumnKind::Text);
    EXPECT_EQ(table.fixedRowCount(), 0);
    EXPECT_EQ(table.cursorRow(), -1);
    EXPECT_FALSE(table.rowHasFormat(1));
}

TEST(Table, RangeRuleClampsAndRefuses)
{
    Table table;   // 7 x 5
    // The end corner is cut to the last cell, (6, 4), so only rows 5 and 6 of columns 3 and 4 are
    // coloured.
    table.setRangeBackColour(5, 3, 100, 100, Colours::Cyan);
    EXPECT_EQ(table.cellBackColour(6, 4), Colours::Cyan);
    EXPECT_EQ(table.cellBackColour(4, 4), Colours::White);
    table.setRangeTextColour(3, 3, 2, 2, Colours::Red);   // reversed corners: nothing
    EXPECT_EQ(table.cellTextColour(3, 3), Colours::Black);
    table.setRangeTextColour(9, 0, std::nullopt, std::nullopt, Colours::Red);   // outside: nothing
    EXPECT_EQ(table.cellTextColour(9, 0), std::nullopt);
    table.setDefaultTextColour(Colours::Blue);
    // With no end given, the range is the single start cell. Its neighbour goes on showing the
    // default, which is blue by now.
    table.setRangeTextColour(0, 0, std::nullopt, std::nullopt, Colours::Red);
    EXPECT_EQ(table.cellTextColour(0, 0), Colours::Red);
    EXPECT_EQ(table.cellTextColour(0, 1), Colours::Blue);
}

// Ranges that overlap, nest and extend the formats a row already has, in any order, leave every
// cell with the last colour, alignment and mark given to it, whether given one by one or several
// at once.
TEST(Table, OverlappingFormatRangesKeepTheLastOfEach)
{
    // The plain counterpart of a table cell. An empty colour means that none was set, as with the
    // table's own-colour queries.
    struct Cell
    {
        std::optional<Rgb> text;
        std::optional<Rgb> back;
        Alignment alignment = Alignment::Left;
        bool readOnly = false;
    };
    const Rgb colours[] = { Colours::Red, Colours::Blue, Colours::Cyan };
    unsigned state = 12345;
    // A small generator with a fixed start, so each run takes the same steps. Overflow of unsigned
    // numbers wraps by definition, and the upper bits are used because the lower ones repeat after
    // a short while.
    auto next = [&](unsigned below) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % below);
    };
    for (int round = 0; round < 200; ++round) {
        Table table;   // 7 x 5
        table.setColumnCount(8);
        Cell model[7][8] {};
        for (int step = 0; step < 6; ++step) {
            // The end can reach row 8 and column 14, beyond the table's last cell (6, 7), so
            // cutting ranges at the edge is tested along with the overlaps.
            const int r1 = next(7), r2 = r1 + next(3), c1 = next(8), c2 = c1 + next(8);
            // All values are drawn in each step, even those the chosen call does not need, so the
            // sequence does not depend on the branch taken.
            const int what = next(5);
            // Four bits choose what setRangeFormat changes: 1 text colour, 2 back colour, 4
            // alignment, 8 read-only. A value of 5 sets text colour and alignment and must leave
            // the other two alone; 0 changes nothing.
            const int parts = next(16);
            const Rgb colour = colours[next(3)];
            const int alignment = 1 + next(3);
            const bool readOnly = next(2) == 0;
            if (what == 0)
                table.setRangeTextColour(r1, c1, r2, c2, colour);
            else if (what == 1)
                table.setRangeBackColour(r1, c1, r2, c2, colour);
            else if (what == 2)
                table.setRangeAlignment(r1, c1, r2, c2, alignment);
            else if (what == 3)
                table.setRangeReadOnly(r1, c1, r2, c2, readOnly);
            else
                table.setRangeFormat(r1, c1, r2, c2,
                        { (parts & 1) ? std::optional(colour) : std::nullopt,
                                (parts & 2) ? std::optional(colours[2]) : std::nullopt,
                                (parts & 4) ? std::optional(static_cast<Alignment>(alignment))
                                            : std::nullopt,
                                (parts & 8) ? std::optional(readOnly) : std::nullopt });
            // The array is cut at the same edges as the table and simply overwritten, so it always
            // holds the last value given to each cell.
            for (int row = r1; row <= std::min(r2, 6); ++row)
                for (int column = c1; column <= std::min(c2, 7); ++column) {
                    Cell &cell = model[row][column];
                    if (what == 0 || (what == 4 && (parts & 1)))
                        cell.text = colour;
                    if (what == 1)
                        cell.back = colour;
                    if (what == 4 && (parts & 2))
                        cell.back = colours[2];
                    if (what == 2 || (what == 4 && (parts & 4)))
                        cell.alignment = static_cast<Alignment>(alignment);
                    if (what == 3 || (what == 4 && (parts & 8)))
                        cell.readOnly = readOnly;
                }
        }
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 8; ++column) {
                const Cell &cell = model[row][column];
                // The own colours are compared, not the ones shown, so a cell without a colour is
                // told apart from one set to the default.
                ASSERT_EQ(table.ownTextColour(row, column), cell.text) << round;
                ASSERT_EQ(table.ownBackColour(row, column), cell.back) << round;
                ASSERT_EQ(table.alignment(row, column), cell.alignment) << round;
                ASSERT_EQ(table.isReadOnly(row, column), cell.readOnly) << round;
            }
        // A row counts as formatted only while some cell in it differs from the plain state.
        // Marking cells as not read-only in a plain row, for example, must not make it count.
        for (int row = 0; row < 7; ++row) {
            bool plain = true;
            for (const Cell &cell : model[row])
                plain = plain && !cell.text && !cell.back && cell.alignment == Alignment::Left
                        && !cell.readOnly;
            ASSERT_EQ(table.rowHasFormat(row), !plain) << round;
        }
    }
}

// The coloured range covers rows 0 and 1, but only row 0 becomes fixed, so only its colour is
// lost.
TEST(Table, FixingRowsDropsTheirColours)
{
    Table table;
    table.setRangeTextColour(0, 0, 1, 1, Colours::Red);
    table.setFixedRowCount(1);
    EXPECT_EQ(table.ownTextColour(0, 0), std::nullopt);
    EXPECT_EQ(table.ownTextColour(1, 1), Colours::Red);
}

TEST(Table, CopySelectionWritesTabsLinesAndSpacesForEmptyCells)
{
    Table table = tableFromRows({ { "x", "y" }, { "", "z" } });
    MemoryClipboard clipboard;
    table.selectRange(0, 0, 1, 1);
    table.copySelection(clipboard);
    EXPECT_EQ(clipboard.text(), "x\ty\n \tz");
    clipboard.setText("old");
    // With nothing selected, copying leaves the clipboard alone and does not empty it.
    table.clearSelection();
    table.copySelection(clipboard);
    EXPECT_EQ(clipboard.text(), "old");
}

// Two commas in a row hold an empty field between them, spaces around a field are dropped, and
// fields beyond the fourth column are lost because the table does not widen.
TEST(Table, PasteSplitsAtTabsAndCommasWithinTheTable)
{
    struct Case
    {
        const char *name;
        std::string clipboard;
        std::vector<std::vector<std::string>> expected;
    };
    const Case cases[] = {
        { "CommasAndTab", "a,,b\tc", { { "a", "", "b", "c" }, { "", "", "", "" } } },
        { "TrailingCommaAddsNoField", "p,q,\r\n", { { "p", "q", "", "" }, { "", "", "", "" } } },
        { "FieldsTrimmed", " a \t b\r\nc", { { "a", "b", "", "" }, { "c", "", "", "" } } },
        { "TooWideIsCut", "1,2,3,4,5,6", { { "1", "2", "3", "4" }, { "", "", "", "" } } },
        { "EmptyLineWritesEmptyText", "\nz", { { "", "", "", "" }, { "z", "", "", "" } } },
        { "LoneCrEndsALine", "a,b\rc", { { "a", "b", "", "" }, { "c", "", "", "" } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Table table = tableFromRows({ { "", "", "", "" }, { "", "", "", "" } });
        // The old text shows that an empty first line really writes: it must be gone afterwards,
        // not skipped over.
        table.setCellText(0, 0, "old");
        MemoryClipboard clipboard;
        clipboard.setText(c.clipboard);
        table.setCursor(0, 0);
        table.pasteAtCursor(clipboard);
        EXPECT_EQ(rowsOf(table), c.expected);
    }
}

// Here the table itself does the pasting and never adds rows: from row 1 of two, only the first of
// three lines fits. A read-only cell then keeps its "1".
TEST(Table, PasteIntoLastRowWritesOnlyFirstLineAndRespectsReadOnly)
{
    Table table = tableFromRows({ { "" }, { "" } });
    MemoryClipboard clipboard;
    clipboard.setText("1\n2\n3");
    table.setCursor(1, 0);
    table.pasteAtCursor(clipboard);
    EXPECT_EQ(columnOf(table, 0), (std::vector<std::string> { "", "1" }));

    table.setRangeReadOnly(1, 0, std::nullopt, std::nullopt, true);
    clipboard.setText("x");
    table.pasteAtCursor(clipboard);
    EXPECT_EQ(table.cellText(1, 0), "1");
}

TEST(Table, SharesTextsWhenRowsAreCopied)
{
    const Table source = tableFromRows({ { "一个很长的单元格文字", "b" } });
    Table target = tableFromRows({ { "", "" } });
    target.copyRowTexts(source, 0, 0);
    // Compares addresses, not characters: both cells must point to the same text in memory, which
    // shows that copying a row does not duplicate its texts.
    EXPECT_EQ(target.cellText(0, 0).data(), source.cellText(0, 0).data());
}

// A copy starts with the same formats, but a later change to either table must not show in the
// other. Each side changes a cell here, and both are checked.
TEST(Table, CopiesKeepFormatsOfTheirOwn)
{
    Table original;
    original.setRangeTextColour(0, 0, 6, 4, Colours::Red);
    Table copy(original);
    original.setRangeBackColour(2, 1, 2, 1, Colours::Cyan);
    copy.setRangeTextColour(3, 0, 3, 0, Colours::Blue);
    EXPECT_EQ(copy.ownBackColour(2, 1), std::nullopt);
    EXPECT_EQ(copy.ownTextColour(2, 1), Colours::Red);
    EXPECT_EQ(original.ownTextColour(3, 0), Colours::Red);
    EXPECT_EQ(copy.ownTextColour(3, 0), Colours::Blue);
    EXPECT_EQ(copy.ownTextColour(4, 0), Colours::Red);
    // Replacing the original drops its formats; the copy must still have its own to the last cell.
    original = Table();
    EXPECT_EQ(copy.ownTextColour(6, 4), Colours::Red);
}

TEST(Table, CopiesManyRowsAtOnceInTheirPlaces)
{
    // Enough rows to be shared out over the cores.
    constexpr int Rows = 70'000;
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < Rows; ++row)
        rows.push_back({ "第" + std::to_string(row) + "行的长文字", std::to_string(row) });
    const Table source = tableFromRows(rows);
    Table target = tableFromRows(std::vector<std::vector<std::string>>(Rows, { "", "", "" }));
    // The list names source rows from last to first, so entry i is row Rows - 1 - i.
    std::vector<int> order;
    for (int row = Rows - 1; row >= 0; --row)
        order.push_back(row);
    order[5] = Rows + 3;   // not a row of the source: its target row stays as it was
    // Entry i goes to target row 1 + i. Row 0 is therefore untouched, row 1 gets the last source
    // row, and the bad entry 5 leaves row 6 empty.
    target.copyRowsTexts(source, order, 1);
    EXPECT_EQ(target.cellText(0, 1), "");
    EXPECT_EQ(target.cellText(1, 1), std::to_string(Rows - 1));
    EXPECT_EQ(target.cellText(6, 1), "");
    EXPECT_EQ(target.cellText(Rows - 1, 1), "1");   // the last source row in the list has no room
    // Target row Rows / 2 is entry Rows / 2 - 1, which names source row Rows - Rows / 2, here
    // 35,000. Equal addresses show that the text is shared in a large copy as well.
    EXPECT_EQ(target.cellText(Rows / 2, 0).data(), source.cellText(Rows - Rows / 2, 0).data());
    // The source has two columns, so the target's third one is not written.
    EXPECT_EQ(target.cellText(Rows / 2, 2), "");
}

/*
 * Exercises how a Table tells its observers about changes. One test runs a long series of edits
 * against a single table while two mirrors, fed by notices, are compared with it after each edit.
 * The others attach a log that turns each notice into a short string, then compare the whole list,
 * so a missing, extra or misplaced notice fails. They cover single edits, edits grouped under a
 * bulk guard, and tables that are copied or moved while observed.
 */
#include "support/table_builder.h"
#include "support/table_mirror.h"
#include "workspace/table.h"

#include <gtest/gtest.h>

#include <functional>

using namespace veltrana;
using veltrana::testing::tableFromRows;
using veltrana::testing::TableMirror;

namespace {

// Writes the name of every notice, so the order and the number of notices can be checked.
struct NoticeLog : TableObserver
{
    std::vector<std::string> events;
    // Joins two numbers with a comma. The second one differs by caller: a count for inserted,
    // removed and reordered rows or columns, a last index for widths and heights, and a column for
    // the corners of a cell range. So "rows- 3,5" means five rows from row 3, while "widths 0,2"
    // means columns 0 to 2.
    static std::string span(int first, int count)
    {
        return std::to_string(first) + "," + std::to_string(count);
    }
    void cellsChanged(const CellRange &r) override
    {
        // Both corners are inclusive and written row first, so a change of one cell repeats its
        // position, as in "cells 1,2-1,2".
        events.push_back(
                "cells " + span(r.firstRow, r.firstColumn) + "-" + span(r.lastRow, r.lastColumn));
    }
    void rowsAboutToBeInserted(int first, int count) override
    {
        events.push_back("rows+? " + span(first, count));
    }
    void rowsInserted(int first, int count) override
    {
        events.push_back("rows+ " + span(first, count));
    }
    void rowsAboutToBeRemoved(int first, int count) override
    {
        events.push_back("rows-? " + span(first, count));
    }
    void rowsRemoved(int first, int count) override
    {
        events.push_back("rows- " + span(first, count));
    }
    void columnsAboutToBeInserted(int first, int count) override
    {
        events.push_back("cols+? " + span(first, count));
    }
    void columnsInserted(int first, int count) override
    {
        events.push_back("cols+ " + span(first, count));
    }
    void columnsAboutToBeRemoved(int first, int count) override
    {
        events.push_back("cols-? " + span(first, count));
    }
    void columnsRemoved(int first, int count) override
    {
        events.push_back("cols- " + span(first, count));
    }
    // The notice before a reorder carries no rows, so only the one after it can tell which rows
    // took part.
    void rowsAboutToBeReordered() override { events.push_back("order?"); }
    void rowsReordered(int first, std::span<const int> order) override
    {
        // Only the start and the length of the order are kept. Two different permutations of the
        // same rows give the same string.
        events.push_back("order " + span(first, static_cast<int>(order.size())));
    }
    void columnWidthsChanged(int first, int last) override
    {
        events.push_back("widths " + span(first, last));
    }
    void rowHeightsChanged(int first, int last) override
    {
        events.push_back("heights " + span(first, last));
    }
    void tableAboutToBeReset() override { events.push_back("reset?"); }
    void tableReset() override { events.push_back("reset"); }
};

// One named edit in the replay test. The name goes into the failure trace, and std::function lets
// steps with captures and steps without them share one list.
struct Step
{
    const char *name;
    std::function<void(Table &)> run;
};

// Gives five rows of three columns, with row 2 coloured across its whole width so that the table
// starts with more than plain text.
Table sampleTable()
{
    Table table = tableFromRows({ { "编号", "名称", "数量" }, { "1", "甲", "3" },
            { "2", "乙", "4" }, { "3", "丙", "5" }, { "4", "丁", "6" } });
    table.setRangeTextColour(2, 0, 2, 2, Colours::Red);
    return table;
}

}   // namespace

// A view that follows only the notices ends up showing what the table holds, after every kind of
// change, and two views of one table both do.
TEST(TableNotices, ReplayIntoAViewThatEqualsTheTable)
{
    MemoryClipboard clipboard;
    // Two rows by two columns, unlike the sample table, so assigning it also changes the size that
    // the mirrors must follow.
    const Table other = tableFromRows({ { "x", "y" }, { "长长的文字一", "z" } });
    // The steps share one table and build on each other, so their order matters: rows are fixed
    // before the sort reads fixedRowCount(), and the insert into an empty table comes right after
    // every row is deleted. A step added or moved in the middle changes what the later ones start
    // from.
    const std::vector<Step> steps {
        { "setCellText", [](Table &t) { t.setCellText(1, 2, "九"); } },
        { "growRows", [](Table &t) { t.setRowCount(8); } },
        { "shrinkRows", [](Table &t) { t.setRowCount(4); } },
        { "growColumns", [](Table &t) { t.setColumnCount(5); } },
        { "shrinkColumns", [](Table &t) { t.setColumnCount(3); } },
        { "fixRow", [](Table &t) { t.setFixedRowCount(1); } },
        { "insertRowInside", [](Table &t) { t.insertRow("新", 2); } },
        { "insertRowAtEnd", [](Table &t) { t.insertRow(); } },
        { "insertColumn", [](Table &t) { t.insertColumn("标题", 1); } },
        { "deleteRow", [](Table &t) { t.deleteRow(2); } },
        { "deleteColumn", [](Table &t) { t.deleteColumn(1); } },
        { "deleteRows", [](Table &t) { t.deleteRows(1, 2); } },
        { "takeRows", [](Table &t) { t.takeRowsFrom(2).clear(); } },
        { "appendRow",
                [](Table &t) {
                    // By this step the table is back to three columns, so the new row gets fewer
                    // texts than it has cells.
                    t.appendRow({ Text("a"), Text("b") });
                } },
        { "copyRow", [&](Table &t) { t.copyRowTexts(other, 1, 1); } },
        { "copyRows",
                [&](Table &t) {
                    // The source rows are named in descending order, so the copy can't be mistaken
                    // for a plain block taken from the top.
                    t.copyRowsTexts(other, std::vector<int> { 1, 0 }, 1);
                } },
        { "colours", [](Table &t) { t.setRangeBackColour(1, 0, 2, 1, Colours::Cyan); } },
        { "alignment", [](Table &t) { t.setRangeAlignment(1, 1, 2, 2, Alignment::Right); } },
        { "readOnly",
                [](Table &t) { t.setRangeReadOnly(1, 0, std::nullopt, std::nullopt, true); } },
        { "format",
                [](Table &t) {
                    t.setRangeFormat(1, 0, 2, 1,
                            { Colours::Blue, Colours::Cyan, std::nullopt, std::nullopt });
                } },
        { "defaultColour", [](Table &t) { t.setDefaultTextColour(Colours::Magenta); } },
        { "width", [](Table &t) { t.setColumnWidth(1, 77); } },
        { "height", [](Table &t) { t.setRowHeight(1, 40); } },
        { "numberColumn", [](Table &t) { t.setColumnKind(1, ColumnKind::Number); } },
        { "checkBoxes",
                [](Table &t) {
                    t.setColumnKind(2, ColumnKind::CheckBox);
                    t.setCellChecked(1, 2, true);
                } },
        { "sort",
                [](Table &t) {
                    // Lists the rows below the fixed ones from last to first. With four rows, one
                    // of them fixed, the order is 3, 2, 1, and row 0 is not in it.
                    std::vector<int> order;
                    for (int row = t.rowCount() - 1; row >= t.fixedRowCount(); --row)
                        order.push_back(row);
                    t.permuteRows(order);
                } },
        { "paste",
                [&](Table &t) {
                    clipboard.setText("p,q\nr\ts\n");
                    t.setCursor(1, 0);
                    t.pasteAtCursor(clipboard);
                } },
        { "replaceCells", [&](Table &t) { t.replaceCells(Table(other)); } },
        { "reset", [](Table &t) { t.resetTable(); } },
        { "assign", [&](Table &t) { t = other; } },
        { "moveAssign", [](Table &t) { t = sampleTable(); } },
        { "deleteEveryRow", [](Table &t) { t.deleteRows(0, t.rowCount()); } },
        { "insertIntoEmpty", [](Table &t) { t.insertRow("首"); } },
        { "bulk",
                [](Table &t) {
                    // The guard has to be a named variable. A temporary would end on this line,
                    // and the edits below would no longer be grouped. It ends with the step,
                    // before the mirrors are compared.
                    const auto bulk = t.bulkChange();
                    t.setCellText(1, 0, "b");
                    t.insertColumn("c");
                    t.setColumnWidth(0, 5);
                    t.setRowCount(9);
                } },
    };
    Table table = sampleTable();
    // Both mirrors are made before the first step, so they see every change from the same starting
    // state.
    TableMirror first(table);
    TableMirror second(table);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.run(table);
        // Comparing after each step, not once at the end, makes the trace name the first edit that
        // a mirror failed to follow. An empty string means no difference was found.
        EXPECT_EQ(first.problems(), "");
        EXPECT_EQ(second.problems(), "");
    }
}

// Each edit works on the size left by the one before. The inserted row makes eight rows, so
// cutting to three removes five from row 3, giving "rows-? 3,5" and then "rows- 3,5". Cell texts,
// widths and heights send one notice, after the change, while structure, order and reset send a
// pair.
TEST(TableNotices, StructureIsAnnouncedBeforeAndConfirmedAfter)
{
    Table table;   // 7 x 5
    NoticeLog log;
    table.addObserver(&log);
    table.setCellText(1, 2, "x");
    table.insertRow(std::nullopt, 3);
    table.deleteColumn(4);
    table.setRowCount(3);
    table.setColumnWidth(
            1, 30);   // not a reset: fitting ten columns must not reset the grid ten times
    table.setRowHeight(2, 10);
    table.permuteRows({ 2, 1, 0 });
    table.resetTable();
    EXPECT_EQ(log.events,
            (std::vector<std::string> { "cells 1,2-1,2", "rows+? 3,1", "rows+ 3,1", "cols-? 4,1",
                    "cols- 4,1", "rows-? 3,5", "rows- 3,5", "widths 1,1", "heights 2,2", "order?",
                    "order 0,3", "reset?", "reset" }));
}

// While a guard lives, cell and size changes are held back and merged, whereas a structural change
// is announced at once as a reset and confirmed when the guard ends.
TEST(TableNotices, BulkChangeSendsOneNotice)
{
    struct Case
    {
        const char *name;
        std::function<void(Table &)> change;
        // The full log once the guard has ended. Its first entry also selects what must be in the
        // log while the guard is still alive.
        std::vector<std::string> expected;
    };
    MemoryClipboard clipboard;
    clipboard.setText("a,b\nc\td\ne");
    const std::vector<Case> cases {
        { "CellsMerge",
                [](Table &t) {
                    // The merged range is the smallest rectangle around cells (1,1), (4,3) and
                    // (2,0), which is rows 1 to 4 and columns 0 to 3. Widths merge the same way:
                    // columns 2 and 0 give "widths 0,2", although column 1 kept its width.
                    t.setCellText(1, 1, "x");
                    t.setCellText(4, 3, "y");
                    t.setRangeTextColour(2, 0, 2, 0, Colours::Red);
                    t.setColumnWidth(2, 9);
                    t.setColumnWidth(0, 9);
                },
                { "cells 1,0-4,3", "widths 0,2" } },
        { "StructureMakesOneReset",
                [](Table &t) {
                    // This edit comes before the first structural one, yet it gets no cell notice
                    // of its own, as the reset covers it.
                    t.setCellText(1, 1, "x");
                    for (int row = 0; row < 100; ++row)
                        t.appendRow({ Text("r") });
                    t.deleteColumn(0);
                    t.setCellText(2, 2, "y");
                },
                { "reset?", "reset" } },
        { "Nested",
                [](Table &t) {
                    {
                        // The end of the inner guard must send nothing, since the outer one is
                        // still alive. Both cells then fall into one range, from 0,0 to 6,4.
                        const auto inner = t.bulkChange();
                        t.setCellText(0, 0, "x");
                    }
                    t.setCellText(6, 4, "y");
                },
                { "cells 0,0-6,4" } },
        { "NothingChanged", [](Table &) {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Table table;
        NoticeLog log;
        table.addObserver(&log);
        {
            const auto bulk = table.bulkChange();
            c.change(table);
            if (!c.expected.empty() && c.expected.front() == "reset?")
                EXPECT_EQ(log.events,
                        std::vector<std::string> { "reset?" });   // said before the change
            else
                EXPECT_TRUE(log.events.empty());
        }
        EXPECT_EQ(log.events, c.expected);
    }

    // A paste of many fields is one change of the pasted rectangle.
    Table table;
    // Three lines of at most two fields, pasted at row 2, column 1, reach row 4 and column 2. The
    // last line has a single field, but the notice still names the full rectangle.
    NoticeLog log;
    table.addObserver(&log);
    table.setCursor(2, 1);
    table.pasteAtCursor(clipboard);
    EXPECT_EQ(log.events, std::vector<std::string> { "cells 2,1-4,2" });
}

// Observers belong to the table object and not to its contents: copying, moving from and moving
// into a table all leave them where they were registered.
TEST(TableNotices, CopiesAndMovesKeepObserversWithTheirTables)
{
    Table original = sampleTable();
    NoticeLog originalLog;
    original.addObserver(&originalLog);

    Table copy(original);
    copy.setCellText(1, 1, "copy");
    EXPECT_TRUE(originalLog.events.empty());

    Table moved(std::move(original));
    // Edits the new table before the old log is read, so a registration carried along by the move
    // would show up as an extra cell notice.
    moved.setCellText(1, 1, "moved");
    // The table moved from is empty now, and its observer heard so; the new one has no observer.
    EXPECT_EQ(originalLog.events, (std::vector<std::string> { "reset?", "reset" }));
    EXPECT_EQ(original.rowCount(), 0);
    EXPECT_EQ(original.columnCount(), 0);
    // Asking for the width of a column that no longer exists gives 0.
    EXPECT_EQ(original.columnWidth(0), 0);

    NoticeLog copyLog;
    copy.addObserver(&copyLog);
    // The target keeps its own observer through the assignment and reports its new contents as a
    // reset.
    copy = std::move(moved);
    EXPECT_EQ(copyLog.events, (std::vector<std::string> { "reset?", "reset" }));
    EXPECT_EQ(copy.cellText(1, 1), "moved");
    copy.removeObserver(&copyLog);
    copy.setCellText(0, 0, "unheard");
    // Still the two reset entries, so the edit made after removeObserver was not heard.
    EXPECT_EQ(copyLog.events.size(), 2u);
}

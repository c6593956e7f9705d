/*
 * Runs editing commands on a filled workspace and checks that undo brings the earlier state back.
 * The starting state is written straight into the tables, an editing command records a step, and
 * undoLastStep takes the newest usable step back. pictureOf turns a state into a value that can be
 * compared, so a picture has to be taken just before the change it is to be held against. The
 * later tests cover the order of steps, tables changed outside the history, the memory budget and
 * refusal during an import.
 */
#include "support/scripted_ui_port.h"
#include "support/table_builder.h"
#include "support/table_mirror.h"
#include "support/workspace_picture.h"
#include "workspace/cell_keys.h"
#include "workspace/editing_commands.h"
#include "workspace/long_command.h"
#include "workspace/menus.h"
#include "workspace/undo_history.h"

#include <gtest/gtest.h>

#include <functional>

using namespace veltrana;
using veltrana::testing::fillTable;
using veltrana::testing::pictureOf;
using veltrana::testing::TableMirror;

namespace {

// Row 0 holds headings; later rows hold the tag and row * 10 + column, so a text tells which cell
// it came from as long as there are at most ten columns. With tag "q", row 5 and column 0 give
// "q身份证号码50". Tests below spell out such texts to prove that the right cell came back.
std::vector<std::vector<std::string>> rowsOfText(int count, int columns, const std::string &tag)
{
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < count; ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < columns; ++column)
            cells.push_back(row == 0 ? "列" + std::to_string(column)
                                     : tag + "身份证号码" + std::to_string(row * 10 + column));
        rows.push_back(cells);
    }
    return rows;
}

// A workspace as a person leaves it after an import, a run and some editing: texts long and
// short, colours, alignment, read-only and check-box cells, widths, fixed rows, boxes and labels.
void fillWorkspace(Workspace &ws)
{
    Table &query = ws.queryTable(0);
    fillTable(query, rowsOfText(12, 4, "q"));
    // Ranges are given as first row, first column, last row, last column: this colours rows 2 to 3
    // in columns 1 to 2.
    query.setRangeFormat(2, 1, 3, 2, { .text = Colours::Red, .back = Colours::Cyan });
    query.setColumnWidth(1, 177);
    query.setCursor(5, 1);
    query.selectRange(4, 1, 6, 2);
    fillTable(ws.queryTable(1), rowsOfText(3, 2, "p"));
    ws.queryBank().boxes[0] = { true, true };
    ws.queryBank().boxes[1] = { true, true };
    ws.queryBank().captions[0] = "人员";
    ws.queryBank().holdsDocument = true;
    ws.queryBank().fileNameLabel = "人员.xlsx";

    Table &source = ws.sourceTable(0);
    fillTable(source, rowsOfText(9, 5, "s"));
    // Rows 1 to 8 are all the rows below the heading, so the selection in rows 1 to 3 lies on rows
    // that hold read-only cells.
    source.setRangeFormat(1, 0, 8, 0, { .alignment = Alignment::Centre, .readOnly = true });
    source.setCursor(3, 2);
    source.selectRange(1, 2, 3, 3);
    ws.sourceBank().boxes[0] = { true, true };
    ws.sourceBank().captions[0] = "名单";
    ws.sourceFitItemEnabled = true;

    Table &result = ws.resultTable(0);
    fillTable(result, rowsOfText(8, 4, "r"));
    result.setFixedRowCount(1);
    result.setRangeFormat(5, 0, 7, 3, { .text = Colours::Red });
    result.setRangeFormat(1, 3, 7, 3, { .readOnly = true });
    result.setColumnKind(2, ColumnKind::CheckBox);
    result.setCellChecked(3, 2, true);
    result.setCursor(2, 1);
    // The selection crosses the check-box column 2, with its checked cell in row 3, and the
    // read-only column 3, so commands on selected cells meet both kinds.
    result.selectRange(2, 0, 4, 3);
    ws.resultBank().captions[0] = "人员";
    ws.statusLine.text = "共找到项: 4   未找到项: 3";
    ws.stagedText = "甲\r\n乙";
    // The limits agree with the boxes ticked above: two in the query bank, one in the source bank.
    ws.querySlotLimit = 2;
    ws.sourceSlotLimit = 1;
}

struct Command
{
    std::string step;   // the name "撤销" shows
    // Runs before the picture is taken, so what it changes belongs to the state undo must restore.
    // It has to write to the workspace directly: a recorded step would make undo available too
    // early and fail the test.
    std::function<void(Workspace &)> prepare;
    std::function<void(Workspace &, UiPort &)> run;
};

void nothing(Workspace &) { }

MemoryClipboard clipboardWith(std::string text)
{
    MemoryClipboard clipboard;
    clipboard.setText(text);
    return clipboard;
}

}   // namespace

// Every command a person's hand runs on the tables is taken back whole: every cell, colour, mark,
// width, count, box, caption and label as it was, and the views told so.
TEST(UndoHistory, EveryCommandKindIsTakenBackExactly)
{
    // The page is captured by value because the returned function is called long after the
    // parameter is gone.
    const auto onQueryPage
            = [](int page) { return [page](Workspace &ws) { ws.queryBank().currentPage = page; }; };
    const std::vector<Command> commands {
        { "插入行", nothing, [](Workspace &ws, UiPort &ui) { insertRow(ws, ui, BankId::Query); } },
        { "插入行",
                [](Workspace &ws) {
                    // Removing the rows and then the one remaining column leaves no cells, so the
                    // insertion starts from nothing and undo must return to that.
                    ws.queryTable(2).deleteRows(0, ws.queryTable(2).rowCount());
                    ws.queryTable(2).setColumnCount(1);
                    ws.queryTable(2).deleteColumn(0);
                    ws.queryBank().currentPage = 2;
                },
                [](Workspace &ws, UiPort &ui) { insertRow(ws, ui, BankId::Query); } },
        { "插入多行", nothing,
                [](Workspace &ws, UiPort &ui) { insertRows(ws, ui, BankId::Query, "3"); } },
        { "插入列", nothing,
                [](Workspace &ws, UiPort &ui) { insertColumn(ws, ui, BankId::Query); } },
        { "整行删除", nothing,
                [](Workspace &ws, UiPort &ui) { deleteRows(ws, ui, BankId::Query); } },
        { "整行删除", nothing,
                [](Workspace &ws, UiPort &ui) { deleteRows(ws, ui, BankId::Source); } },
        { "整列删除", nothing,
                [](Workspace &ws, UiPort &ui) { deleteColumns(ws, ui, BankId::Source); } },
        { "删除选定行", nothing,
                [](Workspace &ws, UiPort &ui) { deleteSelectedRows(ws, ui, BankId::Result); } },
        { "删除选定列", nothing,
                [](Workspace &ws, UiPort &ui) { deleteColumns(ws, ui, BankId::Result); } },
        { "清除", nothing, [](Workspace &ws, UiPort &ui) { clearBank(ws, ui, BankId::Query); } },
        { "清除", nothing, [](Workspace &ws, UiPort &ui) { clearBank(ws, ui, BankId::Source); } },
        { "清除", nothing, [](Workspace &ws, UiPort &ui) { clearBank(ws, ui, BankId::Result); } },
        { "粘贴", nothing,
                [](Workspace &ws, UiPort &ui) {
                    // Three lines of unequal length, with a tab, a comma, both kinds of line
                    // ending and a final newline, make this more than a one-cell paste.
                    pasteIntoQuery(ws, ui, clipboardWith("甲\t乙\n丙,丁\r\n戊\n"));
                } },
        { "粘贴",
                [](Workspace &ws) {
                    // Here the paste finds no cursor, and its five lines outnumber the three rows
                    // of this table.
                    ws.queryTable(1).clearCursor();
                    ws.queryBank().currentPage = 1;
                },
                [](Workspace &ws, UiPort &ui) {
                    pasteIntoQuery(ws, ui, clipboardWith("一\n二\n三\n四\n五"));
                } },
        { "粘贴", onQueryPage(3),
                [](Workspace &ws, UiPort &ui) { pasteIntoQuery(ws, ui, clipboardWith("x")); } },
        { "编辑", onQueryPage(1),
                [](Workspace &ws, UiPort &ui) { editCell(ws, ui, BankId::Query, 1, 0, 0, ""); } },
        { "编辑", nothing,
                [](Workspace &ws, UiPort &ui) {
                    // The numbers after the bank are page, row and column: cell (4, 1) of page 0.
                    editCell(ws, ui, BankId::Result, 0, 4, 1, "改过的");
                } },
        { "删除内容", nothing,
                [](Workspace &ws, UiPort &ui) { emptySelectedCells(ws, ui, BankId::Result, 0); } },
        { "删除内容", nothing,
                [](Workspace &ws, UiPort &ui) { emptySelectedCells(ws, ui, BankId::Query, 0); } },
    };
    for (const Command &command : commands) {
        // The trace gives only the label, and some labels occur more than once: a failure under
        // "清除" can belong to any of the three banks.
        SCOPED_TRACE(command.step);
        Workspace ws;
        ScriptedUiPort ui;
        fillWorkspace(ws);
        command.prepare(ws);
        // The mirrors are made after the preparation, so they start from the state undo must
        // return to. They follow page 0 of the query and result banks; commands on other tables
        // are checked through the picture.
        TableMirror queryView(ws.queryTable(0));
        TableMirror resultView(ws.resultTable(0));
        const std::string before = pictureOf(ws);
        // Filling and preparing write to the tables directly, which leaves no step behind.
        EXPECT_FALSE(undoItem(ws).enabled);

        command.run(ws, ui);
        // A command without effect would make the comparison after undo meaningless. A failed
        // ASSERT leaves the whole test, so the commands after it are not run.
        ASSERT_NE(pictureOf(ws), before);
        const UndoItem item = undoItem(ws);
        EXPECT_TRUE(item.enabled);
        EXPECT_EQ(item.text, "撤销" + command.step);

        EXPECT_TRUE(undoLastStep(ws, ui));
        EXPECT_EQ(pictureOf(ws), before);
        EXPECT_EQ(queryView.problems(), "");
        EXPECT_EQ(resultView.problems(), "");
        // One command must be exactly one step, and taking it back must not record another.
        EXPECT_FALSE(undoLastStep(ws, ui));
        EXPECT_EQ(undoItem(ws).text, "撤销");
        // This also covers the second undo: having nothing to take back is answered with false,
        // not with a message.
        EXPECT_TRUE(ui.messages.empty());
    }
}

// Steps are taken back newest first, as deep as they go, and a command that changes nothing is
// no step.
TEST(UndoHistory, StepsAreTakenBackNewestFirst)
{
    Workspace ws;
    ScriptedUiPort ui;
    fillWorkspace(ws);
    const std::string start = pictureOf(ws);
    pasteIntoQuery(ws, ui, clipboardWith("一\n二"));
    // Selecting directly is no step and must not block the older paste, which is still taken back
    // to the start below.
    ws.queryTable(0).selectRange(1, 0, 1, 0);
    const std::string pasted = pictureOf(ws);
    deleteRows(ws, ui, BankId::Query);
    const std::string deleted = pictureOf(ws);
    clearBank(ws, ui, BankId::Query);
    const std::string same(ws.sourceTable(0).cellText(1, 1));
    editCell(ws, ui, BankId::Source, 0, 1, 1, same);   // as it was: no step
    // Four commands ran, but only the paste, the deletion and the clearing count.
    EXPECT_EQ(ws.undoHistory.stepCount(), 3u);

    ASSERT_TRUE(undoLastStep(ws, ui));
    EXPECT_EQ(pictureOf(ws), deleted);
    ASSERT_TRUE(undoLastStep(ws, ui));
    EXPECT_EQ(pictureOf(ws), pasted);
    EXPECT_EQ(undoItem(ws).text, "撤销粘贴");
    ASSERT_TRUE(undoLastStep(ws, ui));
    EXPECT_EQ(pictureOf(ws), start);
    EXPECT_FALSE(undoLastStep(ws, ui));
}

// A table changed since by something the history does not record (a run, a sort) makes the steps
// on it impossible to take back; steps on other tables stay. A field changed since stays as it is.
TEST(UndoHistory, ChangesMadeSinceAreNeverUndoneBlindly)
{
    Workspace ws;
    ScriptedUiPort ui;
    fillWorkspace(ws);
    pasteIntoQuery(ws, ui, clipboardWith("一\n二"));
    const std::string pasted = pictureOf(ws.queryTable(0));
    deleteSelectedRows(ws, ui, BankId::Result);
    // A run replaces the results.
    ws.resultTable(0).setCellText(1, 1, "新的结果");
    ws.statusLine.text = "共找到项: 9   未找到项: 0";
    // The deletion is newer, but its table has since been written to directly, so the item must
    // already pass over it and name the paste.
    EXPECT_EQ(undoItem(ws).text, "撤销粘贴");
    ASSERT_TRUE(undoLastStep(ws, ui));
    EXPECT_EQ(ws.resultTable(0).cellText(1, 1), "新的结果");
    EXPECT_EQ(ws.statusLine.text, "共找到项: 9   未找到项: 0");
    EXPECT_NE(pictureOf(ws.queryTable(0)), pasted);
    // The deletion that can no longer be taken back is gone too, not left waiting under the paste.
    EXPECT_EQ(ws.undoHistory.stepCount(), 0u);

    // The cue colour the condition gives the query tables is no change of theirs: the paste can
    // still be taken back, and the colour stays the condition's.
    pasteIntoQuery(ws, ui, clipboardWith("三"));
    // Set after the paste, so undo has to tell a table's default colour from a change to its
    // cells.
    ws.queryTable(0).setDefaultTextColour(Colours::Magenta);
    ASSERT_TRUE(undoLastStep(ws, ui));
    EXPECT_EQ(ws.queryTable(0).defaultTextColour(), Colours::Magenta);
    EXPECT_EQ(ws.queryTable(0).cellText(5, 0), "q身份证号码50");
}

// Past the budget the oldest steps go, the newest always stays, and the status line says so.
TEST(UndoHistory, TheOldestStepsGoPastTheBudget)
{
    Workspace ws;
    ScriptedUiPort ui;
    fillWorkspace(ws);
    fillTable(ws.sourceTable(1), rowsOfText(2000, 6, "big"));
    ws.undoHistory.setLeastBudget(64 * 1024);
    // The deletion below names a bank but no page, so the big table must be on the current page.
    ws.sourceBank().currentPage = 1;
    ws.sourceTable(1).selectRange(1, 0, 1999, 0);
    pasteIntoQuery(ws, ui, clipboardWith("一"));
    // The small paste fits the budget of 65,536 bytes, so the notice expected below can only come
    // from the deletion.
    EXPECT_NE(ws.statusLine.text, UndoTexts::OldestDropped);
    deleteRows(ws, ui, BankId::Source);   // far more than the budget
    // The paste is dropped although it is small, because it is older. The deletion stays although
    // it exceeds the budget by itself, as the memory check below confirms.
    EXPECT_EQ(ws.undoHistory.stepCount(), 1u);
    EXPECT_EQ(ws.statusLine.text, UndoTexts::OldestDropped);
    EXPECT_GT(ws.undoHistory.memoryUsage(), 64u * 1024u);
    ASSERT_TRUE(undoLastStep(ws, ui));
    EXPECT_EQ(ws.sourceTable(1).rowCount(), 2000);
    // Row 1999, column 5 gives 1999 * 10 + 5 = 19995, so the very last cell is back.
    EXPECT_EQ(ws.sourceTable(1).cellText(1999, 5), "big身份证号码19995");
    EXPECT_FALSE(undoLastStep(ws, ui));

    // Texts the tables still hold are not counted again.
    ws.sourceTable(1).selectRange(0, 0, 0, 0);
    // The history has no steps left here, so the difference measured below is the cost of the
    // column deletion alone.
    const std::size_t before = ws.undoHistory.memoryUsage();
    deleteColumns(ws, ui, BankId::Source);
    // The table is measured after the deletion. The subtraction is unsigned: if usage fell below
    // the earlier figure, it would wrap to a huge number and the check would fail.
    EXPECT_LT(ws.undoHistory.memoryUsage() - before, ws.sourceTable(1).memoryUsage() / 2);
}

TEST(UndoHistory, IsRefusedWhileLongWorkHoldsTheTables)
{
    Workspace ws;
    ScriptedUiPort ui;
    fillWorkspace(ws);
    clearBank(ws, ui, BankId::Result);
    const std::string cleared = pictureOf(ws);
    // Undo must refuse without using up the step: the same step is taken back once the flag is
    // cleared.
    ws.importInProgress = true;
    EXPECT_FALSE(undoLastStep(ws, ui));
    EXPECT_EQ(pictureOf(ws), cleared);
    // ASSERT, because the next line reads the first message and there must be one.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, LongCommandTexts::Busy);
    ws.importInProgress = false;
    EXPECT_TRUE(undoLastStep(ws, ui));
    EXPECT_EQ(ws.resultTable(0).cellText(1, 1), "r身份证号码11");
}

/*
 * Runs the editing commands the way the menus do, against a workspace, a bank and its current
 * page, and then reads the table back as rows or columns of text. Numbered rows make it plain
 * which ones moved or went. The paste and fit tests also follow the side effects outside the
 * table, such as the participation box, the staged text and the menu item that becomes available
 * again.
 */
#include "support/scripted_ui_port.h"
#include "support/table_builder.h"
#include "workspace/editing_commands.h"
#include "workspace/menus.h"

#include <gtest/gtest.h>

using namespace veltrana;
using veltrana::testing::columnOf;
using veltrana::testing::fillTable;
using veltrana::testing::rowsOf;

namespace {

// Row i holds just the text of i, so the numbers left after a command name the rows that survived.
std::vector<std::vector<std::string>> numberedRows(int count)
{
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({ std::to_string(i) });
    return rows;
}

}   // namespace

// The count is the number the text begins with, so "2行" inserts two rows. Zero, empty and
// non-numeric texts insert nothing and warn once.
TEST(EditingCommands, InsertRowsAboveCursorOrWarns)
{
    struct Case
    {
        std::string typed;
        std::vector<std::string> expected;
        bool warned;
    };
    const Case cases[] = {
        { "3", { "0", "1", "2", "3", "", "", "", "4", "5" }, false },
        { "2行", { "0", "1", "2", "3", "", "", "4", "5" }, false },
        { "0", { "0", "1", "2", "3", "4", "5" }, true },
        { "", { "0", "1", "2", "3", "4", "5" }, true },
        { "abc", { "0", "1", "2", "3", "4", "5" }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Workspace ws;
        ScriptedUiPort ui;
        fillTable(ws.queryTable(0), numberedRows(6));
        // The new rows go above the cursor: with the cursor in row 4 and "3" typed, they become
        // rows 4 to 6 and the old row 4 moves to 7.
        ws.queryTable(0).setCursor(4, 0);
        insertRows(ws, ui, BankId::Query, c.typed);
        EXPECT_EQ(columnOf(ws.queryTable(0), 0), c.expected);
        ASSERT_EQ(ui.messages.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(ui.messages[0].title, "温馨提示！");
            EXPECT_EQ(ui.messages[0].text, "你输入的数小于、等于0或为空，将按不插入处理！");
        }
    }
}

// With no rows left, the typed count does not matter: "5" and "0" both give one row. It is an
// ordinary row with no fixed header, unlike what Table::insertRow makes of a bare table.
TEST(EditingCommands, InsertIntoTableWithoutRowsLeavesOneEmptyRow)
{
    for (const char *typed : { "5", "0" }) {
        SCOPED_TRACE(typed);
        Workspace ws;
        ScriptedUiPort ui;
        // A new query table has seven rows, so this removes them all.
        ws.queryTable(0).deleteRows(0, 7);
        insertRows(ws, ui, BankId::Query, typed);
        EXPECT_EQ(ws.queryTable(0).rowCount(), 1);
        EXPECT_EQ(ws.queryTable(0).fixedRowCount(), 0);
        EXPECT_EQ(ws.queryTable(0).fixedColumnCount(), 0);
    }
    Workspace ws;
    ScriptedUiPort ui;
    ws.queryTable(0).deleteRows(0, 7);
    insertRow(ws, ui, BankId::Query);
    EXPECT_EQ(ws.queryTable(0).rowCount(), 1);
    EXPECT_EQ(ws.queryTable(0).fixedRowCount(), 0);
}

// Two commands on two banks must agree: rows 2 to 4 of seven go, and 0, 1, 5 and 6 stay.
TEST(EditingCommands, DeleteRowsAndDeleteSelectedRowsRemoveTheSameRows)
{
    Workspace ws;
    ScriptedUiPort ui;
    fillTable(ws.queryTable(0), numberedRows(7));
    ws.queryTable(0).selectRange(2, 0, 4, 0);
    deleteRows(ws, ui, BankId::Query);
    EXPECT_EQ(columnOf(ws.queryTable(0), 0), (std::vector<std::string> { "0", "1", "5", "6" }));

    fillTable(ws.resultTable(0), numberedRows(7));
    ws.resultTable(0).setCursor(2, 0);
    ws.resultTable(0).selectRange(2, 0, 4, 0);
    deleteSelectedRows(ws, ui, BankId::Result);
    EXPECT_EQ(columnOf(ws.resultTable(0), 0), (std::vector<std::string> { "0", "1", "5", "6" }));
}

// The selection alone decides which rows go. The cursor may be at its start, its end or inside it
// without changing the result, and the last row of the table can be part of it.
TEST(EditingCommands, DeleteSelectedRowsRemovesExactlyTheSelection)
{
    struct Case
    {
        const char *name;
        int firstRow, lastRow, cursorRow;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "TopDownCursorAtLast", 2, 4, 4, { "0", "1", "5", "6" } },
        { "BottomUpCursorAtFirst", 2, 4, 2, { "0", "1", "5", "6" } },
        { "CursorInside", 2, 4, 3, { "0", "1", "5", "6" } },
        { "SingleRow", 3, 3, 3, { "0", "1", "2", "4", "5", "6" } },
        { "ReachesLastRow", 5, 6, 6, { "0", "1", "2", "3", "4" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        ScriptedUiPort ui;
        Table &table = ws.resultTable(0);
        fillTable(table, numberedRows(7));
        table.setCursor(c.cursorRow, 0);
        table.selectRange(c.firstRow, 0, c.lastRow, 0);
        deleteSelectedRows(ws, ui, BankId::Result);
        EXPECT_EQ(columnOf(table, 0), c.expected);
    }
}

// Forty rows shrink to five because the paste starts in row 0 and has five lines; the final CR LF
// ends the fifth line and does not begin a sixth.
TEST(EditingCommands, PasteResizesToTheLinesAndChecksTheBox)
{
    Workspace ws;
    ScriptedUiPort ui;
    // The command works on the page that is current, so the table and the box to look at are both
    // number 3.
    ws.queryBank().currentPage = 3;
    ws.queryTable(3).setRowCount(40);
    ws.queryTable(3).setCursor(0, 0);
    MemoryClipboard clipboard;
    clipboard.setText("a\r\nb\r\nc\r\nd\r\ne\r\n");
    pasteIntoQuery(ws, ui, clipboard);
    EXPECT_EQ(ws.queryTable(3).rowCount(), 5);
    EXPECT_EQ(ws.queryTable(3).cellText(4, 0), "e");
    EXPECT_TRUE(ws.queryBank().boxes[3].checked);
    EXPECT_TRUE(ws.queryBank().boxes[3].enabled);
    EXPECT_TRUE(ws.queryFitItemEnabled);
    // The staged text is the clipboard's own text, line ends included, not one put together from
    // the cells.
    EXPECT_EQ(ws.stagedText, clipboard.text());

    clipboard.setText("");
    pasteIntoQuery(ws, ui, clipboard);
    // A count of one also shows that the first paste gave no message.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "剪切板中没有内容，请重新复制！");
}

TEST(EditingCommands, PasteCutsLinesAtAnyLineEnd)
{
    struct Case
    {
        const char *name;
        std::string clipboard;
    };
    // Four lines each: two cut at TAB and comma, an empty one, and a last one.
    const Case cases[] = {
        { "Lf", "a\tb\nc,d\n\ne\n" },
        { "CrLf", "a\tb\r\nc,d\r\n\r\ne\r\n" },
        { "CrOnly", "a\tb\rc,d\r\re\r" },
        { "MixedWithoutFinalEnd", "a\tb\r\nc,d\n\re" },
    };
    // In the mixed case CR LF is one end, but LF followed by CR is two: the LF ends "c,d" and the
    // CR ends the empty line.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        ScriptedUiPort ui;
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < 12; ++i)
            rows.push_back({ std::to_string(i), "x", "y" });
        fillTable(ws.queryTable(0), rows);
        // The paste starts in row 5, column 1. Column 0 must keep its numbers, and the table is
        // cut to 5 + 4 = 9 rows.
        ws.queryTable(0).setCursor(5, 1);
        MemoryClipboard clipboard;
        clipboard.setText(c.clipboard);
        pasteIntoQuery(ws, ui, clipboard);
        // A line writes only as many cells as it has fields. The empty line blanks the cell in
        // column 1 of row 7 and leaves "y" beside it; "e" does likewise in row 8.
        EXPECT_EQ(rowsOf(ws.queryTable(0)),
                (std::vector<std::vector<std::string>> { { "0", "x", "y" }, { "1", "x", "y" },
                        { "2", "x", "y" }, { "3", "x", "y" }, { "4", "x", "y" }, { "5", "a", "b" },
                        { "6", "c", "d" }, { "7", "", "y" }, { "8", "e", "y" } }));
        EXPECT_EQ(ws.stagedText, c.clipboard);
    }

    // Twenty lines from a Linux clipboard into row 3 of a long table arrive whole.
    Workspace ws;
    ScriptedUiPort ui;
    ws.queryTable(0).setRowCount(500);
    ws.queryTable(0).setCursor(3, 0);
    std::string text;
    // The three rows above the cursor stay empty, so the table ends with 3 + 20 = 23 rows.
    std::vector<std::string> expected(3);
    for (int i = 0; i < 20; ++i) {
        text += "行" + std::to_string(i) + "\n";
        expected.push_back("行" + std::to_string(i));
    }
    MemoryClipboard clipboard;
    clipboard.setText(text);
    pasteIntoQuery(ws, ui, clipboard);
    EXPECT_EQ(columnOf(ws.queryTable(0), 0), expected);
}

TEST(EditingCommands, CopyTakesTheResultSelection)
{
    Workspace ws;
    fillTable(ws.resultTable(0), { { "x", "y" }, { "", "z" } });
    ws.resultTable(0).selectAll();
    MemoryClipboard clipboard;
    copyResult(ws, clipboard);
    // Tabs part the cells, LF parts the rows with none after the last, and the empty cell is
    // copied as one space.
    EXPECT_EQ(clipboard.text(), "x\ty\n \tz");
}

TEST(EditingCommands, FitItemGreysUntilContentArrives)
{
    Workspace ws;
    ScriptedUiPort ui;
    // Switched on by hand first, so that the next call is what turns it off.
    ws.queryFitItemEnabled = true;
    fitCurrentTable(ws, ui, BankId::Query, FixedTextMeasurer());
    // Asks the menu afresh at each call, because the enabled state depends on the workspace at
    // that moment.
    auto fitItem = [&] {
        for (const MenuItem &item : menuItems(ws, MenuId::Query))
            if (item.command == MenuCommand::FitColumns)
                return item.enabled;
        // Reached only if the menu has no such item; true then makes the first check below fail.
        return true;
    };
    EXPECT_FALSE(fitItem());
    MemoryClipboard clipboard;
    clipboard.setText("x");
    pasteIntoQuery(ws, ui, clipboard);
    EXPECT_TRUE(fitItem());
}

TEST(Menus, ListTheirItemsAndStayClosedDuringARun)
{
    Workspace ws;
    std::vector<std::string_view> texts;
    // Separators have no text to compare, so a dash stands in for them and their places are
    // checked too.
    for (const MenuItem &item : menuItems(ws, MenuId::Result))
        texts.push_back(item.isSeparator() ? "-" : item.text);
    EXPECT_EQ(texts,
            (std::vector<std::string_view> { "导出", "导出并打开", "-", "调整列宽", "-",
                    "删除选定行", "删除选定列", "-", "复制", "-", "清除", "-", "换肤" }));
    EXPECT_EQ(menuItems(ws, MenuId::Query).size(), 18u);
    EXPECT_EQ(menuTitle(MenuId::SourceFiles), "添加文档");
    // A run keeps the table menus shut, while the menu of query files still opens.
    ws.busy = true;
    EXPECT_FALSE(menuOpens(ws, MenuId::Query));
    EXPECT_FALSE(menuOpens(ws, MenuId::Result));
    EXPECT_TRUE(menuOpens(ws, MenuId::QueryFiles));
}

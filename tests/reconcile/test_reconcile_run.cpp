/*
 * Runs whole reconciliations on small workspaces and checks what a user would then see: the result
 * table, its colours and tips, the status line, the messages and the returned outcome. Each test
 * puts the old version into the query bank and the new one into the source bank, names the key
 * header in the condition, and calls startReconcile with a scripted port in place of the window.
 * The workspace is both input and output, so the tests read the results back from it after the
 * call.
 */
#include "extraction/extraction_texts.h"
#include "reconcile/diff_result_table.h"
#include "reconcile/reconcile_run.h"
#include "reconcile/reconcile_texts.h"
#include "support/table_builder.h"
#include "workspace_builder.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

using testing::cellsOf;
using testing::putTable;
using testing::Rows;

// Last month's list in query table 1, this month's (with the row tags an import gives) in source
// table 1: 张三 changed address, 李四 left, 王五 joined, a row without an ID takes no part.
Workspace monthPair()
{
    Workspace workspace;
    putTable(workspace, BankId::Query, 0,
            { { "身份证号", "姓名", "地址", "电话" }, { "110", "张三", "北京", "1" },
                    { "120", "李四", "上海", "2" }, { "", "无名", "", "" },
                    { "130", "赵六", "广州", "4" } });
    // 赵六 differs only in 电话 and 邮箱, which each exist on one side alone. Columns without a partner
    // are not compared, so this row counts as unchanged and gets no result row.
    putTable(workspace, BankId::Source, 0,
            { { "临时序号", "姓名", "身份证号", "地址", "邮箱" },
                    { "A2", "张三", "110", "天津", "z@" }, { "A3", "王五", "140", "深圳", "w@" },
                    { "A4", "赵六", "130", "广州", "" } });
    // The caption is set on the old side so that the test can see it carried over to the result
    // bank.
    workspace.queryBank().captions[0] = "上月";
    workspace.condition.keyHeader1.text = "身份证号";
    return workspace;
}

TEST(ReconcileRun, FillsTheResultTableWithChangedAddedAndRemovedRows)
{
    Workspace workspace = monthPair();
    ScriptedUiPort ui;
    const FixedTextMeasurer measurer;
    const ReconcileOutcome outcome = startReconcile(workspace, ui, measurer);
    EXPECT_EQ(outcome.end, RunEnd::Finished);
    EXPECT_TRUE(ui.messages.empty());
    const Table &result = workspace.resultTable(0);
    EXPECT_EQ(cellsOf(result),
            (Rows { { "临时序号", "核对", "姓名", "身份证号", "地址", "邮箱", "电话", "原值",
                            "备注序号" },
                    { "A2", "修改", "张三", "110", "天津", "z@", "", "地址: 北京", "1" },
                    { "A3", "新增", "王五", "140", "深圳", "w@", "", "", "2" },
                    { "", "删除", "李四", "120", "上海", "", "2", "", "3" } }));
    EXPECT_EQ(result.fixedRowCount(), 1);
    // Row 1 is 张三 and column 4 is 地址, the one cell that changed from 北京 to 天津. Column 2, the equal
    // name, must stay without a colour of its own.
    EXPECT_EQ(result.ownBackColour(1, 4), Colours::Yellow);
    EXPECT_FALSE(result.ownBackColour(1, 2).has_value());
    EXPECT_EQ(result.cellTextColour(2, 2), Colours::DarkGreen);
    EXPECT_EQ(result.cellTextColour(3, 2), Colours::Red);
    EXPECT_EQ(result.cellTextColour(1, 0), Colours::Magenta);
    EXPECT_EQ(changedCellTip(result, 1, 4), std::optional<std::string>("原值: 北京"));
    EXPECT_EQ(changedCellTip(result, 1, 2), std::nullopt);
    EXPECT_EQ(workspace.statusLine.text, "§核对差异结果§  修改行: 1   新增行: 1   删除行: 1");
    EXPECT_EQ(workspace.resultBank().captions[0], "上月");
    // The blank key is the 无名 row of the old list; it is counted here but appears in no result
    // row.
    EXPECT_EQ(outcome.totals.blankKeys, 1);
    EXPECT_FALSE(workspace.busy);
    EXPECT_TRUE(workspace.condition.extractButtonEnabled);
    EXPECT_EQ(ui.openTasks, 0);
    // An empty task list must end the test here, because front() on it would be undefined.
    ASSERT_FALSE(ui.tasks.empty());
    EXPECT_TRUE(ui.tasks.front().stoppable);
}

// 相似匹配 does not pair rows: the rows and the status line are as without it.
TEST(ReconcileRun, SimilarMatchTakesNoPart)
{
    Workspace plain = monthPair();
    Workspace similar = monthPair();
    similar.condition.comparison.similarPercent = 50;
    ScriptedUiPort ui;
    const FixedTextMeasurer measurer;
    startReconcile(plain, ui, measurer);
    startReconcile(similar, ui, measurer);
    EXPECT_EQ(cellsOf(similar.resultTable(0)), cellsOf(plain.resultTable(0)));
    EXPECT_EQ(similar.statusLine.text, plain.statusLine.text);
}

// Several changed cells of one row: each is yellow, "原值" lists them in the new table's column
// order, and each tip finds its own entry, also when an old text holds the separator.
TEST(ReconcileRun, TipsReadTheirOwnEntry)
{
    Workspace workspace;
    // The old text "x；y" contains the mark that also separates entries in "原值", so splitting at
    // each mark would cut the tip for 甲 down to "x".
    putTable(workspace, BankId::Query, 0, { { "号", "甲", "乙" }, { "1", "x；y", "p" } });
    putTable(workspace, BankId::Source, 0, { { "号", "乙", "甲" }, { "1", "q", "z" } });
    workspace.condition.keyHeader1.text = "号";
    ScriptedUiPort ui;
    startReconcile(workspace, ui, FixedTextMeasurer());
    const Table &result = workspace.resultTable(0);
    // The data columns start at 2 in the new table's order: 号 is 2, 乙 is 3, 甲 is 4, and "原值"
    // follows at 5. That is why 乙 is listed before 甲 although the old table has them the other way
    // round.
    EXPECT_EQ(result.cellText(1, 5), "乙: p；甲: x；y");
    EXPECT_EQ(changedCellTip(result, 1, 3), std::optional<std::string>("原值: p"));
    EXPECT_EQ(changedCellTip(result, 1, 4), std::optional<std::string>("原值: x；y"));
}

TEST(ReconcileRun, RefusesAndStopsAsTheRunDoes)
{
    {
        SCOPED_TRACE("no key header");
        Workspace workspace = monthPair();
        // A key header of one space counts as not entered, so the run is refused before any table
        // is compared.
        workspace.condition.keyHeader1.text = " ";
        ScriptedUiPort ui;
        EXPECT_EQ(startReconcile(workspace, ui, FixedTextMeasurer()).end, RunEnd::Refused);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, texts::EnterCondition);
    }
    {
        SCOPED_TRACE("header missing in the new version");
        Workspace workspace = monthPair();
        // 电话 exists in last month's list but not in this month's, so the message must be the one
        // about the source side.
        workspace.condition.keyHeader1.text = "电话";
        ScriptedUiPort ui;
        EXPECT_EQ(startReconcile(workspace, ui, FixedTextMeasurer()).end, RunEnd::HeaderMissing);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, texts::SourceHeaderMissing);
    }
    {
        SCOPED_TRACE("stopped");
        Workspace workspace = monthPair();
        ScriptedUiPort ui;
        ui.stopAfterPumps = 0;
        EXPECT_EQ(startReconcile(workspace, ui, FixedTextMeasurer()).end, RunEnd::Stopped);
        EXPECT_EQ(workspace.resultTable(0).rowCount(), 7);   // as the clear left it
        EXPECT_FALSE(workspace.busy);
    }
    {
        SCOPED_TRACE("busy");
        Workspace workspace = monthPair();
        workspace.importInProgress = true;
        ScriptedUiPort ui;
        EXPECT_EQ(startReconcile(workspace, ui, FixedTextMeasurer()).end, RunEnd::Refused);
        // A table that the run has not filled has 7 rows, the same count as after a clear.
        EXPECT_EQ(workspace.resultTable(0).rowCount(), 7);
    }
}

// Only slots whose query and source tables both take part are compared; the counts add up.
TEST(ReconcileRun, ComparesEachSlotWhereBothSidesTakePart)
{
    Workspace workspace;
    for (int slot = 0; slot < SlotsPerBank; ++slot) {
        putTable(workspace, BankId::Query, slot, { { "号", "值" }, { "1", "a" }, { "2", "b" } });
        // The last argument takes the source table of slot 4 out of the comparison while its query
        // table stays in, so nine of the ten slots have both sides.
        putTable(workspace, BankId::Source, slot, { { "号", "值" }, { "1", "c" } }, slot != 4);
    }
    workspace.condition.keyHeader1.text = "号";
    ScriptedUiPort ui;
    const ReconcileOutcome outcome = startReconcile(workspace, ui, FixedTextMeasurer());
    // Checked fatally because back() below needs at least one compared slot.
    ASSERT_EQ(outcome.compared.size(), 9u);
    EXPECT_EQ(outcome.compared.back().slotIndex, 9);
    EXPECT_EQ(workspace.resultTable(4).rowCount(), 7);
    // In each compared slot key 1 changes from a to c, giving row 1, and key 2 is gone, giving row
    // 2. Over nine slots that makes the 9 changed and 9 removed rows of the status line.
    EXPECT_EQ(workspace.resultTable(9).cellText(2, 1), "删除");
    EXPECT_EQ(workspace.statusLine.text, "§核对差异结果§  修改行: 9   新增行: 0   删除行: 9");
}

}   // namespace
}   // namespace veltrana

/*
 * Runs whole extractions over tiny tables and compares what they leave behind: result tables,
 * counts, messages, status line and check boxes. A test names the key header through Scene, may
 * change the operator or other conditions, puts query and source tables into the workspace, calls
 * run and then reads the result. The tables must be in place before run, because it works on the
 * workspace as it finds it. Expected results repeat the source columns and add a last one, 备注序号,
 * that numbers the rows from 1.
 */
#include "extraction/condition_controls.h"
#include "extraction/extraction_run.h"
#include "workspace_builder.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

using testing::cellsOf;
using testing::putTable;
using testing::Rows;

// Everything one run needs, fresh for each test, so that no state passes from one run to the next.
// The counts mean something only after run.
struct Scene
{
    Workspace workspace;
    ScriptedUiPort ui;
    FixedTextMeasurer measurer;
    ExtractionCounts counts;

    explicit Scene(const char *key) { typeKeyHeader1(workspace, key); }
    void run() { counts = runExtraction(workspace, ui, measurer); }
    // Slots are counted from 1 here but from 0 in the workspace: result(1) reads resultTable(0).
    const Table &result(int slot) { return workspace.resultTable(slot - 1); }
};

TEST(ExtractionEdges, EqualityGrowsTheTableForLinesInsideKeyCells)
{
    Scene scene("编号");
    // One key cell holding two lines gives two values; the table grows so both are answered.
    putTable(scene.workspace, BankId::Query, 0, { { "编号" }, { "A01\r\nB07" } });
    putTable(scene.workspace, BankId::Source, 0,
            { { "临时序号", "编号" }, { "A2", "B07" }, { "A3", "A01" } });
    scene.run();
    // The rows follow the lines of the query cell, not the source: A01 is the first line and so
    // gets number 1, although its row stands below that of B07 in the source. The query has a
    // single data row, yet two result rows are needed.
    EXPECT_EQ(cellsOf(scene.result(1)),
            (Rows { { "临时序号", "编号", "备注序号" }, { "A3", "A01", "1" },
                    { "A2", "B07", "2" } }));
    EXPECT_EQ(scene.counts.found, 2);
}

TEST(ExtractionEdges, TwoConditionKeyCellStaysOneValue)
{
    // With a second key header the line break no longer separates values. A01 and A02 stay one
    // text, which the source cell must hold in full, together with the name beside it.
    Scene scene("编号");
    typeKeyHeader2(scene.workspace, "姓名");
    putTable(scene.workspace, BankId::Query, 0,
            { { "编号", "姓名" }, { "A01\r\nA02", "甲" }, { "B07", "乙" } });
    putTable(scene.workspace, BankId::Source, 0,
            { { "临时序号", "编号", "姓名" }, { "A2", "B07", "乙" },
                    { "A3", "A01\r\nA02", "甲" } });
    scene.run();
    EXPECT_EQ(cellsOf(scene.result(1)),
            (Rows { { "临时序号", "编号", "姓名", "备注序号" }, { "A3", "A01\r\nA02", "甲", "1" },
                    { "A2", "B07", "乙", "2" } }));
}

TEST(ExtractionEdges, RowNumberTitleStaysInAnUnfixedHeaderRow)
{
    Scene scene("编号");
    clickAllEqual(scene.workspace);
    putTable(scene.workspace, BankId::Query, 0, { { "编号" }, { "A01" } });
    putTable(scene.workspace, BankId::Query, 1, { { "编号" }, { "Z99" } });
    putTable(scene.workspace, BankId::Source, 0, { { "临时序号", "编号" }, { "A2", "A01" } });
    scene.run();
    const Table &second = scene.result(2);
    // No row is fixed, so the header is an ordinary row 0; the title must still stand there, in
    // the last column, with the numbers starting in row 1.
    EXPECT_EQ(second.fixedRowCount(), 0);
    EXPECT_EQ(second.cellText(0, second.columnCount() - 1), "备注序号");
    EXPECT_EQ(second.cellText(1, second.columnCount() - 1), "1");
    EXPECT_EQ(scene.workspace.statusLine.text, "§文档比对提取结果§  共找到项: 1");
}

TEST(ExtractionEdges, HeaderInALowerRowAndRowsAboveIt)
{
    // The positive modes search the rows above the source header row; the negated ones do not.
    const Rows source { { "说明", "备注" }, { "A1", "A01" }, { "临时序号", "编号" },
        { "A4", "A01" }, { "A5", "B07" } };
    // The header stands in row 2, under a title and an empty row, so it has to be searched for;
    // only A01 below it is a value to look up.
    const Rows query { { "标题" }, { "" }, { "编号" }, { "A01" } };

    Scene positive("编号");
    clickAllEqual(positive.workspace);
    putTable(positive.workspace, BankId::Query, 0, query);
    putTable(positive.workspace, BankId::Source, 0, source);
    positive.run();
    // A1 stands in source row 1, above the header in row 2, and is found all the same, ahead of
    // A4.
    EXPECT_EQ(cellsOf(positive.result(1)),
            (Rows { { "临时序号", "编号", "备注序号" }, { "A1", "A01", "1" },
                    { "A4", "A01", "2" } }));

    Scene negated("编号");
    // Each click moves the operator on by a step: one leads to 包含, as in the containment test
    // below, and three lead here.
    clickOperator1(negated.workspace);
    clickOperator1(negated.workspace);
    clickOperator1(negated.workspace);   // 不等
    putTable(negated.workspace, BankId::Query, 0, query);
    putTable(negated.workspace, BankId::Source, 0, source);
    negated.run();
    // 备注 in source row 0 is also unequal to A01 and would be listed if the rows above the header
    // were searched. A4 holds A01 itself and drops out, which leaves A5.
    EXPECT_EQ(cellsOf(negated.result(1)),
            (Rows { { "临时序号", "编号", "备注序号" }, { "A5", "B07", "1" } }));
}

TEST(ExtractionEdges, MissingHeadersAreSilentInBatchRunsOfThePositiveModes)
{
    for (const bool batch : { false, true }) {
        SCOPED_TRACE(batch);
        Scene scene("编号");
        scene.workspace.batch = batch;
        putTable(scene.workspace, BankId::Query, 0, { { "编号" }, { "A01" } });
        putTable(scene.workspace, BankId::Source, 0, { { "临时序号", "名称" }, { "A2", "A01" } });
        scene.run();
        // The run is aborted in both cases; batch mode changes only whether the person is told.
        EXPECT_TRUE(scene.workspace.abort);
        EXPECT_EQ(scene.ui.messages.size(), batch ? 0u : 1u);
        // In a batch run the list of messages is empty, so its first entry may be read only here.
        if (!batch) {
            EXPECT_EQ(scene.ui.messages[0].title, "温馨提示");
            EXPECT_EQ(scene.ui.messages[0].text,
                    "被提取的文档中存在：\r\n\r\n没有你输入的表列头的工作表\r\n请重新输入！\r\n程序"
                    "已中止提取！");
        }
        // Giving up early must still release the workspace, or it would stay marked as busy.
        EXPECT_FALSE(scene.workspace.busy);
    }
}

TEST(ExtractionEdges, SlotLimitsUncheckEmptyTablesAboveTheLast)
{
    Scene scene("编号");
    putTable(scene.workspace, BankId::Query, 0, { { "编号" }, { "A01" } });
    putTable(scene.workspace, BankId::Query, 1, { { "编号" } });
    putTable(scene.workspace, BankId::Query, 2, { { "编号" }, { "B07" } });
    putTable(scene.workspace, BankId::Query, 4, { { "编号" } });
    putTable(scene.workspace, BankId::Source, 0, { { "临时序号", "编号" }, { "A2", "A01" } });
    scene.run();
    // The limit is one past the last slot that holds data. Slots 0 and 2 have a data row, slots 1
    // and 4 only a header, so the last index is 2 and the limit 3. Slot 4 lies beyond it and loses
    // its check, while slot 1 lies below it and keeps its own.
    EXPECT_EQ(scene.workspace.querySlotLimit, 3);
    EXPECT_TRUE(scene.workspace.queryBank().boxes[1].checked);   // below the limit: kept
    EXPECT_FALSE(scene.workspace.queryBank().boxes[4].checked);
    EXPECT_FALSE(scene.workspace.queryBank().boxes[4].enabled);
    EXPECT_EQ(scene.workspace.sourceSlotLimit, 1);
    EXPECT_EQ(scene.workspace.resultBank().currentPage, 0);
}

TEST(ExtractionEdges, ContainmentKeepsARowFoundTwiceOnce)
{
    Scene scene("地址");
    clickOperator1(scene.workspace);   // 包含
    scene.workspace.condition.additions.checked = true;
    // The added value is written with a space and has to match 北京 in the cells, so spaces are
    // stripped from this list as well.
    scene.workspace.additionsList = "北 京\r\n";
    putTable(scene.workspace, BankId::Query, 0, { { "地址" }, { "海淀" } });
    putTable(scene.workspace, BankId::Source, 0,
            { { "临时序号", "地址" }, { "A2", "北京海淀" }, { "A3", "上海" },
                    { "A4", "北京朝阳" } });
    scene.run();
    // A2 holds both 海淀 and 北京 but takes one row and one number; A4 comes in through the added
    // value alone. The count is therefore 2, not the 3 matches.
    EXPECT_EQ(cellsOf(scene.result(1)),
            (Rows { { "临时序号", "地址", "备注序号" }, { "A2", "北京海淀", "1" },
                    { "A4", "北京朝阳", "2" } }));
    EXPECT_EQ(scene.counts.found, 2);
    EXPECT_EQ(scene.workspace.statusLine.text, "§文档比对提取结果§  共找到项: 2");
}

// Long enough for the work to be shared out over the cores: every row still lands in its place.
TEST(ExtractionEdges, NotContainsOnALongTableKeepsOrderAndDropsRepeatedTags)
{
    Scene scene("地址");
    scene.workspace.condition.operator1.value = MatchOperator::NotContains;
    constexpr int SourceRows = 70'000;
    Rows source { { "临时序号", "编号", "地址" } };
    std::vector<std::string> expectedTags;
    for (int row = 1; row <= SourceRows; ++row) {
        // Rows 100 and 50000 carry the tag of row 7 again.
        const std::string tag = row == 100 || row == 50'000 ? "A7" : "A" + std::to_string(row);
        source.push_back({ tag, "K" + std::to_string(row),
                "北京市" + std::string(row % 3 == 0 ? "朝阳区" : "海淀区") + std::to_string(row)
                        + "号" });
        // Rows divisible by 3 hold 朝阳 and drop out. Neither 100 nor 50000 is divisible by 3, so
        // only their repeated tag A7, already listed for row 7, keeps them out. Of 70000 rows
        // 46667 lack 朝阳, and 46665 remain.
        if (row % 3 != 0 && row != 100 && row != 50'000)
            expectedTags.push_back(tag);
    }
    putTable(scene.workspace, BankId::Query, 0, { { "地址" }, { "朝 阳" } });
    putTable(scene.workspace, BankId::Source, 0, source);
    scene.run();
    const Table &result = scene.result(1);
    // Assertions, because the loop below uses the row count to index expectedTags and reads column
    // 3.
    ASSERT_EQ(result.rowCount(), static_cast<int>(expectedTags.size()) + 1);
    ASSERT_EQ(result.columnCount(), 4);
    for (int row = 1; row < result.rowCount(); ++row) {
        ASSERT_EQ(result.cellText(row, 0), expectedTags[static_cast<std::size_t>(row - 1)]) << row;
        ASSERT_EQ(result.cellText(row, 3), std::to_string(row)) << row;
    }
    EXPECT_EQ(scene.counts.found, static_cast<long long>(expectedTags.size()));
    // Row 35000 lies deep inside the 46665 result rows, so the colours are checked far from the
    // start of the table.
    EXPECT_EQ(result.ownBackColour(SourceRows / 2, 1), Colours::Cyan);
    EXPECT_EQ(result.ownTextColour(SourceRows / 2, 0), Colours::Magenta);
}

}   // namespace
}   // namespace veltrana

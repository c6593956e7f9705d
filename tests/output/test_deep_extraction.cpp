/*
 * Runs deepExtraction on workspaces filled by hand and checks that result tables become the new
 * source tables, with row tags that fit their new place. Each test sets the slot limits, fills
 * results and sometimes old sources, and then calls the command with a scripted UI port that
 * collects its messages. The undo tests compare a picture of the workspace taken before the
 * command with one taken after undoLastStep, so the whole setup has to be finished before the
 * first picture.
 */
#include "output/deep_extraction.h"
#include "support/scripted_ui_port.h"
#include "support/table_builder.h"
#include "support/workspace_picture.h"
#include "workspace/menus.h"

#include <gtest/gtest.h>

#include <string>

using namespace veltrana;
using veltrana::testing::columnOf;
using veltrana::testing::fillTable;
using veltrana::testing::rowsOf;

namespace {

struct DeepExtractionTest : ::testing::Test
{
    // Fills one result slot and fixes its header row. The tests look at that fixed count again
    // afterwards, since a copied result keeps it and a slot with nothing to copy loses it.
    void fillResult(int slot, std::vector<std::vector<std::string>> rows)
    {
        fillTable(ws.resultTable(slot), rows);
        ws.resultTable(slot).setFixedRowCount(1);
    }
    Workspace ws;
    ScriptedUiPort ui;
    FixedTextMeasurer measurer;
};

}   // namespace

TEST_F(DeepExtractionTest, ResultsBecomeSourcesWithFreshTags)
{
    ws.querySlotLimit = 2;
    ws.sourceSlotLimit = 2;
    ws.resultBank().captions[0] = "人员";
    ws.resultBank().captions[1] = "名单";
    fillResult(0,
            { { "临时序号", "姓名", "金额", "备注序号" }, { "C5", " 张三 ", "1,234", "1" },
                    { "A2", "李四", "5", "2" } });
    fillResult(1, { { "临时序号", "地址", "备注序号" }, { "B7", "上海", "1" } });
    // Set beforehand so that the check at the end can see the command clear it.
    ws.sourceBank().holdsDocument = true;

    deepExtraction(ws, ui, measurer);

    EXPECT_TRUE(ui.messages.empty());
    const Table &first = ws.sourceTable(0);
    // The old tags are replaced: the letter follows the slot and the number follows the row, so C5
    // in the first row of slot 0 becomes A1. Spaces around a text are dropped, and 1,234 stays one
    // cell in spite of its comma.
    EXPECT_EQ(rowsOf(first),
            (std::vector<std::vector<std::string>> { { "临时序号", "姓名", "金额", "备注序号" },
                    { "A1", "张三", "1,234", "1" },   // cells stay cells
                    { "A2", "李四", "5", "2" } }));
    // B7 becomes B1: slot 1 has the letter B, and counting starts again at 1 in each of these
    // tables.
    EXPECT_EQ(columnOf(ws.sourceTable(1), 0), (std::vector<std::string> { "临时序号", "B1" }));
    EXPECT_EQ(first.cellTextColour(1, 0), Colours::Magenta);
    EXPECT_TRUE(first.isReadOnly(2, 0));
    EXPECT_EQ(first.alignment(0, 0), Alignment::Centre);
    EXPECT_EQ(ws.sourceBank().captions[1], "名单");
    for (int slot : { 0, 1 }) {
        EXPECT_TRUE(ws.sourceBank().boxes[static_cast<std::size_t>(slot)].checked);
        EXPECT_TRUE(ws.sourceBank().boxes[static_cast<std::size_t>(slot)].enabled);
        EXPECT_EQ(ws.resultTable(slot).fixedRowCount(), 1);
    }
    EXPECT_FALSE(ws.sourceBank().holdsDocument);
    EXPECT_EQ(ws.statusLine.text, "复制文件过程完成，你可进行再次提取了！");
}

TEST_F(DeepExtractionTest, EmptyLeadingSlotGetsAMessageAndLaterEmptySlotsAreCopied)
{
    // The source limit is larger than the query limit, so slots 2 and 3 are copied as well,
    // although no query filled them.
    ws.querySlotLimit = 2;
    ws.sourceSlotLimit = 4;
    fillResult(0, { { "临时序号", "x", "备注序号" } });   // one row: nothing to copy
    fillResult(1, { { "临时序号", "x", "备注序号" }, { "B1", "y", "1" } });
    // Slots 3 and 4 hold the 7 x 5 empty tables the clear left.
    deepExtraction(ws, ui, measurer);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "没有可进一步提取的数据，程序已返回！");
    // Slot 0 has only a header, so it is not copied and its header is no longer fixed. The message
    // does not stop the slots after it.
    EXPECT_EQ(ws.resultTable(0).fixedRowCount(), 0);
    EXPECT_EQ(ws.sourceTable(0).cellText(0, 0), "");
    // Seven rows are a header and six data rows, hence D1 to D6 even though the rows are otherwise
    // empty.
    EXPECT_EQ(columnOf(ws.sourceTable(3), 0),
            (std::vector<std::string> { "临时序号", "D1", "D2", "D3", "D4", "D5", "D6" }));
    // The box of slot 0 is checked too, although nothing was copied into it.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_TRUE(ws.sourceBank().boxes[static_cast<std::size_t>(slot)].checked);
    EXPECT_FALSE(ws.sourceBank().boxes[4].enabled);
}

TEST_F(DeepExtractionTest, RefusedWhileALongCommandRuns)
{
    ws.querySlotLimit = 1;
    fillResult(0, { { "临时序号", "x" }, { "A1", "y" } });
    // A source with content of its own shows that the refusal comes before anything is replaced.
    fillTable(ws.sourceTable(0), { { "keep" } });
    ws.importInProgress = true;
    deepExtraction(ws, ui, measurer);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "正在导入或导出，请稍候继续……");
    EXPECT_EQ(ws.sourceTable(0).cellText(0, 0), "keep");
}

// Deep extraction is taken back whole: the sources it replaced, their boxes and captions, and the
// results' header rows as they were.
TEST_F(DeepExtractionTest, IsTakenBackWhole)
{
    ws.querySlotLimit = 2;
    ws.sourceSlotLimit = 1;
    fillResult(0, { { "临时序号", "姓名", "备注序号" }, { "C5", "张三", "1" } });
    // Colours on the result's header and on the old source give the undo formats to bring back as
    // well as texts.
    ws.resultTable(0).setRangeFormat(0, 0, 0, 2, { .back = Colours::Cyan });
    fillTable(ws.sourceTable(0), { { "临时序号", "姓名" }, { "A1", "李四" }, { "A2", "王五" } });
    ws.sourceTable(0).setRangeFormat(1, 1, 2, 1, { .text = Colours::Red });
    ws.sourceBank().captions[0] = "名单";
    ws.sourceBank().boxes[0] = { true, true };
    ws.sourceBank().holdsDocument = true;
    ws.sourceBank().fileNameLabel = "名单.xlsx";
    ws.statusLine.text = "共找到项: 1   未找到项: 0";
    const std::string before = veltrana::testing::pictureOf(ws);
    deepExtraction(ws, ui, measurer);
    // Proves that the sources really changed; without this, equal pictures would also result from
    // a command that did nothing.
    ASSERT_EQ(ws.sourceTable(0).cellText(1, 1), "张三");
    EXPECT_EQ(undoItem(ws).text, "撤销深入提取");
    ASSERT_TRUE(undoLastStep(ws, ui));
    EXPECT_EQ(veltrana::testing::pictureOf(ws), before);
}

// Taking back many rows frees the ones that made way on another thread; what comes back is the
// same.
TEST_F(DeepExtractionTest, IsTakenBackWholeAfterManyRows)
{
    ws.querySlotLimit = 1;
    ws.sourceSlotLimit = 1;
    std::vector<std::vector<std::string>> rows { { "临时序号", "姓名", "备注序号" } };
    for (int row = 1; row <= 12'000; ++row)
        rows.push_back(
                { "C" + std::to_string(row), "张三" + std::to_string(row), std::to_string(row) });
    fillResult(0, rows);
    // The old source has two rows against the 12'001 that replace it, so undo must put a small
    // table back in place of a large one.
    fillTable(ws.sourceTable(0), { { "临时序号", "姓名" }, { "A1", "李四" } });
    ws.sourceTable(0).setRangeFormat(1, 1, 1, 1, { .text = Colours::Red });
    const std::string before = veltrana::testing::pictureOf(ws);
    deepExtraction(ws, ui, measurer);
    ASSERT_EQ(ws.sourceTable(0).rowCount(), 12'001);
    ASSERT_TRUE(undoLastStep(ws, ui));
    EXPECT_EQ(veltrana::testing::pictureOf(ws), before);
}

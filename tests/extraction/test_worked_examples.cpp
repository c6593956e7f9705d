/*
 * Runs whole extractions over small hand-written tables and checks the first result table cell by
 * cell, with colours, counts, captions and status line beside it. A test fills query and source
 * slots with putTable, sets the condition by typing key headers and clicking controls, calls
 * Scene::start and reads the result back through Scene::result. Tables and condition have to be in
 * place before start, since the run takes both from the workspace.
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

const Rgb Red { 255, 0, 0 };
const Rgb Blue { 0, 0, 255 };
const Rgb Cyan { 0, 255, 255 };
const Rgb White { 255, 255, 255 };
const Rgb Magenta { 255, 0, 255 };

// Owns all that one run touches, so the result tables live as long as the Scene; a reference from
// result must not outlive it.
struct Scene
{
    Workspace workspace;
    ScriptedUiPort ui;
    FixedTextMeasurer measurer;
    ExtractionCounts counts;

    void start() { counts = startExtraction(workspace, ui, measurer); }
    // Slots count from 1 here and from 0 in the workspace: result(1) reads resultTable(0).
    const Table &result(int slot) { return workspace.resultTable(slot - 1); }
};

TEST(ExtractionWorkedExamples, EqualityAnswersEveryValueInItsOwnRow)
{
    Scene run;
    putTable(run.workspace, BankId::Query, 0,
            { { "编号" }, { "A01" }, { "" }, { "B07" }, { "A01" } });
    putTable(run.workspace, BankId::Source, 0,
            { { "临时序号", "姓名", "编号" }, { "A2", "甲", "B07" }, { "A3", "乙", "A01" },
                    { "A4", "丙", "A01" } });
    typeKeyHeader1(run.workspace, "编号");
    run.start();

    const Table &result = run.result(1);
    // Rows follow the order of the query, not of the source. Both A01 queries get A3, the first of
    // the two source rows with that key, so A4 appears nowhere. The empty value keeps a row with
    // only its number, 2, which keeps the numbering in step with the query.
    EXPECT_EQ(cellsOf(result),
            (Rows { { "临时序号", "姓名", "编号", "备注序号" }, { "A3", "乙", "A01", "1" },
                    { "", "", "", "2" }, { "A2", "甲", "B07", "3" }, { "A3", "乙", "A01", "4" } }));
    EXPECT_EQ(result.fixedRowCount(), 1);
    // The empty value's row is red; the number column blue; column 0 magenta.
    EXPECT_EQ(result.cellTextColour(2, 1), Red);
    EXPECT_EQ(result.cellTextColour(2, 2), Red);
    EXPECT_EQ(result.cellTextColour(1, 1), Colours::Black);
    EXPECT_EQ(result.cellTextColour(3, 3), Blue);
    EXPECT_EQ(result.cellTextColour(4, 0), Magenta);
    // A repeated value counts each time: A01, B07 and A01 make 3. The empty value is in neither
    // count.
    EXPECT_EQ(run.counts.found, 3);
    EXPECT_EQ(run.counts.notFound, 0);
    EXPECT_EQ(run.workspace.statusLine.text,
            "§文档比对提取结果§  共找到项: 3   未找到项: 0  空查找内容不在统计内 ");
    EXPECT_EQ(run.workspace.enlargedStatusText, run.workspace.statusLine.text);
    EXPECT_EQ(run.workspace.resultBank().captions[0], run.workspace.queryBank().captions[0]);
    EXPECT_TRUE(run.ui.messages.empty());
}

TEST(ExtractionWorkedExamples, TwoConditionsAnswerEveryPairInItsOwnRow)
{
    Scene run;
    putTable(run.workspace, BankId::Query, 0,
            { { "编号", "姓名" }, { "A01", "甲" }, { "B07", "乙" }, { "C33", "丙" } });
    putTable(run.workspace, BankId::Source, 0,
            { { "临时序号", "编号", "姓名" }, { "A2", "A01", "甲" }, { "A3", "C33", "丙" },
                    { "A4", "B07", "丁" } });
    typeKeyHeader1(run.workspace, "编号");
    typeKeyHeader2(run.workspace, "姓名");
    run.start();

    const Table &result = run.result(1);
    // Both conditions have to hold in one source row. B07 stands in the source with 丁, not 乙, so
    // the pair stays unanswered and its row shows the searched values themselves, in red, under
    // the matching headers.
    EXPECT_EQ(cellsOf(result),
            (Rows { { "临时序号", "编号", "姓名", "备注序号" }, { "A2", "A01", "甲", "1" },
                    { "", "B07", "乙", "2" }, { "A3", "C33", "丙", "3" } }));
    EXPECT_EQ(result.cellTextColour(2, 1), Red);
    EXPECT_EQ(result.cellTextColour(2, 2), Red);
    EXPECT_EQ(result.cellTextColour(3, 1), Colours::Black);
    EXPECT_EQ(run.workspace.statusLine.text,
            "§文档比对提取结果§  共找到项: 2   未找到项: 1  空查找内容不在统计内");
    // No operator was clicked, so this is the text of the default condition.
    EXPECT_EQ(run.workspace.conditionText, "等同and等同");
}

// Sets up the tables and condition but does not start the run, so a test can still change either
// before calling start.
Scene negatedExample()
{
    Scene run;
    putTable(run.workspace, BankId::Query, 0, { { "编号" }, { "A01" }, { "B07" }, { "" } });
    putTable(run.workspace, BankId::Source, 0,
            { { "临时序号", "编号", "名" }, { "A2", "A01", "甲" }, { "A3", "C33", "乙" },
                    { "A4", "B07", "丙" }, { "A5", "D40", "丁" } });
    putTable(run.workspace, BankId::Source, 1,
            { { "临时序号", "编号" }, { "B2", "B07" }, { "B3", "E55" } });
    typeKeyHeader1(run.workspace, "编号");
    // Each click moves the operator one step on from 等同, so the number of clicks decides the final
    // one.
    clickOperator1(run.workspace);   // 包含
    clickOperator1(run.workspace);   // 不含
    clickOperator1(run.workspace);   // 不等
    clickAllEqual(run.workspace);    // 分表提取
    return run;
}

TEST(ExtractionWorkedExamples, NotEqualPerTableKeepsRowsMatchingNoValue)
{
    Scene run = negatedExample();
    // The expected rows hold only for this layout, so the test stops here if the clicks did not
    // lead to it.
    ASSERT_EQ(run.workspace.condition.allEqual.caption, "分表提取");
    run.start();

    const Table &result = run.result(1);
    // A2, A4 and B2 go because their keys equal A01 or B07. The numbering runs on from the first
    // source table into the second, giving B3 the number 3, and B3 has an empty 名 because its
    // table lacks that column.
    EXPECT_EQ(cellsOf(result),
            (Rows { { "临时序号", "编号", "名", "备注序号" }, { "A3", "C33", "乙", "1" },
                    { "A5", "D40", "丁", "2" }, { "B3", "E55", "", "3" } }));
    // Columns 1 and 2 carry the colours that tell the source tables apart: rows 1 and 2 come from
    // the first, row 3 from the second.
    for (int column = 1; column < 3; ++column) {
        EXPECT_EQ(result.cellTextColour(1, column), Blue);
        EXPECT_EQ(result.cellBackColour(1, column), Cyan);
        EXPECT_EQ(result.cellBackColour(2, column), Cyan);
        EXPECT_EQ(result.cellTextColour(3, column), Colours::Black);
        EXPECT_EQ(result.cellBackColour(3, column), White);
    }
    EXPECT_EQ(run.counts.found, 3);
    EXPECT_EQ(run.workspace.statusLine.text, "§文档比对提取结果§  共找到项: 3");
    // The per-table layout keeps the default captions.
    EXPECT_EQ(run.workspace.resultBank().captions[0], "表一");
}

TEST(ExtractionWorkedExamples, NotContainsIgnoresLatinCase)
{
    Scene run = negatedExample();
    putTable(run.workspace, BankId::Query, 0, { { "编号" }, { "ab" } });
    putTable(run.workspace, BankId::Source, 1,
            { { "临时序号", "编号" }, { "B2", "XAB9" }, { "B3", "xy" } });
    putTable(run.workspace, BankId::Source, 0, { { "临时序号", "编号" }, { "A2", "Q" } });
    // The operator stands at 不等 from negatedExample, so the first click wraps round to 等同 and the
    // third reaches 不含.
    clickOperator1(run.workspace);   // 等同
    clickOperator1(run.workspace);   // 包含
    clickOperator1(run.workspace);   // 不含
    clickAllEqual(run.workspace);
    run.start();
    // XAB9 contains ab once case is ignored, so B2 is dropped; Q and xy do not contain it and
    // stay.
    EXPECT_EQ(cellsOf(run.result(1)),
            (Rows { { "临时序号", "编号", "备注序号" }, { "A2", "Q", "1" }, { "B3", "xy", "2" } }));
}

}   // namespace
}   // namespace veltrana

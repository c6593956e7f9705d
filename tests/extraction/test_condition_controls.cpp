/*
 * Drives the click and typing handlers of the condition controls and reads back the values,
 * enabled flags, captions and colours they leave in workspace.condition. The handlers share that
 * state, so most tests are sequences in which each step builds on the one before. Operator 1 and
 * the text of the first key header together decide whether the second condition can be used. The
 * last two tests call the extraction itself and check that a refused run unlocks the controls and
 * keeps the old results.
 */
#include "extraction/condition_controls.h"
#include "extraction/condition_model.h"
#include "extraction/extraction_run.h"
#include "workspace_builder.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

const Rgb Red { 255, 0, 0 };
const Rgb Blue { 0, 0, 255 };
const Rgb Magenta { 255, 0, 255 };
const Rgb DarkGreen { 0, 128, 0 };
const Rgb Black { 0, 0, 0 };

// What must hold after one more click on operator 1. The rows are consecutive clicks on the same
// workspace, so their order is part of the test.
struct Operator1Step
{
    MatchOperator value;
    bool allEqualEnabled;
    const char *caption;
    bool secondConditionEnabled;
    Rgb cue;
};

TEST(ConditionControls, Operator1CyclesWithItsControls)
{
    Workspace workspace;
    typeKeyHeader1(workspace, "编号");
    // The last step expects the second condition to be enabled again, which happens only with a
    // first key header filled in.
    ASSERT_TRUE(workspace.condition.keyHeader2.enabled);
    const Operator1Step steps[] = {
        { MatchOperator::Contains, false, "所有等同", true, Magenta },
        { MatchOperator::NotContains, true, "分表提取", false, Blue },
        { MatchOperator::NotEquals, true, "分表提取", false, Red },
        { MatchOperator::Equals, true, "所有等同", true, Black },
    };
    for (const Operator1Step &step : steps) {
        SCOPED_TRACE(operatorText(step.value));
        clickOperator1(workspace);
        const ConditionControls &condition = workspace.condition;
        EXPECT_EQ(condition.operator1.value, step.value);
        EXPECT_FALSE(condition.allEqual.checked);
        EXPECT_EQ(condition.allEqual.enabled, step.allEqualEnabled);
        EXPECT_EQ(condition.allEqual.caption, step.caption);
        EXPECT_EQ(condition.keyHeader2.enabled, step.secondConditionEnabled);
        EXPECT_EQ(condition.operator2.enabled, step.secondConditionEnabled);
        EXPECT_EQ(condition.conjunction.enabled, step.secondConditionEnabled);
        EXPECT_EQ(condition.cueColour, step.cue);
        // The cue is also the default text colour of the query tables, and a click has to reach
        // the whole bank, not just one table.
        for (const Table &table : workspace.queryBank().tables)
            EXPECT_EQ(table.defaultTextColour(), step.cue);
    }
}

TEST(ConditionControls, BackToEqualsWithoutKeyHeaderLeavesSecondConditionDisabled)
{
    Workspace workspace;
    // Four clicks go once round the cycle: 包含, 不含, 不等, 等同. Returning to 等同 must not enable the
    // second condition by itself, because that also takes a first key header.
    clickOperator1(workspace);
    clickOperator1(workspace);   // 不含 disables the second condition
    clickOperator1(workspace);
    clickOperator1(workspace);   // 等同 with an empty KeyHeader1
    EXPECT_FALSE(workspace.condition.keyHeader2.enabled);
    EXPECT_FALSE(workspace.condition.operator2.enabled);
}

TEST(ConditionControls, Operator2TogglesAndGuardsTheAllEqualBox)
{
    Workspace workspace;
    typeKeyHeader1(workspace, "编号");
    // Checked first so that the next click has something to clear: 包含 as operator 2 both unchecks
    // the box and disables it.
    clickAllEqual(workspace);
    clickOperator2(workspace);
    EXPECT_EQ(workspace.condition.operator2.value, MatchOperator::Contains);
    EXPECT_FALSE(workspace.condition.allEqual.checked);
    EXPECT_FALSE(workspace.condition.allEqual.enabled);
    EXPECT_EQ(workspace.condition.cueColour, Magenta);
    clickOperator2(workspace);
    EXPECT_EQ(workspace.condition.operator2.value, MatchOperator::Equals);
    EXPECT_TRUE(workspace.condition.allEqual.enabled);
    // Black rather than dark green: going back to 等同 enables the box again but does not bring back
    // its earlier check.
    EXPECT_EQ(workspace.condition.cueColour, Black);

    // With 包含 as the first operator the box stays disabled and the cue stays magenta.
    clickOperator1(workspace);
    // Two clicks take operator 2 to 包含 and back to 等同, so the disabled box and the magenta cue
    // below can come only from operator 1.
    clickOperator2(workspace);
    clickOperator2(workspace);
    EXPECT_FALSE(workspace.condition.allEqual.enabled);
    EXPECT_EQ(workspace.condition.cueColour, Magenta);
}

TEST(ConditionControls, ConjunctionAndAllEqualCue)
{
    Workspace workspace;
    // The conjunction reacts to clicks only once a first key header has enabled it.
    typeKeyHeader1(workspace, "编号");
    clickConjunction(workspace);
    EXPECT_EQ(workspace.condition.conjunction.value, Conjunction::Or);
    EXPECT_EQ(workspace.condition.conjunction.colour, Red);
    clickConjunction(workspace);
    EXPECT_EQ(workspace.condition.conjunction.value, Conjunction::And);
    EXPECT_EQ(workspace.condition.conjunction.colour, DarkGreen);

    clickAllEqual(workspace);
    EXPECT_TRUE(workspace.condition.allEqual.checked);
    EXPECT_EQ(workspace.condition.keyHeader1CaptionColour, DarkGreen);
    EXPECT_EQ(workspace.condition.keyHeader2CaptionColour, DarkGreen);
    // A table other than the first is looked at, since the cue is meant for the whole query bank.
    EXPECT_EQ(workspace.queryTable(9).defaultTextColour(), DarkGreen);
    clickAllEqual(workspace);
    EXPECT_FALSE(workspace.condition.allEqual.checked);
    EXPECT_EQ(workspace.condition.cueColour, Black);
}

TEST(ConditionControls, SecondOperatorWaitsForTheFirstKeyHeader)
{
    Workspace workspace;
    EXPECT_FALSE(workspace.condition.operator2.enabled);
    // A click that got through would switch to 包含, disable the box and turn the cue magenta, so
    // all three are checked for having stayed as they were.
    clickOperator2(workspace);
    EXPECT_EQ(workspace.condition.operator2.value, MatchOperator::Equals);
    EXPECT_TRUE(workspace.condition.allEqual.enabled);
    EXPECT_EQ(workspace.condition.cueColour, Black);

    typeKeyHeader1(workspace, "编号");
    EXPECT_TRUE(workspace.condition.operator2.enabled);
    clickOperator2(workspace);
    EXPECT_EQ(workspace.condition.operator2.value, MatchOperator::Contains);
}

TEST(ConditionControls, DisabledControlsDoNotReact)
{
    Workspace workspace;   // KeyHeader2, its operator and the conjunction start disabled
    workspace.condition.operator2.enabled = false;
    workspace.condition.conjunction.enabled = false;
    clickOperator2(workspace);
    clickConjunction(workspace);
    // No first key header has been typed, so KeyHeader2 is still disabled and the typed text must
    // not be stored.
    typeKeyHeader2(workspace, "姓名");
    EXPECT_EQ(workspace.condition.operator2.value, MatchOperator::Equals);
    EXPECT_EQ(workspace.condition.conjunction.value, Conjunction::And);
    EXPECT_EQ(workspace.condition.keyHeader2.text, "");
}

TEST(ConditionControls, KeyHeader1ChangedEnablesTheSecondCondition)
{
    Workspace workspace;
    // A full-width space and an ordinary one: a header made of spaces alone counts as empty, while
    // the space inside "编 号" below does no harm.
    typeKeyHeader1(workspace, "\u3000 ");
    EXPECT_FALSE(workspace.condition.keyHeader2.enabled);
    typeKeyHeader1(workspace, "编 号");
    EXPECT_TRUE(workspace.condition.keyHeader2.enabled);
    EXPECT_TRUE(workspace.condition.operator2.enabled);
    EXPECT_TRUE(workspace.condition.conjunction.enabled);
    clickOperator1(workspace);
    clickOperator1(workspace);   // 不含
    // A filled header is not enough under 不含: typing must not enable what the operator has
    // disabled.
    typeKeyHeader1(workspace, "姓名");
    EXPECT_FALSE(workspace.condition.keyHeader2.enabled);
    typeKeyHeader1(workspace, "");
    EXPECT_FALSE(workspace.condition.keyHeader2.enabled);
}

TEST(ConditionControls, ConditionTextFollowsTheSecondHeader)
{
    Workspace workspace;
    typeKeyHeader1(workspace, "编号");
    clickOperator1(workspace);     // 包含
    clickConjunction(workspace);   // or
    typeKeyHeader2(workspace, "姓名");
    // The parts are joined without separators: "包含" + "or" + "等同".
    EXPECT_EQ(composeConditionText(workspace), "包含or等同");
    // A blank second header drops the conjunction and operator 2 from the text together, although
    // the conjunction is still set to or.
    typeKeyHeader2(workspace, " ");
    EXPECT_EQ(composeConditionText(workspace), "包含");
}

TEST(ConditionControls, StartLocksAndTheEndUnlocks)
{
    Workspace workspace;
    ScriptedUiPort ui;
    const FixedTextMeasurer measurer;
    // Set beforehand so that the check below shows the refused run switching batch off again.
    workspace.batch = true;
    // A marker: the refusal must come before the condition text is composed anew, or this value
    // would be lost.
    workspace.conditionText = "旧";
    startExtraction(workspace, ui, measurer);   // refused: nothing checked, KeyHeader1 empty
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "温馨提示！");
    EXPECT_EQ(ui.messages[0].text, "请选择 \"需提取的和被提取\" 文档表格");
    EXPECT_FALSE(workspace.batch);
    EXPECT_FALSE(workspace.busy);
    EXPECT_EQ(workspace.conditionText, "旧");
    const ConditionControls &condition = workspace.condition;
    EXPECT_TRUE(condition.extractButtonEnabled && condition.deepButtonEnabled);
    EXPECT_FALSE(condition.keyHeader1.readOnly || condition.keyHeader2.readOnly);
    // The unlock enables these controls as a group. Operator 2 ends up enabled here although
    // KeyHeader1 is empty, unlike in a fresh workspace.
    EXPECT_TRUE(condition.operator1.enabled && condition.operator2.enabled
            && condition.conjunction.enabled && condition.allEqual.enabled);
    EXPECT_EQ(condition.conjunction.colour, Black);
    EXPECT_EQ(workspace.statusLine.text, "文档比对提取结果");
    EXPECT_EQ(workspace.enlargedStatusText, "文档比对提取结果");
}

// Both tables are put into the workspace in each case. The two flags only go to putTable as its
// last argument, so a refusal is about the choice of tables, not about missing data.
struct RefusalCase
{
    const char *name;
    bool query;
    bool source;
    const char *key;
    const char *message;
};

TEST(ConditionControls, RefusalsLeaveTheResultsAlone)
{
    const RefusalCase cases[] = {
        { "NoQuery", false, true, "编号", "请选择需提取的文档表格" },
        { "NoSource", true, false, "编号", "请选择被提取的文档表格" },
        { "Neither", false, false, "编号", "请选择 \"需提取的和被提取\" 文档表格" },
        { "NoKey", true, true, " \u3000", "请填入比对条件！然后继续！" },
    };
    for (const RefusalCase &refusal : cases) {
        SCOPED_TRACE(refusal.name);
        Workspace workspace;
        ScriptedUiPort ui;
        const FixedTextMeasurer measurer;
        testing::putTable(workspace, BankId::Query, 0, { { "编号" }, { "1" } }, refusal.query);
        // Both tables hold "1" under 编号, so a run that was not refused would have a match to write
        // over the old result.
        testing::putTable(workspace, BankId::Source, 0, { { "临时序号", "编号" }, { "A2", "1" } },
                refusal.source);
        // Stands for the outcome of an earlier run. Clearing the results before the checks are
        // done would wipe it and fail the test.
        workspace.resultTable(0).setCellText(0, 0, "旧结果");
        // Assigned directly instead of typed, so no handler runs and the other controls keep their
        // starting state. The NoKey case has only spaces, which must be refused like an empty
        // header.
        workspace.condition.keyHeader1.text = refusal.key;
        workspace.batch = true;   // refusals are shown in batch runs too
        runExtraction(workspace, ui, measurer);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, refusal.message);
        EXPECT_EQ(workspace.resultTable(0).cellText(0, 0), "旧结果");
    }
}

}   // namespace
}   // namespace veltrana

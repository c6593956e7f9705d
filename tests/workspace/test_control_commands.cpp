/*
 * Checks the small commands behind check boxes, macro names and page tabs. Those that change what
 * a long command reads return false and say why while one of the four running flags is set; macro
 * names and pages are still accepted then. The scripted port records the messages, which tells a
 * refusal with a reason from a silent one.
 */
#include "support/scripted_ui_port.h"
#include "workspace/control_commands.h"
#include "workspace/long_command.h"

#include <gtest/gtest.h>

using namespace veltrana;

TEST(ControlCommands, SwitchesSetTheirFieldWhileNothingRuns)
{
    Workspace workspace;
    ScriptedUiPort ui;
    // The box is set and then cleared, so a command that only ever switched on would fail here.
    EXPECT_TRUE(setParticipation(workspace, ui, BankId::Source, 6, true));
    EXPECT_TRUE(workspace.sourceBank().boxes[6].checked);
    EXPECT_TRUE(setParticipation(workspace, ui, BankId::Source, 6, false));
    EXPECT_FALSE(workspace.sourceBank().boxes[6].checked);
    EXPECT_TRUE(setAdditionsIncluded(workspace, ui, true));
    EXPECT_TRUE(workspace.condition.additions.checked);
    EXPECT_TRUE(setMacroOption(workspace, ui, true));
    EXPECT_TRUE(workspace.macroOption);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(ControlCommands, SwitchesALongCommandReadsAreRefusedWhileItRuns)
{
    // Pointers to members let one body run once per flag. Only that flag is set each time, which
    // shows that each of them is enough by itself to block the switches.
    for (bool Workspace::*flag : { &Workspace::busy, &Workspace::importInProgress,
                 &Workspace::exportInProgress, &Workspace::batchRunning }) {
        Workspace workspace;
        ScriptedUiPort ui;
        workspace.*flag = true;
        EXPECT_FALSE(setParticipation(workspace, ui, BankId::Query, 0, true));
        EXPECT_FALSE(setAdditionsIncluded(workspace, ui, true));
        EXPECT_FALSE(setMacroOption(workspace, ui, true));
        EXPECT_FALSE(workspace.queryBank().boxes[0].checked);
        EXPECT_FALSE(workspace.condition.additions.checked);
        EXPECT_FALSE(workspace.macroOption);
        // One message for each of the three refused calls; the assertion stops the test here if
        // the count is wrong.
        ASSERT_EQ(ui.messages.size(), 3u);
        for (const ScriptedUiPort::Message &message : ui.messages) {
            EXPECT_EQ(message.title, LongCommandTexts::Title);
            EXPECT_EQ(message.text, LongCommandTexts::Busy);
        }
    }
}

// A bank or slot outside the allowed ones is turned down without a message, unlike a refusal
// during a run.
TEST(ControlCommands, ParticipationOnlyForTheTenQueryAndSourceTables)
{
    Workspace workspace;
    ScriptedUiPort ui;
    EXPECT_FALSE(setParticipation(workspace, ui, BankId::Result, 0, true));
    EXPECT_FALSE(setParticipation(workspace, ui, BankId::Query, -1, true));
    // The highest valid slot is SlotsPerBank - 1, so this is the first index past the end.
    EXPECT_FALSE(setParticipation(workspace, ui, BankId::Query, SlotsPerBank, true));
    EXPECT_FALSE(workspace.resultBank().boxes[0].checked);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(ControlCommands, MacroNamesAndPagesAreTakenEvenWhileALongCommandRuns)
{
    Workspace workspace;
    workspace.busy = true;
    setMacroNames(workspace, "Auto_Open,整理");
    EXPECT_EQ(workspace.macroNames, "Auto_Open,整理");
    selectPage(workspace.resultBank(), 4);
    EXPECT_EQ(workspace.resultBank().currentPage, 4);
    // Both calls are out of range by one and leave page 4 current instead of moving to the nearest
    // page.
    selectPage(workspace.resultBank(), SlotsPerBank);
    selectPage(workspace.resultBank(), -1);
    EXPECT_EQ(workspace.resultBank().currentPage, 4);
}

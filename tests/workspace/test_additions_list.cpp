/*
 * Checks how typed or loaded text gets into the workspace's additions list, one string in which
 * each value ends with CR LF. Each case starts from a fresh workspace and a scripted port that
 * records messages, so the list and what the user was told can be checked together.
 */
#include "support/scripted_ui_port.h"
#include "workspace/additions_list.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrana {
namespace {

// The list before, the text appended to it (a file's bytes or what was typed), the list after.
struct AppendCase
{
    const char *name;
    std::string before;
    std::string text;
    std::string after;
};

// Half and full-width spaces go, a tab stays, and LF, CR LF and lone CR all end a value. A list
// whose last value lacks its line end gets one first: "x" plus "y" becomes two values, not "xy".
TEST(AdditionsAddValue, AppendsTheStrippedTextAsValuesOfTheirOwn)
{
    const AppendCase cases[] = {
        { "SpacesStripped", "", " a b ", "ab\r\n" },
        { "FullWidthSpaces", "", "\u3000甲\u3000乙", "甲乙\r\n" },
        { "TabKept", "", "a\tb", "a\tb\r\n" },
        { "AtTheEnd", "x\r\n", "y", "x\r\ny\r\n" },
        { "UnendedValueKeptApart", "x", "y", "x\r\ny\r\n" },
        { "EveryLineEnd", "", "a\nb\r\nc\rd", "a\r\nb\r\nc\r\nd\r\n" },
        { "BlankLinesDropped", "", "a\n \n\nb", "a\r\nb\r\n" },
    };
    for (const AppendCase &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace workspace;
        ScriptedUiPort ui;
        workspace.additionsList = c.before;
        EXPECT_TRUE(addAdditionValue(workspace, ui, c.text));
        EXPECT_EQ(workspace.additionsList, c.after);
        EXPECT_TRUE(ui.messages.empty());
    }
}

// A refused value must leave the list as it was and give exactly one message. A lone line end
// counts as empty as well.
TEST(AdditionsAddValue, NothingButSpacesIsAnEmptyValue)
{
    for (const std::string typed : { "", " ", "\u3000 \u3000", "\r\n" }) {
        SCOPED_TRACE(typed);
        Workspace workspace;
        ScriptedUiPort ui;
        workspace.additionsList = "x\r\n";
        EXPECT_FALSE(addAdditionValue(workspace, ui, typed));
        EXPECT_EQ(workspace.additionsList, "x\r\n");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "温馨提示！");
        EXPECT_EQ(ui.messages[0].text, "添加内容为空，不能进行！");
    }
}

TEST(AdditionsCommands, ClearEmptiesTheList)
{
    Workspace workspace;
    ScriptedUiPort ui;
    workspace.additionsList = "a\r\nb\r\n";
    clearAdditions(workspace, ui);
    // Unlike a refused value, clearing says nothing.
    EXPECT_EQ(workspace.additionsList, "");
    EXPECT_TRUE(ui.messages.empty());
}

}   // namespace
}   // namespace veltrana

/*
 * Checks small helpers on plain values, without files: row tags and the column that shows them,
 * the test for content, the proposed export name, and the splitting and checking of macro names.
 * Most tests run through a list of cases and print the input of the one that fails.
 */
#include "import/export_name.h"
#include "import/macro_runner.h"
#include "workspace/row_tags.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

TEST(RowTags, SlotLetterAndRowNumber)
{
    // Slots count from 0, so ten of them reach from A to J, while the row number goes into the tag
    // unchanged.
    EXPECT_EQ(slotLetter(0), 'A');
    EXPECT_EQ(slotLetter(9), 'J');
    EXPECT_EQ(rowTag(2, 4), "C4");
    EXPECT_EQ(rowTag(9, 120), "J120");
}

TEST(HasContent, LooksAtTheFirstThreeRowsOnly)
{
    struct Case
    {
        const char *name;
        int rows;
        int textRow;   // -1: no text
        const char *text;
        bool expected;
    };
    const Case cases[] = {
        { "empty", 7, -1, "", false },
        { "title row counts", 7, 0, "姓名", true },
        { "a space is text", 7, 2, " ", true },
        { "row three is not looked at", 7, 3, "张三", false },
        { "short table judged on its rows", 2, 1, "x", true },
    };
    for (const Case &c : cases) {
        Table table;
        table.setRowCount(c.rows);
        table.setColumnCount(4);
        // The text goes into the last of the four columns, so looking only at the first would
        // fail.
        if (c.textRow >= 0)
            table.setCellText(c.textRow, 3, c.text);
        EXPECT_EQ(hasContent(table), c.expected) << c.name;
    }
}

TEST(RowTags, ColumnIsTitledTaggedMagentaCentredReadOnly)
{
    Table table { TableRole::Source };
    table.setRowCount(5);
    table.setColumnCount(2);
    table.setCellText(0, 0, "姓名");
    table.setCellText(1, 0, "张三");
    // The new column goes in front and moves the others right, so 姓名 passes from column 0 to 1.
    // Slot 2 gives the letter C, and the title row takes no tag: row 1 is C1.
    addRowTagColumn(table, 2);

    ASSERT_EQ(table.columnCount(), 3);
    EXPECT_EQ(table.cellText(0, 0), RowTagTitle);
    EXPECT_EQ(table.cellText(0, 1), "姓名");
    EXPECT_EQ(table.cellText(1, 1), "张三");
    const char *tags[] = { "C1", "C2", "C3", "C4" };
    for (int row = 1; row < 5; ++row)
        EXPECT_EQ(table.cellText(row, 0), tags[row - 1]);
    // Starts at row 0, because the title cell has the same look and protection as the tags.
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(table.cellTextColour(row, 0), Colours::Magenta) << row;
        EXPECT_EQ(table.alignment(row, 0), Alignment::Centre) << row;
        EXPECT_TRUE(table.isReadOnly(row, 0)) << row;
        EXPECT_FALSE(table.isReadOnly(row, 1)) << row;
        EXPECT_EQ(table.cellTextColour(row, 1), Colours::Black) << row;
    }
}

TEST(ProposedExportName, FolderAndExtensionOfTheLastFileAroundBothBaseNames)
{
    struct Case
    {
        const char *lastPath;
        const char *queryLabel;
        const char *sourceLabel;
        const char *expected;
    };
    // The folder and extension come from the last path, the names on both sides of ◇ from the
    // labels. Only the last extension is cut, so a.b.xls gives a.b.
    const Case cases[] = {
        { "/e/s/名单.xlsx", "人员.xls", "名单.xlsx", "/e/s/人员◇名单.xlsx" },
        { "/d/q/人员.xls", "人员.xls", "", "/d/q/人员◇.xls" },
        { "/d/q/a.b.xls", "a.b.xls", "README", "/d/q/a.b◇.xls" },   // no full stop: empty
        { "名单.doc", "人员.xls", "名单.doc", "人员◇名单.doc" },    // no folder
        { "/data.v2/名单", "人员.xls", "名单",
                "/data.v2/人员◇" },   // a dot in a folder is no extension
    };
    for (const Case &c : cases)
        EXPECT_EQ(proposedExportName(c.lastPath, c.queryLabel, c.sourceLabel), c.expected)
                << c.lastPath;
}

TEST(MacroNames, SplitAtEitherCommaAndTrimmed)
{
    // The full-width comma separates too, and the empty pieces around the double comma are
    // dropped.
    EXPECT_EQ(splitMacroNames(" 宏1, Module1.Fill，VBAProject.Sheet1.Run,, "),
            (std::vector<std::string> { "宏1", "Module1.Fill", "VBAProject.Sheet1.Run" }));
    EXPECT_TRUE(splitMacroNames("  ，, ").empty());
}

TEST(MacroNames, OnlyIdentifiersJoinedByDots)
{
    // Up to three parts are accepted; A.B.C.D below has four and is refused. Digits and
    // underscores may follow the first character of a part but not start it.
    for (const char *name : { "Fill", "宏1", "Module1.Fill", "VBAProject.Module1.Fill_2", "a" })
        EXPECT_TRUE(isValidMacroName(name)) << name;
    for (const char *name : { "", "a b", "Fill;rm -rf ~", "a..b", ".a", "a.", "A.B.C.D", "1abc",
                 "_x", "x\"y", "a/b", "Fill()", "$(HOME)", "--headless", "a&b" })
        EXPECT_FALSE(isValidMacroName(name)) << name;
}

}   // namespace
}   // namespace veltrana

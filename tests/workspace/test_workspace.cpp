/*
 * Checks the workspace itself: its starting values, clearing a bank, the watcher that ticks a
 * page's box when the page has content, and the column widths. Most tests first put tables or
 * flags into a state that differs from the expected one, so a call that did nothing would be
 * noticed. Widths are computed with a fixed text measurer, which keeps the expected pixels
 * independent of fonts.
 */
#include "support/scripted_ui_port.h"
#include "support/table_builder.h"
#include "workspace/workspace.h"

#include <gtest/gtest.h>

using namespace veltrana;
using veltrana::testing::fillTable;
using veltrana::testing::rowsOf;

TEST(Workspace, StartsWithDesignSettingsAndDefaults)
{
    Workspace ws;
    EXPECT_EQ(ws.resultTable(0).columnCount(), 8);
    EXPECT_EQ(ws.queryTable(9).columnCount(), 5);
    // Pages count from zero and captions from one, so page 9 is "表十", table ten.
    EXPECT_EQ(ws.queryBank().captions[9], "表十");
    EXPECT_EQ(ws.statusLine.text, "文档提取结果");
    EXPECT_FALSE(ws.queryFitItemEnabled);
    EXPECT_TRUE(ws.sourceFitItemEnabled);
    for (const ParticipationBox &box : ws.sourceBank().boxes) {
        EXPECT_FALSE(box.checked);
        EXPECT_FALSE(box.enabled);
    }
}

TEST(Workspace, ClearCommandsReturnBanksToSevenByFive)
{
    Workspace ws;
    ScriptedUiPort ui;
    for (BankId id : { BankId::Query, BankId::Source, BankId::Result }) {
        Bank &bank = ws.bank(id);
        // Two rows and nine columns: to reach seven by five, clearing has to add rows and take
        // columns away.
        fillTable(bank.table(9), { { "a", "b", "c", "d", "e", "f", "g", "h", "i" }, { "1" } });
        bank.table(9).setRangeTextColour(1, 0, std::nullopt, std::nullopt, Colours::Red);
        bank.table(9).setFixedRowCount(1);
        bank.captions[9] = "工作表";
        bank.boxes[9] = { true, true };
        bank.holdsDocument = true;
        bank.fileNameLabel = "/tmp/x.xls";
    }
    ws.condition.additions.checked = true;
    ws.querySlotLimit = 10;

    // The result bank goes first because clearing the query bank resets the slot limit and the
    // additions box. In another order the test could not show that clearing results leaves both
    // alone.
    ws.clearResultBank(ui);
    EXPECT_EQ(ws.querySlotLimit, 10);
    EXPECT_TRUE(ws.condition.additions.checked);
    EXPECT_EQ(ws.statusLine.text, "文档比对提取结果");
    ws.clearQueryBank(ui);
    EXPECT_EQ(ws.querySlotLimit, 0);
    EXPECT_FALSE(ws.condition.additions.checked);
    ws.clearSourceBank(ui);

    // Checked after all three clearings, so a bank spoiled by the clearing of another would show
    // up too.
    for (BankId id : { BankId::Query, BankId::Source, BankId::Result }) {
        const Bank &bank = ws.bank(id);
        const Table &table = bank.table(9);
        EXPECT_EQ(table.rowCount(), 7);
        EXPECT_EQ(table.columnCount(), 5);
        EXPECT_EQ(table.fixedRowCount(), 0);
        EXPECT_EQ(table.cellText(0, 0), "");
        EXPECT_EQ(table.cellTextColour(1, 0), Colours::Black);
        EXPECT_EQ(bank.captions[9], "表十");
        // The loop above set these fields for the result bank as well, but nothing is expected of
        // them there.
        if (id != BankId::Result) {
            EXPECT_FALSE(bank.boxes[9].checked);
            EXPECT_FALSE(bank.boxes[9].enabled);
            EXPECT_FALSE(bank.holdsDocument);
            EXPECT_EQ(bank.fileNameLabel, "");
        }
    }
}

TEST(Workspace, ClearingLongTablesEndsAsClearingShortOnes)
{
    // Many rows are freed while the window breathes; what is left must be what a short table
    // leaves, in every bank.
    std::vector<std::vector<std::string>> longRows(20'000, { "甲", "乙", "丙", "丁", "戊", "己" });
    for (BankId id : { BankId::Query, BankId::Source, BankId::Result }) {
        SCOPED_TRACE(static_cast<int>(id));
        Workspace shortWs;
        Workspace longWs;
        for (Workspace *ws : { &shortWs, &longWs }) {
            Table &table = ws->bank(id).table(3);
            // Both tables repeat the same row, 20,000 times or three times, and get the same
            // colour, fixed row and cursor. Length is the only difference, so the cleared tables
            // can be compared directly.
            fillTable(table, ws == &longWs ? longRows : std::vector(3, longRows.front()));
            table.setRangeBackColour(1, 0, std::nullopt, std::nullopt, Colours::Cyan);
            table.setFixedRowCount(1);
            table.setCursor(2, 1);
        }
        ScriptedUiPort shortUi;
        ScriptedUiPort longUi;
        shortWs.clearBank(id, shortUi);
        longWs.clearBank(id, longUi);
        const Table &cleared = longWs.bank(id).table(3);
        const Table &expected = shortWs.bank(id).table(3);
        EXPECT_EQ(rowsOf(cleared), rowsOf(expected));
        EXPECT_EQ(cleared.fixedRowCount(), expected.fixedRowCount());
        EXPECT_EQ(cleared.cursorRow(), expected.cursorRow());
        for (int row = 0; row < cleared.rowCount(); ++row)
            for (int column = 0; column < cleared.columnCount(); ++column)
                EXPECT_EQ(
                        cleared.cellBackColour(row, column), expected.cellBackColour(row, column));
        // Equal counts pass: the long clearing may pump as often as the short one, but not less.
        EXPECT_GE(longUi.pumpCount, shortUi.pumpCount);
    }
}

TEST(Workspace, ContentWatcherLooksAtTheFirstThreeRowsOnly)
{
    struct Case
    {
        const char *name;
        std::vector<std::vector<std::string>> rows;
        bool hasContent;
    };
    // Besides text that lies too far down, the cases include tables of one and two rows, which are
    // shorter than the three rows looked at.
    const Case cases[] = {
        { "TextInRowFiveOnly", { { "" }, { "" }, { "" }, { "" }, { "" }, { "x" } }, false },
        { "SpacesCountAsText", { { "" }, { " " } }, true },
        { "TwoRowTable", { { "" }, { "y" } }, true },
        { "OneEmptyRow", { { "" } }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        // The flags start as the opposite of what is expected, so the watcher must change them in
        // every case. For "TwoRowTable" they start false and must become true.
        ws.queryBank().boxes[2] = { !c.hasContent, !c.hasContent };
        ws.queryFitItemEnabled = !c.hasContent;
        fillTable(ws.queryTable(2), c.rows);
        ws.contentWatcher(2);
        EXPECT_EQ(ws.queryBank().boxes[2].checked, c.hasContent);
        EXPECT_EQ(ws.queryBank().boxes[2].enabled, c.hasContent);
        EXPECT_EQ(ws.queryFitItemEnabled, c.hasContent);
    }
}

TEST(Workspace, FitColumnWidthsFollowsLegacyByteLengths)
{
    Table table = veltrana::testing::tableFromRows({ { "", "abcd", "张三" }, { "", "a", "" } });
    // "A" is 10 pixels: the unit is 8.
    fitColumnWidths(table, FixedTextMeasurer(10));
    // A column without text gets 10, not the 0 + 10 + 5 = 15 that the formula for the other
    // columns would give.
    EXPECT_EQ(table.columnWidth(0), 10);
    // The longest text decides: "abcd" counts 4, so 8 * 4 + 10 + 5 = 47, and the shorter "a" does
    // not matter.
    EXPECT_EQ(table.columnWidth(1), 8 * 4 + 10 + 5);
    // "张三" also counts 4, two for each character. Its six UTF-8 bytes would give 8 * 6 + 15 = 63.
    EXPECT_EQ(table.columnWidth(2), 8 * 4 + 10 + 5);
}

TEST(Workspace, FitColumnWidthsMeasuresOnlyTheFirstTenRows)
{
    std::vector<std::vector<std::string>> rows(12, { "" });
    // Index 11 is the twelfth row. If it were measured, its 36 characters would call for 8 * 36 +
    // 15 = 303 pixels.
    rows[11] = { "a very long text below the tenth row" };
    Table table = veltrana::testing::tableFromRows(rows);
    fitColumnWidths(table, FixedTextMeasurer(10));
    EXPECT_EQ(table.columnWidth(0), 10);
}

TEST(Workspace, FitColumnWidthFitsOneColumnAndStopsAtTheWidest)
{
    Table table = veltrana::testing::tableFromRows({ { "abcd", "abcd", std::string(1000, 'x') } });
    // Column 0 holds the same text as column 1, so its width of 99 survives only if the single fit
    // leaves other columns alone.
    table.setColumnWidth(0, 99);
    fitColumnWidth(table, 1, FixedTextMeasurer(10));
    EXPECT_EQ(table.columnWidth(0), 99);
    EXPECT_EQ(table.columnWidth(1), 8 * 4 + 10 + 5);
    fitColumnWidths(table, FixedTextMeasurer(10));
    // A thousand characters would need 8 * 1000 + 15 = 8015 pixels, so the limit applies.
    EXPECT_EQ(table.columnWidth(2), WidestColumnWidth);
}

TEST(Workspace, AWidthSetByHandStaysBetweenTheNarrowestAndWidest)
{
    Table table = veltrana::testing::tableFromRows({ { "a", "b" } });
    // The first pair names its type so that the bare braces after it can be read as pairs too. A
    // negative width and one that is merely too small both end at the narrowest.
    for (const auto &[pixels, kept] : { std::pair { 150, 150 }, { -20, NarrowestColumnWidth },
                 { 3, NarrowestColumnWidth }, { 90'000, WidestColumnWidth } }) {
        setColumnWidthByHand(table, 1, pixels);
        EXPECT_EQ(table.columnWidth(1), kept) << pixels;
    }
    setColumnWidthByHand(table, 2, 50);   // no such column: nothing happens
    // Column 0 was never set by hand, so it must still have the table's default width.
    EXPECT_EQ(table.columnWidth(0), table.settings().columnWidth);
}

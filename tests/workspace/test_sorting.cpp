/*
 * Checks the sort of result tables both directly, through sortResultTable, and through the double
 * click on a header, which picks column type and direction from state kept in the workspace. Small
 * tables pin down single rules such as ties, empty cells and Chinese order. A large random table
 * is then compared with a simple reference sort, which covers combinations the small ones miss.
 */
#include "support/table_builder.h"
#include "workspace/sorting.h"
#include "workspace/text_rules.h"
#include "workspace/ui_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace veltrana;
using veltrana::testing::columnOf;
using veltrana::testing::fillTable;

namespace {

// One port serves all the tests here, as none of them looks at what a sort tells the user.
SilentUiPort silent;

// A filled result table: a fixed header row, then the rows.
void fillResult(Workspace &ws, int slot, std::vector<std::vector<std::string>> rows)
{
    // The header is made as wide as the first data row, so at least one row must be passed in.
    rows.insert(rows.begin(), std::vector<std::string>(rows.front().size(), "h"));
    fillTable(ws.resultTable(slot), rows);
    ws.resultTable(slot).setFixedRowCount(1);
}

std::vector<std::string> dataColumn(const Table &table, int column)
{
    auto texts = columnOf(table, column);
    // Drops the header, which the sort leaves in place; the table needs at least one row for this.
    texts.erase(texts.begin());
    return texts;
}

}   // namespace

// In a two-column table, column 1 is the last and sorts by value: 10, 9, 2. Column 0 holds the
// same texts but compares them by character, so "9" comes before "2" and "10" comes last when
// descending.
TEST(Sorting, LastColumnSortsAsNumbersOthersAsText)
{
    Workspace ws;
    fillResult(ws, 0, { { "10", "10" }, { "9", "9" }, { "2", "2" } });
    resultHeaderDoubleClicked(ws, silent, 0, 1);
    EXPECT_EQ(dataColumn(ws.resultTable(0), 1), (std::vector<std::string> { "10", "9", "2" }));
    resultHeaderDoubleClicked(ws, silent, 0, 1);
    EXPECT_EQ(dataColumn(ws.resultTable(0), 1), (std::vector<std::string> { "2", "9", "10" }));
    resultHeaderDoubleClicked(ws, silent, 0, 0);
    EXPECT_EQ(dataColumn(ws.resultTable(0), 0), (std::vector<std::string> { "9", "2", "10" }));
    resultHeaderDoubleClicked(ws, silent, 0, 0);
    EXPECT_EQ(dataColumn(ws.resultTable(0), 0), (std::vector<std::string> { "10", "2", "9" }));
}

// The second double click is on another table but on the same column number, so it counts as a
// repeat and turns the order to ascending.
TEST(Sorting, DirectionIsSharedAcrossResultTables)
{
    Workspace ws;
    fillResult(ws, 0, { { "a", "b", "c", "1", "x" }, { "a", "b", "c", "2", "x" } });
    fillResult(ws, 3, { { "a", "b", "c", "1", "x" }, { "a", "b", "c", "2", "x" } });
    resultHeaderDoubleClicked(ws, silent, 0, 3);
    EXPECT_EQ(dataColumn(ws.resultTable(0), 3), (std::vector<std::string> { "2", "1" }));
    resultHeaderDoubleClicked(ws, silent, 3, 3);
    EXPECT_EQ(dataColumn(ws.resultTable(3), 3), (std::vector<std::string> { "1", "2" }));
}

// A remembered column that began as 0 would make this first double click look like a repeat and
// sort ascending.
TEST(Sorting, FirstDoubleClickSortsDescendingEvenOnColumnZero)
{
    Workspace ws;
    fillResult(ws, 1, { { "A1", "" }, { "A3", "" }, { "A2", "" } });
    resultHeaderDoubleClicked(ws, silent, 1, 0);
    EXPECT_EQ(dataColumn(ws.resultTable(1), 0), (std::vector<std::string> { "A3", "A2", "A1" }));
}

// Column 1 numbers the rows as they were filled, so it shows what happens to equal keys.
// Descending is not ascending read backwards: the two "b" rows come out as 1, 3 and not as 3, 1.
TEST(Sorting, EqualKeysKeepTheirOrderInBothDirections)
{
    Workspace ws;
    fillResult(ws, 0, { { "b", "1" }, { "a", "2" }, { "b", "3" }, { "a", "4" }, { "", "5" } });
    sortResultTable(ws.resultTable(0), 0, SortDirection::Descending, false);
    EXPECT_EQ(dataColumn(ws.resultTable(0), 1),
            (std::vector<std::string> { "1", "3", "2", "4", "5" }));
    sortResultTable(ws.resultTable(0), 0, SortDirection::Ascending, false);
    EXPECT_EQ(dataColumn(ws.resultTable(0), 1),
            (std::vector<std::string> { "5", "2", "4", "1", "3" }));
}

TEST(Sorting, ChineseTextSortsInLegacyCodePageOrder)
{
    Workspace ws;
    // The three Beijing texts share their first five characters, so the order is decided only
    // after them. The one that ends there comes before those that go on.
    fillResult(ws, 0,
            { { "赵六", "" }, { "阿三", "" }, { "张三", "" }, { "Zoe", "" },
                    { "北京市朝阳区乙", "" }, { "北京市朝阳区甲", "" }, { "北京市朝阳", "" } });
    sortResultTable(ws.resultTable(0), 0, SortDirection::Ascending, false);
    // 北 (B1B1) < 张 (D5C5); 甲 (BCD7) < 乙 (D2D2) though U+7532 > U+4E59.
    EXPECT_EQ(dataColumn(ws.resultTable(0), 0),
            (std::vector<std::string> { "Zoe", "阿三", "北京市朝阳", "北京市朝阳区甲",
                    "北京市朝阳区乙", "张三", "赵六" }));
}

// The empty cell and "0" both count as 0 and keep their order, x before y. The full-width "１２" is
// read as 12 and so comes before 3.
TEST(Sorting, EmptyAndZeroAreEqualAsNumbersAndFullWidthDigitsCount)
{
    Workspace ws;
    fillResult(ws, 0, { { "x", "" }, { "y", "0" }, { "z", "１２" }, { "w", "3" } });
    sortResultTable(ws.resultTable(0), 1, SortDirection::Descending, true);
    EXPECT_EQ(dataColumn(ws.resultTable(0), 0), (std::vector<std::string> { "z", "w", "x", "y" }));
}

TEST(Sorting, RowsMoveWithTheirColours)
{
    Workspace ws;
    fillResult(ws, 0, { { "b", "1" }, { "a", "2" } });
    // Row 0 is the header, so row 1 is the first data row. Sorting ascending puts "a" there and
    // moves "b" and its colour to row 2.
    ws.resultTable(0).setRangeTextColour(1, 0, 1, 1, Colours::Red);   // row "b" is red
    sortResultTable(ws.resultTable(0), 0, SortDirection::Ascending, false);
    EXPECT_EQ(ws.resultTable(0).cellText(2, 0), "b");
    EXPECT_EQ(ws.resultTable(0).cellTextColour(2, 0), Colours::Red);
    EXPECT_EQ(ws.resultTable(0).cellTextColour(1, 0), Colours::Black);
}

TEST(Sorting, HeaderOnlyAndUnfixedTablesAreLeftAlone)
{
    Workspace ws;
    fillTable(ws.resultTable(0), { { "h" } });
    ws.resultTable(0).setFixedRowCount(1);
    resultHeaderDoubleClicked(ws, silent, 0, 0);
    EXPECT_EQ(ws.resultTable(0).rowCount(), 1);
    // Without a fixed row there is no header to double-click: the shared state stays.
    fillTable(ws.resultTable(1), { { "b" }, { "a" } });
    // Read after the first double click, so that only the effect of the second one is measured.
    const int before = ws.lastSortColumn;
    resultHeaderDoubleClicked(ws, silent, 1, 0);
    EXPECT_EQ(columnOf(ws.resultTable(1), 0), (std::vector<std::string> { "b", "a" }));
    EXPECT_EQ(ws.lastSortColumn, before);
}

// A table long enough to be sorted on several cores gives the order of a plain stable sort that
// compares every pair of keys in full: texts with long common beginnings, ties, empty cells,
// full-width digits and Chinese names, in both directions, as text and as numbers.
TEST(Sorting, LargeTablesSortAsAPlainStableSortDoes)
{
    const int rows = 70000;
    // A fixed seed gives the same table on each run, so a failure can be repeated.
    std::mt19937 random(20261218);
    const std::vector<std::string> pieces { "", "1101051990", "110105199012", "张", "張三", "阿",
        "ａ１", "A", "a", "9", "10", "-2.5", "１２", "北京市海淀区某路" };
    Table table(TableRole::Result, 1);
    table.setColumnCount(3);
    table.setRowCount(rows + 1);
    table.setFixedRowCount(1);
    for (int row = 1; row <= rows; ++row) {
        // The text key is one to three pieces, followed about half the time by a number below 50.
        // With so few pieces, both long shared beginnings and equal keys are common.
        std::string text = pieces[random() % pieces.size()];
        for (int more = static_cast<int>(random() % 3); more > 0; --more)
            text += pieces[random() % pieces.size()];
        if (random() % 2)
            text += std::to_string(random() % 50);
        table.setCellText(row, 0, text);
        // The row number identifies each row after the sort, even where the keys are equal.
        table.setCellText(row, 1, std::to_string(row));
        table.setCellText(row, 2, pieces[random() % pieces.size()] + std::to_string(random() % 7));
    }
    for (const bool numeric : { false, true })
        for (const SortDirection direction :
                { SortDirection::Ascending, SortDirection::Descending }) {
            // Column 2 has a piece and one digit from 0 to 6, so its leading numbers repeat often
            // and test ties as well.
            const int column = numeric ? 2 : 0;
            Table sorted = table;
            sortResultTable(sorted, column, direction, numeric);
            // Holds row numbers of the unsorted table, starting at 1 to skip the header. The
            // reference sorts these numbers and never moves a row.
            std::vector<int> order(rows);
            std::iota(order.begin(), order.end(), 1);
            const auto before = [&](int a, int b) {
                // The views point into the original table, which stays unchanged while the copy is
                // sorted, so they remain valid.
                const std::string_view x = table.cellText(a, column), y = table.cellText(b, column);
                if (numeric)
                    return leadingNumberOfText(x) < leadingNumberOfText(y);
                return compareGb18030(x, y) < 0;
            };
            // Descending swaps the arguments of the comparison. Reversing the ascending result
            // instead would turn around the order of equal keys.
            if (direction == SortDirection::Descending)
                std::stable_sort(
                        order.begin(), order.end(), [&](int a, int b) { return before(b, a); });
            else
                std::stable_sort(order.begin(), order.end(), before);
            // Position 0 of the reference belongs to table row 1, below the header. Comparing the
            // row numbers finds a misplaced tie that comparing the keys would miss.
            for (int at = 0; at < rows; ++at)
                ASSERT_EQ(sorted.cellText(at + 1, 1),
                        table.cellText(order[static_cast<std::size_t>(at)], 1))
                        << numeric << " " << at;
        }

    // A double click on the header of a table this long finds the order while the window
    // breathes, and leaves the rows and the tables' hold as a sort in one go does.
    Workspace ws;
    ws.resultTable(0) = table;
    Table sorted = table;
    // A first double click sorts descending, and column 0 is not the last of three, so it is
    // compared as text; the direct call asks for the same.
    sortResultTable(sorted, 0, SortDirection::Descending, false);
    resultHeaderDoubleClicked(ws, silent, 0, 0);
    EXPECT_EQ(columnOf(ws.resultTable(0), 1), columnOf(sorted, 1));
    // Once the call has returned, the workspace must be free for other commands again.
    EXPECT_FALSE(ws.busy);
}

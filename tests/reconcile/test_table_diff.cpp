/*
 * Checks diffTables in two ways: against a plain reference implementation on thousands of random
 * table pairs, and against hand-written answers for single rules. The random tests build two
 * versions of a table, run both implementations with the same keys and switches, and turn each
 * result into text, so that a failure shows which part differs together with both tables. Further
 * tests cover a table large enough for parallel work, the pairing of columns, missing headers and
 * stopping. Row and column numbers count from 0 with the header row included, so in a table
 * without a line above its headers the first data row is 1.
 */
#include "diff_oracle.h"
#include "reconcile/table_diff.h"
#include "support/table_builder.h"
#include "workspace/row_tags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace veltrana {
namespace {

using testing::tableFromRows;
using Rows = std::vector<std::vector<std::string>>;

// Writes a list as text so that two lists compare with one string comparison and print readably.
// The order of the items counts, and the blank after each item keeps 1 and 2 apart from 12. A type
// that is neither int nor CellChange is taken as a pair.
template <typename T>
std::string listed(const std::vector<T> &items)
{
    std::ostringstream out;
    for (const T &item : items) {
        if constexpr (std::is_same_v<T, int>)
            out << item << ' ';
        else if constexpr (std::is_same_v<T, CellChange>)
            out << item.oldRow << ',' << item.newRow << ',' << item.oldColumn << ','
                << item.newColumn << ' ';
        else
            out << item.first << ',' << item.second << ' ';
    }
    return out.str();
}

// What differs between two diffs, in words; empty when they agree.
std::string difference(const TableDiff &a, const TableDiff &b)
{
    std::ostringstream out;
    const auto check = [&](const char *what, const std::string &x, const std::string &y) {
        if (x != y)
            out << what << ": " << x << " vs " << y << '\n';
    };
    check("end", std::to_string(static_cast<int>(a.end)), std::to_string(static_cast<int>(b.end)));
    // A diff that did not finish is compared by its end alone; the other fields are looked at only
    // when both sides are Done.
    if (a.end != DiffEnd::Done || b.end != DiffEnd::Done)
        return out.str();
    check("header rows", std::to_string(a.oldHeaderRow) + "/" + std::to_string(a.newHeaderRow),
            std::to_string(b.oldHeaderRow) + "/" + std::to_string(b.newHeaderRow));
    // The blanks between the numbers keep neighbouring counts from running together, as 1 and 12
    // would with 11 and 2.
    const auto counts = [](const DiffCounts &c) {
        return std::to_string(c.matched) + " " + std::to_string(c.changedRows) + " "
                + std::to_string(c.changedCells) + " " + std::to_string(c.added) + " "
                + std::to_string(c.removed) + " " + std::to_string(c.blankKeys) + " "
                + std::to_string(c.duplicateKeys);
    };
    check("counts", counts(a.counts), counts(b.counts));
    check("paired columns", listed(a.pairedColumns), listed(b.pairedColumns));
    check("added columns", listed(a.addedColumns), listed(b.addedColumns));
    check("removed columns", listed(a.removedColumns), listed(b.removedColumns));
    check("changes", listed(a.changes), listed(b.changes));
    check("changed rows", listed(a.changedRows), listed(b.changedRows));
    check("added", listed(a.added), listed(b.added));
    check("removed", listed(a.removed), listed(b.removed));
    return out.str();
}

// The brackets make empty cells and spaces at the ends of a text visible in a failure message.
std::string dump(const Table &table)
{
    std::ostringstream out;
    for (const auto &row : testing::rowsOf(table)) {
        for (const auto &cell : row)
            out << '[' << cell << ']';
        out << '\n';
    }
    return out.str();
}

// "姓名" and " 姓名" are equal once trimmed, so a table can hold a repeated header that is not
// repeated letter by letter.
const std::vector<std::string> Headers { "编号", "姓名", " 姓名", "金额", "日期", "备注", "" };
// Texts the switches fold together or apart, blanks, and spaces at the ends.
const std::vector<std::string> Values { "", "1", "01", "1.0", "a", "A", "ａ", " a", "甲", "甲 ",
    "2024/1/5", "2024年1月5日", "乙丙" };
// Ten texts for up to nine rows make repeated keys common. "甲 乙" and "甲乙" differ only by an inner
// space, and "" and " " are both blank.
const std::vector<std::string> KeyValues { "", " ", "1", "01", "a", "A", "ａ", "甲", "甲 乙",
    "甲乙" };

// The list must not be empty: both bounds of the distribution are included, and size() - 1 would
// wrap round to a huge index.
std::string pick(std::mt19937 &random, const std::vector<std::string> &from)
{
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

// Draws 0 to 99, so 0 percent is never true and 100 percent is always true.
bool chance(std::mt19937 &random, int percent)
{
    return std::uniform_int_distribution<int>(0, 99)(random) < percent;
}

// A version of a table: a few data columns in random order (some headers repeated or empty), the
// key columns somewhere among them, sometimes a line above the headers, sometimes the row tags.
Table randomVersion(std::mt19937 &random, bool twoKeys, bool rowTags)
{
    std::vector<std::string> headers;
    const int dataColumns = std::uniform_int_distribution<int>(0, 4)(random);
    for (int at = 0; at < dataColumns; ++at)
        headers.push_back(pick(random, Headers));
    // The upper bound is size() itself, not size() - 1, so a key column can also land behind the
    // last column, and an empty header list is fine.
    const auto insertAt = [&](const std::string &header) {
        const auto place = std::uniform_int_distribution<std::size_t>(0, headers.size())(random);
        headers.insert(headers.begin() + static_cast<std::ptrdiff_t>(place), header);
    };
    // In about 3 of 100 tables the key header is left out, so the outcome for a missing header is
    // compared as well. Otherwise half of the tables spell it with extra spaces. The two versions
    // draw this independently and can differ.
    if (!chance(random, 3))
        insertAt(chance(random, 50) ? "身份证号" : " 身份 证号");
    if (twoKeys && !chance(random, 3))
        insertAt("工号");
    Rows rows;
    // This row has one cell whatever the width of the table, and it moves the headers from row 0
    // to row 1, so the header row has to be searched for.
    if (chance(random, 15))
        rows.push_back({ "二〇二四年名单" });
    rows.push_back(headers);
    const int dataRows = std::uniform_int_distribution<int>(0, 9)(random);
    for (int row = 0; row < dataRows; ++row) {
        std::vector<std::string> cells;
        // Both spellings of the first key header must be named here; a key column missed by this
        // test would be filled from Values and match far less often.
        for (const std::string &header : headers)
            cells.push_back(header == "身份证号" || header == " 身份 证号" || header == "工号"
                            ? pick(random, KeyValues)
                            : pick(random, Values));
        rows.push_back(cells);
    }
    // The tags go in last, in front of every row, so they shift all columns by one. The title goes
    // to row 0, even when that is the line above the headers.
    if (rowTags) {
        for (std::size_t row = 0; row < rows.size(); ++row)
            rows[row].insert(rows[row].begin(),
                    row == 0 ? std::string(RowTagTitle) : rowTag(0, static_cast<int>(row)));
    }
    return tableFromRows(rows);
}

// The fast diff gives exactly what the plain loops give, on thousands of small random pairs:
// repeated and empty keys, spaces inside keys, columns added, removed, repeated and moved, one key
// or two, a line above the headers, the row tags of a source table, and every switch.
TEST(TableDiff, AgreesWithPlainLoopsOnRandomTables)
{
    // The fixed seed gives the same tables on each run with the same standard library, so a
    // reported round can be repeated.
    std::mt19937 random(20261218);
    for (int round = 0; round < 6000; ++round) {
        const bool twoKeys = chance(random, 40);
        const bool rowTags = chance(random, 50);
        const Table oldTable = randomVersion(random, twoKeys, false);
        // Both versions agree on the number of keys, but only the new one can carry row tags, like
        // an imported source table.
        const Table newTable = randomVersion(random, twoKeys, rowTags);
        ComparisonOptions options;
        for (bool *on : options.switches())
            *on = chance(random, 30);
        // An empty second key means that rows are paired by the first key alone.
        const DiffKeys keys { "身份证号", twoKeys ? "工号" : "" };
        // A side is built from the address of its table, so both tables have to live until the two
        // diffs are done.
        const DiffSide oldSide { &oldTable, false };
        const DiffSide newSide { &newTable, rowTags };
        const TableDiff fast = diffTables(oldSide, newSide, keys, options);
        const TableDiff plain = oracle::diffTables(oldSide, newSide, keys, options);
        const std::string found = difference(fast, plain);
        ASSERT_TRUE(found.empty()) << "round " << round << ":\n"
                                   << found << "old:\n"
                                   << dump(oldTable) << "new:\n"
                                   << dump(newTable);
    }
}

// Large enough for the cell comparison to run on several cores: the parts join in row order.
// The keys are distinct, so a map finds each partner.
TEST(TableDiff, ChangesOfParallelPartsJoinInRowOrder)
{
    std::mt19937 random(7);
    const int rowCount = 70000;
    std::vector<int> order(rowCount);
    // The keys are 0 to 69999, each used once. The old table holds them in rising order, the new
    // one in shuffled order.
    for (int at = 0; at < rowCount; ++at)
        order[static_cast<std::size_t>(at)] = at;
    std::shuffle(order.begin(), order.end(), random);
    Rows oldRows { { "身份证号", "姓名", "金额" } };
    for (int row = 0; row < rowCount; ++row)
        oldRows.push_back(
                { std::to_string(row), "甲" + std::to_string(row % 7), std::to_string(row % 5) });
    Rows newRows { { "临时序号", "姓名", "身份证号", "金额", "电话" } };
    // About 2 rows in 100 get an amount one higher, modulo 5. The result always differs from the
    // old amount: for key 4 the old value is 4 and the new one is (4 + 1) % 5 = 0. Names never
    // change.
    for (const int key : order)
        newRows.push_back({ "A", "甲" + std::to_string(key % 7), std::to_string(key),
                std::to_string((key + (chance(random, 2) ? 1 : 0)) % 5), "" });
    const Table oldTable = tableFromRows(oldRows);
    const Table newTable = tableFromRows(newRows);
    const TableDiff diff
            = diffTables({ &oldTable, false }, { &newTable, true }, { "身份证号", "" }, {});
    std::vector<CellChange> expected;
    for (int newRow = 1; newRow < newTable.rowCount(); ++newRow) {
        // Key k stands in old row k + 1 because row 0 holds the headers, so the partner follows
        // from the key without a search. Key 0, for instance, is in old row 1.
        const int oldRow = std::stoi(std::string(newTable.cellText(newRow, 2))) + 1;
        // The amount is column 2 in the old table and column 3 in the new one. Walking the new
        // rows upwards gives the expected changes in new-row order, which the joined parts must
        // match.
        if (oldTable.cellText(oldRow, 2) != newTable.cellText(newRow, 3))
            expected.push_back({ oldRow, newRow, 2, 3 });
    }
    EXPECT_EQ(listed(diff.changes), listed(expected));
    EXPECT_EQ(diff.counts.matched, rowCount);
    // Guards against a run in which no amount was shifted, where two empty lists would agree and
    // prove nothing.
    EXPECT_GT(diff.counts.changedRows, 0);
}

// One hand-made pair with its expected answer. The first key is "号" in each case and is therefore
// not a field.
struct DiffCase
{
    const char *name;
    Rows oldRows;
    Rows newRows;
    // Empty when the rows are paired by "号" alone.
    std::string key2;
    ComparisonOptions options;
    // Filled in the order matched, changedRows, changedCells, added, removed, blankKeys,
    // duplicateKeys. In CellsTrimmedNotStripped, 2, 1, 1 means two pairs, of which one row differs
    // in one cell: " 甲乙 " equals "甲乙" after trimming, but "甲 乙" keeps its inner space.
    DiffCounts counts;
    // Rows of the new table.
    std::vector<int> added;
    // Rows of the old table.
    std::vector<int> removed;
};

// Hand-made pairs whose answers are known, for the rules the random tables rarely isolate.
TEST(TableDiff, WorkedCases)
{
    ComparisonOptions ignoreCase;
    ignoreCase.ignoreCase = true;
    ComparisonOptions byValue;
    byValue.numbersByValue = true;
    // In RepeatedKeyPairsInOrder the key 1 occurs twice in the old table and three times in the
    // new one: first pairs with first, second with second, and new row 3 is left as added. The
    // repeated key counts once. In BothKeysMustBeEqual, (1, 7) and (1, 8) do not pair, giving one
    // removed and one added row, while the row with both keys blank on each side gives 2 blank
    // keys.
    const std::vector<DiffCase> cases {
        { "RepeatedKeyPairsInOrder", { { "号", "名" }, { "1", "甲" }, { "1", "乙" } },
                { { "号", "名" }, { "1", "甲" }, { "1", "乙" }, { "1", "丙" } }, "", {},
                { 2, 0, 0, 1, 0, 0, 1 }, { 3 }, {} },
        { "EmptyKeysTakeNoPart", { { "号", "名" }, { "", "甲" }, { " ", "乙" } },
                { { "号", "名" }, { "", "丙" } }, "", {}, { 0, 0, 0, 0, 0, 3, 0 }, {}, {} },
        { "CellsTrimmedNotStripped", { { "号", "名" }, { "1", " 甲乙 " }, { "2", "甲乙" } },
                { { "号", "名" }, { "1", "甲乙" }, { "2", "甲 乙" } }, "", {},
                { 2, 1, 1, 0, 0, 0, 0 }, {}, {} },
        { "IgnoreCaseOnKeysAndCells", { { "号", "名" }, { "a", "x" } },
                { { "号", "名" }, { "A", "X" } }, "", ignoreCase, { 1, 0, 0, 0, 0, 0, 0 }, {}, {} },
        { "NumbersAsShownUnlessByValue", { { "号", "金额" }, { "1", "1.0" } },
                { { "号", "金额" }, { "1", "1" } }, "", {}, { 1, 1, 1, 0, 0, 0, 0 }, {}, {} },
        { "NumbersByValue", { { "号", "金额" }, { "1", "1.0" } },
                { { "号", "金额" }, { "1", "1" } }, "", byValue, { 1, 0, 0, 0, 0, 0, 0 }, {}, {} },
        { "BothKeysMustBeEqual", { { "号", "工号", "名" }, { "1", "7", "甲" }, { "", "", "乙" } },
                { { "工号", "号", "名" }, { "8", "1", "甲" }, { "", "", "丙" } }, "工号", {},
                { 0, 0, 0, 1, 1, 2, 0 }, { 1 }, { 1 } },
        { "OneOfTwoKeysEmptyStillTakesPart", { { "号", "工号" }, { "", "7" } },
                { { "号", "工号" }, { "", "7" } }, "工号", {}, { 1, 0, 0, 0, 0, 0, 0 }, {}, {} },
        { "RemovedRowsOfARepeatedKey", { { "号" }, { "1" }, { "1" }, { "2" } },
                { { "号" }, { "1" } }, "", {}, { 1, 0, 0, 0, 2, 0, 1 }, {}, { 2, 3 } },
    };
    for (const DiffCase &each : cases) {
        SCOPED_TRACE(each.name);
        const Table oldTable = tableFromRows(each.oldRows);
        const Table newTable = tableFromRows(each.newRows);
        const TableDiff diff = diffTables(
                { &oldTable, false }, { &newTable, false }, { "号", each.key2 }, each.options);
        // The counts and lists mean something only for a finished diff, so another end stops the
        // test here.
        ASSERT_EQ(diff.end, DiffEnd::Done);
        const DiffCounts &c = diff.counts;
        const DiffCounts &e = each.counts;
        EXPECT_EQ(c.matched, e.matched);
        EXPECT_EQ(c.changedRows, e.changedRows);
        EXPECT_EQ(c.changedCells, e.changedCells);
        EXPECT_EQ(c.added, e.added);
        EXPECT_EQ(c.removed, e.removed);
        EXPECT_EQ(c.blankKeys, e.blankKeys);
        EXPECT_EQ(c.duplicateKeys, e.duplicateKeys);
        EXPECT_EQ(diff.added, each.added);
        EXPECT_EQ(diff.removed, each.removed);
    }
}

// Columns pair by their trimmed header text; the row tags and the key columns are never data.
TEST(TableDiff, ColumnsPairByHeaderAndSkipTagsAndKeys)
{
    const Table oldTable
            = tableFromRows({ { "姓名", "号", "旧列", "金额" }, { "甲", "1", "x", "5" } });
    const Table newTable = tableFromRows(
            { { "临时序号", " 金额 ", "号", "新列", "姓名" }, { "A2", "6", "1", "y", "甲" } });
    const TableDiff diff = diffTables({ &oldTable, false }, { &newTable, true }, { "号", "" }, {});
    ASSERT_EQ(diff.end, DiffEnd::Done);
    // Pairs are (old column, new column) in the order of the new table: 金额 is 3 and 1, 姓名 is 0 and
    // 4. Column 0 of the new table holds the tags and is left out, as is 号 on both sides.
    EXPECT_EQ(diff.pairedColumns, (std::vector<std::pair<int, int>> { { 3, 1 }, { 0, 4 } }));
    EXPECT_EQ(diff.addedColumns, std::vector<int> { 3 });
    EXPECT_EQ(diff.removedColumns, std::vector<int> { 2 });
    // 姓名 is equal, so the only change is 金额 from 5 to 6.
    ASSERT_EQ(diff.changes.size(), 1u);
    EXPECT_EQ(diff.changes[0].oldColumn, 3);
    EXPECT_EQ(diff.changes[0].newColumn, 1);
}

TEST(TableDiff, MissingHeaderAndStop)
{
    const Table withKey = tableFromRows({ { "号" }, { "1" } });
    const Table without = tableFromRows({ { "名" }, { "1" } });
    EXPECT_EQ(diffTables({ &without, false }, { &withKey, false }, { "号", "" }, {}).end,
            DiffEnd::OldHeaderMissing);
    EXPECT_EQ(diffTables({ &withKey, false }, { &without, false }, { "号", "" }, {}).end,
            DiffEnd::NewHeaderMissing);
    // The second key is missing in both tables, and the answer names the old one, so the old side
    // is judged first.
    EXPECT_EQ(diffTables({ &withKey, false }, { &withKey, false }, { "号", "名" }, {}).end,
            DiffEnd::OldHeaderMissing);
    Rows rows { { "号" } };
    for (int row = 0; row < 20000; ++row)
        rows.push_back({ std::to_string(row) });
    const Table big = tableFromRows(rows);
    // The callback answers false whenever it is asked, so the diff has to ask at least once within
    // 20000 rows and then give up.
    const TableDiff stopped
            = diffTables({ &big, false }, { &big, false }, { "号", "" }, {}, [] { return false; });
    EXPECT_EQ(stopped.end, DiffEnd::Stopped);
    EXPECT_TRUE(stopped.changes.empty());
}

}   // namespace
}   // namespace veltrana

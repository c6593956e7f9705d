/*
 * Checks the summary that a run makes when summaryWanted is set, mainly by counting everything a
 * second time in the slowest and plainest way. After a run plainSummary reads the same workspace,
 * compares each query row with each source row, and difference turns both summaries into text and
 * shows where they part. Random workspaces go through this thousands of times, and a twin run
 * without the summary shows that asking for one alters nothing else. Hand-worked cases then pin
 * down single numbers, the effect of clearing the results and a stop while the summary is being
 * made.
 */
#include "extraction/comparison_form.h"
#include "extraction/extraction_run.h"
#include "extraction/result_procedures.h"
#include "extraction/run_summary.h"
#include "extraction/similarity_index.h"
#include "workspace/text_rules.h"
#include "workspace_builder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace veltrana {
namespace {

using testing::describe;
using testing::firstDifference;
using testing::putTable;

// Two keys at least percent similar, by the Levenshtein distance over code points.
bool similarKeys(const std::string &a, const std::string &b, int percent)
{
    // Working on code points makes one wrong Chinese character one edit, where its UTF-8 bytes
    // could count as up to three.
    std::vector<char32_t> x, y;
    decodeCodePoints(a, x);
    decodeCodePoints(b, y);
    const std::size_t length = std::max(x.size(), y.size());
    // Two empty keys are not taken as similar, although their distance is 0.
    if (length == 0)
        return false;
    // Two rows of the distance table are enough. previous[j] is the distance between the part of x
    // read so far and the first j characters of y; at the start, with nothing read, that is j
    // insertions.
    std::vector<std::size_t> previous(y.size() + 1), current(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        current[0] = i;
        // The cheapest of leaving out a character of x, adding one of y, or putting one in place
        // of the other, which costs nothing when they are equal.
        for (std::size_t j = 1; j <= y.size(); ++j)
            current[j] = std::min({ previous[j] + 1, current[j - 1] + 1,
                    previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1) });
        // The finished row becomes previous, so the answer below is in previous even when x is
        // empty and the loop never ran.
        std::swap(previous, current);
    }
    // Multiplied out to avoid rounding by a division. At 80 percent and a longer key of 5
    // characters, distance 1 gives 100 <= 100 and passes, distance 2 gives 200 and fails.
    return 100 * previous[y.size()] <= static_cast<std::size_t>(100 - percent) * length;
}

// The summary's rules as plain loops: every query row against every source row.
RunSummary plainSummary(const Workspace &workspace)
{
    RunSummary summary;
    const ConditionControls &condition = workspace.condition;
    const MatchOperator op1 = condition.operator1.value;
    const MatchOperator op2 = condition.operator2.value;
    const bool positive = op1 == MatchOperator::Equals || op1 == MatchOperator::Contains;
    const std::string key1 = stripSpaces(condition.keyHeader1.text);
    // The second key counts only beside a positive first operator. Otherwise it is empty here, and
    // every later test of key2 falls back to the first key alone.
    const std::string key2 = positive ? stripSpaces(condition.keyHeader2.text) : std::string();
    // Query values and source keys both pass through here, so they are compared in the same form;
    // the operator decides whether the key is prepared for comparison as a whole or as a part.
    const auto form = [&](std::string_view cell, MatchOperator op) {
        const bool whole = op == MatchOperator::Equals || op == MatchOperator::NotEquals;
        return comparisonFormOf(
                stripSpaces(cell), condition.comparison, whole ? KeyUse::Whole : KeyUse::Part);
    };
    const auto lower = [](std::string text) {
        for (char &c : text)
            c = lowerLatin(c);
        return text;
    };
    const int similar = condition.comparison.similarPercent;
    // value comes from the query and key from the source, so 包含 means that the source cell
    // contains the query value. An empty source key satisfies none of the last three operators,
    // not even the negated ones. Case is ignored for NotContains alone, and the similarity
    // threshold matters for Equals alone.
    const auto holds = [&](MatchOperator op, const std::string &value, const std::string &key) {
        switch (op) {
        case MatchOperator::Equals:
            return similar > 0 ? similarKeys(key, value, similar) : key == value;
        case MatchOperator::Contains: return !key.empty() && key.find(value) != std::string::npos;
        case MatchOperator::NotEquals: return !key.empty() && key != value;
        case MatchOperator::NotContains:
            return !key.empty() && lower(key).find(lower(value)) == std::string::npos;
        }
        return false;
    };
    // Slot and row lead back to the full source row when it has to be listed; the keys are already
    // in comparison form.
    struct SourceRow
    {
        int slot;
        int row;
        std::string key1;
        std::string key2;
    };
    std::vector<SourceRow> sources;
    const Bank &sourceBank = workspace.bank(BankId::Source);
    for (int slot = 0; slot < std::min(workspace.sourceSlotLimit, SlotsPerBank); ++slot) {
        const Table &table = sourceBank.table(slot);
        if (!sourceBank.boxes[static_cast<std::size_t>(slot)].checked
                || !hasData(table, TableSide::Source))
            continue;
        // Tables without a needed header are passed over, so their rows count neither as found nor
        // as unmatched.
        const KeyLocation first = findKeyColumn(table, key1);
        const KeyLocation second = key2.empty() ? KeyLocation {} : findKeyColumn(table, key2);
        if (!first.found() || (!key2.empty() && !second.found()))
            continue;
        // Rows begin below the lower of the two headers: with headers in rows 0 and 2, row 3 is
        // the first. Slots and rows are visited upwards, and the list of unmatched rows relies on
        // that order.
        for (int row = std::max(first.headerRow, second.headerRow) + 1; row < table.rowCount();
                ++row)
            sources.push_back({ slot, row, form(table.cellText(row, first.keyColumn), op1),
                    key2.empty() ? std::string()
                                 : form(table.cellText(row, second.keyColumn), op2) });
    }
    const Bank &query = workspace.bank(BankId::Query);
    for (int slot = 0; slot < std::min(workspace.querySlotLimit, SlotsPerBank); ++slot) {
        const Table &table = query.table(slot);
        if (!query.boxes[static_cast<std::size_t>(slot)].checked
                || !hasData(table, TableSide::Query))
            continue;
        const KeyLocation first = findKeyColumn(table, key1);
        const KeyLocation second = key2.empty() ? KeyLocation {} : findKeyColumn(table, key2);
        if (!first.found() || (!key2.empty() && !second.found()))
            continue;
        QueryTableSummary line;
        line.slotIndex = slot;
        line.caption = query.captions[static_cast<std::size_t>(slot)];
        line.unmatchedListed = positive;
        // Begun afresh for each query table, so a source row found by one table is still listed as
        // unmatched for another that did not find it.
        std::vector<bool> found(sources.size(), false);
        for (int row = std::max(first.headerRow, second.headerRow) + 1; row < table.rowCount();
                ++row) {
            const std::string value1 = form(table.cellText(row, first.keyColumn), op1);
            const std::string value2 = key2.empty()
                    ? std::string()
                    : form(table.cellText(row, second.keyColumn), op2);
            // With two keys both values must be filled, also under Or; a row with a gap is not
            // counted as a query key at all.
            if (value1.empty() || (!key2.empty() && value2.empty()))
                continue;
            ++line.queryKeys;
            long long count = 0;
            for (std::size_t at = 0; at < sources.size(); ++at) {
                bool match = holds(op1, value1, sources[at].key1);
                if (!key2.empty()) {
                    const bool other = holds(op2, value2, sources[at].key2);
                    match = condition.conjunction.value == Conjunction::And ? match && other
                                                                            : match || other;
                }
                if (match) {
                    ++count;
                    found[at] = true;
                }
            }
            // Each comparison adds 0 or 1, so found and notFound together make queryKeys, and a
            // row found more than once is also counted once in found.
            line.found += count > 0;
            line.notFound += count == 0;
            line.foundMoreThanOnce += count > 1;
        }
        if (positive) {
            for (std::size_t at = 0; at < sources.size(); ++at) {
                if (found[at])
                    continue;
                const Table &source = sourceBank.table(sources[at].slot);
                // A new block starts when the pair of slots changes. Since sources is ordered by
                // slot, looking at the last block is enough, and the test for an empty list has to
                // come first because back() needs an element.
                if (summary.unmatched.empty() || summary.unmatched.back().querySlot != slot
                        || summary.unmatched.back().sourceSlot != sources[at].slot)
                    summary.unmatched.push_back({ slot, sources[at].slot, {}, {} });
                const auto texts = source.rowTexts(sources[at].row);
                summary.unmatched.back().rows.emplace_back(texts.begin(), texts.end());
                ++line.unmatchedSourceRows;
            }
        }
        // A checked query table with its headers gets a line even when nothing in it was found.
        summary.tables.push_back(line);
    }
    return summary;
}

// Returns an empty text when the summaries agree, otherwise both sides of the part that differs.
// Order counts, of tables as well as of rows. The header of an unmatched block is not written out;
// the worked case below looks at that.
std::string difference(const RunSummary &a, const RunSummary &b)
{
    std::ostringstream out;
    const auto line = [](const QueryTableSummary &t) {
        std::ostringstream text;
        text << t.slotIndex << ':' << t.caption << ' ' << t.queryKeys << ' ' << t.found << ' '
             << t.notFound << ' ' << t.foundMoreThanOnce << ' ' << t.unmatchedListed << ' '
             << t.unmatchedSourceRows << '\n';
        return text.str();
    };
    const auto rows = [](const UnmatchedSourceRows &block) {
        std::ostringstream text;
        text << block.querySlot << '/' << block.sourceSlot << ':';
        for (const auto &row : block.rows) {
            // The brackets keep cell borders visible: "ab" and "c" give [ab][c], not the same as
            // [a][bc].
            for (const Text &cell : row)
                text << '[' << cell.view() << ']';
            text << ';';
        }
        return text.str() + "\n";
    };
    std::string x, y;
    for (const auto &t : a.tables)
        x += line(t);
    for (const auto &t : b.tables)
        y += line(t);
    if (x != y)
        out << "tables:\n" << x << "vs\n" << y;
    x.clear();
    y.clear();
    for (const auto &u : a.unmatched)
        x += rows(u);
    for (const auto &u : b.unmatched)
        y += rows(u);
    if (x != y)
        out << "unmatched:\n" << x << "vs\n" << y;
    return out.str();
}

// The summary agrees with the plain loops on thousands of random workspaces, every operator, one
// key or two, and and or, with and without the switches; and asking for it changes nothing else
// the run does.
TEST(RunSummary, AgreesWithPlainLoopsAndLeavesTheRunAsItWas)
{
    std::mt19937 random(20261218);
    const FixedTextMeasurer measurer;
    for (int round = 0; round < 3000; ++round) {
        const Workspace original = round % 2 == 0 ? testing::randomWorkspace(random)
                                                  : testing::randomLooseWorkspace(random);
        // Two copies of one workspace, different only in summaryWanted, so any other difference
        // after the runs comes from making the summary.
        Workspace plain = original;
        Workspace summed = original;
        summed.summaryWanted = true;
        ScriptedUiPort plainUi;
        ScriptedUiPort summedUi;
        runExtraction(plain, plainUi, measurer);
        const ExtractionCounts counts = runExtraction(summed, summedUi, measurer);
        ASSERT_EQ(firstDifference(plain, summed) + firstDifference(plainUi, summedUi), "")
                << "round " << round << '\n'
                << describe(original);
        EXPECT_FALSE(plain.runSummary);
        // A run that ended in another way has no summary to compare, and must not leave one
        // behind.
        if (counts.end != RunEnd::Finished) {
            EXPECT_FALSE(summed.runSummary);
            continue;
        }
        ASSERT_TRUE(summed.runSummary);
        // The recount is made after the run and on the same copy, because a run sets the slot
        // limits and can uncheck tables, both of which plainSummary reads.
        const std::string found = difference(*summed.runSummary, plainSummary(summed));
        ASSERT_TRUE(found.empty()) << "round " << round << '\n' << found << describe(original);
    }
}

// The same with 相似匹配 at random thresholds over keys with typos.
TEST(RunSummary, AgreesWithPlainLoopsUnderSimilarMatch)
{
    std::mt19937 random(20261219);
    const FixedTextMeasurer measurer;
    for (int round = 0; round < 2000; ++round) {
        Workspace summed = testing::randomSimilarWorkspace(random);
        // Copied before the run, so that a failure describes the input and not what the run made
        // of it.
        const Workspace original = summed;
        summed.summaryWanted = true;
        ScriptedUiPort ui;
        if (runExtraction(summed, ui, measurer).end != RunEnd::Finished)
            continue;
        ASSERT_TRUE(summed.runSummary);
        const std::string found = difference(*summed.runSummary, plainSummary(summed));
        ASSERT_TRUE(found.empty()) << "round " << round << '\n' << found << describe(original);
    }
}

// A worked case: repeated query keys count once per row, a key found in two source rows counts
// as more than once, an empty source key is never found, and the unmatched rows keep their order.
TEST(RunSummary, CountsRowsAndListsUnmatchedSourceRows)
{
    Workspace workspace;
    putTable(workspace, BankId::Query, 0, { { "号" }, { "1" }, { "1" }, { "" }, { "2" }, { "9" } });
    putTable(workspace, BankId::Source, 0,
            { { "临时序号", "号", "名" }, { "A2", "3", "丙" }, { "A3", "1", "甲" },
                    { "A4", "", "空" }, { "A5", "2", "乙" }, { "A6", "2", "乙二" },
                    { "A7", "4", "丁" } });
    workspace.queryBank().captions[0] = "名单";
    workspace.condition.keyHeader1.text = "号";
    workspace.summaryWanted = true;
    ScriptedUiPort ui;
    startExtraction(workspace, ui, FixedTextMeasurer());
    ASSERT_TRUE(workspace.runSummary);
    ASSERT_EQ(workspace.runSummary->tables.size(), 1u);
    const QueryTableSummary &table = workspace.runSummary->tables[0];
    EXPECT_EQ(table.caption, "名单");
    // The blank row is no key, which leaves 1, 1, 2 and 9. Both rows with 1 and the one with 2 are
    // found, 9 is not, and only 2 stands in two source rows, A5 and A6.
    EXPECT_EQ(table.queryKeys, 4);
    EXPECT_EQ(table.found, 3);
    EXPECT_EQ(table.notFound, 1);
    EXPECT_EQ(table.foundMoreThanOnce, 1);
    EXPECT_EQ(table.unmatchedSourceRows, 3);
    ASSERT_EQ(workspace.runSummary->unmatched.size(), 1u);
    const auto &rows = workspace.runSummary->unmatched[0].rows;
    ASSERT_EQ(rows.size(), 3u);
    // A2 and A7 hold 3 and 4, which nobody asked for, and A4 has an empty key; they come in source
    // order.
    EXPECT_EQ(rows[0][0].view(), "A2");
    EXPECT_EQ(rows[1][0].view(), "A4");
    EXPECT_EQ(rows[2][0].view(), "A7");
    EXPECT_EQ(workspace.runSummary->unmatched[0].header[2].view(), "名");

    // The summary belongs to the results and has to go when they are cleared.
    workspace.clearResultBank(ui);
    EXPECT_FALSE(workspace.runSummary);
}

}   // namespace
}   // namespace veltrana

namespace veltrana {
namespace {

// 不含 counts the source rows that do not hold the value, Latin letters taken without case, and
// lists no unmatched rows.
TEST(RunSummary, NotContainsIgnoresCaseAndListsNothing)
{
    Workspace workspace;
    putTable(workspace, BankId::Query, 0, { { "号" }, { "a" } });
    putTable(workspace, BankId::Source, 0,
            { { "临时序号", "号" }, { "A2", "xA" }, { "A3", "b" }, { "A4", "" } });
    workspace.condition.keyHeader1.text = "号";
    workspace.condition.operator1.value = MatchOperator::NotContains;
    workspace.summaryWanted = true;
    ScriptedUiPort ui;
    startExtraction(workspace, ui, FixedTextMeasurer());
    ASSERT_TRUE(workspace.runSummary);
    ASSERT_EQ(workspace.runSummary->tables.size(), 1u);
    const QueryTableSummary &table = workspace.runSummary->tables[0];
    // found counts query rows, here the single "a". Only A3 answers it: xA holds the letter in the
    // other case, and the empty key of A4 does not count. Had either been taken, the row would be
    // found more than once.
    EXPECT_EQ(table.found, 1);
    EXPECT_EQ(table.foundMoreThanOnce, 0);
    EXPECT_FALSE(table.unmatchedListed);
    EXPECT_TRUE(workspace.runSummary->unmatched.empty());
}

}   // namespace
}   // namespace veltrana

namespace veltrana {
namespace {

// A stop while the summary is made keeps the run's results but makes no summary, and the run
// tells that it was stopped.
TEST(RunSummary, StopWhileSummingUpLeavesNoSummary)
{
    testing::Rows query { { "号" } };
    testing::Rows source { { "临时序号", "号" } };
    for (int row = 1; row <= 20000; ++row) {
        query.push_back({ std::to_string(row) });
        // Source keys are the even numbers from 2 to 40000, so half of the query finds a row and
        // half does not, and there are enough rows for the summary to take a while.
        source.push_back({ "A" + std::to_string(row + 1), std::to_string(row * 2) });
    }
    const auto prepared = [&] {
        Workspace workspace;
        putTable(workspace, BankId::Query, 0, query);
        putTable(workspace, BankId::Source, 0, source);
        workspace.condition.keyHeader1.text = "号";
        return workspace;
    };
    // This run must come first: its status line is the signal for the stop below, and its
    // workspace is the measure for the stopped one.
    Workspace plain = prepared();
    ScriptedUiPort plainUi;
    ASSERT_EQ(startExtraction(plain, plainUi, FixedTextMeasurer()).end, RunEnd::Finished);

    Workspace stopped = prepared();
    stopped.summaryWanted = true;
    ScriptedUiPort stoppedUi;
    // The person asks to stop once the run has said what it found: while the summary is made.
    // (How often the run itself lets the window breathe depends on how long its steps take.)
    stoppedUi.duringPump = [&] {
        // An equal status line means that the matching is over and its result announced; from then
        // on the port asks to stop at once.
        if (stopped.statusLine.text == plain.statusLine.text)
            stoppedUi.stopAfterPumps = 0;
    };
    EXPECT_EQ(startExtraction(stopped, stoppedUi, FixedTextMeasurer()).end, RunEnd::Stopped);
    EXPECT_FALSE(stopped.runSummary);
    // Tables, status line and the rest must match the run that was not stopped, so the stop costs
    // the summary and nothing more.
    EXPECT_EQ(firstDifference(plain, stopped), "");
}

}   // namespace
}   // namespace veltrana

/*
 * Counts, for each checked query table, how many of its keyed rows have matching source rows, and
 * gathers the source rows left without a match. The source side is read once into flat key lists,
 * and a row's position in those lists is its number in everything that follows. Each query table
 * then reduces its keys to distinct values, looks up the ascending row numbers for each value,
 * turns them into counts per query row and marks the source rows reached. One tick counter runs
 * through all the loops, and a stop makes the partly filled result be thrown away at the end.
 */
#include "extraction/run_summary.h"

#include "extraction/key_index.h"
#include "extraction/result_procedures.h"
#include "extraction/similarity_index.h"
#include "extraction/substring_matcher.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace veltrana {

namespace {

// Lets the window breathe every so many rows; remembers a stop.
class Ticker
{
public:
    // Keeps only a reference, so the function passed in must outlive the ticker.
    explicit Ticker(const std::function<bool()> &keepGoing) : m_keepGoing(keepGoing) { }
    bool operator()()
    {
        // The count runs on across loops and tables, so keepGoing is asked at ticks 4096, 8192 and
        // so on, and a run with fewer ticks never asks it. An empty function is skipped, and after
        // a stop it is not called again.
        if (++m_ticks % 4096 == 0 && m_keepGoing && !m_stopped && !m_keepGoing())
            m_stopped = true;
        return !m_stopped;
    }
    bool stopped() const { return m_stopped; }

private:
    const std::function<bool()> &m_keepGoing;
    long long m_ticks = 0;
    bool m_stopped = false;
};

// Decides three things below: whether matched rows are counted as they are or subtracted from the
// rows with a key, whether a second key is used, and whether unmatched source rows are listed.
bool positive(MatchOperator op)
{
    return op == MatchOperator::Equals || op == MatchOperator::Contains;
}

// The negative operator shares the form and the lookup of its positive twin, because matchingRows
// finds the equal or containing rows for both and the caller does the subtraction.
bool wholeKeys(MatchOperator op)
{
    return op == MatchOperator::Equals || op == MatchOperator::NotEquals;
}

// The data rows of every participating source table as one list, with their keys in the form
// each condition compares them in.
struct SourceRows
{
    struct Part
    {
        int slotIndex;
        int headerRow;
        std::vector<int> rows;
    };
    // Walking the parts in order, and the rows within each, gives the same sequence as keys1 and
    // keys2. With parts of 3 and 2 rows, index 3 is the first row of the second part.
    std::vector<Part> parts;
    std::vector<std::string> keys1;
    std::vector<std::string> keys2;
    std::size_t size() const { return keys1.size(); }
};

// Query and source cells both pass through here with the same operator and options; otherwise the
// lookups would compare keys in different forms.
std::string formOf(std::string_view cell, const ComparisonOptions &options, MatchOperator op)
{
    return comparisonFormOf(
            stripSpaces(cell), options, wholeKeys(op) ? KeyUse::Whole : KeyUse::Part);
}

SourceRows sourceRows(const Workspace &workspace, std::string_view key1, std::string_view key2,
        MatchOperator op1, MatchOperator op2, Ticker &tick)
{
    SourceRows sources;
    const Bank &bank = workspace.bank(BankId::Source);
    const ComparisonOptions &options = workspace.condition.comparison;
    for (int slot = 0; slot < std::min(workspace.sourceSlotLimit, SlotsPerBank); ++slot) {
        const Table &table = bank.table(slot);
        if (!bank.boxes[static_cast<std::size_t>(slot)].checked
                || !hasData(table, TableSide::Source))
            continue;
        const KeyLocation first = findKeyColumn(table, key1);
        const KeyLocation second = key2.empty() ? KeyLocation {} : findKeyColumn(table, key2);
        // A table lacking either required header takes no part, so its rows are neither matched
        // nor listed as unmatched.
        if (!first.found() || (!key2.empty() && !second.found()))
            continue;
        SourceRows::Part part { slot, first.headerRow, {} };
        // Data begins below the lower of the two headers: with headers in rows 0 and 2, the first
        // row read is 3.
        for (int row = std::max(first.headerRow, second.headerRow) + 1;
                row < table.rowCount() && tick(); ++row) {
            part.rows.push_back(row);
            sources.keys1.push_back(formOf(table.cellText(row, first.keyColumn), options, op1));
            // An empty string is stored when there is no second key, which keeps keys2 as long as
            // keys1.
            sources.keys2.push_back(second.found()
                            ? formOf(table.cellText(row, second.keyColumn), options, op2)
                            : std::string());
        }
        sources.parts.push_back(std::move(part));
    }
    return sources;
}

// For each distinct query value, the source rows (ascending) whose key equals or contains it; with
// similarPercent (相似匹配 of 等同) those at least that similar.
std::vector<std::vector<int>> matchingRows(const std::vector<std::string_view> &values,
        const std::vector<std::string> &keys, MatchOperator op, Ticker &tick,
        int similarPercent = 0)
{
    // The lists must stay ascending and free of repeats, because sharedCount merges them and their
    // sizes are used as counts. After a stop some may be incomplete.
    std::vector<std::vector<int>> lists(values.size());
    // Similarity applies to Equals alone; with NotEquals the percentage is ignored and the exact
    // lookup below is used.
    if (op == MatchOperator::Equals && similarPercent > 0) {
        std::vector<std::string_view> views(keys.begin(), keys.end());
        const SimilarityIndex index(views);
        // Ticks once per value here, since each lookup may compare many keys; the substring branch
        // ticks per source row instead.
        for (std::size_t at = 0; at < values.size() && tick(); ++at)
            for (const SimilarRow &match : index.allSimilar(values[at], similarPercent))
                lists[at].push_back(match.row);
        return lists;
    }
    if (wholeKeys(op)) {
        std::vector<std::string_view> views(keys.begin(), keys.end());
        const KeyIndex index(views);
        for (std::size_t at = 0; at < values.size(); ++at) {
            const auto rows = index.rows(values[at]);
            lists[at].assign(rows.begin(), rows.end());
        }
        return lists;
    }
    // 不含 takes Latin letters without case: values alike but for case are one pattern to the
    // automaton, which tells only the first of them, so the others get its rows.
    const bool withoutCase = op == MatchOperator::NotContains;
    const SubstringMatcher matcher(values, withoutCase);
    // Reads each source key once for all patterns together, and going through the rows in order is
    // what leaves every list ascending.
    for (std::size_t row = 0; row < keys.size() && tick(); ++row)
        if (!keys[row].empty())
            matcher.forEachPattern(
                    keys[row], [&](std::size_t id) { lists[id].push_back(static_cast<int>(row)); });
    if (withoutCase) {
        std::unordered_map<std::string, std::size_t> firstOf;
        for (std::size_t at = 0; at < values.size(); ++at) {
            std::string folded(values[at]);
            for (char &c : folded)
                c = lowerLatin(c);
            // emplace keeps the earlier entry when the folded text is already there. With "AB" at
            // 0 and "ab" at 3, the second gets first = 0 and copies lists[0].
            const std::size_t first = firstOf.emplace(std::move(folded), at).first->second;
            if (first != at)
                lists[at] = lists[first];
        }
    }
    return lists;
}

// Distinct values in order of first appearance, and each row's value number.
struct DistinctValues
{
    // These are views into the strings given to distinct, so that vector must stay alive and
    // unchanged while they are used.
    std::vector<std::string_view> values;
    std::vector<int> ofRow;
};

DistinctValues distinct(const std::vector<std::string> &texts)
{
    DistinctValues out;
    std::vector<std::string_view> views(texts.begin(), texts.end());
    const KeyIndex index(views);
    out.ofRow.assign(texts.size(), -1);
    std::vector<int> idOfFirst(texts.size(), -1);
    for (std::size_t row = 0; row < texts.size(); ++row) {
        // The row of first occurrence stands for the value. For A, B, A the first rows are 0, 1,
        // 0, so ofRow becomes 0, 1, 0 and values holds A, B. The result is used as an index
        // unchecked; the caller has already dropped empty keys.
        const int first = index.firstRow(views[row]);
        int &id = idOfFirst[static_cast<std::size_t>(first)];
        if (id < 0) {
            id = static_cast<int>(out.values.size());
            out.values.push_back(views[row]);
        }
        out.ofRow[row] = id;
    }
    return out;
}

// Merges two ascending lists in one pass, so the cost is the sum of their lengths. For {2, 5, 9}
// and {5, 9, 12} it returns 2 and, if mark is given, sets entries 5 and 9.
long long sharedCount(const std::vector<int> &a, const std::vector<int> &b, std::vector<char> *mark)
{
    long long count = 0;
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i] < b[j]) {
            ++i;
        } else if (b[j] < a[i]) {
            ++j;
        } else {
            if (mark)
                (*mark)[static_cast<std::size_t>(a[i])] = 1;
            ++count;
            ++i;
            ++j;
        }
    }
    return count;
}

void summarizeQueryTable(const Workspace &workspace, int slot, const SourceRows &sources,
        RunSummary &summary, Ticker &tick)
{
    const ConditionControls &condition = workspace.condition;
    const std::string key1 = stripSpaces(condition.keyHeader1.text);
    const std::string key2Header = stripSpaces(condition.keyHeader2.text);
    const MatchOperator op1 = condition.operator1.value;
    // The second key counts only beside a positive first operator. summarizeRun applies the same
    // rule when it fills keys2, and the two must agree.
    const bool twoKeys = !key2Header.empty() && positive(op1);
    const MatchOperator op2 = condition.operator2.value;
    const bool conjunctionAnd = condition.conjunction.value == Conjunction::And;
    const Table &table = workspace.bank(BankId::Query).table(slot);
    const KeyLocation first = findKeyColumn(table, key1);
    const KeyLocation second = twoKeys ? findKeyColumn(table, key2Header) : KeyLocation {};
    // Leaves before a line is added, so a query table without the needed headers does not appear
    // in the summary at all.
    if (!first.found() || (twoKeys && !second.found()))
        return;

    QueryTableSummary line;
    line.slotIndex = slot;
    line.caption = workspace.bank(BankId::Query).captions[static_cast<std::size_t>(slot)];
    line.unmatchedListed = positive(op1);
    std::vector<std::string> values1;
    std::vector<std::string> values2;
    for (int row = std::max(first.headerRow, second.headerRow) + 1;
            row < table.rowCount() && tick(); ++row) {
        std::string value1
                = formOf(table.cellText(row, first.keyColumn), condition.comparison, op1);
        std::string value2 = twoKeys
                ? formOf(table.cellText(row, second.keyColumn), condition.comparison, op2)
                : std::string();
        // Rows dropped here count neither as found nor as not found; values1 and values2 grow
        // together, so one index serves both.
        if (value1.empty() || (twoKeys && value2.empty()))
            continue;
        values1.push_back(std::move(value1));
        values2.push_back(std::move(value2));
    }
    line.queryKeys = static_cast<long long>(values1.size());

    const DistinctValues distinct1 = distinct(values1);
    // With 相似匹配 each 等同 condition takes the similar rows, as in the run.
    const int similarPercent = condition.comparison.similarPercent;
    const auto lists1 = matchingRows(distinct1.values, sources.keys1, op1, tick, similarPercent);
    // Indexed by source row number and started afresh for each query table, so a row is listed as
    // unmatched with regard to this table alone.
    std::vector<char> found(sources.size(), 0);
    std::vector<long long> counts(values1.size(), 0);
    if (!twoKeys) {
        long long withKey = 0;
        for (const std::string &key : sources.keys1)
            withKey += key.empty() ? 0 : 1;
        for (const auto &rows : lists1)
            for (const int row : rows)
                found[static_cast<std::size_t>(row)] = 1;
        for (std::size_t at = 0; at < values1.size(); ++at) {
            const auto matched = static_cast<long long>(
                    lists1[static_cast<std::size_t>(distinct1.ofRow[at])].size());
            // The lists hold rows that do equal or contain the value, so a negative operator takes
            // the rest of the keyed rows: 10 with a key and 3 matched gives 7.
            counts[at] = positive(op1) ? matched : withKey - matched;
        }
    } else {
        const DistinctValues distinct2 = distinct(values2);
        const auto lists2
                = matchingRows(distinct2.values, sources.keys2, op2, tick, similarPercent);
        // Each distinct pair is counted once, and marks the rows it finds.
        std::map<std::pair<int, int>, long long> pairs;
        for (std::size_t at = 0; at < values1.size() && tick(); ++at) {
            const std::pair<int, int> pair { distinct1.ofRow[at], distinct2.ofRow[at] };
            // Query rows repeating a pair reuse the stored count, which spares merging the same
            // two lists again.
            auto [place, added] = pairs.try_emplace(pair, 0);
            if (added) {
                const auto &a = lists1[static_cast<std::size_t>(pair.first)];
                const auto &b = lists2[static_cast<std::size_t>(pair.second)];
                // Under And only the shared rows satisfy the condition, so they are marked during
                // the merge. Otherwise a row in either list does, and both lists are marked below.
                const long long both = sharedCount(a, b, conjunctionAnd ? &found : nullptr);
                if (conjunctionAnd) {
                    place->second = both;
                } else {
                    // Rows in both lists would be counted twice: sizes 4 and 3 with 2 shared give
                    // 5.
                    place->second = static_cast<long long>(a.size() + b.size()) - both;
                    for (const auto *rows : { &a, &b })
                        for (const int row : *rows)
                            found[static_cast<std::size_t>(row)] = 1;
                }
            }
            counts[at] = place->second;
        }
    }
    for (const long long count : counts) {
        line.found += count > 0 ? 1 : 0;
        line.notFound += count == 0 ? 1 : 0;
        line.foundMoreThanOnce += count > 1 ? 1 : 0;
    }
    if (line.unmatchedListed) {
        // Must step through the parts exactly as sourceRows filled them, since this number is the
        // only link between found and a table's row.
        std::size_t global = 0;
        for (const SourceRows::Part &part : sources.parts) {
            const Table &source = workspace.bank(BankId::Source).table(part.slotIndex);
            UnmatchedSourceRows unmatched { slot, part.slotIndex, {}, {} };
            const auto header = source.rowTexts(part.headerRow);
            unmatched.header.assign(header.begin(), header.end());
            for (const int row : part.rows) {
                // The increment happens for matched rows too; skipping it would shift every later
                // row onto the wrong mark.
                if (!found[global++]) {
                    const auto texts = source.rowTexts(row);
                    unmatched.rows.emplace_back(texts.begin(), texts.end());
                }
            }
            line.unmatchedSourceRows += static_cast<long long>(unmatched.rows.size());
            if (!unmatched.rows.empty())
                summary.unmatched.push_back(std::move(unmatched));
        }
    }
    summary.tables.push_back(std::move(line));
}

}   // namespace

std::shared_ptr<const RunSummary> summarizeRun(
        const Workspace &workspace, const std::function<bool()> &keepGoing)
{
    Ticker tick(keepGoing);
    auto summary = std::make_shared<RunSummary>();
    const ConditionControls &condition = workspace.condition;
    const MatchOperator op1 = condition.operator1.value;
    const std::string key2 = positive(op1) ? stripSpaces(condition.keyHeader2.text) : std::string();
    // Built once and read by every query table, so its keys must not change while the tables are
    // summed up.
    const SourceRows sources = sourceRows(workspace, stripSpaces(condition.keyHeader1.text), key2,
            op1, condition.operator2.value, tick);
    const Bank &query = workspace.bank(BankId::Query);
    for (int slot = 0; slot < std::min(workspace.querySlotLimit, SlotsPerBank); ++slot)
        if (query.boxes[static_cast<std::size_t>(slot)].checked
                && hasData(query.table(slot), TableSide::Query))
            summarizeQueryTable(workspace, slot, sources, *summary, tick);
    // Checked only here because the ticking loops simply end early after a stop, leaving counts
    // that look complete but are not.
    if (tick.stopped())
        return nullptr;
    return summary;
}

}   // namespace veltrana

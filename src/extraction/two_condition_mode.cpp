#include "extraction/extraction_texts.h"
#include "extraction/first_match.h"
#include "extraction/list_filler.h"
#include "extraction/lookups_ahead.h"
#include "extraction/run_context.h"
#include "extraction/similarity_scores.h"
#include "extraction/substring_matcher.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace veltrana {

namespace {

// The second condition offers 等同 and 包含 only; anything but 包含 compares for equality.
bool holds(MatchOperator op, std::string_view key, std::string_view value)
{
    if (op != MatchOperator::Contains)
        return key == value;
    return !key.empty() && key.find(value) != std::string_view::npos;
}

KeyUse keyUseFor(MatchOperator op)
{
    return op == MatchOperator::Contains ? KeyUse::Part : KeyUse::Whole;
}

// The pairs of one query table: value 1 and value 2 of each row below the first header row; a key
// cell stays one value even when it holds line breaks, so the pairs stay aligned.
struct ValuePairs
{
    std::vector<std::string> first;
    std::vector<std::string> second;
};

// The rows of one source table that satisfy one condition, found through an index or an
// automaton built once for the values of that side.
class SideLookup
{
public:
    SideLookup(RunContext &context, const SourceVisit &source, int column, MatchOperator op,
            const std::vector<std::string> &values)
        : m_keys(context.keyColumn(source.slotIndex, column, keyUseFor(op))),
          m_op(op)
    {
        if (op != MatchOperator::Contains) {
            if (context.options.similarPercent > 0) {
                m_similar = &context.similarityIndex(source.slotIndex, column);
                m_threshold = context.options.similarPercent;
            } else {
                m_index = &context.keyIndex(source.slotIndex, column);
            }
            return;
        }
        for (int row = 0; row < m_keys.rowCount(); ++row)
            if (!m_keys.key(row).empty())
                m_nonEmpty.push_back(row);
        std::vector<std::string_view> patterns(values.begin(), values.end());
        const SubstringMatcher matcher(patterns, false);
        std::unordered_map<std::string_view, int> idOf;
        for (std::size_t position = 0; position < patterns.size(); ++position)
            if (!patterns[position].empty())
                idOf.emplace(patterns[position], static_cast<int>(position));
        m_patternOf = std::move(idOf);
        m_rows.resize(patterns.size());
        for (int row = 0; row < m_keys.rowCount(); ++row) {
            if (!context.tick(texts::StatusSearching))
                break;
            matcher.forEachPattern(m_keys.key(row),
                    [&](int id) { m_rows[static_cast<std::size_t>(id)].push_back(row); });
        }
    }

    std::span<const int> rows(std::string_view value) const
    {
        if (m_op != MatchOperator::Contains)
            return m_index->rows(value);
        if (value.empty())
            return m_nonEmpty;
        const auto found = m_patternOf.find(value);
        if (found == m_patternOf.end())
            return {};
        return m_rows[static_cast<std::size_t>(found->second)];
    }
    bool test(int row, std::string_view value) const { return holds(m_op, m_keys.key(row), value); }

    // With 相似匹配 a 等同 condition compares by similarity.
    bool similar() const { return m_similar != nullptr; }
    // The rows meeting the condition, ascending, each with its score: a similar row's own, an
    // exact one's 1.
    std::vector<SimilarRow> scoredRows(std::string_view value) const
    {
        if (m_similar)
            return m_similar->allSimilar(value, m_threshold);
        std::vector<SimilarRow> scored;
        for (const int row : rows(value))
            scored.push_back(exactly(row));
        return scored;
    }
    static SimilarRow exactly(int row) { return { row, 0, 1 }; }

private:
    const KeyColumn &m_keys;
    MatchOperator m_op;
    const KeyIndex *m_index = nullptr;
    const SimilarityIndex *m_similar = nullptr;
    int m_threshold = 0;
    std::vector<int> m_nonEmpty;
    std::unordered_map<std::string_view, int> m_patternOf;
    std::vector<std::vector<int>> m_rows;
};

std::vector<int> matchingRows(const SideLookup &side1, const SideLookup &side2,
        std::string_view value1, std::string_view value2, bool conjunctionAnd)
{
    const std::span<const int> rows1 = side1.rows(value1);
    const std::span<const int> rows2 = side2.rows(value2);
    std::vector<int> rows;
    if (conjunctionAnd) {
        if (rows1.size() <= rows2.size()) {
            for (const int row : rows1)
                if (side2.test(row, value2))
                    rows.push_back(row);
        } else {
            for (const int row : rows2)
                if (side1.test(row, value1))
                    rows.push_back(row);
        }
        return rows;
    }
    rows.reserve(rows1.size() + rows2.size());
    std::set_union(
            rows1.begin(), rows1.end(), rows2.begin(), rows2.end(), std::back_inserter(rows));
    return rows;
}

const SimilarRow &lessSimilar(const SimilarRow &a, const SimilarRow &b)
{
    return b.moreSimilarThan(a) ? a : b;
}

const SimilarRow &moreSimilar(const SimilarRow &a, const SimilarRow &b)
{
    return b.moreSimilarThan(a) ? b : a;
}

// With 相似匹配 the rows that meet both conditions ("and") or either ("or"), ascending, each with
// its score: under "and" the lower of its two, under "or" the higher of those it meets.
std::vector<SimilarRow> scoredMatchingRows(const SideLookup &side1, const SideLookup &side2,
        std::string_view value1, std::string_view value2, bool conjunctionAnd)
{
    std::vector<SimilarRow> rows;
    if (conjunctionAnd && side1.similar() != side2.similar()) {
        // A similar side and a containing one: the similar rows whose other key holds the value.
        const bool firstSimilar = side1.similar();
        const SideLookup &other = firstSimilar ? side2 : side1;
        const std::string_view otherValue = firstSimilar ? value2 : value1;
        for (const SimilarRow &match :
                (firstSimilar ? side1 : side2).scoredRows(firstSimilar ? value1 : value2))
            if (other.test(match.row, otherValue))
                rows.push_back(match);
        return rows;
    }
    const std::vector<SimilarRow> rows1 = side1.scoredRows(value1);
    const std::vector<SimilarRow> rows2 = side2.scoredRows(value2);
    std::size_t at1 = 0;
    std::size_t at2 = 0;
    while (at1 < rows1.size() || at2 < rows2.size()) {
        const bool take1
                = at2 == rows2.size() || (at1 < rows1.size() && rows1[at1].row < rows2[at2].row);
        const bool take2
                = at1 == rows1.size() || (at2 < rows2.size() && rows2[at2].row < rows1[at1].row);
        if (take1) {
            if (!conjunctionAnd)
                rows.push_back(rows1[at1]);
            ++at1;
        } else if (take2) {
            if (!conjunctionAnd)
                rows.push_back(rows2[at2]);
            ++at2;
        } else {
            rows.push_back(conjunctionAnd ? lessSimilar(rows1[at1], rows2[at2])
                                          : moreSimilar(rows1[at1], rows2[at2]));
            ++at1;
            ++at2;
        }
    }
    return rows;
}

// 等同 and 等同 with 相似匹配: every value pair is answered by the most similar row of all the
// tables, the earliest (in slot order, then row order) of equally similar ones, which takes every
// table's keys: a table without a key header stops the run at the first pair.
void runMostSimilarPairs(RunContext &context, int slotIndex, const ValuePairs &pairs,
        bool conjunctionAnd, const ValueForms &forms1, const ValueForms &forms2)
{
    Table &result = context.workspace.resultTable(slotIndex);
    const std::vector<SourceVisit> sources = context.participatingSources(true);
    const bool everyTableHasHeaders = sources.empty() || sources.back().headerFound;
    std::vector<std::unique_ptr<SideLookup>> firstSides;
    std::vector<std::unique_ptr<SideLookup>> secondSides;
    if (everyTableHasHeaders) {
        for (const SourceVisit &source : sources) {
            firstSides.push_back(std::make_unique<SideLookup>(
                    context, source, source.key1.keyColumn, MatchOperator::Equals, forms1.all()));
            secondSides.push_back(std::make_unique<SideLookup>(
                    context, source, source.key2.keyColumn, MatchOperator::Equals, forms2.all()));
        }
    }
    // The most similar row of every pair is found ahead on every core: the table it stands in,
    // or -1, and the row.
    using Best = std::pair<int, SimilarRow>;
    LookupsAhead<Best> mostSimilar(context, pairs.first.size(), [&](std::size_t position) {
        Best best { -1, {} };
        if (pairs.first[position].empty() && pairs.second[position].empty())
            return best;   // a blank pair is never looked up
        for (std::size_t table = 0; table < firstSides.size(); ++table)
            for (const SimilarRow &match : scoredMatchingRows(*firstSides[table],
                         *secondSides[table], forms1[position], forms2[position], conjunctionAnd))
                if (best.first < 0 || match.moreSimilarThan(best.second))
                    best = { static_cast<int>(table), match };
        return best;
    });
    SimilarityScores scores;
    std::size_t bestOf = pairs.first.size();
    int bestVisit = -1;
    SimilarRow best;
    fillFirstMatches(
            context, result, sources, pairs.first.size(),
            [&](std::size_t position) {
                // Each lookup may take a while: the window breathes before each one.
                context.breathe(texts::StatusSearching);
                return pairs.first[position].empty() && pairs.second[position].empty();
            },
            [&](std::size_t visit, std::size_t position) {
                if (firstSides.empty())
                    return -1;
                // The first visit of a pair finds its answer among all the tables.
                if (bestOf != position) {
                    bestOf = position;
                    std::tie(bestVisit, best) = mostSimilar.at(position);
                }
                if (bestVisit != static_cast<int>(visit))
                    return -1;
                scores.set(static_cast<int>(position) + 1, best);
                return best.row;
            },
            [&](int row, const SourceVisit &last, std::size_t position) {
                result.setCell(row, last.key1.keyColumn, Text(pairs.first[position]));
                result.setCell(row, last.key2.keyColumn, Text(pairs.second[position]));
            },
            texts::StatusEmptyNotCountedPairs, &scores);
}

void runFirstMatch(RunContext &context, int slotIndex, const ValuePairs &pairs, bool conjunctionAnd)
{
    Workspace &workspace = context.workspace;
    Table &result = workspace.resultTable(slotIndex);
    const std::vector<SourceVisit> sources = context.participatingSources(true);
    const ValueForms forms1(pairs.first, context.options, KeyUse::Whole);
    const ValueForms forms2(pairs.second, context.options, KeyUse::Whole);
    if (context.options.similarPercent > 0) {
        runMostSimilarPairs(context, slotIndex, pairs, conjunctionAnd, forms1, forms2);
        return;
    }

    // Per source table: one index over both keys for "and", one per key for "or".
    std::vector<std::unique_ptr<CompositeKeys>> composites;
    std::vector<std::unique_ptr<KeyIndex>> pairIndexes;
    std::vector<const KeyIndex *> firstIndexes;
    std::vector<const KeyIndex *> secondIndexes;
    for (const SourceVisit &source : sources) {
        if (!source.headerFound)
            break;
        if (conjunctionAnd) {
            composites.push_back(std::make_unique<CompositeKeys>(
                    context.keyColumn(source.slotIndex, source.key1.keyColumn).keys(),
                    context.keyColumn(source.slotIndex, source.key2.keyColumn).keys()));
            pairIndexes.push_back(std::make_unique<KeyIndex>(composites.back()->keys()));
        } else {
            firstIndexes.push_back(&context.keyIndex(source.slotIndex, source.key1.keyColumn));
            secondIndexes.push_back(&context.keyIndex(source.slotIndex, source.key2.keyColumn));
        }
    }

    fillFirstMatches(
            context, result, sources, pairs.first.size(),
            [&](std::size_t position) {
                return pairs.first[position].empty() && pairs.second[position].empty();
            },
            [&](std::size_t visit, std::size_t position) {
                const std::string &value1 = forms1[position];
                const std::string &value2 = forms2[position];
                if (conjunctionAnd)
                    return pairIndexes[visit]->firstRow(CompositeKeys::compose(value1, value2));
                const int first = firstIndexes[visit]->firstRow(value1);
                const int second = secondIndexes[visit]->firstRow(value2);
                return first < 0 ? second : second < 0 ? first : std::min(first, second);
            },
            [&](int row, const SourceVisit &last, std::size_t position) {
                result.setCell(row, last.key1.keyColumn, Text(pairs.first[position]));
                result.setCell(row, last.key2.keyColumn, Text(pairs.second[position]));
            },
            texts::StatusEmptyNotCountedPairs);
}

void runAllMatches(RunContext &context, int slotIndex, const ValuePairs &pairs, bool conjunctionAnd)
{
    Workspace &workspace = context.workspace;
    Table &result = workspace.resultTable(slotIndex);
    const ListVisits visits = listVisits(context, true);
    const std::size_t searched = searchedValues(context, visits, pairs.first.size(), result);
    const MatchOperator op1 = workspace.condition.operator1.value;
    const MatchOperator op2 = workspace.condition.operator2.value;

    // The values in the form each side compares them in; emptiness is the same in both forms.
    const ValueForms forms1(pairs.first, context.options, keyUseFor(op1));
    const ValueForms forms2(pairs.second, context.options, keyUseFor(op2));
    std::vector<std::unique_ptr<SideLookup>> firstSides;
    std::vector<std::unique_ptr<SideLookup>> secondSides;
    if (searched > 0) {
        for (const SourceVisit &source : visits.sources) {
            firstSides.push_back(std::make_unique<SideLookup>(
                    context, source, source.key1.keyColumn, op1, forms1.all()));
            secondSides.push_back(std::make_unique<SideLookup>(
                    context, source, source.key2.keyColumn, op2, forms2.all()));
        }
    }
    const bool similar = context.options.similarPercent > 0
            && (op1 != MatchOperator::Contains || op2 != MatchOperator::Contains);
    SimilarityScores scores;
    int nextRow = 1;
    // With 相似匹配 the rows of every pair in every table are found ahead on every core.
    LookupsAhead<std::vector<std::vector<SimilarRow>>> similarRows(
            context, searched, [&](std::size_t position) {
                std::vector<std::vector<SimilarRow>> found;
                if (forms1[position].empty() && forms2[position].empty())
                    return found;   // a blank pair is never looked up
                for (std::size_t visit = 0; visit < firstSides.size(); ++visit)
                    found.push_back(scoredMatchingRows(*firstSides[visit], *secondSides[visit],
                            forms1[position], forms2[position], conjunctionAnd));
                return found;
            });
    ListFiller filler(result, ListFiller::Growth::ResizeToRows);
    for (std::size_t position = 0; position < searched; ++position) {
        if (!context.tick(texts::StatusSearching))
            break;
        const std::string &value1 = forms1[position];
        const std::string &value2 = forms2[position];
        if (value1.empty() && value2.empty())
            continue;
        // Each similarity lookup may take a while: the window breathes before each pair.
        if (similar && !context.breathe(texts::StatusSearching))
            break;
        if (!similar) {
            for (std::size_t visit = 0; visit < visits.sources.size(); ++visit)
                filler.addGroup(*visits.sources[visit].table,
                        matchingRows(*firstSides[visit], *secondSides[visit], value1, value2,
                                conjunctionAnd));
            continue;
        }
        addSimilarGroups(filler, visits.sources, similarRows.at(position), scores, nextRow);
    }
    finishAllMatches(context, result, filler, similar ? &scores : nullptr);
}

}   // namespace

// Two key columns joined by and/or: the first match per query row for 等同/等同, otherwise every
// match as a plain list.
void runTwoConditionMode(RunContext &context, int slotIndex, ExtractionMode mode)
{
    Workspace &workspace = context.workspace;
    const Table &query = workspace.queryTable(slotIndex);
    Table &result = workspace.resultTable(slotIndex);
    result.setRowCount(query.rowCount());
    const KeyLocation first = findKeyColumn(query, context.key1);
    const KeyLocation second = findKeyColumn(query, context.key2);
    if (!queryKeyFound(context, first.found() ? second : first))
        return;
    ValuePairs pairs;
    pairs.first = buildQueryValueList(query, first, false);
    pairs.second = buildQueryValueList(query, { first.headerRow, second.keyColumn }, false);
    context.setStatus(texts::StatusSearching);

    const bool conjunctionAnd = workspace.condition.conjunction.value == Conjunction::And;
    if (mode == ExtractionMode::FirstPairMatch)
        runFirstMatch(context, slotIndex, pairs, conjunctionAnd);
    else
        runAllMatches(context, slotIndex, pairs, conjunctionAnd);
}

}   // namespace veltrana

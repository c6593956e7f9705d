/*
 * Extracts every source row that matches the query values into a plain list, one mode matching
 * whole keys, equal or similar, and the other matching parts of keys. Both take their tables from
 * listVisits and let searchedValues set up the header and say how many values to search. Matching
 * rows are first collected as groups in a ListFiller, value by value and then table by table, and
 * reach the result table only when it is filled. Tidying, extra columns and the status line
 * follow, since they work on the finished rows.
 */
#include "extraction/extraction_texts.h"
#include "extraction/list_filler.h"
#include "extraction/lookups_ahead.h"
#include "extraction/run_context.h"
#include "extraction/substring_matcher.h"

#include "workspace/text_rules.h"
#include <memory>

#include <unordered_map>

namespace veltrana {

// Every source row whose key equals a query value, value by value, then slot by slot; with
// 相似匹配 every row at least as similar as the threshold, in row order.
void runAllEqualMode(RunContext &context, int slotIndex)
{
    const auto read = beginSearch(context, slotIndex);
    if (!read)
        return;
    const std::vector<std::string> &values = *read;
    const ValueForms forms(values, context.options, KeyUse::Whole);
    Table &result = context.workspace.resultTable(slotIndex);

    const ListVisits visits = listVisits(context, false);
    const std::size_t searched = searchedValues(context, visits, values.size(), result);
    // 0 asks for equal keys through KeyIndex; anything above it switches the whole run to
    // similarity lookups.
    const int threshold = context.options.similarPercent;
    SimilarityScores scores;
    int nextRow = 1;
    // With 相似匹配 the similar rows of every value in every table are found ahead on every core.
    std::vector<const SimilarityIndex *> similar;
    // The indexes are fetched before any lookup starts, because the lookups run on several threads
    // and may only read. They stand in the order of visits.sources, so that found[visit] belongs
    // to sources[visit].
    if (threshold > 0 && searched > 0)
        for (const SourceVisit &source : visits.sources)
            similar.push_back(&context.similarityIndex(source.slotIndex, source.key1.keyColumn));
    LookupsAhead<std::vector<std::vector<SimilarRow>>> similarRows(
            context, searched, [&](std::size_t value) {
                std::vector<std::vector<SimilarRow>> found;
                if (!values[value].empty())
                    for (const SimilarityIndex *index : similar)
                        found.push_back(index->allSimilar(forms[value], threshold));
                return found;
            });
    ListFiller filler(result, ListFiller::Growth::ResizeToRows);
    // A stop only ends the collecting: the groups gathered so far are still written by
    // finishAllMatches.
    for (std::size_t value = 0; value < searched; ++value) {
        if (!context.tick(texts::StatusSearching))
            break;
        if (values[value].empty())
            continue;
        // Each similarity lookup may take a while: the window breathes before each value.
        if (threshold > 0 && !context.breathe(texts::StatusSearching))
            break;
        if (threshold > 0) {
            // nextRow runs on across values and tables, in step with the rows the filler will
            // write: if the first value finds 3 rows they take 1 to 3, and the next value starts
            // at 4.
            addSimilarGroups(filler, visits.sources, similarRows.at(value), scores, nextRow);
            continue;
        }
        for (const SourceVisit &source : visits.sources) {
            const KeyIndex &index = context.keyIndex(source.slotIndex, source.key1.keyColumn);
            // The group is a view of the rows inside the index and not a copy, so the index must
            // stay in place until the filler has written them.
            filler.addGroup(*source.table, index.rows(forms[value]));
        }
    }
    finishAllMatches(context, result, filler, threshold > 0 ? &scores : nullptr);
}

// Every source row whose key contains a query value (or an additions line), value by value, then
// slot by slot; a row found twice stays once.
void runContainmentMode(RunContext &context, int slotIndex)
{
    Workspace &workspace = context.workspace;
    auto read = beginSearch(context, slotIndex);
    if (!read)
        return;
    std::vector<std::string> values = std::move(*read);
    Table &result = workspace.resultTable(slotIndex);
    // Additions lines go after the query's own values, so their rows come later in the list. They
    // must be in before the forms are made, as patterns and positions are counted over both.
    if (workspace.condition.additions.checked && !workspace.additionsList.empty())
        appendLines(values, stripSpaces(workspace.additionsList));

    const ListVisits visits = listVisits(context, false);
    const std::size_t searched = searchedValues(context, visits, values.size(), result);

    // One automaton over the distinct values; per source table, the rows each value is found in.
    const ValueForms forms(values, context.options, KeyUse::Part);
    std::vector<std::string_view> patterns(
            forms.all().begin(), forms.all().begin() + static_cast<long>(searched));
    const std::unique_ptr<SubstringMatcher> automaton = context.buildWhileBreathing(
            [&patterns] { return std::make_unique<SubstringMatcher>(patterns, false); });
    const SubstringMatcher &matcher = *automaton;
    // For each value, the position of the first value with the same form, or -1 for an empty form:
    // the forms "ab", "" and "ab" give 0, -1, 0. Repeated values thus share the rows collected
    // under the first.
    std::vector<int> patternOf(searched, -1);
    {
        std::unordered_map<std::string_view, int> firstPosition;
        for (std::size_t value = 0; value < searched; ++value) {
            context.tick(texts::StatusSearching);   // a stop is heard by the search below
            if (!patterns[value].empty())
                patternOf[value] = firstPosition.emplace(patterns[value], static_cast<int>(value))
                                           .first->second;
        }
    }
    std::vector<std::vector<std::vector<int>>> found(visits.sources.size());
    for (std::size_t visit = 0; visit < visits.sources.size() && !matcher.empty(); ++visit) {
        const SourceVisit &source = visits.sources[visit];
        const KeyColumn &keys
                = context.keyColumn(source.slotIndex, source.key1.keyColumn, KeyUse::Part);
        auto &rowsOf = found[visit];
        // Sized before the walk, so that a stop at the first row still leaves a list for every
        // value; the collecting loop below reads these lists without checking.
        rowsOf.resize(searched);
        for (int row = 0; row < keys.rowCount(); ++row) {
            if (!context.tick(texts::StatusSearching))
                break;
            matcher.forEachPattern(keys.key(row),
                    [&](int pattern) { rowsOf[static_cast<std::size_t>(pattern)].push_back(row); });
        }
    }

    ListFiller filler(result, ListFiller::Growth::AppendRows);
    for (std::size_t value = 0; value < searched; ++value) {
        // Values with an empty form are passed over before found is read, which matters because
        // found[visit] stays unsized when the matcher is empty.
        if (patternOf[value] < 0)
            continue;
        for (std::size_t visit = 0; visit < visits.sources.size(); ++visit)
            filler.addGroup(*visits.sources[visit].table,
                    found[visit][static_cast<std::size_t>(patternOf[value])]);
    }
    // The total is taken before repeated rows are removed: a key "abc" found by both "ab" and "bc"
    // counts as 2 here, though one row stays.
    context.counts.found += filler.fill(context);
    tidyResult(context, result, RepeatedRows::Remove);
    if (context.counts.found > 0)
        appendRowNumberColumn(result, [&context] { context.tick(texts::StatusSearching); });
    context.setStatus(foundStatus(context.counts.found));
}

void finishAllMatches(
        RunContext &context, Table &result, ListFiller &filler, const SimilarityScores *scores)
{
    const long long slotCount = filler.fill(context);
    if (slotCount > 0) {
        context.counts.found += slotCount;
        // Repeated rows must stay here, as the scores are tied to result row numbers and removing
        // a row would shift those after it.
        tidyResult(context, result, RepeatedRows::Keep);
    }
    // Tests the total of the run and not of this slot: after 5 rows from an earlier slot, a slot
    // without matches still reports 5.
    if (context.counts.found == 0) {
        context.setStatus(texts::StatusNothingFound);
    } else {
        // The answer of tick is dropped, so a stop cannot leave these columns filled only halfway.
        const auto breathe = [&context] { context.tick(texts::StatusSearching); };
        if (scores)
            scores->appendColumn(result, breathe);
        appendRowNumberColumn(result, breathe);
        context.setStatus(foundStatus(context.counts.found));
    }
}

ListVisits listVisits(RunContext &context, bool twoKeys)
{
    ListVisits visits;
    visits.sources = context.participatingSources(twoKeys);
    // Looking at the last visit alone relies on participatingSources ending its list at a table
    // without its header. That visit is removed so that the searches only see tables whose key
    // column is known.
    if (!visits.sources.empty() && !visits.sources.back().headerFound) {
        visits.missingHeader = true;
        visits.sources.pop_back();
    }
    return visits;
}

std::size_t searchedValues(
        RunContext &context, const ListVisits &visits, std::size_t valueCount, Table &result)
{
    if (valueCount == 0)
        return 0;
    // With no table taking part, the result's columns and header are left alone; the callers'
    // loops over the sources then find nothing to visit.
    if (visits.sources.empty() && !visits.missingHeader)
        return valueCount;
    result.setColumnCount(context.resultColumns);
    HeaderCopier header(result);
    const std::size_t searched = visits.missingHeader ? 1 : valueCount;
    // Whether the header is settled is tested between values, so a round over the tables that has
    // begun is completed.
    for (std::size_t value = 0; value < searched && !header.settled(); ++value)
        for (const SourceVisit &source : visits.sources)
            header.visit(source, source.key1.headerRow);
    // The stop comes after the header was copied from the tables before the missing one, so the
    // result still shows it.
    if (visits.missingHeader)
        stopForMissingHeader(context, texts::SourceHeaderMissing);
    return searched;
}

}   // namespace veltrana

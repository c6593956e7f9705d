#include "extraction/extraction_texts.h"
#include "extraction/first_match.h"
#include "extraction/list_filler.h"
#include "extraction/lookups_ahead.h"
#include "extraction/run_context.h"

namespace veltrana {

namespace {

// The most similar row of every participating source table, the earliest (in slot order, then
// row order) of equally similar ones; visit -1 when none is similar enough.
struct MostSimilar
{
    int visit = -1;
    SimilarRow match;
};

MostSimilar mostSimilarOf(
        const std::vector<const SimilarityIndex *> &indexes, std::string_view key, int threshold)
{
    MostSimilar best;
    for (std::size_t visit = 0; visit < indexes.size(); ++visit) {
        const auto found = indexes[visit]->mostSimilar(key, threshold);
        if (found && (best.visit < 0 || found->moreSimilarThan(best.match))) {
            best.visit = static_cast<int>(visit);
            best.match = *found;
        }
    }
    return best;
}

}   // namespace

// For every query value, the first source row (in slot order, then row order) whose key equals
// it, written into the result row of the value's position; a red row repeating the value when
// none has it. With 相似匹配 the most similar row of all the tables answers, which takes every
// table's keys: a table without the key header then stops the run at the first value.
void runEqualityMode(RunContext &context, int slotIndex)
{
    const auto read = beginSearch(context, slotIndex);
    if (!read)
        return;
    const std::vector<std::string> &values = *read;
    const ValueForms forms(values, context.options, KeyUse::Whole);
    Table &result = context.workspace.resultTable(slotIndex);

    const std::vector<SourceVisit> sources = context.participatingSources(false);
    const int threshold = context.options.similarPercent;
    // Exact lookups go through the key indexes, similar ones through the similarity indexes.
    std::vector<const KeyIndex *> indexes;
    if (threshold == 0)
        for (const SourceVisit &source : sources)
            if (source.headerFound)
                indexes.push_back(&context.keyIndex(source.slotIndex, source.key1.keyColumn));
    const bool everyTableHasHeader = sources.empty() || sources.back().headerFound;
    std::vector<const SimilarityIndex *> similar;
    if (threshold > 0 && everyTableHasHeader)
        for (const SourceVisit &source : sources)
            similar.push_back(&context.similarityIndex(source.slotIndex, source.key1.keyColumn));
    SimilarityScores scores;
    // The most similar row of every value is found ahead on every core.
    LookupsAhead<MostSimilar> mostSimilar(context, values.size(), [&](std::size_t position) {
        return values[position].empty() ? MostSimilar {}
                                        : mostSimilarOf(similar, forms[position], threshold);
    });
    std::size_t bestOf = values.size();
    MostSimilar best;
    fillFirstMatches(
            context, result, sources, values.size(),
            [&](std::size_t position) {
                // Each lookup may take a while: the window breathes before each one, and a stop
                // is heard once this value is answered.
                if (threshold > 0)
                    context.breathe(texts::StatusSearching);
                return values[position].empty();
            },
            [&](std::size_t visit, std::size_t position) {
                if (threshold == 0)
                    return indexes[visit]->firstRow(forms[position]);
                if (similar.empty())
                    return -1;
                // The first visit of a value finds its answer among all the tables.
                if (bestOf != position) {
                    best = mostSimilar.at(position);
                    bestOf = position;
                }
                if (best.visit != static_cast<int>(visit))
                    return -1;
                scores.set(static_cast<int>(position) + 1, best.match);
                return best.match.row;
            },
            [&](int row, const SourceVisit &last, std::size_t position) {
                result.setCell(row, last.key1.keyColumn, Text(values[position]));
            },
            texts::StatusEmptyNotCounted, threshold > 0 ? &scores : nullptr);
}

}   // namespace veltrana

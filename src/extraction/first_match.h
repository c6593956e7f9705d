#pragma once

#include "extraction/extraction_texts.h"
#include "extraction/mode_steps.h"
#include "extraction/run_context.h"
#include "extraction/similarity_scores.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// The fill of the modes that answer every query row with its first match: for each of count
// lookups, the source tables are visited in slot order (the header row copied while row 0 is
// vacant) until one finds a row, which is copied into result row position + 1. A lookup no table
// answers leaves a red row repeating the lookup values; a table without the key header stops the
// run there. Then the table is finished and the status line says what was found, ending in
// emptyNote.
//
// blank(position): the lookup has no values (it searches nothing and is not counted).
// find(visit, position): the row of the visited table that answers it, or -1.
// writeValues(row, lastSource, position): writes the lookup values into a red row.
// scores, when given (相似匹配), become the column "相似度" in front of the row numbers.
template <typename Blank, typename Find, typename WriteValues>
void fillFirstMatches(RunContext &context, Table &result, const std::vector<SourceVisit> &sources,
        std::size_t count, Blank blank, Find find, WriteValues writeValues,
        std::string_view emptyNote, const SimilarityScores *scores = nullptr)
{
    const bool endsWithMissingHeader = !sources.empty() && !sources.back().headerFound;
    HeaderCopier header(result);
    bool columnsSet = false;
    for (std::size_t position = 0; position < count; ++position) {
        if (!context.tick(texts::StatusSearching))
            break;
        const int row = static_cast<int>(position) + 1;
        const bool nothingToFind = blank(position);
        int matchSource = -1;
        int matchRow = -1;
        for (std::size_t visit = 0; visit < sources.size(); ++visit) {
            if (!columnsSet) {
                result.setColumnCount(context.resultColumns);
                columnsSet = true;
            }
            const SourceVisit &source = sources[visit];
            if (!source.headerFound)
                break;
            header.visit(source, source.key1.headerRow);
            if (nothingToFind)
                continue;
            const int found = find(visit, position);
            if (found >= 0) {
                matchSource = static_cast<int>(visit);
                matchRow = found;
                break;
            }
        }
        if (matchSource < 0 && endsWithMissingHeader) {
            stopForMissingHeader(context, texts::SourceHeaderMissing);
            break;
        }
        // Lines inside key cells can give more values than the table has rows: it grows.
        if (row >= result.rowCount())
            result.setRowCount(row + 1);
        if (matchSource >= 0) {
            ++context.counts.found;
            result.copyRowTexts(
                    *sources[static_cast<std::size_t>(matchSource)].table, matchRow, row);
            continue;
        }
        if (!nothingToFind)
            ++context.counts.notFound;
        if (!sources.empty())
            writeValues(row, sources.back(), position);
        result.setRangeFormat(row, 0, row, result.columnCount() - 1, { .text = Colours::Red });
    }

    if (context.counts.found > 0) {
        tidyResult(context, result, RepeatedRows::Keep);
        if (scores)
            scores->appendColumn(result, [&context] { context.tick(texts::StatusSearching); });
        appendRowNumberColumn(result, [&context] { context.tick(texts::StatusSearching); });
        context.setStatus(foundStatus(context.counts.found) + std::string(texts::StatusNotFound)
                + std::to_string(context.counts.notFound) + std::string(emptyNote));
    } else {
        context.setStatus(texts::StatusNothingFound);
    }
}

}   // namespace veltrana

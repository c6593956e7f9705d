/*
 * Shared opening and closing steps for the extraction modes. A missing key header sets
 * workspace.abort, which is how the loops that run the modes learn to stop; tidyResult then relies
 * on the rows having been counted already.
 */
#include "extraction/mode_steps.h"

#include "extraction/extraction_texts.h"
#include "extraction/run_context.h"

#include <algorithm>

namespace veltrana {

void stopForMissingHeader(RunContext &context, std::string_view text, HeaderMessage shown)
{
    // Batch mode silences only the message; the abort below is set either way.
    if (shown == HeaderMessage::Always || !context.workspace.batch)
        context.showHeaderMessage(text);
    context.workspace.abort = true;
}

bool queryKeyFound(RunContext &context, KeyLocation location)
{
    if (location.found())
        return true;
    stopForMissingHeader(context, texts::QueryHeaderMissing);
    return false;
}

std::optional<std::vector<std::string>> beginSearch(RunContext &context, int slotIndex)
{
    const Table &query = context.workspace.queryTable(slotIndex);
    context.workspace.resultTable(slotIndex).setRowCount(query.rowCount());
    const KeyLocation queryKey = findKeyColumn(query, context.key1);
    if (!queryKeyFound(context, queryKey))
        return std::nullopt;
    std::vector<std::string> values = buildQueryValueList(query, queryKey);
    context.setStatus(texts::StatusSearching);
    return values;
}

void tidyResult(RunContext &context, Table &result, RepeatedRows repeated)
{
    // Trimming comes first: empty rows at the bottom share an empty tag, so they would be removed
    // as repeats and wrongly lower the found count.
    trimResultTable(result);
    if (repeated == RepeatedRows::Remove) {
        const int removed = removeRepeatedRows(result);
        context.counts.found = std::max(0LL, context.counts.found - removed);
    }
    fitColumnWidths(result, context.measurer, &context.ui);
}

}   // namespace veltrana

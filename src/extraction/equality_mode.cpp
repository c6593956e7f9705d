#include "extraction/extraction_texts.h"
#include "extraction/run_context.h"

namespace veltrana {

// For every query value, the first source row (in slot order, then row order) whose key equals
// it, written into the result row of the value's position; a red row repeating the value when
// none has it.
void runEqualityMode(RunContext &context, int slotIndex)
{
    Workspace &workspace = context.workspace;
    const Table &query = workspace.queryTable(slotIndex);
    Table &result = workspace.resultTable(slotIndex);
    result.setRowCount(query.rowCount());

    const KeyLocation queryKey = findKeyColumn(query, context.key1);
    if (!queryKey.found()) {
        if (!workspace.batch)
            context.showHeaderMessage(texts::QueryHeaderMissing);
        workspace.abort = true;
        return;
    }
    const std::vector<std::string> values = buildQueryValueList(query, queryKey);
    context.setStatus(texts::StatusSearching);

    const std::vector<SourceVisit> sources = context.participatingSources(false);
    std::vector<const KeyIndex *> indexes;
    for (const SourceVisit &source : sources)
        if (source.headerFound)
            indexes.push_back(&context.keyIndex(source.slotIndex, source.key1.keyColumn));
    const bool endsWithMissingHeader = !sources.empty() && !sources.back().headerFound;

    HeaderCopier header(result);
    bool columnsSet = false;
    for (std::size_t position = 0; position < values.size(); ++position) {
        context.tick(texts::StatusSearching);
        const std::string &value = values[position];
        const int row = static_cast<int>(position) + 1;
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
            if (value.empty())
                continue;
            const int found = indexes[visit]->firstRow(value);
            if (found >= 0) {
                matchSource = static_cast<int>(visit);
                matchRow = found;
                break;
            }
        }
        if (matchSource < 0 && endsWithMissingHeader) {
            if (!workspace.batch)
                context.showHeaderMessage(texts::SourceHeaderMissing);
            workspace.abort = true;
            break;
        }
        // Lines inside key cells can give more values than the table has rows: it grows.
        if (row >= result.rowCount())
            result.setRowCount(row + 1);
        if (matchSource >= 0) {
            ++context.counts.found;
            result.copyRowTexts(*sources[static_cast<std::size_t>(matchSource)].table, matchRow, row);
            continue;
        }
        if (!value.empty())
            ++context.counts.notFound;
        if (!sources.empty())
            result.setCell(row, sources.back().key1.keyColumn, Text(value));
        result.setRangeTextColour(row, 0, row, result.columnCount() - 1, Colours::Red);
    }

    if (context.counts.found > 0) {
        trimResultTable(result);
        fitColumnWidths(result, context.measurer, &context.ui);
        appendRowNumberColumn(result);
        context.setStatus(foundStatus(context.counts.found) + std::string(texts::StatusNotFound)
                + std::to_string(context.counts.notFound) + std::string(texts::StatusEmptyNotCounted));
    } else {
        context.setStatus(texts::StatusNothingFound);
    }
}

} // namespace veltrana

#include "extraction/extraction_texts.h"
#include "extraction/first_match.h"
#include "extraction/list_filler.h"
#include "extraction/run_context.h"

namespace veltrana {

// For every query value, the first source row (in slot order, then row order) whose key equals
// it, written into the result row of the value's position; a red row repeating the value when
// none has it.
void runEqualityMode(RunContext &context, int slotIndex)
{
    const auto read = beginSearch(context, slotIndex);
    if (!read)
        return;
    const std::vector<std::string> &values = *read;
    const ValueForms forms(values, context.options, KeyUse::Whole);
    Table &result = context.workspace.resultTable(slotIndex);

    const std::vector<SourceVisit> sources = context.participatingSources(false);
    std::vector<const KeyIndex *> indexes;
    for (const SourceVisit &source : sources)
        if (source.headerFound)
            indexes.push_back(&context.keyIndex(source.slotIndex, source.key1.keyColumn));
    fillFirstMatches(
            context, result, sources, values.size(),
            [&](std::size_t position) { return values[position].empty(); },
            [&](std::size_t visit, std::size_t position) {
                return indexes[visit]->firstRow(forms[position]);
            },
            [&](int row, const SourceVisit &last, std::size_t position) {
                result.setCell(row, last.key1.keyColumn, Text(values[position]));
            },
            texts::StatusEmptyNotCounted);
}

}   // namespace veltrana

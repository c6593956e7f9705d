#include "output/deep_extraction.h"

#include "workspace/long_command.h"
#include "workspace/row_tags.h"
#include "workspace/text_rules.h"
#include "workspace/undo_history.h"

#include <algorithm>
#include <string>

namespace veltrana {

namespace {

// A cell's text without white space at either end, shared with the result when nothing is cut.
Text trimmedText(const Text &text)
{
    const std::string_view trimmed = trimWhiteSpace(text.view());
    return trimmed.size() == text.view().size() ? text : Text(trimmed);
}

// Copies the result table into the cleared source table cell for cell, then gives it a fresh
// row-tag column.
void copySlot(const Table &result, Table &source, int slotIndex, const TextMeasurer &measurer)
{
    const auto bulk = source.bulkChange();
    source.resetTable();
    source.setRowCount(result.rowCount());
    source.setColumnCount(result.columnCount());
    for (int row = 0; row < result.rowCount(); ++row) {
        const auto texts = result.rowTexts(row);
        for (int column = 0; column < static_cast<int>(texts.size()); ++column)
            source.setCell(row, column, trimmedText(texts[static_cast<std::size_t>(column)]));
    }
    source.deleteColumn(RowTagColumn);
    addRowTagColumn(source, slotIndex);
    fitColumnWidths(source, measurer);
}

}   // namespace

void deepExtraction(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    const int slots = std::clamp(
            std::max(workspace.querySlotLimit, workspace.sourceSlotLimit), 0, SlotsPerBank);
    // The sources are replaced; of each result only the header row loses its colours.
    UndoRecording undo(workspace, "深入提取");
    undo.keepBank(BankId::Source);
    for (int slotIndex = 0; slotIndex < slots; ++slotIndex)
        undo.keepRows(BankId::Result, slotIndex, 0, 1);
    // It holds the tables like a run, and runs to its end: a source bank filled half-way would
    // be neither the old sources nor the results.
    const FlagScope holding(workspace, &Workspace::busy);
    const TaskScope task(ui, { "深入提取", 0, false });
    workspace.clearSourceBank(ui);
    Bank &results = workspace.resultBank();
    Bank &sources = workspace.sourceBank();
    bool seen = false;
    for (int slotIndex = 0; slotIndex < slots; ++slotIndex) {
        ui.pump({ "深入提取", slotIndex, slots });
        const auto index = static_cast<std::size_t>(slotIndex);
        sources.boxes[index] = { true, true };
        Table &result = results.table(slotIndex);
        const auto resultBulk = result.bulkChange();
        result.setFixedRowCount(0);
        sources.captions[index] = results.captions[index];
        if (result.rowCount() > 1 && !seen)
            seen = result.holdsText(0, result.rowCount() - 1);
        if (result.rowCount() > 1 && seen) {
            copySlot(result, sources.table(slotIndex), slotIndex, measurer);
            result.setFixedRowCount(1);
        } else {
            ui.message(DeepTexts::Title, DeepTexts::NothingToCopy, Buttons::Ok);
        }
    }
    workspace.statusLine.text = std::string(DeepTexts::Done);
    workspace.notifyChanged();
}

}   // namespace veltrana

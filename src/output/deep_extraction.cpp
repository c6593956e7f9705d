#include "output/deep_extraction.h"

#include "workspace/long_command.h"
#include "workspace/row_tags.h"
#include "workspace/text_rules.h"
#include "workspace/undo_history.h"
#include "workspace/while_breathing.h"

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

// The result table's cells as a source table's rows, with a fresh row-tag column. Made apart from
// the window, so it may run on a thread of its own while the result stays as it is.
Table sourceRowsOf(const Table &result, int slotIndex)
{
    Table rows(TableRole::Source);
    rows.setRowCount(result.rowCount());
    rows.setColumnCount(result.columnCount());
    for (int row = 0; row < result.rowCount(); ++row) {
        const auto texts = result.rowTexts(row);
        for (int column = 0; column < static_cast<int>(texts.size()); ++column)
            rows.setCell(row, column, trimmedText(texts[static_cast<std::size_t>(column)]));
    }
    rows.deleteColumn(RowTagColumn);
    addRowTagColumn(rows, slotIndex);
    return rows;
}

// Copies the result table into the cleared source table cell for cell, then gives it a fresh
// row-tag column.
void copySlot(const Table &result, Table &source, int slotIndex, const TextMeasurer &measurer,
        UiPort &ui, int slots)
{
    Table rows = whileBreathing(ui, { "深入提取", slotIndex, slots },
            [&result, slotIndex] { return sourceRowsOf(result, slotIndex); });
    const auto bulk = source.bulkChange();
    source.resetTable();
    source.replaceCells(std::move(rows));
    fitColumnWidths(source, measurer);
}

}   // namespace

void deepExtraction(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    const int slots = std::clamp(
            std::max(workspace.querySlotLimit, workspace.sourceSlotLimit), 0, SlotsPerBank);
    // The sources are replaced (their rows move into the step, as the bank is cleared next); of
    // each result only the header row loses its colours.
    UndoRecording undo(workspace, "深入提取");
    undo.takeBank(BankId::Source);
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
            copySlot(result, sources.table(slotIndex), slotIndex, measurer, ui, slots);
            result.setFixedRowCount(1);
        } else {
            ui.message(DeepTexts::Title, DeepTexts::NothingToCopy, Buttons::Ok);
        }
    }
    workspace.statusLine.text = std::string(DeepTexts::Done);
    workspace.notifyChanged();
}

}   // namespace veltrana

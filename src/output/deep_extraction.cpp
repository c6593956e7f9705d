#include "output/deep_extraction.h"

#include "workspace/long_command.h"

#include <algorithm>
#include <string>

namespace veltrana {

namespace {

constexpr int RowTagColumn = 0;

bool isTrimmedSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A cell's text without white space at either end, shared with the result when nothing is cut.
Text trimmedText(const Text &text)
{
    const std::string_view view = text.view();
    std::size_t first = 0;
    std::size_t last = view.size();
    while (first < last && isTrimmedSpace(view[first]))
        ++first;
    while (last > first && isTrimmedSpace(view[last - 1]))
        --last;
    if (first == 0 && last == view.size())
        return text;
    return Text(view.substr(first, last - first));
}

bool holdsText(const Table &table)
{
    for (int row = 0; row < table.rowCount(); ++row)
        for (const Text &text : table.rowTexts(row))
            if (!text.empty())
                return true;
    return false;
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
    source.insertColumn(DeepTexts::RowTagTitle, RowTagColumn);
    const std::string letter(1, static_cast<char>('A' + slotIndex));
    for (int row = 1; row < source.rowCount(); ++row)
        source.setCellText(row, RowTagColumn, letter + std::to_string(row));
    const int lastRow = source.rowCount() - 1;
    source.setRangeTextColour(0, RowTagColumn, lastRow, RowTagColumn, Colours::Magenta);
    source.setRangeAlignment(0, RowTagColumn, lastRow, RowTagColumn, static_cast<int>(Alignment::Centre));
    source.setRangeReadOnly(0, RowTagColumn, lastRow, RowTagColumn, true);
    fitColumnWidths(source, measurer);
}

} // namespace

void deepExtraction(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    // It holds the tables like a run, and runs to its end: a source bank filled half-way would
    // be neither the old sources nor the results.
    const FlagScope holding(workspace, &Workspace::busy);
    const TaskScope task(ui, { "深入提取", 0, false });
    workspace.clearSourceBank(ui);
    Bank &results = workspace.resultBank();
    Bank &sources = workspace.sourceBank();
    const int slots = std::clamp(std::max(workspace.querySlotLimit, workspace.sourceSlotLimit), 0,
            SlotsPerBank);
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
            seen = holdsText(result);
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

} // namespace veltrana

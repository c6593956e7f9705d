/*
 * Builds the three banks of tables and carries out the changes that involve a table together with
 * the state around it: clearing a bank, following whether a query table holds text, and fitting
 * column widths. Clearing resets tables one after another, lets the window breathe between them
 * and tells the observer once at the end. Width fitting turns text into pixels through a
 * TextMeasurer and keeps the result between the narrowest and widest column.
 */
#include "workspace/workspace.h"

#include "workspace/text_rules.h"
#include "workspace/ui_port.h"
#include "workspace/while_breathing.h"

#include <algorithm>
#include <cmath>

namespace veltrana {

namespace {

constexpr std::array<std::string_view, SlotsPerBank> DefaultCaptions { "表一", "表二", "表三",
    "表四", "表五", "表六", "表七", "表八", "表九", "表十" };

TableRole roleOf(BankId id)
{
    switch (id) {
    case BankId::Query: return TableRole::Query;
    case BankId::Source: return TableRole::Source;
    case BankId::Result: break;
    }
    return TableRole::Result;
}

// Expands the index pack into one braced list, so each table is constructed with its role and a
// number counted from 1: index 0 becomes table 1.
template <std::size_t... Index>
std::array<Table, SlotsPerBank> makeTables(TableRole role, std::index_sequence<Index...>)
{
    return { Table(role, static_cast<int>(Index) + 1)... };
}

constexpr int ClearedRows = 7;
constexpr int ClearedColumns = 5;

}   // namespace

std::string_view defaultCaption(int slotIndex)
{
    // A slot outside the bank throws std::out_of_range; a negative one turns into a huge index and
    // throws as well.
    return DefaultCaptions.at(static_cast<std::size_t>(slotIndex));
}

Bank::Bank(BankId bankId)
    : id(bankId),
      tables(makeTables(roleOf(bankId), std::make_index_sequence<SlotsPerBank>()))
{
    for (int index = 0; index < SlotsPerBank; ++index)
        captions[static_cast<std::size_t>(index)] = std::string(defaultCaption(index));
}

Workspace::Workspace() : m_banks { Bank(BankId::Query), Bank(BankId::Source), Bank(BankId::Result) }
{
}

void Workspace::notifyChanged() const
{
    if (m_observer)
        m_observer->workspaceChanged();
}

void Workspace::clearBank(BankId id, UiPort &ui)
{
    Bank &cleared = bank(id);
    for (int index = 0; index < SlotsPerBank; ++index) {
        const Progress progress { "清除", index, SlotsPerBank };
        // The answer is ignored: once begun, clearing goes through all the tables even if the
        // person asks to stop.
        ui.pump(progress);
        // Declared outside the block below so that the rows outlive the bulk change and are
        // released only after it has ended.
        Table::TakenRows gone;
        {
            Table &table = cleared.table(index);
            const auto bulk = table.bulkChange();
            // Rows beyond the size the table is about to shrink to are moved out first, so that
            // the resizing does not have to free them here. A result table passes through one row,
            // hence the 1.
            gone = table.takeRowsFrom(id == BankId::Result ? 1 : ClearedRows);
            table.resetTable();
            cleared.captions[static_cast<std::size_t>(index)] = std::string(defaultCaption(index));
            if (id == BankId::Result) {
                statusLine.text = std::string(ClearedStatus);
                resultCellColours = false;
                runSummary.reset();
            } else
                cleared.boxes[static_cast<std::size_t>(index)] = { false, false };
            stagedText.clear();
            stagedSecondValues.clear();
            if (id == BankId::Result) {
                // A result table shrinks to one cell, black on white, before it grows again.
                table.setFixedRowCount(0);
                table.setRowCount(1);
                table.setColumnCount(1);
                table.setRangeFormat(
                        0, 0, 0, 0, { .text = Colours::Black, .back = Colours::White });
            }
            // Every bank ends at 7 rows by 5 columns, including a result table that has just been
            // cut to one cell.
            table.setRowCount(ClearedRows);
            table.setColumnCount(ClearedColumns);
        }
        // The table is cleared; the rows it let go are freed on a thread of their own while the
        // window breathes, as a million of them would hold it.
        if (gone.count() >= Table::TakenRows::FreedElsewhereRows)
            whileBreathing(ui, progress, [&gone] { gone.clear(); });
    }
    if (id == BankId::Query) {
        condition.additions.checked = false;
        querySlotLimit = 0;
    }
    if (id != BankId::Result) {
        cleared.holdsDocument = false;
        cleared.fileNameLabel.clear();
    }
    notifyChanged();
}

void Workspace::contentWatcher(int slotIndex)
{
    if (slotIndex < 0 || slotIndex >= SlotsPerBank)
        return;
    // Only the first three rows count, the title row among them.
    const bool empty = !queryTable(slotIndex).holdsText(0, 2);
    ParticipationBox &box = queryBank().boxes[static_cast<std::size_t>(slotIndex)];
    // Ticks and enables the box together, or clears both, whatever the person had set before.
    box = { !empty, !empty };
    queryFitItemEnabled = !empty;
    notifyChanged();
}

long long TextMeasurer::cellWidth(std::string_view text) const
{
    // With an "A" 8 pixels wide the unit is floor(6.8) = 6, so a text of 4 legacy bytes measures 6
    // * 4 + 10 = 34.
    const int unit = static_cast<int>(std::floor(0.85 * textWidth("A")));
    return static_cast<long long>(unit) * static_cast<long long>(legacyByteLength(text)) + 10;
}

void fitColumnWidth(Table &table, int column, const TextMeasurer &measurer)
{
    if (column < 0 || column >= table.columnCount())
        return;
    // Every pass of the measuring measures with the same font here, so one pass gives what the
    // last of the repeated passes would.
    const int rows = std::min(table.rowCount(), 10);
    int width = NarrowestColumnWidth;
    for (int row = 0; row < rows; ++row) {
        // The stored width includes 5 spare pixels, and the next cell is compared with that sum:
        // after a cell of 100 the width is 105, so 103 changes nothing and 106 makes it 111. The
        // cap is applied before the cast, which keeps a very long text from overflowing int.
        const long long w = measurer.cellWidth(table.cellText(row, column));
        if (w > width)
            width = static_cast<int>(std::min<long long>(w + 5, WidestColumnWidth));
    }
    table.setColumnWidth(column, width);
}

void fitColumnWidths(Table &table, const TextMeasurer &measurer, UiPort *ui)
{
    // Holds the table in one bulk change while all its columns are set.
    const auto bulk = table.bulkChange();
    for (int column = 0; column < table.columnCount(); ++column) {
        // The port is optional, and a request to stop is not acted on here.
        if (ui)
            ui->pump({ "调整列宽", column, table.columnCount() });
        fitColumnWidth(table, column, measurer);
    }
}

void setColumnWidthByHand(Table &table, int column, int pixels)
{
    // A column outside the table is ignored, while a width out of range is pulled to the nearer
    // limit.
    if (column >= 0 && column < table.columnCount())
        table.setColumnWidth(column, std::clamp(pixels, NarrowestColumnWidth, WidestColumnWidth));
}

}   // namespace veltrana

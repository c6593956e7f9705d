/*
 * Turns a table, or a whole workspace, into one text, so that two states can be compared as
 * strings and a difference can be read in the output. The workspace form goes through the banks
 * and their slots in a fixed order and puts the table form's text for each slot into its own. Both
 * only read what they are given, so a picture can be taken before and after a command without
 * disturbing it.
 */
#pragma once

#include "workspace/workspace.h"

#include <string>

namespace veltrana::testing {

// Everything a table shows, as one text: counts, fixed cells, editability, default colour, widths
// and kinds, cursor and selection, and every cell's text, colours, alignment and marks. Two tables
// that look alike in every way give the same text.
inline std::string pictureOf(const Table &table)
{
    // Writes the parts in decimal with dots between them: red 255, green 0, blue 10 becomes
    // "255.0.10".
    const auto colour = [](Rgb rgb) {
        return std::to_string(rgb.red) + "." + std::to_string(rgb.green) + "."
                + std::to_string(rgb.blue);
    };
    std::string out = std::to_string(table.rowCount()) + "x" + std::to_string(table.columnCount())
            + " fixed " + std::to_string(table.fixedRowCount()) + ","
            + std::to_string(table.fixedColumnCount()) + (table.editable() ? " editable" : "")
            + " text " + colour(table.defaultTextColour()) + " cursor "
            + std::to_string(table.cursorRow()) + "," + std::to_string(table.cursorColumn());
    // The corners are written as first row, first column, a dash, last row, last column: rows 2 to
    // 4 of column 0 give "2,0-4,0".
    const CellRange selected = table.selectionRange();
    out += " selection " + std::to_string(selected.firstRow) + ","
            + std::to_string(selected.firstColumn) + "-" + std::to_string(selected.lastRow) + ","
            + std::to_string(selected.lastColumn) + "\ncolumns";
    // Each column adds its width and the number of its kind: width 60 and kind 2 give " 60/2".
    for (int column = 0; column < table.columnCount(); ++column)
        out += " " + std::to_string(table.columnWidth(column)) + "/"
                + std::to_string(static_cast<int>(table.columnKind(column)));
    for (int row = 0; row < table.rowCount(); ++row) {
        out += "\n" + std::to_string(table.rowHeight(row)) + ":";
        for (int column = 0; column < table.columnCount(); ++column) {
            out += " [" + std::string(table.cellText(row, column));
            // Only a colour of the cell's own is written. A cell that merely shows the default
            // therefore differs from one that was given the same colour itself, even though both
            // look alike on screen.
            if (const auto text = table.ownTextColour(row, column))
                out += " t" + colour(*text);
            if (const auto back = table.ownBackColour(row, column))
                out += " b" + colour(*back);
            // Left is the plain case and is left out, so an unformatted cell stays as short as
            // "[text]".
            if (table.alignment(row, column) != Alignment::Left)
                out += " a" + std::to_string(static_cast<int>(table.alignment(row, column)));
            if (table.isReadOnly(row, column))
                out += " ro";
            if (table.cellChecked(row, column))
                out += " x";
            out += "]";
        }
    }
    return out;
}

// Every table of the three banks and every label, box, caption and menu state a command may
// change, as one text.
inline std::string pictureOf(const Workspace &workspace)
{
    std::string out;
    // The order is spelled out here and must stay the same for both pictures of a comparison.
    for (BankId id : { BankId::Query, BankId::Source, BankId::Result }) {
        const Bank &bank = workspace.bank(id);
        out += "bank " + std::to_string(static_cast<int>(id)) + " page "
                + std::to_string(bank.currentPage) + (bank.holdsDocument ? " document " : " ")
                + bank.fileNameLabel + " " + bank.documentPath.string() + "\n";
        for (int slot = 0; slot < SlotsPerBank; ++slot) {
            const ParticipationBox &box = bank.boxes[static_cast<std::size_t>(slot)];
            out += "slot " + std::to_string(slot) + " "
                    + bank.captions[static_cast<std::size_t>(slot)]
                    + (box.checked ? " checked" : "") + (box.enabled ? " enabled" : "") + "\n"
                    + pictureOf(bank.table(slot)) + "\n";
        }
    }
    // The switches are written as 0 or 1. The two fit items stand side by side, so "fit 10" means
    // that the query item is enabled and the source item is not.
    out += "status " + workspace.statusLine.text + "\nstaged " + workspace.stagedText + "|"
            + workspace.stagedSecondValues + "\nexport " + workspace.proposedExportName + "\nfit "
            + std::to_string(workspace.queryFitItemEnabled)
            + std::to_string(workspace.sourceFitItemEnabled) + " additions "
            + std::to_string(workspace.condition.additions.checked) + " deep "
            + std::to_string(workspace.condition.deepButtonEnabled) + " limits "
            + std::to_string(workspace.querySlotLimit) + ","
            + std::to_string(workspace.sourceSlotLimit) + "\n";
    return out;
}

}   // namespace veltrana::testing

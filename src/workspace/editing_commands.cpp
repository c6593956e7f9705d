#include "workspace/editing_commands.h"

#include "workspace/long_command.h"
#include "workspace/text_rules.h"
#include "workspace/ui_port.h"
#include "workspace/undo_history.h"

#include <limits>

namespace veltrana {

namespace {

// More rows than a sheet holds are never asked for by a person; the limit keeps a typo from
// filling memory.
constexpr long long MaxRowsAtOnce = 1'048'576;
// Many rows are inserted or deleted a block at a time, letting the window breathe between blocks.
constexpr int RowsPerStep = 4096;

void insertOneRowIntoEmptyTable(Table &table)
{
    table.insertRow();
    table.setFixedRowCount(0);
    table.setFixedColumnCount(0);
    table.deleteRow(0);
}

std::optional<int> cursorRowOrAppend(const Table &table)
{
    if (table.cursorRow() < 0)
        return std::nullopt;
    return table.cursorRow();
}

// Keeps, for undo, the rows that inserting rows into the current table of a bank changes: none
// but the new ones, unless the table has no rows yet and gets its shape too.
void keepForInsertedRows(UndoRecording &undo, Workspace &workspace, BankId bank)
{
    const Table &table = workspace.currentTable(bank);
    const int page = workspace.bank(bank).currentPage;
    if (table.rowCount() == 0)
        undo.keepTable(bank, page);
    else
        undo.keepRows(bank, page, table.insertionRow(cursorRowOrAppend(table)), 0);
}

}   // namespace

long long leadingWholeNumber(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    long long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        if (value > (std::numeric_limits<long long>::max() - 9) / 10)
            return negative ? std::numeric_limits<long long>::min()
                            : std::numeric_limits<long long>::max();
        value = value * 10 + (text[pos] - '0');
    }
    return negative ? -value : value;
}

void insertRow(Workspace &workspace, UiPort &ui, BankId bank)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    UndoRecording undo(workspace, "插入行");
    keepForInsertedRows(undo, workspace, bank);
    Table &table = workspace.currentTable(bank);
    if (table.rowCount() != 0)
        table.insertRow(std::nullopt, cursorRowOrAppend(table));
    else
        insertOneRowIntoEmptyTable(table);
}

void insertRows(Workspace &workspace, UiPort &ui, BankId bank, std::string_view requested)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    UndoRecording undo(workspace, "插入多行");
    keepForInsertedRows(undo, workspace, bank);
    Table &table = workspace.currentTable(bank);
    long long count = leadingWholeNumber(requested);
    if (count <= 0) {
        ui.message(EditingTexts::Title, EditingTexts::NoRowsToInsert, Buttons::Ok);
        count = 0;
    }
    count = std::min(count, MaxRowsAtOnce);
    if (table.rowCount() == 0) {
        insertOneRowIntoEmptyTable(table);
        return;
    }
    // Every row goes in before the same row, so a block of rows there is the same as one row at a
    // time; a stop keeps the rows inserted so far.
    const std::optional<int> before = cursorRowOrAppend(table);
    const TaskScope task(ui, { "插入多行", count, true });
    const auto bulk = table.bulkChange();
    for (long long done = 0; done < count;) {
        if (!ui.pump({ "插入多行", done, count }))
            break;
        const int step = static_cast<int>(std::min<long long>(RowsPerStep, count - done));
        table.insertRows(step, before);
        done += step;
    }
}

void promptAndInsertRows(Workspace &workspace, UiPort &ui, BankId bank)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    const std::optional<std::string> text
            = ui.askText(EditingTexts::PromptTitle, EditingTexts::PromptHint);
    if (text)
        insertRows(workspace, ui, bank, *text);
}

void insertColumn(Workspace &workspace, UiPort &ui, BankId bank)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    UndoRecording undo(workspace, "插入列");
    undo.keepTable(bank, workspace.bank(bank).currentPage);
    Table &table = workspace.currentTable(bank);
    std::optional<int> before;
    if (table.cursorColumn() >= 0)
        before = table.cursorColumn();
    table.insertColumn(std::nullopt, before);
}

namespace {

// Deletes count rows at first, a block at a time; deleting a block leaves the cursor where
// deleting its rows one by one would. Stops when the person asks.
void deleteRowsAt(Table &table, UiPort &ui, std::string_view what, int first, int count)
{
    const TaskScope task(ui, { std::string(what), count, true });
    const auto bulk = table.bulkChange();
    for (int done = 0; done < count;) {
        if (!ui.pump({ std::string(what), done, count }))
            break;
        const int step = std::min(RowsPerStep, count - done);
        table.deleteRows(first, step);
        done += step;
    }
}

// Deletes exactly the rows of the selection, wherever in it the current cell stands.
void deleteSelectionRows(Workspace &workspace, UiPort &ui, BankId bank, std::string_view what)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    Table &table = workspace.currentTable(bank);
    const CellRange range = table.selectionRange();
    UndoRecording undo(workspace, what);
    undo.keepRows(bank, workspace.bank(bank).currentPage, range.firstRow,
            range.lastRow - range.firstRow + 1);
    deleteRowsAt(table, ui, what, range.firstRow, range.lastRow - range.firstRow + 1);
}

}   // namespace

void deleteRows(Workspace &workspace, UiPort &ui, BankId bank)
{
    deleteSelectionRows(workspace, ui, bank, "整行删除");
}

void deleteColumns(Workspace &workspace, UiPort &ui, BankId bank)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    Table &table = workspace.currentTable(bank);
    const CellRange range = table.selectionRange();
    const int count = range.lastColumn - range.firstColumn + 1;
    UndoRecording undo(workspace, bank == BankId::Result ? "删除选定列" : "整列删除");
    undo.keepTable(bank, workspace.bank(bank).currentPage);
    const TaskScope task(ui, { "整列删除", count, true });
    const auto bulk = table.bulkChange();
    for (int step = 0; step < count; ++step) {
        if (!ui.pump({ "整列删除", step, count }))
            break;
        table.deleteColumn(range.firstColumn);
    }
}

void deleteSelectedRows(Workspace &workspace, UiPort &ui, BankId bank)
{
    deleteSelectionRows(workspace, ui, bank, "删除选定行");
}

void clearBank(Workspace &workspace, UiPort &ui, BankId bank)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    UndoRecording undo(workspace, "清除");
    undo.takeBank(bank);
    workspace.clearBank(bank, ui);
}

void copyResult(Workspace &workspace, Clipboard &clipboard)
{
    workspace.currentTable(BankId::Result).copySelection(clipboard);
}

void pasteIntoQuery(Workspace &workspace, UiPort &ui, const Clipboard &clipboard)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    const std::string text = clipboard.text();
    if (text.empty()) {
        ui.message(EditingTexts::Title, EditingTexts::ClipboardEmpty, Buttons::Ok);
        return;
    }
    UndoRecording undo(workspace, "粘贴");
    workspace.stagedText = text;
    // Lines end at LF, CR LF or CR; a final empty piece does not count.
    const long long lines = countLines(text);
    Bank &query = workspace.queryBank();
    Table &table = query.currentTable();
    const auto bulk = table.bulkChange();
    const long long wanted = static_cast<long long>(table.cursorRow()) + lines;
    // The paste changes the rows from where it starts or where the table is cut, whichever
    // comes first, to the end.
    const long long start = table.cursorRow() >= 0 ? table.cursorRow() : table.fixedRowCount();
    undo.keepRows(BankId::Query, query.currentPage,
            static_cast<int>(std::min(start, wanted > 0 ? wanted : start)), -1);
    if (wanted > 0 && wanted <= std::numeric_limits<int>::max())
        table.setRowCount(static_cast<int>(wanted));
    table.pasteAtCursor(clipboard);
    workspace.queryFitItemEnabled = true;
    query.boxes[static_cast<std::size_t>(query.currentPage)] = { true, true };
    workspace.notifyChanged();
}

void fitCurrentTable(Workspace &workspace, UiPort &ui, BankId bank, const TextMeasurer &measurer)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    fitColumnWidths(workspace.currentTable(bank), measurer, &ui);
    if (bank == BankId::Query) {
        workspace.queryFitItemEnabled = false;
        workspace.notifyChanged();
    }
}

}   // namespace veltrana

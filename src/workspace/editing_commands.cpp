#include "workspace/editing_commands.h"

#include "workspace/ui_port.h"

#include <limits>

namespace veltrana {

namespace {

// More rows than a sheet holds are never asked for by a person; the limit keeps a typo from
// filling memory.
constexpr long long MaxRowsAtOnce = 1'048'576;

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

} // namespace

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
            return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
        value = value * 10 + (text[pos] - '0');
    }
    return negative ? -value : value;
}

void insertRow(Workspace &workspace, BankId bank)
{
    Table &table = workspace.currentTable(bank);
    if (table.rowCount() != 0)
        table.insertRow(std::nullopt, cursorRowOrAppend(table));
    else
        insertOneRowIntoEmptyTable(table);
}

void insertRows(Workspace &workspace, UiPort &ui, BankId bank, std::string_view requested)
{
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
    const std::optional<int> before = cursorRowOrAppend(table);
    for (long long step = 0; step < count; ++step) {
        ui.pump({ "插入多行", step, count });
        table.insertRow(std::nullopt, before);
    }
}

void promptAndInsertRows(Workspace &workspace, UiPort &ui, BankId bank)
{
    const std::optional<std::string> text = ui.askText(EditingTexts::PromptTitle,
            EditingTexts::PromptHint);
    if (text)
        insertRows(workspace, ui, bank, *text);
}

void insertColumn(Workspace &workspace, BankId bank)
{
    Table &table = workspace.currentTable(bank);
    std::optional<int> before;
    if (table.cursorColumn() >= 0)
        before = table.cursorColumn();
    table.insertColumn(std::nullopt, before);
}

void deleteRows(Workspace &workspace, UiPort &ui, BankId bank)
{
    Table &table = workspace.currentTable(bank);
    const CellRange range = table.selectionRange();
    const int count = range.lastRow - range.firstRow + 1;
    for (int step = 0; step < count; ++step) {
        ui.pump({ "整行删除", step, count });
        table.deleteRow(range.firstRow);
    }
}

void deleteColumns(Workspace &workspace, UiPort &ui, BankId bank)
{
    Table &table = workspace.currentTable(bank);
    const CellRange range = table.selectionRange();
    const int count = range.lastColumn - range.firstColumn + 1;
    for (int step = 0; step < count; ++step) {
        ui.pump({ "整列删除", step, count });
        table.deleteColumn(range.firstColumn);
    }
}

void deleteSelectedRows(Workspace &workspace, UiPort &ui, BankId bank)
{
    Table &table = workspace.currentTable(bank);
    const CellRange range = table.selectionRange();
    const int count = range.lastRow - range.firstRow;
    for (int step = 0; step < count; ++step) {
        ui.pump({ "删除选定行", step, count });
        table.deleteRow(range.firstRow);
    }
    table.deleteRow(table.cursorRow());
}

void copyResult(Workspace &workspace, Clipboard &clipboard)
{
    workspace.currentTable(BankId::Result).copySelection(clipboard);
}

void pasteIntoQuery(Workspace &workspace, UiPort &ui, const Clipboard &clipboard)
{
    const std::string text = clipboard.text();
    if (text.empty()) {
        ui.message(EditingTexts::Title, EditingTexts::ClipboardEmpty, Buttons::Ok);
        return;
    }
    workspace.stagedText = text;
    // Lines end at CR LF; a final empty piece does not count.
    long long lines = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < text.size())
                ++lines;
            break;
        }
        ++lines;
        start = end + 2;
    }
    Bank &query = workspace.queryBank();
    Table &table = query.currentTable();
    const long long wanted = static_cast<long long>(table.cursorRow()) + lines;
    if (wanted > 0 && wanted <= std::numeric_limits<int>::max())
        table.setRowCount(static_cast<int>(wanted));
    table.pasteAtCursor(clipboard);
    workspace.queryFitItemEnabled = true;
    query.boxes[static_cast<std::size_t>(query.currentPage)] = { true, true };
    workspace.notifyChanged();
}

void fitCurrentTable(Workspace &workspace, UiPort &ui, BankId bank, const TextMeasurer &measurer)
{
    fitColumnWidths(workspace.currentTable(bank), measurer, &ui);
    if (bank == BankId::Query) {
        workspace.queryFitItemEnabled = false;
        workspace.notifyChanged();
    }
}

} // namespace veltrana

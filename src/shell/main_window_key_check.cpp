// The main window's part in "键值检查": running the check, its window, jumps to the cells it
// points at and the export of what it found.

#include "extraction/key_check.h"
#include "extraction/key_check_listing.h"
#include "output/export_sheets.h"
#include "shell/grid_view.h"
#include "shell/key_check_window.h"
#include "shell/main_window.h"
#include "shell/qt_ui_port.h"

namespace veltrana {

void MainWindow::checkKeysClicked()
{
    std::optional<std::vector<TableKeyCheck>> checks;
    run([&] { checks = checkKeys(*m_workspace, *m_port); });
    if (!checks || checks->empty() || m_closeWanted)
        return;
    if (!m_keyCheck) {
        m_keyCheck = new KeyCheckWindow(this);
        connect(m_keyCheck, &KeyCheckWindow::cellRequested, this, &MainWindow::showKeyCell);
        connect(m_keyCheck, &KeyCheckWindow::exportRequested, this, &MainWindow::exportKeyCheck);
    }
    m_keyCheck->showListing(listKeyCheck(*checks));
    m_keyCheck->show();
    m_keyCheck->raise();
    m_keyCheck->activateWindow();
}

void MainWindow::showKeyCell(const KeyCellRef &cell)
{
    Workspace &ws = *m_workspace;
    Bank &bank = ws.bank(cell.bank);
    Table &table = bank.table(cell.slotIndex);
    // The tables may have changed since the check: a cell that is gone is not looked for.
    if (cell.row >= table.rowCount() || cell.column >= table.columnCount())
        return;
    if (m_enlarged)
        setResultAreaEnlarged(false);
    bank.currentPage = cell.slotIndex;
    table.setCursor(cell.row, cell.column);
    table.selectRange(cell.row, cell.column);
    refresh();
    GridView *view = grid(cell.bank, cell.slotIndex);
    view->followTableSelection();
    activateWindow();
    view->setFocus();
}

void MainWindow::exportKeyCheck()
{
    if (!m_keyCheck)
        return;
    std::vector<SheetBlock> sheets;
    const KeyCheckListing &listing = m_keyCheck->listing();
    for (int kind = 0; kind < KeyProblemCount; ++kind) {
        const Table &table = listing.kinds[static_cast<std::size_t>(kind)].table;
        SheetBlock block;
        block.name = std::string(KeyCheckTexts::ProblemNames[static_cast<std::size_t>(kind)]);
        block.table = &table;
        block.firstColumn = 0;
        block.lastColumn = table.columnCount() - 1;
        sheets.push_back(block);
    }
    run([&] { exportSheets(*m_workspace, *m_port, KeyCheckTexts::Title, sheets); });
}

}   // namespace veltrana

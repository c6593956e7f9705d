/*
 * Guards shared by the commands of the person: the busy test, the scope that holds a workspace
 * flag, the wrapper that turns exceptions into a message, and the cell edit, which goes through
 * the busy test itself.
 */
#include "workspace/long_command.h"

#include "workspace/undo_history.h"

#include <exception>
#include <new>
#include <optional>
#include <string>

namespace veltrana {

bool refuseWhileBusy(const Workspace &workspace, UiPort &ui)
{
    if (!workspace.longCommandRunning())
        return false;
    ui.message(LongCommandTexts::Title, LongCommandTexts::Busy, Buttons::Ok);
    return true;
}

FlagScope::FlagScope(Workspace &workspace, bool Workspace::*flag)
    : m_workspace(workspace),
      m_flag(flag)
{
    workspace.*flag = true;
    workspace.notifyChanged();
}

FlagScope::~FlagScope()
{
    // Lowers the flag rather than restoring its earlier value, so two scopes on one flag must not
    // nest.
    m_workspace.*m_flag = false;
    m_workspace.notifyChanged();
}

bool runGuarded(UiPort &ui, const std::function<void()> &command)
{
    std::string failure;
    try {
        command();
        return true;
    } catch (const std::bad_alloc &) {
        // std::bad_alloc derives from std::exception, so its handler has to come first.
        failure = LongCommandTexts::OutOfMemory;
    } catch (const std::exception &error) {
        failure = std::string(LongCommandTexts::Failed) + error.what();
    }
    // Shown after the handlers, when the command's scopes have already unwound.
    ui.message(LongCommandTexts::Title, failure, Buttons::Ok);
    return false;
}

void editCell(Workspace &workspace, UiPort &ui, BankId bank, int slotIndex, int row, int column,
        std::string_view text)
{
    if (slotIndex < 0 || slotIndex >= SlotsPerBank || refuseWhileBusy(workspace, ui))
        return;
    Table &table = workspace.bank(bank).table(slotIndex);
    // An edit that leaves the text as it was changes nothing, and is no step to take back.
    std::optional<UndoRecording> undo;
    if (table.cellText(row, column) != text) {
        undo.emplace(workspace, "编辑");
        undo->keepRows(bank, slotIndex, row, 1);
        table.setCellText(row, column, text);
    }
    // Runs even when the text did not change; after a change, the undo recording is still open
    // here.
    if (bank == BankId::Query)
        workspace.contentWatcher(slotIndex);
}

}   // namespace veltrana

/*
 * Setters behind the switches and the page tabs. Those that return bool change nothing unless they
 * return true; the other two store without asking whether a long command runs.
 */
#include "workspace/control_commands.h"

#include "workspace/long_command.h"

namespace veltrana {

bool setParticipation(Workspace &workspace, UiPort &ui, BankId bank, int slotIndex, bool checked)
{
    // Tested before the busy state, so a bad slot or the result bank is turned away without a
    // message.
    if (bank == BankId::Result || slotIndex < 0 || slotIndex >= SlotsPerBank)
        return false;
    if (refuseWhileBusy(workspace, ui))
        return false;
    workspace.bank(bank).boxes[static_cast<std::size_t>(slotIndex)].checked = checked;
    return true;
}

bool setAdditionsIncluded(Workspace &workspace, UiPort &ui, bool checked)
{
    if (refuseWhileBusy(workspace, ui))
        return false;
    workspace.condition.additions.checked = checked;
    return true;
}

bool setMacroOption(Workspace &workspace, UiPort &ui, bool checked)
{
    if (refuseWhileBusy(workspace, ui))
        return false;
    workspace.macroOption = checked;
    return true;
}

void setMacroNames(Workspace &workspace, std::string names)
{
    workspace.macroNames = std::move(names);
}

void selectPage(Bank &bank, int page)
{
    // Commands index the bank's boxes with currentPage, so a page out of range is dropped here.
    if (page >= 0 && page < SlotsPerBank)
        bank.currentPage = page;
}

}   // namespace veltrana

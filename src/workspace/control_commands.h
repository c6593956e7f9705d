#pragma once

#include "workspace/workspace.h"

#include <string>

namespace veltrana {

class UiPort;

// The switches of the main window that set one field of the workspace. A switch that a long
// command reads while it runs (an extraction run reads the participation boxes and "含增添", every
// import of a batch run reads "表包含宏") is refused with the busy message while a long command
// holds the tables; each answers whether it took the change.

// The participation box of a query or source table: whether the table takes part in a
// comparison.
bool setParticipation(Workspace &workspace, UiPort &ui, BankId bank, int slotIndex, bool checked);
// `选择框增添` "含增添": whether the additions join the query's values.
bool setAdditionsIncluded(Workspace &workspace, UiPort &ui, bool checked);
// `选择框_宏` "表包含宏": whether workbooks imported from now on run the macros named.
bool setMacroOption(Workspace &workspace, UiPort &ui, bool checked);

// What is never refused: the macro names as they are typed (an import reads them once, when it
// starts, and a refusal at every key would leave nothing typed), and the page of a bank the
// person looks at (only what is shown changes; commands that fill a bank choose its page
// themselves).
void setMacroNames(Workspace &workspace, std::string names);
void selectPage(Bank &bank, int page);

}   // namespace veltrana

#pragma once

#include "workspace/workspace.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// The context menus of the tables and file lists. The window pops them up; the items say which
// command runs.
enum class MenuId { Query, Source, Result, QueryFiles, SourceFiles };

enum class MenuCommand {
    None,   // a separator
    Import,
    Paste,
    FitColumns,
    InsertRow,
    InsertRows,
    InsertColumn,
    DeleteRows,
    DeleteColumns,
    DeleteSelectedRows,
    Copy,
    ClearBank,
    ChangeSkin,
    Export,
    ExportAndOpen,
    AddFiles,
    DeleteSelectedFiles,
    ClearList,
    Undo,
};

struct MenuItem
{
    std::string_view text;   // empty for a separator
    MenuCommand command = MenuCommand::None;
    bool enabled = true;
    bool isSeparator() const { return command == MenuCommand::None; }
};

// The name of a menu ("需要提取", "被提取", "提取结果", "添加文档"); never shown.
std::string_view menuTitle(MenuId menu);

// The items of a menu as they stand now.
std::vector<MenuItem> menuItems(const Workspace &workspace, MenuId menu);

// The item the window adds at the end of the menus of the three banks, after a separator:
// "撤销" and the name of the step it would take back, disabled when there is none.
struct UndoItem
{
    std::string text;
    bool enabled = false;
};
UndoItem undoItem(const Workspace &workspace);

// Whether a right click opens the menu: the tables' menus stay closed during an extraction run.
bool menuOpens(const Workspace &workspace, MenuId menu);

}   // namespace veltrana

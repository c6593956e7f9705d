#pragma once

#include "workspace/message_texts.h"
#include "workspace/ui_port.h"
#include "workspace/workspace.h"

#include <functional>
#include <string_view>

namespace veltrana {

namespace LongCommandTexts {
inline constexpr std::string_view Title = MessageTitles::Notice;
// The answer to every command that would change a table while a long command holds them.
inline constexpr std::string_view Busy = "正在导入或导出，请稍候继续……";
inline constexpr std::string_view OutOfMemory
        = "内存不足，操作没有完成。请关闭其他程序或分批处理较小的文件后再试。";
inline constexpr std::string_view Failed = "操作没有完成，程序遇到了意外的错误：";
}   // namespace LongCommandTexts

// True, after telling the person so, when a long command (import, extraction run, export, batch)
// holds the tables: a command that would change a table must then leave everything as it is.
bool refuseWhileBusy(const Workspace &workspace, UiPort &ui);

// Raises a flag of the workspace for as long as it lives and lowers it again however the command
// ends, telling the window both times.
class FlagScope
{
public:
    FlagScope(Workspace &workspace, bool Workspace::*flag);
    ~FlagScope();
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    Workspace &m_workspace;
    bool Workspace::*m_flag;
};

// Runs a command of the person. A failure nobody could foresee (memory ran out, a fault in a
// library) ends the command, not the program: the person is told in one message, and the scopes
// of the command have put its flags back. Returns false after such a failure.
bool runGuarded(UiPort &ui, const std::function<void()> &command);

// An in-place edit of a cell that has ended: refused while a long command holds the tables;
// otherwise the text is stored as the column's kind allows and, in a query table, the content
// watcher runs.
void editCell(Workspace &workspace, UiPort &ui, BankId bank, int slotIndex, int row, int column,
        std::string_view text);

}   // namespace veltrana

#pragma once

#include "workspace/message_texts.h"
#include "workspace/workspace.h"

#include <string_view>

namespace veltrana {

class Clipboard;
class UiPort;

// The editing commands of the context menus. Each acts on the current table of its bank.
namespace EditingTexts {
inline constexpr std::string_view Title = MessageTitles::Notice;
inline constexpr std::string_view NoRowsToInsert = "你输入的数小于、等于0或为空，将按不插入处理！";
inline constexpr std::string_view ClipboardEmpty = "剪切板中没有内容，请重新复制！";
inline constexpr std::string_view PromptTitle = "输入要插入的行数";
inline constexpr std::string_view PromptHint = "请输入一个大于0的整数！";
}   // namespace EditingTexts

// Every command that changes a table leaves it as it is, with the busy message, while a long
// command holds the tables.
void insertRow(Workspace &workspace, UiPort &ui, BankId bank);
// The insert-rows prompt's "确定" with the text of its edit box.
void insertRows(Workspace &workspace, UiPort &ui, BankId bank, std::string_view requested);
// Opens the prompt through the port, then inserts; nothing when the prompt is cancelled.
void promptAndInsertRows(Workspace &workspace, UiPort &ui, BankId bank);
void insertColumn(Workspace &workspace, UiPort &ui, BankId bank);
// "整行删除": the rows of the selection.
void deleteRows(Workspace &workspace, UiPort &ui, BankId bank);
// "整列删除" and "删除选定列": the columns of the selection.
void deleteColumns(Workspace &workspace, UiPort &ui, BankId bank);
// "删除选定行" of the result tables.
void deleteSelectedRows(Workspace &workspace, UiPort &ui, BankId bank);
// "清除" of a bank's menu.
void clearBank(Workspace &workspace, UiPort &ui, BankId bank);
void copyResult(Workspace &workspace, Clipboard &clipboard);
void pasteIntoQuery(Workspace &workspace, UiPort &ui, const Clipboard &clipboard);
// "调整列宽" of a bank's menu.
void fitCurrentTable(Workspace &workspace, UiPort &ui, BankId bank, const TextMeasurer &measurer);

// The leading whole number of a text, 0 when it has none.
long long leadingWholeNumber(std::string_view text);

}   // namespace veltrana

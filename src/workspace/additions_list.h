#pragma once

#include "workspace/message_texts.h"
#include "workspace/workspace.h"

#include <string_view>

namespace veltrana {

class UiPort;

namespace AdditionsTexts {
inline constexpr std::string_view Title = MessageTitles::Notice;
inline constexpr std::string_view EmptyValue = "添加内容为空，不能进行！";
inline constexpr std::string_view ListUnchanged = "增添列表没有改变。";
}   // namespace AdditionsTexts

// Appends the lines of a text to the additions list as "导入" of the additions editor does: spaces
// stripped, every line ending in CR LF whatever ended it in the file (LF, CR LF or CR), and no
// empty lines left behind. A last value of the list typed without its line break keeps its own
// line.
void appendAdditions(Workspace &workspace, std::string_view text);

// Removes the empty lines of the additions list: every CR LF CR LF becomes one CR LF (one pass,
// matches do not overlap).
void removeEmptyAdditionLines(Workspace &workspace);

// Enter in the add box of the additions editor: the typed text, spaces stripped, goes to the end of
// the list as one value ending in CR LF (a text holding line breaks gives one value per line). A
// text that is empty once its spaces are gone adds nothing and gets the empty-value message; a
// long command refuses it. True when the text was added, so the box may be emptied.
bool addAdditionValue(Workspace &workspace, UiPort &ui, std::string_view typed);

// "清空" of the additions editor: empties the list, unless a long command refuses it.
void clearAdditions(Workspace &workspace, UiPort &ui);

}   // namespace veltrana

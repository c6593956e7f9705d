#pragma once

#include "workspace/workspace.h"

#include <string>
#include <string_view>

namespace veltrana {

class UiPort;

// What the person does with the condition controls of the main window. A disabled control does
// not react, as on screen.

// The cue colour: text colour of `透明标签1` and default text colour of the ten query tables.
void setCueColour(Workspace &workspace, Rgb colour);

// Left button on `透明标签12`: MatchOperator1 moves along 等同 → 包含 → 不含 → 不等 → 等同.
void clickOperator1(Workspace &workspace);
// Left button on `透明标签13`: MatchOperator2 toggles between 等同 and 包含.
void clickOperator2(Workspace &workspace);
// Left button on `透明标签11`: the conjunction toggles between and and or.
void clickConjunction(Workspace &workspace);
// A click on `选择框所有`: toggles the box and sets the cue colours that go with it.
void clickAllEqual(Workspace &workspace);
// Clicks a label with click until it shows the wanted value; a disabled label does not react.
template <typename Value, typename Click>
void clickUntil(Workspace &workspace, const ChoiceLabel<Value> &label, Value wanted, Click click)
{
    for (int clicks = 0; clicks < 4 && label.value != wanted && label.enabled; ++clicks)
        click(workspace);
}

// Typing into `编辑框_比对列1` (runs the "changed" handler) and into `编辑框_比对列2`.
void typeKeyHeader1(Workspace &workspace, std::string_view text);
void typeKeyHeader2(Workspace &workspace, std::string_view text);
// The handler of a changed `编辑框_比对列1` text.
void keyHeader1Changed(Workspace &workspace);

// "比对选项" of the condition panel: turns one switch (in menu order) on or off, or all off with
// "全部取消". Refused while a long command runs, since a run compares with the switches it began
// with.
void setComparisonOption(Workspace &workspace, UiPort &ui, int index, bool on);
void clearComparisonOptions(Workspace &workspace, UiPort &ui);
// 相似匹配 at a threshold in hundredths (MinSimilarityPercent..MaxSimilarityPercent), or off
// with 0; any other value leaves it as it is.
void setSimilarMatch(Workspace &workspace, UiPort &ui, int percent);
// "相似匹配…" in "比对选项": turning it on asks for the threshold (offering the default), and a
// cancelled question leaves it off; turning it off needs no question.
void chooseSimilarMatch(Workspace &workspace, UiPort &ui, bool on);

// The condition as the export names it: MatchOperator1, or MatchOperator1, Conjunction and
// MatchOperator2 joined when a second key header is in use.
std::string composeConditionText(const Workspace &workspace);

}   // namespace veltrana

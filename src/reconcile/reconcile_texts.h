#pragma once

#include "workspace/cell_format.h"

#include <string_view>

namespace veltrana::reconcileTexts {

// The command, as its menu item and button read and as the progress display names it.
inline constexpr std::string_view Command = "核对差异";

// Status line.
inline constexpr std::string_view StatusRunning = "§核对差异结果§  正在核对中，请稍候…………";
inline constexpr std::string_view StatusChanged = "§核对差异结果§  修改行: ";
inline constexpr std::string_view StatusAdded = "   新增行: ";
inline constexpr std::string_view StatusRemoved = "   删除行: ";

// The result table: its first column says what became of the row, its last lists the old texts.
inline constexpr std::string_view KindTitle = "核对";
inline constexpr std::string_view Changed = "修改";
inline constexpr std::string_view Added = "新增";
inline constexpr std::string_view Removed = "删除";
inline constexpr std::string_view OldValuesTitle = "原值";
// "列名: 旧值", one entry per changed cell, entries joined by the separator.
inline constexpr std::string_view OldValueMark = ": ";
inline constexpr std::string_view OldValueSeparator = "；";
// The tip over a changed cell: "原值: 旧值".
inline constexpr std::string_view TipPrefix = "原值: ";

}   // namespace veltrana::reconcileTexts

namespace veltrana::Colours {
// Background of a changed cell.
inline constexpr Rgb Yellow { 255, 255, 0 };
}   // namespace veltrana::Colours

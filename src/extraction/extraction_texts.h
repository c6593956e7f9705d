/*
 * Keeps the wording of an extraction run in one place: operator captions, refusals, missing-header
 * messages and the pieces of the status line. The pieces are joined by the code that fills the
 * results, so their leading and trailing spaces are part of the layout.
 */
#pragma once

#include "workspace/message_texts.h"

#include <string_view>

namespace veltrana::texts {

// Operators and conjunctions as the condition labels show them.
inline constexpr std::string_view OpEquals = "等同";
inline constexpr std::string_view OpContains = "包含";
inline constexpr std::string_view OpNotContains = "不含";
inline constexpr std::string_view OpNotEquals = "不等";
inline constexpr std::string_view ConjAnd = "and";
inline constexpr std::string_view ConjOr = "or";
inline constexpr std::string_view AllEqualCaption = "所有等同";
inline constexpr std::string_view PerTableCaption = "分表提取";

// Message box titles.
inline constexpr std::string_view RefusalTitle = MessageTitles::Notice;
// Title of the messages shown through RunContext::showHeaderMessage; refusals before a run use
// RefusalTitle.
inline constexpr std::string_view HeaderTitle = MessageTitles::RunNotice;

// Refusals before a run.
inline constexpr std::string_view ChooseQueryTables = "请选择需提取的文档表格";
inline constexpr std::string_view ChooseSourceTables = "请选择被提取的文档表格";
// For the case where neither bank has a checked box; the two texts above serve when only one side
// lacks it.
inline constexpr std::string_view ChooseBothTables = "请选择 \"需提取的和被提取\" 文档表格";
inline constexpr std::string_view EnterCondition = "请填入比对条件！然后继续！";

// A key header that a table lacks.
inline constexpr std::string_view QueryHeaderMissing
        = "需提取的文档中存在：\r\n\r\n没有你输入的表列头的工作表\r\n请重新输入！\r\n程序已中止提取"
          "！";
inline constexpr std::string_view SourceHeaderMissing
        = "被提取的文档中存在：\r\n\r\n没有你输入的表列头的工作表\r\n请重新输入！\r\n程序已中止提取"
          "！";

// Status line.
inline constexpr std::string_view StatusCleared = "文档比对提取结果";
inline constexpr std::string_view StatusSearching = "§文档比对提取结果§  正在提取中，请稍候…………";
// fillFirstMatches shows this in place of the counts when nothing was found, even if some lookups
// were counted as not found.
inline constexpr std::string_view StatusNothingFound = "§文档比对提取结果§  未找到符合条件的项";
inline constexpr std::string_view StatusNothingFoundCombined = "§文档提取结果§  未找到符合条件的项";
inline constexpr std::string_view StatusFound = "§文档比对提取结果§  共找到项: ";
// Follows the found count directly and is followed by the count of misses, hence the spaces at
// both ends.
inline constexpr std::string_view StatusNotFound = "   未找到项: ";
// Ends in a space, which StatusEmptyNotCountedPairs lacks; otherwise the two texts are the same.
inline constexpr std::string_view StatusEmptyNotCounted = "  空查找内容不在统计内 ";
inline constexpr std::string_view StatusEmptyNotCountedPairs = "  空查找内容不在统计内";

inline constexpr std::string_view RowNumberTitle = "备注序号";

}   // namespace veltrana::texts

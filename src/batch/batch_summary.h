#pragma once

#include "batch/auto_compare.h"

#include <string>
#include <string_view>

namespace veltrana {

// The words that tell the person what became of each pair of an automatic comparison.
namespace BatchSummaryTexts {
inline constexpr std::string_view Written = "已导出：";   // then the workbook's file name
inline constexpr std::string_view NothingFound = "未找到可导出的结果";
inline constexpr std::string_view Refused = "比对被拒绝";
inline constexpr std::string_view KeyHeaderMissing = "比对被拒绝：有工作表没有你输入的表列头";
// After the file name of a workbook that holds only what was found before such a sheet.
inline constexpr std::string_view CutShortByMissingHeader
        = "（有工作表没有你输入的表列头，只导出了在它之前找到的结果）";
inline constexpr std::string_view Unreadable = "无法读取：";   // then the file's name
inline constexpr std::string_view NotWritten = "无法写入工作簿";
inline constexpr std::string_view Stopped = "已停止";
inline constexpr std::string_view RunStopped = "自动比对已停止，其余的文件没有比对。";
}   // namespace BatchSummaryTexts

// What became of the pair, in the person's words: "已导出：人员◇名单.xlsx", "无法读取：坏.xlsx",
// ...
std::string pairOutcomeText(const BatchPair &pair);

// The totals of a run: "共 4 对：已导出 2 对，未找到结果 1 对，无法读取 1 对。", and a word when
// the person stopped it.
std::string batchTotalsText(const BatchReport &report);

}   // namespace veltrana

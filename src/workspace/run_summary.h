#pragma once

#include "workspace/text.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// What a run found for one query table, row by row: its rows with a key, how many of them found
// a source row, found none, found more than one.
struct QueryTableSummary
{
    int slotIndex = 0;
    std::string caption;
    long long queryKeys = 0;
    long long found = 0;
    long long notFound = 0;
    long long foundMoreThanOnce = 0;
    // 等同 and 包含 also tell the source rows that no query row found.
    bool unmatchedListed = false;
    long long unmatchedSourceRows = 0;
};

// Source rows of one source table that no row of one query table found, in source order, their
// texts shared with the table they came from.
struct UnmatchedSourceRows
{
    int querySlot = 0;
    int sourceSlot = 0;
    std::vector<Text> header;
    std::vector<std::vector<Text>> rows;
};

// The summary "附汇总表" adds to the export: made by a run that went to its end while the item
// is checked, dropped with the results it describes.
struct RunSummary
{
    std::vector<QueryTableSummary> tables;
    std::vector<UnmatchedSourceRows> unmatched;
};

namespace SummaryTexts {
inline constexpr std::string_view MenuItem = "附汇总表";
inline constexpr std::string_view SummarySheet = "汇总";
inline constexpr std::string_view UnmatchedSheet = "未匹配源行";
// The columns of the sheet "汇总".
inline constexpr std::string_view Columns[]
        = { "需提取表", "有查找内容的行", "找到", "未找到", "找到多于一项", "未匹配源行" };
// The first column of the sheet "未匹配源行".
inline constexpr std::string_view QueryTableColumn = "需提取表";
}   // namespace SummaryTexts

}   // namespace veltrana

#pragma once

#include "workspace/run_summary.h"
#include "workspace/table.h"

#include <string>
#include <vector>

namespace veltrana {

struct SummarySheet
{
    std::string name;
    Table table;
};

// The sheets "附汇总表" puts in front of the results: "汇总", a row per query table, and, when
// some query table's operator lists them, "未匹配源行" with the source rows no query row found,
// each block of one source table under its header row. The texts are shared with the summary.
std::vector<SummarySheet> summarySheets(const RunSummary &summary);

}   // namespace veltrana

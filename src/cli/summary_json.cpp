#include "cli/summary_json.h"

namespace veltrana {

nlohmann::json summaryJson(const RunSummary *summary)
{
    nlohmann::json tables = nlohmann::json::array();
    if (summary) {
        for (const QueryTableSummary &table : summary->tables) {
            nlohmann::json line { { "slot", table.slotIndex + 1 }, { "queryKeys", table.queryKeys },
                { "found", table.found }, { "notFound", table.notFound },
                { "foundMoreThanOnce", table.foundMoreThanOnce } };
            if (table.unmatchedListed)
                line["unmatchedSourceRows"] = table.unmatchedSourceRows;
            tables.push_back(std::move(line));
        }
    }
    return { { "tables", std::move(tables) } };
}

}   // namespace veltrana

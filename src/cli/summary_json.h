#pragma once

#include "workspace/run_summary.h"

#include <nlohmann/json.hpp>

namespace veltrana {

// {"tables": [{"slot", "queryKeys", "found", "notFound", "foundMoreThanOnce",
// "unmatchedSourceRows" (for 等同 and 包含 only)}]}; no tables when the run made no summary.
nlohmann::json summaryJson(const RunSummary *summary);

}   // namespace veltrana

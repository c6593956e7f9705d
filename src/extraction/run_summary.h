#pragma once

#include "workspace/run_summary.h"
#include "workspace/workspace.h"

#include <functional>
#include <memory>

namespace veltrana {

// Sums up, for every query table the run searched, how its rows fared under the run's condition
// and switches: each query row with a key (with two keys: both cells filled) counts as found when
// at least one source data row of the participating source tables satisfies the condition for it,
// and more than once when several do. For 等同 and 包含 the source rows no query row found are
// listed too; a source row with an empty key is never found. 不等 and 不含 count, for a query
// row, the source rows with a key that neither equal nor contain it. A cell holding line breaks is
// one key here. With 相似匹配 each 等同 condition takes the source rows at least that similar.
// Time grows with the rows and, with two keys, with the pairs of rows matched.
// keepGoing is called every few thousand rows; once it answers false the summary is given up and
// nothing is returned.
std::shared_ptr<const RunSummary> summarizeRun(
        const Workspace &workspace, const std::function<bool()> &keepGoing = {});

}   // namespace veltrana

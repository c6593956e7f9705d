#pragma once

#include "reconcile/table_diff.h"

namespace veltrana::oracle {

// The rules of 核对差异 as plain loops over the rows and columns, nothing indexed: each new row
// looks for its partner by walking the old rows, each column for its partner by walking the old
// headers. The oracle the fast diff is held to.
TableDiff diffTables(const DiffSide &oldSide, const DiffSide &newSide, const DiffKeys &keys,
        const ComparisonOptions &options);

}   // namespace veltrana::oracle

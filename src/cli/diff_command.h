#pragma once

#include "reconcile/reconcile_run.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace veltrana {

// veltrana-cli diff --old FILE --new FILE --key1 HEADER [--key2 HEADER] [SWITCHES]
// [--out FILE.xlsx] [--json]: imports the old version into the query tables and the new one into
// the source tables, sets the keys and switches as a person would and presses "核对差异"; prints
// the result bank, with --json also what changed in each slot.
int runDiffCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

// The "diff" list of the JSON document: per slot its counts, added and removed columns, changed
// cells, added and removed rows.
nlohmann::json diffJson(const Workspace &workspace, const ReconcileOutcome &outcome, bool twoKeys);

}   // namespace veltrana

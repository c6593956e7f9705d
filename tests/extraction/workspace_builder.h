#pragma once

#include "support/scripted_ui_port.h"
#include "workspace/workspace.h"

#include <random>
#include <string>
#include <vector>

namespace veltrana::testing {

using Rows = std::vector<std::vector<std::string>>;

// Puts the rows into a table of a bank and sets its participation box (checked and enabled).
void putTable(
        Workspace &workspace, BankId bank, int slotIndex, const Rows &rows, bool checked = true);

// The texts of a table, row by row.
Rows cellsOf(const Table &table);

// The first difference between two workspaces after a run, in words; empty when they agree on
// every result table (cells, sizes, fixed rows, colours, alignment, read-only marks, kinds,
// widths), captions, pages, boxes, status line, labels, flags and condition controls.
std::string firstDifference(const Workspace &a, const Workspace &b);
std::string firstDifference(const ScriptedUiPort &a, const ScriptedUiPort &b);

// A small random workspace with a random condition, made to hit the odd corners of the run.
Workspace randomWorkspace(std::mt19937 &random);
// The same over keys that the comparison switches fold, with random switches on.
Workspace randomLooseWorkspace(std::mt19937 &random);
// Keys with typos and 相似匹配 on at a random threshold, now and then with other switches.
Workspace randomSimilarWorkspace(std::mt19937 &random);

// A readable dump of the workspace's query and source tables and condition, for failures.
std::string describe(const Workspace &workspace);

}   // namespace veltrana::testing

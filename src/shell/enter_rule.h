#pragma once

#include "workspace/table.h"

#include <optional>

namespace veltrana {

struct CellPlace
{
    int row = -1;
    int column = -1;
    friend bool operator==(const CellPlace &, const CellPlace &) = default;
};

// Where Enter takes the current cell of a table: one row down; from the last row to the first
// non-fixed row of the next column; from the last cell nowhere. Empty when the cell stays, and
// always in a table whose design gives Enter no effect.
std::optional<CellPlace> cellAfterEnter(const Table &table, CellPlace current);

}   // namespace veltrana

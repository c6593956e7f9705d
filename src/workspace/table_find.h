#pragma once

#include "workspace/table.h"

#include <optional>
#include <string_view>

namespace veltrana {

struct FoundCell
{
    int row = -1;
    int column = -1;
    friend bool operator==(const FoundCell &, const FoundCell &) = default;
};

// Whether a cell's text holds the text looked for, letters A to Z in either case alike. An empty
// text is found nowhere.
bool cellHoldsText(const Table &table, int row, int column, std::string_view text);

// The next cell (row by row) after row/column holding the text, or the one before it when not
// forward, going round past the end of the table; the cell itself comes last. Fixed cells are
// not searched. Empty when no cell holds the text.
std::optional<FoundCell> findCell(
        const Table &table, std::string_view text, int row, int column, bool forward);

}   // namespace veltrana

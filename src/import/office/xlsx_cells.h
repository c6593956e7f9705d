#pragma once

#include "import/office/document_reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veltrana {

// Gathers the non-empty cells of one sheet as they are read, and turns them into a table that
// spans the used range: from the first row and column holding a value to the last ones.
class CellCollector
{
public:
    explicit CellCollector(const ReadLimits &limits) : m_limits(limits) { }

    // Empty texts are not kept: they neither show nor stretch the used range. Returns false when
    // the sheet holds more cells than the limits allow.
    bool add(std::uint32_t row, std::uint32_t column, Text text);

    // Fills the table (its rows and columns are replaced). False, with a detail, when the used
    // range is larger than the limits allow; nothing is allocated for it then.
    bool build(Table &table, std::string *detail);

    std::size_t cellCount() const { return m_cells.size(); }

private:
    struct Cell
    {
        std::uint32_t row;
        std::uint32_t column;
        Text text;
    };

    const ReadLimits &m_limits;
    std::vector<Cell> m_cells;
    bool m_ordered = true;
};

} // namespace veltrana

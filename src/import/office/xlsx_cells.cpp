#include "import/office/xlsx_cells.h"

#include <algorithm>

namespace veltrana {

bool CellCollector::add(std::uint32_t row, std::uint32_t column, Text text)
{
    if (text.empty())
        return true;
    if (m_cells.size() >= m_limits.maxCellsPerSheet)
        return false;
    if (!m_cells.empty()) {
        const Cell &last = m_cells.back();
        if (row < last.row || (row == last.row && column <= last.column))
            m_ordered = false;
    }
    m_cells.push_back({ row, column, std::move(text) });
    return true;
}

bool CellCollector::build(Table &table, std::string *detail)
{
    DesignSettings empty = table.settings();
    empty.rows = 0;
    empty.columns = 0;
    empty.fixedRows = 0;
    empty.fixedColumns = 0;
    Table filled(empty);
    if (m_cells.empty()) {
        table.replaceCells(std::move(filled));
        return true;
    }
    if (!m_ordered) {
        // Cells written out of order; the last one written for a position wins.
        std::stable_sort(m_cells.begin(), m_cells.end(), [](const Cell &a, const Cell &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        std::vector<Cell> unique;
        unique.reserve(m_cells.size());
        for (Cell &cell : m_cells) {
            if (!unique.empty() && unique.back().row == cell.row && unique.back().column == cell.column)
                unique.back() = std::move(cell);
            else
                unique.push_back(std::move(cell));
        }
        m_cells = std::move(unique);
    }
    std::uint32_t firstColumn = m_cells.front().column, lastColumn = firstColumn;
    for (const Cell &cell : m_cells) {
        firstColumn = std::min(firstColumn, cell.column);
        lastColumn = std::max(lastColumn, cell.column);
    }
    const std::uint32_t firstRow = m_cells.front().row;
    const std::uint32_t lastRow = m_cells.back().row;
    const std::uint64_t rows = static_cast<std::uint64_t>(lastRow) - firstRow + 1;
    const std::uint64_t columns = static_cast<std::uint64_t>(lastColumn) - firstColumn + 1;
    if (rows > static_cast<std::uint64_t>(ReadLimits::SheetRows)
            || columns > static_cast<std::uint64_t>(ReadLimits::SheetColumns)
            || rows * columns > m_limits.maxCellsPerSheet) {
        if (detail) {
            *detail = "used range of " + std::to_string(rows) + " rows and " + std::to_string(columns)
                    + " columns";
        }
        return false;
    }
    filled.setColumnCount(static_cast<int>(columns));
    filled.reserveRows(static_cast<int>(rows));
    std::size_t at = 0;
    for (std::uint32_t row = firstRow; row <= lastRow; ++row) {
        std::vector<Text> texts(static_cast<std::size_t>(columns));
        while (at < m_cells.size() && m_cells[at].row == row) {
            texts[m_cells[at].column - firstColumn] = std::move(m_cells[at].text);
            ++at;
        }
        filled.appendRow(std::move(texts));
    }
    m_cells.clear();
    m_cells.shrink_to_fit();
    table.replaceCells(std::move(filled));
    return true;
}

} // namespace veltrana

#pragma once

#include "import/office/import_result.h"

#include <cstdint>
#include <optional>
#include <string>

namespace veltrana {

// The block of a sheet from the first row and column holding a value to the last ones.
class UsedRange
{
public:
    void include(std::uint32_t row, std::uint32_t column)
    {
        m_firstRow = row < m_firstRow ? row : m_firstRow;
        m_lastRow = row > m_lastRow ? row : m_lastRow;
        m_firstColumn = column < m_firstColumn ? column : m_firstColumn;
        m_lastColumn = column > m_lastColumn ? column : m_lastColumn;
    }
    void include(const UsedRange &other)
    {
        if (!other.empty()) {
            include(other.m_firstRow, other.m_firstColumn);
            include(other.m_lastRow, other.m_lastColumn);
        }
    }

    bool empty() const { return m_firstRow > m_lastRow; }
    std::uint32_t firstRow() const { return m_firstRow; }
    std::uint32_t lastRow() const { return m_lastRow; }
    std::uint32_t firstColumn() const { return m_firstColumn; }
    std::uint32_t lastColumn() const { return m_lastColumn; }
    std::uint64_t rows() const { return empty() ? 0 : std::uint64_t(m_lastRow) - m_firstRow + 1; }
    std::uint64_t columns() const
    {
        return empty() ? 0 : std::uint64_t(m_lastColumn) - m_firstColumn + 1;
    }
    std::uint64_t cells() const { return rows() * columns(); }

private:
    std::uint32_t m_firstRow = UINT32_MAX;
    std::uint32_t m_lastRow = 0;
    std::uint32_t m_firstColumn = UINT32_MAX;
    std::uint32_t m_lastColumn = 0;
};

// A sheet is read as the grid of its used range, every cell of it held in memory, empty or not.
// Two values far apart (A1 and XFD1048576) would make a grid of billions of empty cells from a
// file of a few hundred bytes, so a grid may hold at most GridCellsPerValue cells for every cell
// holding a value, or FreeGridCells whatever it holds (a full sheet of the old format, 65,536 x
// 256, or a million rows of sixteen columns: 128 MiB of empty cells). What a sheet takes then
// grows with what it holds, never with the distance between its values.
inline constexpr std::uint64_t FreeGridCells = std::uint64_t(1) << 24;
inline constexpr std::uint64_t GridCellsPerValue = 64;

// Why no table is made of a sheet's used range (the detail of ImportErrorKind::TooLarge): beyond
// the sheet's bounds, the cell limit of the limits, or the grid allowed for valueCells cells
// holding values. Nothing when the table may be made.
std::optional<std::string> usedRangeRefusal(
        const UsedRange &range, std::uint64_t valueCells, const ReadLimits &limits);

}   // namespace veltrana

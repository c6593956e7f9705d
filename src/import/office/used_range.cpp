/*
 * Decides whether the block of cells between a sheet's outermost values may become a table, and
 * words the refusal when it may not.
 */
#include "import/office/used_range.h"

#include <algorithm>

namespace veltrana {

std::optional<std::string> usedRangeRefusal(
        const UsedRange &range, std::uint64_t valueCells, const ReadLimits &limits)
{
    const std::uint64_t cells = range.cells();
    const bool withinSheet = range.rows() <= std::uint64_t(ReadLimits::SheetRows)
            && range.columns() <= std::uint64_t(ReadLimits::SheetColumns);
    // Ten values still allow 16,777,216 cells, since 10 x 64 is less; above 262,144 values the
    // product takes over, up to maxCellsPerSheet.
    const std::uint64_t allowed = std::min(
            limits.maxCellsPerSheet, std::max(FreeGridCells, valueCells * GridCellsPerValue));
    if (withinSheet && cells <= allowed)
        return std::nullopt;
    const std::string size = "已用区域太大：" + std::to_string(range.rows()) + " 行 × "
            + std::to_string(range.columns()) + " 列，";
    if (!withinSheet)
        return size + "超出了一张工作表的范围";
    if (cells > limits.maxCellsPerSheet)
        return size + "超过一张表最多能读取的 " + std::to_string(limits.maxCellsPerSheet)
                + " 个单元格";
    return size + "其中只有 " + std::to_string(valueCells) + " 个单元格有值";
}

}   // namespace veltrana

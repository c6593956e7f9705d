/*
 * Checks the block of cells a reader has found in use, and the rule that decides whether a grid of
 * that size may be built. UsedRange grows from single cells or other ranges; usedRangeRefusal then
 * weighs its extent against the number of values and the cell limit, giving a message or nothing.
 */
#include "import/office/used_range.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

// Two opposite corners are enough to span the block. Both counts must be at least 1, since 0 would
// wrap or fall before the start.
UsedRange rangeOf(std::uint32_t rows, std::uint32_t columns)
{
    UsedRange range;
    range.include(7, 3);
    range.include(7 + rows - 1, 3 + columns - 1);
    return range;
}

TEST(UsedRange, GrowsWithTheCellsItIsGiven)
{
    UsedRange range;
    EXPECT_TRUE(range.empty());
    EXPECT_EQ(range.cells(), 0u);
    range.include(5, 2);
    range.include(1, 9);
    UsedRange other;
    other.include(20, 0);
    range.include(other);
    // Merging an empty range must leave the bounds alone.
    range.include(UsedRange());
    EXPECT_EQ(range.firstRow(), 1u);
    EXPECT_EQ(range.lastRow(), 20u);
    EXPECT_EQ(range.firstColumn(), 0u);
    EXPECT_EQ(range.lastColumn(), 9u);
    // Rows 1 to 20 by columns 0 to 9: 20 × 10.
    EXPECT_EQ(range.cells(), 200u);
}

TEST(UsedRange, GridsOutOfProportionToTheirValuesAreRefused)
{
    // Up to 4096 × 4096 = 16,777,216 cells a grid needs no justification, and 1024 × 16,384 is the
    // same number. Beyond that it may have at most 64 cells per value.
    const struct
    {
        const char *name;
        std::uint32_t rows;
        std::uint32_t columns;
        std::uint64_t values;
        std::uint64_t cellLimit;
        const char *refusal;   // a part of the detail, or null when the grid may be made
    } cases[] = {
        { "FreeGridWithTwoValues", 4096, 4096, 2, 200'000'000, nullptr },
        { "OneRowPastTheFreeGrid", 4097, 4096, 2, 200'000'000, "其中只有 2 个单元格有值" },
        { "FullWidthOfAFewRows", 1024, 16'384, 1, 200'000'000, nullptr },
        { "SixtyFourCellsPerValue", 1'048'576, 64, 1'048'576, 200'000'000, nullptr },
        { "SixtyFiveCellsPerValue", 1'048'576, 65, 1'048'576, 200'000'000, "1048576 行 × 65 列" },
        { "CornersOfTheSheet", 1'048'576, 16'384, 2, 200'000'000,
                "超过一张表最多能读取的 200000000 个单元格" },
        { "DenseButBeyondTheCellLimit", 1000, 100, 100'000, 99'999, "最多能读取的 99999 个单元格" },
        { "DenseWithinTheCellLimit", 1000, 100, 100'000, 100'000, nullptr },
        { "BeyondTheSheet", 1'048'577, 1, 1'048'577, 200'000'000, "超出了一张工作表的范围" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReadLimits limits;
        limits.maxCellsPerSheet = c.cellLimit;
        const std::optional<std::string> refusal
                = usedRangeRefusal(rangeOf(c.rows, c.columns), c.values, limits);
        if (!c.refusal) {
            // The message is evaluated only on failure, when refusal does hold a value.
            EXPECT_FALSE(refusal) << *refusal;
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->starts_with("已用区域太大")) << *refusal;
        EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
    }
}

}   // namespace
}   // namespace veltrana

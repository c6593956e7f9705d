#include "extraction/condition_controls.h"
#include "extraction/extraction_run.h"
#include "extraction/similarity_scores.h"
#include "workspace_builder.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

using testing::cellsOf;
using testing::putTable;
using testing::Rows;

const Rgb Red { 255, 0, 0 };
const Rgb Cyan { 0, 255, 255 };

struct Scene
{
    Workspace workspace;
    ScriptedUiPort ui;
    FixedTextMeasurer measurer;
    ExtractionCounts counts;

    // Two source tables with near misses of the query's names; 相似匹配 at 0.80.
    explicit Scene(bool exactRowToo = false)
    {
        putTable(workspace, BankId::Query, 0,
                { { "名称" }, { "北京市朝阳区" }, { "上海浦东" }, { "ABCDE" }, { "AB12345678" },
                        { "" } });
        Rows first { { "临时序号", "名称" }, { "A2", "北京市朝阳" }, { "A3", "上海浦乐" },
            { "A4", "ABCDX" }, { "A5", "AB12345687" } };
        if (exactRowToo)
            first.push_back({ "A6", "北京市朝阳区" });
        putTable(workspace, BankId::Source, 0, first);
        putTable(workspace, BankId::Source, 1,
                { { "临时序号", "名称" }, { "B2", "北京市朝阳区一" }, { "B3", "ABCDY" } });
        typeKeyHeader1(workspace, "名称");
        workspace.condition.comparison.similarPercent = 80;
    }
    void start() { counts = startExtraction(workspace, ui, measurer); }
    const Table &result() { return workspace.resultTable(0); }
};

TEST(SimilarMatch, ScoresAreRoundedHundredthsNeverBelowTheThreshold)
{
    struct Case
    {
        int distance, length;
        const char *text;
    };
    const Case cases[] = { { 0, 1, "1.00" }, { 1, 6, "0.83" }, { 1, 7, "0.86" }, { 1, 2, "0.50" },
        { 3, 20, "0.85" }, { 2, 10, "0.80" }, { 1, 3, "0.67" }, { 1, 8, "0.88" } };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + "/" + std::to_string(c.length));
        EXPECT_EQ(similarityScoreText(c.distance, c.length), c.text);
    }
    // Every distance a threshold allows shows at least the threshold.
    for (int threshold = MinSimilarityPercent; threshold <= MaxSimilarityPercent; ++threshold)
        for (int length = 1; length <= 300; ++length)
            EXPECT_GE(similarityHundredths(allowedDistance(length, threshold), length), threshold)
                    << threshold << " " << length;
}

// The most similar row of all the tables answers each value; of equally similar rows the earlier
// table's. A value nothing is similar enough to stays red; 相似度 stands before 备注序号.
TEST(SimilarMatch, EqualityTakesTheMostSimilarRowOfAllTables)
{
    Scene run;
    run.start();
    const Table &result = run.result();
    EXPECT_EQ(cellsOf(result),
            (Rows { { "临时序号", "名称", "相似度", "备注序号" },
                    { "B2", "北京市朝阳区一", "0.86", "1" }, { "", "上海浦东", "", "2" },
                    { "A4", "ABCDX", "0.80", "3" }, { "A5", "AB12345687", "0.80", "4" } }));
    EXPECT_EQ(result.cellTextColour(2, 1), Red);
    EXPECT_EQ(run.counts.found, 3);
    EXPECT_EQ(run.counts.notFound, 1);
    EXPECT_EQ(run.workspace.statusLine.text,
            "§文档比对提取结果§  共找到项: 3   未找到项: 1  空查找内容不在统计内 "
            "（选项：相似匹配 0.80）");
}

// Every row at or above the threshold, value by value, then slot by slot and row by row; a value
// that several rows of one table are similar to has them highlighted.
TEST(SimilarMatch, AllEqualTakesEverySimilarRowInSourceOrder)
{
    Scene run(true);
    run.workspace.condition.allEqual.checked = true;
    run.start();
    const Table &result = run.result();
    EXPECT_EQ(cellsOf(result),
            (Rows { { "临时序号", "名称", "相似度", "备注序号" },
                    { "A2", "北京市朝阳", "0.83", "1" }, { "A6", "北京市朝阳区", "1.00", "2" },
                    { "B2", "北京市朝阳区一", "0.86", "3" }, { "A4", "ABCDX", "0.80", "4" },
                    { "B3", "ABCDY", "0.80", "5" }, { "A5", "AB12345687", "0.80", "6" } }));
    EXPECT_EQ(result.cellBackColour(1, 1), Cyan);
    EXPECT_EQ(result.cellBackColour(2, 1), Cyan);
    EXPECT_NE(result.cellBackColour(3, 1), Cyan);
    EXPECT_EQ(run.workspace.statusLine.text,
            "§文档比对提取结果§  共找到项: 6（选项：相似匹配 0.80）");
}

// A higher threshold leaves out what a lower one takes; an exact twin wins over near misses.
TEST(SimilarMatch, ThresholdDecidesWhatIsSimilarEnough)
{
    Scene run(true);
    run.workspace.condition.comparison.similarPercent = 81;
    run.start();
    EXPECT_EQ(cellsOf(run.result()),
            (Rows { { "临时序号", "名称", "相似度", "备注序号" },
                    { "A6", "北京市朝阳区", "1.00", "1" }, { "", "上海浦东", "", "2" },
                    { "", "ABCDE", "", "3" }, { "", "AB12345678", "", "4" } }));
    EXPECT_EQ(run.counts.found, 1);
    EXPECT_EQ(run.counts.notFound, 3);
}

// With two keys each 等同 compares by similarity and 包含 exactly: a row's score is the lower of
// its two under "and", the higher of those it meets under "or"; 等同 and 等同 takes the most
// similar row, the earliest of equally similar ones.
TEST(SimilarMatch, TwoKeysScoreTheLowerUnderAndTheHigherUnderOr)
{
    struct Case
    {
        Conjunction conjunction;
        MatchOperator second;
        bool all;
        Rows found;   // 临时序号 and 相似度 of each result row
    };
    const Case cases[] = {
        { Conjunction::And, MatchOperator::Equals, false, { { "A2", "0.83" } } },
        { Conjunction::Or, MatchOperator::Equals, false, { { "A2", "1.00" } } },
        { Conjunction::And, MatchOperator::Equals, true, { { "A2", "0.83" } } },
        { Conjunction::Or, MatchOperator::Equals, true,
                { { "A2", "1.00" }, { "A3", "1.00" }, { "A4", "0.86" } } },
        { Conjunction::And, MatchOperator::Contains, false,
                { { "A2", "0.83" }, { "A4", "0.86" } } },
        { Conjunction::Or, MatchOperator::Contains, false,
                { { "A2", "1.00" }, { "A3", "1.00" }, { "A4", "1.00" } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.conjunction)) + " "
                + std::to_string(static_cast<int>(c.second)) + " " + std::to_string(c.all));
        Workspace workspace;
        putTable(workspace, BankId::Query, 0, { { "名称", "城市" }, { "北京市朝阳区", "北京" } });
        putTable(workspace, BankId::Source, 0,
                { { "临时序号", "名称", "城市" }, { "A2", "北京市朝阳", "北京" },
                        { "A3", "北京市朝阳区", "南京" }, { "A4", "北京市朝阳区一", "北京市" } });
        typeKeyHeader1(workspace, "名称");
        typeKeyHeader2(workspace, "城市");
        workspace.condition.conjunction.value = c.conjunction;
        workspace.condition.operator2.value = c.second;
        workspace.condition.allEqual.checked = c.all;
        workspace.condition.comparison.similarPercent = 80;
        ScriptedUiPort ui;
        const FixedTextMeasurer measurer;
        startExtraction(workspace, ui, measurer);
        const Rows result = cellsOf(workspace.resultTable(0));
        ASSERT_FALSE(result.empty());
        EXPECT_EQ(result[0],
                (std::vector<std::string> { "临时序号", "名称", "城市", "相似度", "备注序号" }));
        Rows found;
        for (std::size_t row = 1; row < result.size(); ++row)
            found.push_back({ result[row][0], result[row][3] });
        EXPECT_EQ(found, c.found);
    }
}

// A table without the key header stops the run at the first value: the most similar row needs
// every table's keys.
TEST(SimilarMatch, MissingSourceHeaderStopsAtTheFirstValue)
{
    Scene run;
    putTable(
            run.workspace, BankId::Source, 2, { { "临时序号", "别的" }, { "C2", "北京市朝阳区" } });
    run.start();
    ASSERT_EQ(run.ui.messages.size(), 1u);
    EXPECT_EQ(run.counts.found, 0);
    EXPECT_EQ(run.counts.end, RunEnd::HeaderMissing);
}

// The window breathes before every similarity lookup, so a stop is heard at once: the values
// answered until then stay as the whole run answers them, in both modes.
TEST(SimilarMatch, StopKeepsTheValuesAnsweredSoFar)
{
    for (const bool all : { false, true }) {
        SCOPED_TRACE(all ? "所有等同" : "等同");
        const auto scene = [all] {
            auto run = std::make_unique<Scene>();
            Rows values { { "名称" } };
            for (int value = 0; value < 40; ++value)
                values.push_back({ value % 2 == 0 ? "ABCDE" : "北京市朝阳区" });
            putTable(run->workspace, BankId::Query, 0, values);
            run->workspace.condition.allEqual.checked = all;
            return run;
        };
        const auto whole = scene();
        whole->start();
        ASSERT_EQ(whole->counts.end, RunEnd::Finished);
        ASSERT_GE(whole->ui.pumpCount, 40);
        const auto stopped = scene();
        stopped->ui.stopAfterPumps = whole->ui.pumpCount - 20;
        stopped->start();
        EXPECT_EQ(stopped->counts.end, RunEnd::Stopped);
        EXPECT_GT(stopped->counts.found, 0);
        EXPECT_LT(stopped->counts.found, whole->counts.found);
        const Rows kept = cellsOf(stopped->result());
        const Rows full = cellsOf(whole->result());
        ASSERT_GT(kept.size(), 1u);
        for (std::size_t row = 1; row < kept.size(); ++row)
            EXPECT_EQ(std::vector<std::string>(kept[row].begin(), kept[row].end() - 1),
                    std::vector<std::string>(full[row].begin(), full[row].end() - 1))
                    << row;
    }
}

// Turning 相似匹配 on asks for the threshold, offering the default or the one set; a cancelled
// question leaves it as it was; turning it off asks nothing; a long command refuses it.
TEST(SimilarMatch, ChoosingItAsksForTheThreshold)
{
    Workspace workspace;
    ScriptedUiPort ui;
    ui.similarities = { std::nullopt, 90, 70, 120 };
    chooseSimilarMatch(workspace, ui, true);
    EXPECT_EQ(workspace.condition.comparison.similarPercent, 0);
    chooseSimilarMatch(workspace, ui, true);
    EXPECT_EQ(workspace.condition.comparison.similarPercent, 90);
    chooseSimilarMatch(workspace, ui, true);
    EXPECT_EQ(workspace.condition.comparison.similarPercent, 70);
    chooseSimilarMatch(workspace, ui, true);   // no threshold of the switch: left as it was
    EXPECT_EQ(workspace.condition.comparison.similarPercent, 70);
    EXPECT_EQ(ui.similarityOffers, (std::vector<int> { 85, 85, 90, 70 }));
    chooseSimilarMatch(workspace, ui, false);
    EXPECT_EQ(workspace.condition.comparison.similarPercent, 0);
    EXPECT_EQ(ui.similarityOffers.size(), 4u);
    EXPECT_TRUE(ui.messages.empty());

    workspace.busy = true;
    ui.similarities = { 80 };
    chooseSimilarMatch(workspace, ui, true);
    EXPECT_EQ(workspace.condition.comparison.similarPercent, 0);
    EXPECT_EQ(ui.messages.size(), 1u);
}

}   // namespace
}   // namespace veltrana

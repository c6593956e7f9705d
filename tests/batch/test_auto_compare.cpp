#include "batch/auto_compare.h"
#include "batch/batch_lists.h"
#include "batch/batch_summary.h"
#include "extraction/condition_controls.h"
#include "import/office/xlsx_reader.h"
#include "support/scripted_ui_port.h"
#include "support/table_builder.h"
#include "support/xlsx_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace veltrana;
using veltrana::testing::FixtureSheet;
using veltrana::testing::TemporaryFolder;
using veltrana::testing::writeXlsxFixture;

namespace {

struct AutoCompareTest : ::testing::Test
{
    AutoCompareTest() : folder("batch") { }

    std::filesystem::path workbook(
            const std::string &relative, const std::vector<std::vector<std::string>> &rows)
    {
        const std::filesystem::path path = folder.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(writeXlsxFixture(path, { FixtureSheet { "人员", rows } }));
        return path;
    }

    TemporaryFolder folder;
    Workspace ws;
    ScriptedUiPort ui;
};

}   // namespace

TEST_F(AutoCompareTest, RefusesWithoutKeyHeaderOrFiles)
{
    autoCompare(ws, ui);
    typeKeyHeader1(ws, "姓名");
    writeFileListHeader(ws.queryFileList);
    writeFileListHeader(ws.sourceFileList);
    addFilesToList(ws.queryFileList, { "/q.xlsx" });
    autoCompare(ws, ui);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].title, "温馨提示");
    EXPECT_EQ(ui.messages[0].text, "你还未填入比对列头条件！");
    EXPECT_EQ(ui.messages[1].text, "你还未添加需提取或被提取的文件！");
    EXPECT_FALSE(ws.batch);
}

TEST_F(AutoCompareTest, ComparesEveryPairAndNeverMislabelsResults)
{
    const auto query1 = workbook("a/人员.xlsx", { { "姓名" }, { "张三" }, { "李四" } });
    const auto query2 = workbook("b/人员.xlsx", { { "姓名" }, { "王五" } });
    const auto source1
            = workbook("s/名单.xlsx", { { "姓名", "电话" }, { "张三", "1" }, { "王五", "2" } });
    const auto source2 = workbook("s/花名册.xlsx", { { "姓名", "电话" }, { "李四", "3" } });
    const auto broken = folder.path() / "s" / "坏文件.xlsx";
    std::ofstream(broken) << "not a workbook";

    typeKeyHeader1(ws, "姓名");
    writeFileListHeader(ws.queryFileList);
    writeFileListHeader(ws.sourceFileList);
    addFilesToList(ws.queryFileList, { query1, query2 });
    addFilesToList(ws.sourceFileList, { source1, broken, source2 });
    const auto out = folder.path() / "out";
    ui.folders.push_back(out);

    const BatchReport report = autoCompare(ws, ui);

    ASSERT_EQ(report.pairs.size(), 6u);
    std::vector<std::string> names;
    for (const BatchPair &pair : report.pairs)
        names.push_back(pair.written ? pair.written->filename().string() : "-");
    EXPECT_EQ(names,
            (std::vector<std::string> { "人员◇名单.xlsx", "-", "人员◇花名册.xlsx",
                    "人员◇名单(2).xlsx", "-", "人员◇花名册(2).xlsx" }));
    for (const BatchPair &pair : report.pairs) {
        if (pair.written) {
            EXPECT_EQ(pair.written->parent_path(), out);
        }
    }
    EXPECT_TRUE(ws.batch);
    EXPECT_FALSE(ws.batchRunning);

    // The pair with the unreadable source exported nothing, and the next pair's workbook holds
    // its own results: 王五 is found in 名单 only.
    ImportResult second = readXlsx(out / "人员◇名单(2).xlsx");
    ASSERT_TRUE(std::holds_alternative<ImportedBook>(second));
    const Table &table = std::get<ImportedBook>(second).sheets.at(0).table;
    EXPECT_EQ(table.cellText(0, 0), "姓名");
    EXPECT_EQ(table.cellText(1, 0), "王五");
    // One message for the broken file each time it was read.
    int unreadable = 0;
    for (const auto &message : ui.messages)
        unreadable += message.text.find("坏文件.xlsx") != std::string::npos;
    EXPECT_EQ(unreadable, 2);
}

// Unticked files take no part: the pairs of the ticked ones keep their order and names, and an
// unticked file is never read.
TEST_F(AutoCompareTest, ComparesOnlyTickedFiles)
{
    const auto query1 = workbook("a/人员.xlsx", { { "姓名" }, { "张三" } });
    const auto query2 = workbook("b/职员.xlsx", { { "姓名" }, { "王五" } });
    const auto source1 = workbook("s/名单.xlsx", { { "姓名", "电话" }, { "张三", "1" } });
    const auto broken = folder.path() / "s" / "坏文件.xlsx";
    std::ofstream(broken) << "not a workbook";
    const auto source2 = workbook("s/花名册.xlsx", { { "姓名", "电话" }, { "王五", "2" } });

    typeKeyHeader1(ws, "姓名");
    writeFileListHeader(ws.queryFileList);
    writeFileListHeader(ws.sourceFileList);
    addFilesToList(ws.queryFileList, { query1, query2 });
    addFilesToList(ws.sourceFileList, { source1, broken, source2 });
    toggleFileChecks(ws, ui, ws.sourceFileList, 2, 2);
    const auto out = folder.path() / "out";
    ui.folders.push_back(out);

    const BatchReport report = autoCompare(ws, ui);

    std::vector<std::string> pairs;
    for (const BatchPair &pair : report.pairs)
        pairs.push_back(pair.queryFile.filename().string() + "|"
                + pair.sourceFile.filename().string() + "|"
                + (pair.written ? pair.written->filename().string() : "-"));
    EXPECT_EQ(pairs,
            (std::vector<std::string> { "人员.xlsx|名单.xlsx|人员◇名单.xlsx",
                    "人员.xlsx|花名册.xlsx|人员◇花名册.xlsx", "职员.xlsx|名单.xlsx|职员◇名单.xlsx",
                    "职员.xlsx|花名册.xlsx|职员◇花名册.xlsx" }));
    EXPECT_TRUE(ui.messages.empty());

    // With the first query file unticked too, only the second one is compared.
    toggleFileChecks(ws, ui, ws.queryFileList, 1, 1);
    ui.folders.push_back(out);
    const BatchReport second = autoCompare(ws, ui);
    ASSERT_EQ(second.pairs.size(), 2u);
    EXPECT_EQ(second.pairs[0].queryFile, query2);
    EXPECT_EQ(second.pairs[1].sourceFile, source2);
}

TEST_F(AutoCompareTest, UnreadableQueryFileSkipsItsPairs)
{
    const auto broken = folder.path() / "坏.xlsx";
    std::ofstream(broken) << "garbage";
    const auto query = workbook("q/人员.xlsx", { { "姓名" }, { "张三" } });
    const auto source = workbook("s/名单.xlsx", { { "姓名" }, { "张三" } });
    typeKeyHeader1(ws, "姓名");
    writeFileListHeader(ws.queryFileList);
    writeFileListHeader(ws.sourceFileList);
    addFilesToList(ws.queryFileList, { query, broken });
    addFilesToList(ws.sourceFileList, { source });
    ui.folders.push_back(folder.path() / "out");
    const BatchReport report = autoCompare(ws, ui);
    ASSERT_EQ(report.pairs.size(), 2u);
    EXPECT_TRUE(report.pairs[0].written);
    // Without the check the second pair would compare the first query file again and write
    // its results under the broken file's name.
    EXPECT_FALSE(report.pairs[1].written);
}

// Every pair says what became of it: a workbook, nothing found, a refusal, a file that could not be
// read (and which one), and the totals count them. The folder is the one the workbooks went into.
TEST_F(AutoCompareTest, TellsWhatBecameOfEveryPair)
{
    const auto query = workbook("q/人员.xlsx", { { "姓名" }, { "张三" } });
    const auto brokenQuery = folder.path() / "q" / "坏名单.xlsx";
    std::ofstream(brokenQuery) << "not a workbook";
    const auto found = workbook("s/名单.xlsx", { { "姓名", "电话" }, { "张三", "1" } });
    const auto nothing = workbook("s/花名册.xlsx", { { "姓名", "电话" }, { "李四", "2" } });
    const auto noHeader = workbook("s/通讯录.xlsx", { { "名字", "电话" }, { "张三", "3" } });
    const auto broken = folder.path() / "s" / "坏文件.xlsx";
    std::ofstream(broken) << "not a workbook";

    typeKeyHeader1(ws, "姓名");
    clickOperator1(ws);   // "包含": only rows that contain a value are results
    writeFileListHeader(ws.queryFileList);
    writeFileListHeader(ws.sourceFileList);
    addFilesToList(ws.queryFileList, { query, brokenQuery });
    addFilesToList(ws.sourceFileList, { found, nothing, noHeader, broken });
    const auto out = folder.path() / "out";
    ui.folders.push_back(out);

    const BatchReport report = autoCompare(ws, ui);

    EXPECT_EQ(report.resultFolder, out);
    std::vector<std::string> outcomes;
    for (const BatchPair &pair : report.pairs)
        outcomes.push_back(pair.queryFile.filename().string() + "|"
                + pair.sourceFile.filename().string() + "|" + pairOutcomeText(pair));
    EXPECT_EQ(outcomes,
            (std::vector<std::string> {
                    "人员.xlsx|名单.xlsx|已导出：人员◇名单.xlsx",
                    "人员.xlsx|花名册.xlsx|未找到可导出的结果",
                    "人员.xlsx|通讯录.xlsx|比对被拒绝：有工作表没有你输入的表列头",
                    "人员.xlsx|坏文件.xlsx|无法读取：坏文件.xlsx",
                    "坏名单.xlsx|名单.xlsx|无法读取：坏名单.xlsx",
                    "坏名单.xlsx|花名册.xlsx|无法读取：坏名单.xlsx",
                    "坏名单.xlsx|通讯录.xlsx|无法读取：坏名单.xlsx",
                    "坏名单.xlsx|坏文件.xlsx|无法读取：坏名单.xlsx",
            }));
    ASSERT_EQ(report.pairs.size(), 8u);
    EXPECT_EQ(report.pairs[3].unreadableFile, broken);
    EXPECT_EQ(report.pairs[4].unreadableFile, brokenQuery);
    // Only the written pair has a workbook; the failures are the ones that could not be read.
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(out))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string> { "人员◇名单.xlsx" });
    EXPECT_FALSE(report.pairs[1].failed || report.pairs[2].failed);
    EXPECT_TRUE(report.pairs[3].failed && report.pairs[4].failed);
    EXPECT_EQ(batchTotalsText(report),
            "共 8 对：已导出 1 对，未找到结果 1 对，比对被拒绝 1 对，无法读取 5 对。");
}

// A source workbook whose second sheet lacks the key header stops the run there; what was found
// before it is written, and the pair says so.
TEST_F(AutoCompareTest, PairCutShortByAMissingHeaderSaysWhatItWrote)
{
    const auto query = workbook("q/人员.xlsx", { { "姓名" }, { "张三" }, { "李四" } });
    const auto source = folder.path() / "s" / "名单.xlsx";
    std::filesystem::create_directories(source.parent_path());
    ASSERT_TRUE(writeXlsxFixture(source,
            { FixtureSheet { "一", { { "姓名", "电话" }, { "张三", "1" } } },
                    FixtureSheet { "二", { { "名字", "电话" }, { "李四", "2" } } } }));
    typeKeyHeader1(ws, "姓名");
    clickOperator1(ws);   // "包含"
    writeFileListHeader(ws.queryFileList);
    writeFileListHeader(ws.sourceFileList);
    addFilesToList(ws.queryFileList, { query });
    addFilesToList(ws.sourceFileList, { source });
    ui.folders.push_back(folder.path() / "out");
    const BatchReport report = autoCompare(ws, ui);
    ASSERT_EQ(report.pairs.size(), 1u);
    EXPECT_TRUE(report.pairs[0].written);
    EXPECT_EQ(pairOutcomeText(report.pairs[0]),
            "已导出：人员◇名单.xlsx（有工作表没有你输入的表列头，只导出了在它之前找到的结果）");
    EXPECT_EQ(batchTotalsText(report), "共 1 对：已导出 1 对。");
}

// A source workbook without a cell leaves no table to compare: the run refuses, and so does the
// pair. Without a chosen folder the workbooks go into the dated folder.
TEST_F(AutoCompareTest, PairWithoutTablesIsRefusedAndTheDefaultFolderIsReported)
{
    const auto query = workbook("q/人员.xlsx", { { "姓名" }, { "张三" } });
    const auto empty = workbook("s/空表.xlsx", {});
    typeKeyHeader1(ws, "姓名");
    writeFileListHeader(ws.queryFileList);
    writeFileListHeader(ws.sourceFileList);
    addFilesToList(ws.queryFileList, { query });
    addFilesToList(ws.sourceFileList, { empty });
    AutoCompareOptions options;
    options.exportOptions.defaultFolderParent = folder.path();
    options.exportOptions.today = std::chrono::year_month_day(
            std::chrono::year(2013), std::chrono::January, std::chrono::day(3));

    const BatchReport report = autoCompare(ws, ui, options);

    ASSERT_EQ(report.pairs.size(), 1u);
    EXPECT_EQ(report.pairs[0].outcome, PairOutcome::Refused);
    EXPECT_EQ(pairOutcomeText(report.pairs[0]), "比对被拒绝");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "请选择被提取的文档表格");
    EXPECT_EQ(report.resultFolder, folder.path() / "201313比对结果");
}

/*
 * Drives exportResults with scripted answers to the save dialog and reads the written workbooks
 * back, so that the checks concern what is in the file. A typical test fills result slots, queues
 * a path in ui.savePaths, calls the export and then looks at the outcome, the messages and the
 * status line. Batch runs need no dialog and take their folder from the options or the workspace.
 * Two tests go past exportResults: one calls the functions that form names, the other gives
 * writeWorkbook a table too long for one sheet.
 */
#include "import/office/xlsx_reader.h"
#include "output/export_results.h"
#include "output/workbook_writer.h"
#include "support/scripted_ui_port.h"
#include "support/table_builder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace veltrana;
using veltrana::testing::fillTable;
using veltrana::testing::rowsOf;

namespace {

class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process number and test name together keep tests that run at the same time out of each
        // other's folders.
        folder = std::filesystem::temp_directory_path()
                / ("veltrana-export-" + std::to_string(::getpid()) + "-"
                        + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was broken off may have left a folder of the same name, and its files would
        // upset the checks that no file exists.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A result table as a run leaves it: row tags, source columns, row numbers; header fixed.
    void fillResult(int slot, std::vector<std::vector<std::string>> rows)
    {
        fillTable(ws.resultTable(slot), rows);
        ws.resultTable(slot).setFixedRowCount(1);
    }

    // Uses EXPECT because ASSERT returns without a value and so works only in void functions.
    // After a failure the caller gets an empty book, and its own check of the sheet count fails in
    // turn.
    ImportedBook readBack(const std::filesystem::path &path)
    {
        ImportResult result = readXlsx(path);
        EXPECT_TRUE(std::holds_alternative<ImportedBook>(result)) << path;
        if (!std::holds_alternative<ImportedBook>(result))
            return {};
        return std::get<ImportedBook>(std::move(result));
    }

    std::filesystem::path folder;
    Workspace ws;
    ScriptedUiPort ui;
};

}   // namespace

TEST_F(ExportTest, WritesOneSheetPerQuerySlotWithoutTagAndNumberColumns)
{
    // Slot 1 is never filled but lies within the limit, so it still gets its sheet, under the
    // caption 空表.
    ws.querySlotLimit = 3;
    ws.resultBank().captions
            = { "人员", "空表", "名单", "表四", "表五", "表六", "表七", "表八", "表九", "表十" };
    fillResult(0,
            { { "临时序号", "姓名", "身份证号", "备注序号" },
                    { "A2", "张三", "110101199001011234", "1" }, { "A3", "李四", "0012", "2" } });
    fillResult(2, { { "临时序号", "地址", "备注序号" }, { "B5", "北京,海淀", "1" } });
    ws.resultTable(0).setDefaultTextColour(Colours::DarkGreen);
    ws.conditionText = "等同";
    // The proposal is derived from this name: the condition goes in at the ◇ and .xls becomes
    // .xlsx. The dialog's answer is a different path, which shows that the answer decides where
    // the file goes.
    ws.proposedExportName = (folder / "人员◇名单.xls").string();
    ui.savePaths.push_back(folder / "out.xlsx");

    const ExportOutcome outcome = exportResults(ws, ui);

    ASSERT_TRUE(outcome.written);
    EXPECT_EQ(*outcome.written, folder / "out.xlsx");
    EXPECT_EQ(ui.requests.at(0).proposedPath, folder / "人员◇等同◇名单.xlsx");
    const ImportedBook book = readBack(*outcome.written);
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_EQ(book.sheets[0].name, "人员");
    EXPECT_EQ(book.sheets[1].name, "空表");
    EXPECT_EQ(book.sheets[2].name, "名单");
    // The first column (row tags) and the last (row numbers) are left out, while the header row is
    // written. Long digits and leading zeros survive because the cells are texts.
    EXPECT_EQ(rowsOf(book.sheets[0].table),
            (std::vector<std::vector<std::string>> { { "姓名", "身份证号" },
                    { "张三", "110101199001011234" }, { "李四", "0012" } }));
    // The comma in the address does not split the cell.
    EXPECT_EQ(rowsOf(book.sheets[2].table),
            (std::vector<std::vector<std::string>> { { "地址" }, { "北京,海淀" } }));
    EXPECT_EQ(ws.statusLine.text, "导出到  " + (folder / "out.xlsx").string() + "   成功");
    EXPECT_EQ(ws.statusLine.colour, Colours::Magenta);
    EXPECT_EQ(ws.resultTable(0).fixedRowCount(), 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ExportTest, CellsAreWrittenAsTextInTheTablesColour)
{
    ws.querySlotLimit = 1;
    fillResult(0, { { "临时序号", "编号", "备注序号" }, { "A2", "0012", "1" } });
    ws.resultTable(0).setDefaultTextColour(Colours::Blue);
    ui.savePaths.push_back(folder / "text.xlsx");
    ASSERT_TRUE(exportResults(ws, ui).written);
    // The styles part carries the text format and the font colour; the cell refers to them.
    const std::string unzip = "unzip -p '" + (folder / "text.xlsx").string() + "' xl/styles.xml";
    std::string styles;
    // The styles are read from the package itself because the read-back table is compared by its
    // texts only.
    if (FILE *pipe = ::popen(unzip.c_str(), "r")) {
        char buffer[4096];
        std::size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            styles.append(buffer, read);
        ::pclose(pipe);
    }
    // No output is taken to mean that the unzip program is missing, and the test is skipped.
    if (styles.empty())
        GTEST_SKIP() << "unzip is not installed";
    // The format code @ is the spreadsheet's text format; it keeps 0012 from being turned into 12
    // when someone edits the cell.
    EXPECT_NE(styles.find("formatCode=\"@\""), std::string::npos);
    // The colour is written as alpha, red, green, blue: FF for opaque, 00, 00, then FF for full
    // blue.
    EXPECT_NE(styles.find("FF0000FF"), std::string::npos);
}

TEST_F(ExportTest, NoDataShowsTheMessageAndKeepsTheStatusLine)
{
    ws.querySlotLimit = 2;
    fillResult(0, { { "临时序号", "", "" }, { "A1", "", "" } });   // only column 0 holds text
    ws.statusLine.text = "before";
    // An answer is ready, so the missing file below is due to the lack of data and not to a
    // cancelled dialog.
    ui.savePaths.push_back(folder / "none.xlsx");
    EXPECT_FALSE(exportResults(ws, ui).written);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "温馨提示！");
    EXPECT_EQ(ui.messages[0].text, "没有可导出数据，程序已返回！");
    EXPECT_EQ(ws.statusLine.text, "before");
    EXPECT_FALSE(std::filesystem::exists(folder / "none.xlsx"));

    // The same empty results in a batch run: the count of messages stays at the one from the call
    // above.
    ws.batch = true;
    ws.resultFolder = folder.string();
    EXPECT_FALSE(exportResults(ws, ui).written);
    EXPECT_EQ(ui.messages.size(), 1u);   // silent in batch runs
}

TEST_F(ExportTest, CancelledDialogWritesNothing)
{
    // No path is queued, which the scripted port treats as a cancelled dialog. Unlike a failure, a
    // cancel gives no message.
    ws.querySlotLimit = 1;
    fillResult(0, { { "临时序号", "x", "备注序号" }, { "A1", "y", "1" } });
    EXPECT_FALSE(exportResults(ws, ui).written);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ExportTest, FailedWriteSaysSoAndLeavesNoFile)
{
    ws.querySlotLimit = 1;
    fillResult(0, { { "临时序号", "x", "备注序号" }, { "A1", "y", "1" } });
    ws.statusLine.text = "before";
    // The parent folder does not exist. The export reports the failure and does not create the
    // folder.
    ui.savePaths.push_back(folder / "missing-folder" / "out.xlsx");
    const ExportOutcome outcome = exportResults(ws, ui);
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(outcome.failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("导出失败"), std::string::npos);
    EXPECT_EQ(ws.statusLine.text, "before");
    EXPECT_FALSE(std::filesystem::exists(folder / "missing-folder"));
}

TEST_F(ExportTest, BatchWritesIntoTheDatedDefaultFolderWithDistinctNames)
{
    ws.querySlotLimit = 1;
    ws.batch = true;
    fillResult(0, { { "临时序号", "x", "备注序号" }, { "A1", "y", "1" } });
    // Only the file name of this path is used: the workbook goes into the dated folder, and .mdb
    // is replaced by .xlsx.
    ws.proposedExportName = "/data/q/人员◇名单.mdb";
    std::set<std::filesystem::path> taken;
    ExportOptions options;
    // A fixed day makes the folder name predictable. Month and day are not padded, so 3 January
    // 2013 gives 201313.
    options.today = std::chrono::year_month_day(
            std::chrono::year(2013), std::chrono::month(1), std::chrono::day(3));
    options.defaultFolderParent = folder;
    // The options hold only a pointer, so the set must outlive both calls.
    options.takenPaths = &taken;

    const auto first = exportResults(ws, ui, options).written;
    // The second call has the same name to offer and gets (2). It lands beside the first file, not
    // in a further dated folder inside the first.
    const auto second = exportResults(ws, ui, options).written;
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, folder / "201313比对结果" / "人员◇名单.xlsx");
    EXPECT_EQ(*second, folder / "201313比对结果" / "人员◇名单(2).xlsx");
    EXPECT_EQ(ws.resultFolder, (folder / "201313比对结果").string());
    EXPECT_TRUE(ui.requests.empty());   // no dialog in batch runs
}

TEST(ExportNames, ProposalsAndSheetNames)
{
    EXPECT_EQ(proposedSaveName("E:/s/人员◇名单.xlsx", "等同"), "E:/s/人员◇等同◇名单.xlsx");
    // Without a ◇ there is no place for the condition, and the name comes back unchanged, its .xls
    // included.
    EXPECT_EQ(proposedSaveName("plain.xls", "等同"), "plain.xls");
    EXPECT_EQ(withWorkbookExtension("a/人员◇名单.mdb"), "a/人员◇名单.xlsx");
    // Upper and lower case count as equal in the extension, so .XLSX is kept.
    EXPECT_EQ(withWorkbookExtension("a/b.XLSX"), "a/b.XLSX");
    EXPECT_EQ(datedFolderName(std::chrono::year_month_day(
                      std::chrono::year(2012), std::chrono::month(5), std::chrono::day(10))),
            "2012510比对结果");
    // Characters that a sheet name may not contain become underscores.
    EXPECT_EQ(worksheetName("a/b:c", {}), "a_b_c");
    EXPECT_EQ(worksheetName("表一", { "表一" }), "表一(2)");
    // Sheet names are compared without regard to case: SHEET blocks Sheet, sheet(2) blocks
    // Sheet(2), and (3) is the first one free.
    EXPECT_EQ(worksheetName("Sheet", { "SHEET", "sheet(2)" }), "Sheet(3)");
    // Sheet names may have at most 31 characters.
    EXPECT_EQ(worksheetName(std::string(40, 'x'), {}), std::string(31, 'x'));
    EXPECT_EQ(worksheetName("", {}), "Sheet");
}

TEST_F(ExportTest, RowsBeyondOneSheetContinueOnTheNext)
{
    Table table = veltrana::testing::tableFromRows({ { "a" } });
    // The first row only gives the table its column; without it, the numbers appended below start
    // at row 0.
    table.deleteRows(0, 1);
    // A sheet holds 1'048'576 rows. Rows 0 to 1'048'575 fill the first one, and the three left
    // over start the second with the text 1048576.
    const int rows = 1'048'576 + 3;
    table.reserveRows(rows);
    for (int row = 0; row < rows; ++row)
        table.appendRow({ Text(std::to_string(row)) });
    const auto failure = writeWorkbook(folder / "big.xlsx", { SheetBlock { "大", &table, 0, 0 } });
    ASSERT_FALSE(failure) << failure->detail;
    const ImportedBook book = readBack(folder / "big.xlsx");
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[0].table.rowCount(), 1'048'576);
    EXPECT_EQ(book.sheets[1].name, "大(2)");
    EXPECT_EQ(veltrana::testing::columnOf(book.sheets[1].table, 0),
            (std::vector<std::string> { "1048576", "1048577", "1048578" }));
}

TEST_F(ExportTest, NeverReplacesAFileTheRunReadOrAReadOnlyFile)
{
    ws.querySlotLimit = 1;
    fillResult(0, { { "临时序号", "编号", "备注序号" }, { "A2", "0012", "1" } });
    const auto query = folder / "人员.xlsx";
    const auto source = folder / "名单.xlsx";
    const auto additions = folder / "增添.xlsx";
    const auto readOnly = folder / "只读.xlsx";
    const auto writable = folder / "旧结果.xlsx";
    // Each file has three bytes, so a size of 3 after a refusal shows that it was not written to.
    for (const auto &file : { query, source, additions, readOnly, writable })
        std::ofstream(file) << "old";
    // Replacing a file by a rename needs write permission for the folder, not for the file, so the
    // missing write bits alone would not protect it.
    std::filesystem::permissions(readOnly,
            std::filesystem::perms::owner_read | std::filesystem::perms::group_read
                    | std::filesystem::perms::others_read);
    std::filesystem::create_symlink(source, folder / "链接.xlsx");
    // Three ways to be an input: the document of the query bank, the document of the source bank,
    // and the list in the options.
    ws.queryBank().documentPath = query;
    ws.sourceBank().documentPath = source;
    ExportOptions options;
    options.inputFiles = { additions };

    const std::pair<std::filesystem::path, std::string_view> refused[] = {
        { query, ExportTexts::TargetIsInput },
        { folder / "." / "名单.xlsx",
                ExportTexts::TargetIsInput },                   // the same file, spelt otherwise
        { folder / "链接.xlsx", ExportTexts::TargetIsInput },   // a link to it
        { additions, ExportTexts::TargetIsInput },
        { readOnly, ExportTexts::TargetIsReadOnly },
    };
    for (const auto &[target, reason] : refused) {
        SCOPED_TRACE(target);
        ui.messages.clear();
        ui.savePaths.push_back(target);
        const ExportOutcome outcome = exportResults(ws, ui, options);
        EXPECT_TRUE(outcome.failed);
        EXPECT_FALSE(outcome.written);
        ASSERT_EQ(ui.messages.size(), 1u);
        // The message names the path as the user chose it, even where a link or another spelling
        // led to the input.
        EXPECT_EQ(ui.messages[0].text,
                std::string(ExportTexts::WriteFailed) + "\r\n" + target.string() + "\r\n"
                        + std::string(reason));
        // For the link this measures the file it points to, so the source is checked once more.
        EXPECT_EQ(std::filesystem::file_size(target), 3u);
    }

    // A writable file that is no input is replaced: the save dialog has asked about it.
    ui.messages.clear();
    ui.savePaths.push_back(writable);
    EXPECT_EQ(exportResults(ws, ui, options).written, writable);
    EXPECT_TRUE(ui.messages.empty());
    // The tag column is gone, so 编号 is column 0 here.
    EXPECT_EQ(readBack(writable).sheets.at(0).table.cellText(1, 0), "0012");
}

TEST_F(ExportTest, StatusLineTellsHowManyCellsWereCut)
{
    ws.querySlotLimit = 2;
    // A cell holds at most 32'767 characters, so each of these texts is cut. Two in slot 0 and one
    // in slot 1 make the 3 in the status line: the count runs over all sheets of the export.
    const std::string longText(40'000, 'x');
    fillResult(0,
            { { "临时序号", "备注", "备注序号" }, { "A2", longText, "1" },
                    { "A3", longText, "2" } });
    fillResult(1, { { "临时序号", "备注", "备注序号" }, { "A2", longText, "1" } });
    ui.savePaths.push_back(folder / "长.xlsx");
    ASSERT_TRUE(exportResults(ws, ui).written);
    EXPECT_EQ(ws.statusLine.text,
            "导出到  " + (folder / "长.xlsx").string()
                    + "   成功（有 3 个单元格超过 32767 个字符，已截断）");
}

// "附汇总表": the sheets "汇总" and "未匹配源行" come first, then the results as always; without
// the item, or without a summary of the last run, the workbook holds only the results.
TEST_F(ExportTest, SummarySheetsComeFirstOnlyWhenAskedFor)
{
    ws.querySlotLimit = 1;
    ws.resultBank().captions[0] = "人员";
    fillResult(0, { { "临时序号", "姓名", "备注序号" }, { "A2", "张三", "1" } });
    auto summary = std::make_shared<RunSummary>();
    // The numbers return in the columns of 汇总 in this order. The flag before the last number
    // decides whether that number is shown: the second table has false and 0, and its last cell is
    // blank, not 0.
    summary->tables.push_back({ 0, "人员", 3, 2, 1, 1, true, 1 });
    summary->tables.push_back({ 2, "名单", 1, 0, 1, 0, false, 0 });
    // The sheet 未匹配源行 puts the table's caption in front of these headers and rows.
    summary->unmatched.push_back({ 0, 0, { "临时序号", "姓名" }, { { "A3", "李四" } } });
    ws.runSummary = summary;
    const std::vector<std::vector<std::string>> results { { "姓名" }, { "张三" } };

    // The summary is already there but not asked for, so the workbook has one sheet.
    ui.savePaths.push_back(folder / "plain.xlsx");
    ASSERT_TRUE(exportResults(ws, ui).written);
    ImportedBook book = readBack(folder / "plain.xlsx");
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(rowsOf(book.sheets[0].table), results);

    ws.summaryWanted = true;
    ui.savePaths.push_back(folder / "summary.xlsx");
    ASSERT_TRUE(exportResults(ws, ui).written);
    book = readBack(folder / "summary.xlsx");
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_EQ(book.sheets[0].name, "汇总");
    EXPECT_EQ(rowsOf(book.sheets[0].table),
            (std::vector<std::vector<std::string>> {
                    { "需提取表", "有查找内容的行", "找到", "未找到", "找到多于一项",
                            "未匹配源行" },
                    { "人员", "3", "2", "1", "1", "1" }, { "名单", "1", "0", "1", "0", "" } }));
    EXPECT_EQ(book.sheets[1].name, "未匹配源行");
    EXPECT_EQ(rowsOf(book.sheets[1].table),
            (std::vector<std::vector<std::string>> {
                    { "需提取表", "临时序号", "姓名" }, { "人员", "A3", "李四" } }));
    EXPECT_EQ(book.sheets[2].name, "人员");
    EXPECT_EQ(rowsOf(book.sheets[2].table), results);

    // Clearing the results drops the summary with them. summaryWanted is still true, yet the next
    // export holds the results alone.
    ws.clearResultBank(ui);
    fillResult(0, { { "临时序号", "姓名", "备注序号" }, { "A2", "张三", "1" } });
    ui.savePaths.push_back(folder / "cleared.xlsx");
    ASSERT_TRUE(exportResults(ws, ui).written);
    EXPECT_EQ(readBack(folder / "cleared.xlsx").sheets.size(), 1u);
}

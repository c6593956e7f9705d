/*
 * Checks exportSheets, which asks for a file name and writes given tables as the sheets of one
 * workbook. The fixture prepares two small tables with the blocks that point at them; each test
 * queues answers for the save dialog and reads the messages. One test follows a successful export
 * up to reading the file back, the other goes through refusals, a failed write, a cancel and a
 * busy workspace, and checks that existing files stay as they were.
 */
#include "import/office/xlsx_reader.h"
#include "output/export_results.h"
#include "output/export_sheets.h"
#include "support/scripted_ui_port.h"
#include "support/table_builder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using namespace veltrana;
using veltrana::testing::fillTable;
using veltrana::testing::rowsOf;

namespace {

struct ExportSheetsTest : ::testing::Test
{
    ExportSheetsTest()
    {
        folder = std::filesystem::temp_directory_path()
                / ("veltrana-export-sheets-" + std::to_string(::getpid()) + "-"
                        + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        fillTable(first, { { "表格", "行" }, { "需提取·名单", "3" } });
        fillTable(second, { { "表格", "键值" } });
        // The blocks keep pointers to the two member tables, so the tables must live as long as
        // the blocks. The numbers are the first and the last column to write, both included.
        sheets = { SheetBlock { "空键值", &first, 0, 1 },
            SheetBlock { "重复键值", &second, 0, 1 } };
    }
    ~ExportSheetsTest() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    Workspace ws;
    ScriptedUiPort ui;
    Table first { TableRole::Result };
    Table second { TableRole::Result };
    std::vector<SheetBlock> sheets;
};

}   // namespace

TEST_F(ExportSheetsTest, WritesASheetPerBlockUnderTheNameChosen)
{
    // The name has no extension; the export adds .xlsx.
    ui.savePaths.push_back(folder / "检查");
    const auto written = exportSheets(ws, ui, "键值检查", sheets);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, folder / "检查.xlsx");
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests[0].proposedPath, std::filesystem::path("键值检查.xlsx"));
    ImportResult read = readXlsx(*written);
    ASSERT_TRUE(std::holds_alternative<ImportedBook>(read));
    const ImportedBook &book = std::get<ImportedBook>(read);
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[0].name, "空键值");
    EXPECT_EQ(rowsOf(book.sheets[0].table),
            (std::vector<std::vector<std::string>> { { "表格", "行" }, { "需提取·名单", "3" } }));
    // Success is told in a message box, one line for the words and one for the path.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "已导出到\r\n" + written->string());
}

TEST_F(ExportSheetsTest, RefusalsAndFailuresLeaveEveryFileAsItWas)
{
    const auto document = folder / "名单.xlsx";
    const auto readOnly = folder / "只读.xlsx";
    for (const auto &file : { document, readOnly })
        std::ofstream(file) << "old";
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    ws.queryBank().documentPath = document;
    // A bank's document and a file without write permission are refused with their reasons. The
    // empty reason in the last row fits every text, since only the start of the message is
    // compared.
    const std::pair<std::filesystem::path, std::string_view> refused[] = {
        { document, ExportTexts::TargetIsInput }, { readOnly, ExportTexts::TargetIsReadOnly },
        { folder / "无此文件夹" / "检查.xlsx", "" },   // the write itself fails
    };
    for (const auto &[target, reason] : refused) {
        SCOPED_TRACE(target);
        ui.messages.clear();
        ui.savePaths.push_back(target);
        EXPECT_FALSE(exportSheets(ws, ui, "键值检查", sheets));
        ASSERT_EQ(ui.messages.size(), 1u);
        // rfind with position 0 can match only at the start, so the result 0 means that the
        // message begins with this text; what follows may differ.
        EXPECT_EQ(ui.messages[0].text.rfind(std::string(ExportTexts::WriteFailed) + "\r\n"
                                  + target.string() + "\r\n" + std::string(reason),
                          0),
                0u)
                << ui.messages[0].text;
    }
    EXPECT_EQ(std::filesystem::file_size(document), 3u);
    EXPECT_EQ(std::filesystem::file_size(readOnly), 3u);
    EXPECT_FALSE(std::filesystem::exists(folder / "无此文件夹"));

    // A cancelled dialog writes nothing and says nothing; a long command refuses.
    ui.messages.clear();
    // An empty answer stands for a cancelled dialog.
    ui.savePaths.push_back(std::nullopt);
    EXPECT_FALSE(exportSheets(ws, ui, "键值检查", sheets));
    EXPECT_TRUE(ui.messages.empty());
    // No answer is queued for this call: the busy flag alone must bring the message.
    ws.busy = true;
    EXPECT_FALSE(exportSheets(ws, ui, "键值检查", sheets));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "正在导入或导出，请稍候继续……");
}

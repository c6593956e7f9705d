// OpenDocument spreadsheets against a real LibreOffice: a workbook of our own test data (texts,
// numbers in formats, dates and times, merged cells, repeated cells, a sheet whose values lie far
// apart, an empty sheet), saved as .ods and as .fods by LibreOffice, reads to exactly the
// workbook's cells.
// Run by scripts/integration.sh. With VELTRANA_ODS_PAIR_DIR set, the pair is also copied there:
// tests/data/ods/roster.xlsx, roster.ods and roster.fods were made so, for the normal test run.
#include "import/macro_runner.h"
#include "import/office/ods_reader.h"
#include "import/office/xlsx_reader.h"
#include "support/scripted_ui_port.h"
#include "support/temporary_folder.h"

#include <xlsxwriter.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace veltrana {
namespace {

using testing::TemporaryFolder;

// The workbook of the pair.
bool writeRosterWorkbook(const std::filesystem::path &path)
{
    // libxlsxwriter writes the file only in workbook_close, which also frees the workbook with its
    // sheets and formats, so no pointer made below may be used after that call.
    lxw_workbook *workbook = workbook_new(path.string().c_str());
    if (!workbook)
        return false;
    const auto format = [&](const char *code) {
        lxw_format *made = workbook_add_format(workbook);
        format_set_num_format(made, code);
        return made;
    };
    lxw_format *money = format("#,##0.00");
    lxw_format *percent = format("0.0%");
    lxw_format *date = format("yyyy/m/d");
    lxw_format *isoDate = format("yyyy-mm-dd");
    // Quotes inside a number format mark literal text: 10 May 2012 shows as 2012年5月10日, while the
    // letters outside the quotes stay date fields.
    lxw_format *chineseDate = format("yyyy\"年\"m\"月\"d\"日\"");
    lxw_format *time = format("hh:mm");
    lxw_format *twoPlaces = format("0.00");
    lxw_format *centred = workbook_add_format(workbook);
    format_set_align(centred, LXW_ALIGN_CENTER);

    lxw_worksheet *roster = workbook_add_worksheet(workbook, "名单");
    const char *headers[] = { "姓名", "身份证号", "金额", "比例", "日期", "时间", "备注" };
    for (lxw_col_t column = 0; column < 7; ++column)
        worksheet_write_string(roster, 0, column, headers[column], nullptr);
    // Both become serial numbers counted in days: 10 May 2012 is 41039, and half past one, which
    // has no date, is the fraction 13.5 / 24 = 0.5625. Only the cell's format tells a reader that
    // it is a date or a time.
    lxw_datetime day = { 2012, 5, 10, 0, 0, 0 };
    lxw_datetime halfPastOne = { 0, 0, 0, 13, 30, 0 };
    worksheet_write_string(roster, 1, 0, "张三", nullptr);
    // Written as text, because a number cell is a double with about 15 exact digits and would lose
    // the end of an 18-digit number.
    worksheet_write_string(roster, 1, 1, "110101199003077777", nullptr);
    worksheet_write_number(roster, 1, 2, 1234.5, money);
    worksheet_write_number(roster, 1, 3, 0.125, percent);
    worksheet_write_datetime(roster, 1, 4, &day, date);
    worksheet_write_datetime(roster, 1, 5, &halfPastOne, time);
    // OpenDocument collapses plain runs of spaces and marks the ones to keep with elements of
    // their own, so spaces at both ends show whether those are read.
    worksheet_write_string(roster, 1, 6, "  前后有空格  ", nullptr);
    // Five equal rows, 2 to 6. OpenDocument can store such a run once with a repeat count, which
    // the reader must expand to five rows again.
    for (lxw_row_t row = 2; row < 7; ++row) {
        worksheet_write_string(roster, row, 0, "李四", nullptr);
        worksheet_write_string(roster, row, 1, "同上", nullptr);
        worksheet_write_number(roster, row, 2, 42, nullptr);
        worksheet_write_number(roster, row, 3, 1, percent);
        worksheet_write_datetime(roster, row, 4, &day, isoDate);
        worksheet_write_datetime(roster, row, 5, &halfPastOne, time);
        worksheet_write_string(roster, row, 6, "重复", nullptr);
    }
    // The merge takes columns 0 to 2, so the next value of this row goes into column 3.
    worksheet_merge_range(roster, 7, 0, 7, 2, "合并的单元格", centred);
    worksheet_write_number(roster, 7, 3, 3.14159, twoPlaces);
    worksheet_write_datetime(roster, 7, 4, &day, chineseDate);
    // Equal cells side by side do for the repeat count of cells what the rows above do for that of
    // rows.
    for (lxw_col_t column = 0; column < 5; ++column)
        worksheet_write_string(roster, 8, column, "是", nullptr);
    worksheet_write_number(roster, 9, 0, 1234567, nullptr);
    worksheet_write_number(roster, 9, 1, -7.25, nullptr);
    worksheet_write_boolean(roster, 9, 2, 1, nullptr);
    worksheet_write_string(roster, 9, 3, "第一行\n第二行", nullptr);
    // This merge spans two rows as well as two columns, so row 11 consists of covered and empty
    // cells only.
    worksheet_merge_range(roster, 10, 1, 11, 2, "两行两列", centred);
    // Six empty cells stand before this value; a reader that miscounts them puts it into another
    // column.
    worksheet_write_number(roster, 12, 6, 0.5, nullptr);

    // Counted from zero, C5 is row 4, column 2, and the 7 stands in F41. A wrong count for the
    // empty rows 5 to 39 would shift it.
    lxw_worksheet *farApart = workbook_add_worksheet(workbook, "离得远");
    worksheet_write_string(farApart, 4, 2, "C5", nullptr);
    worksheet_write_number(farApart, 40, 5, 7, nullptr);
    workbook_add_worksheet(workbook, "空表");
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// Takes the texts alone, so formats are not compared. The nested vectors also carry the shape: a
// missing row or an additional empty column makes two tables unequal.
std::vector<std::vector<std::string>> cellsOf(const Table &table)
{
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        rows.emplace_back();
        for (int column = 0; column < table.columnCount(); ++column)
            rows.back().emplace_back(table.cellText(row, column));
    }
    return rows;
}

TEST(OdsOffice, ASpreadsheetSavedByLibreOfficeReadsLikeItsWorkbook)
{
    // Without an installed office the test is skipped, not failed.
    const std::optional<std::filesystem::path> office
            = SystemProgramLauncher().findProgram("soffice");
    if (!office)
        GTEST_SKIP() << "LibreOffice is not installed";
    TemporaryFolder folder("ods-office");
    const std::filesystem::path workbook = folder / "roster.xlsx";
    ASSERT_TRUE(writeRosterWorkbook(workbook));
    // The expected cells come from readXlsx, not from a list written here, so the test shows that
    // the two readers agree about one workbook.
    const ImportResult fromWorkbook = readXlsx(workbook);
    ASSERT_TRUE(std::holds_alternative<ImportedBook>(fromWorkbook));
    const ImportedBook &expected = std::get<ImportedBook>(fromWorkbook);
    std::vector<std::filesystem::path> made { workbook };
    for (const char *extension : { "ods", "fods" }) {
        SCOPED_TRACE(extension);
        ScriptedUiPort ui;
        // A profile inside the temporary folder keeps this run apart from the user's own settings
        // and from an office already open, which could otherwise take over the request.
        const int status = SystemProgramLauncher().run(
                { office->string(), "--headless", "--norestore", "--nolockcheck",
                        "-env:UserInstallation=file://" + (folder / "profile").string(),
                        "--convert-to", extension, "--outdir", folder.path().string(),
                        workbook.string() },
                std::chrono::seconds(120), ui);
        ASSERT_EQ(status, 0);
        const std::filesystem::path spreadsheet = folder / ("roster." + std::string(extension));
        // The exit status alone does not prove that a file was written, so its existence is
        // checked before it is read.
        ASSERT_TRUE(std::filesystem::exists(spreadsheet));
        made.push_back(spreadsheet);

        const ImportResult fromSpreadsheet = readOds(spreadsheet);
        ASSERT_TRUE(std::holds_alternative<ImportedBook>(fromSpreadsheet))
                << std::get<ImportError>(fromSpreadsheet).detail;
        const ImportedBook &actual = std::get<ImportedBook>(fromSpreadsheet);
        // The fixed count makes sure that the empty sheet is there too; comparing only with the
        // other reader would miss a sheet that both leave out.
        ASSERT_EQ(actual.sheets.size(), 3u);
        ASSERT_EQ(actual.sheets.size(), expected.sheets.size());
        for (std::size_t index = 0; index < expected.sheets.size(); ++index) {
            SCOPED_TRACE(expected.sheets[index].name);
            EXPECT_EQ(actual.sheets[index].name, expected.sheets[index].name);
            EXPECT_EQ(cellsOf(actual.sheets[index].table), cellsOf(expected.sheets[index].table));
        }
    }

    // Reached only if no ASSERT above has ended the test; a failed EXPECT on cells does not
    // prevent the copy.
    if (const char *keep = std::getenv("VELTRANA_ODS_PAIR_DIR")) {
        const std::filesystem::path target(keep);
        std::filesystem::create_directories(target);
        for (const std::filesystem::path &file : made)
            std::filesystem::copy_file(file, target / file.filename(),
                    std::filesystem::copy_options::overwrite_existing);
    }
}

}   // namespace
}   // namespace veltrana

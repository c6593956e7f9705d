#include "import/office/xlsx_reader.h"
#include "import/office/zip_archive.h"
#include "output/workbook_writer.h"
#include "support/table_builder.h"
#include "support/temporary_folder.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <map>

using namespace veltrana;
using veltrana::testing::TemporaryFolder;
using veltrana::testing::tableFromRows;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The parts of a workbook package by name.
std::map<std::string, std::string> partsOf(const std::filesystem::path &path)
{
    std::map<std::string, std::string> parts;
    MappedFile file;
    EXPECT_TRUE(file.open(path)) << path;
    ZipArchive archive;
    EXPECT_EQ(archive.open(file.bytes(), nullptr), ZipStatus::Ok) << path;
    for (const ZipEntry &entry : archive.entries())
        EXPECT_EQ(archive.read(entry, 1u << 30, parts[entry.name], nullptr), ZipStatus::Ok);
    return parts;
}

// Empty when the text is well-formed XML; otherwise what expat says and where.
std::string xmlProblem(const std::string &xml)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    std::string problem;
    if (XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_ERROR)
        problem = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at byte "
                + std::to_string(XML_GetCurrentByteIndex(parser));
    XML_ParserFree(parser);
    return problem;
}

ImportedBook readBack(const std::filesystem::path &path)
{
    ImportResult result = readXlsx(path);
    if (!std::holds_alternative<ImportedBook>(result)) {
        ADD_FAILURE() << "cannot read back " << path;
        return {};
    }
    return std::get<ImportedBook>(std::move(result));
}

} // namespace

TEST(WorkbookWriter, HostileTextsGiveAWorkbookEveryReaderOpens)
{
    // Texts as damaged files deliver them; each reads back as written, broken UTF-8 as U+FFFD.
    const std::vector<std::pair<std::string, std::string>> cells = {
        { "a\xFF\xFE z", "a\uFFFD\uFFFD z" },
        { "\xE4\xBA\xBA\xE5", "人\uFFFD" },
        { "x\x01y\x08z\x1F", "x\x01y\x08z\x1F" },
        { std::string("nul\0here", 8), std::string("nul\0here", 8) },
        { "a\rb\r\nc", "a\rb\r\nc" },
        { "\uFFFE-\uFFFF", "\uFFFE-\uFFFF" },
        { "_x0041_", "_x0041_" },
        { "甲\t乙\n丙", "甲\t乙\n丙" },
    };
    Rows rows;
    for (const auto &cell : cells)
        rows.push_back({ cell.first });
    const Table table = tableFromRows(rows);
    TemporaryFolder folder("hostile");
    const auto target = folder / "结果.xlsx";
    const auto failure = writeWorkbook(target, { SheetBlock { "人员\xFF\x01", &table, 0, 0 } });
    ASSERT_FALSE(failure) << failure->detail;

    for (const auto &[name, xml] : partsOf(target))
        EXPECT_EQ(xmlProblem(xml), "") << name;
    const ImportedBook book = readBack(target);
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "人员\uFFFD_");
    for (std::size_t row = 0; row < cells.size(); ++row)
        EXPECT_EQ(book.sheets[0].table.cellText(static_cast<int>(row), 0), cells[row].second)
                << "row " << row;
}

TEST(WorkbookWriter, CountsTheCellsItHadToCut)
{
    const Table table = tableFromRows({ { std::string(40'000, 'a'), "甲" }, { "短", std::string(32'767, 'b') },
            { std::string(32'768, 'c'), "" } });
    TemporaryFolder folder("cut");
    WorkbookWriteReport report;
    const auto failure = writeWorkbook(folder / "cut.xlsx", { SheetBlock { "长", &table, 0, 1 } }, {}, &report);
    ASSERT_FALSE(failure) << failure->detail;
    EXPECT_EQ(report.cutCells, 2);
    const ImportedBook book = readBack(folder / "cut.xlsx");
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].table.cellText(0, 0), std::string(32'767, 'a'));
    EXPECT_EQ(book.sheets[0].table.cellText(1, 1), std::string(32'767, 'b'));
    EXPECT_EQ(book.sheets[0].table.cellText(2, 0), std::string(32'767, 'c'));
}

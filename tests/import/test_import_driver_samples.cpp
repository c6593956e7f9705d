// The import driver on documents saved by other programs.
#include "import/import_driver.h"
#include "support/scripted_ui_port.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace veltrana {
namespace {

std::filesystem::path sample(const char *relative)
{
    return std::filesystem::path(VELTRANA_TEST_DATA_DIR) / relative;
}

class ImportSamplesTest : public ::testing::Test
{
protected:
    ImportOutcome import(ImportSide side, const char *relative)
    {
        return importDocument(workspace, ui, side, sample(relative));
    }

    Workspace workspace;
    ScriptedUiPort ui;
};

TEST_F(ImportSamplesTest, OldWorkbookIntoTheSourceBank)
{
    ASSERT_EQ(import(ImportSide::Source, "xls/chinese-provinces.xls"), ImportOutcome::Imported);
    const Bank &source = workspace.sourceBank();
    EXPECT_EQ(source.captions[0], "provinces");
    const Table &table = source.table(0);
    EXPECT_EQ(table.cellText(0, 0), "临时序号");
    EXPECT_EQ(table.cellText(0, 1), "Provinces in China");
    EXPECT_EQ(table.cellText(1, 0), "A1");
    EXPECT_EQ(table.cellText(1, 2), "安徽省");
    EXPECT_TRUE(source.boxes[0].checked && source.boxes[0].enabled);
    EXPECT_FALSE(source.boxes[1].enabled);
    EXPECT_TRUE(workspace.condition.deepButtonEnabled);   // a workbook enables it on both sides
    EXPECT_EQ(source.fileNameLabel, "chinese-provinces.xls");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ImportSamplesTest, WordIntoTheQueryBankChangesOnlyTableOne)
{
    workspace.queryTable(1).setCellText(0, 0, "手填");
    ASSERT_EQ(import(ImportSide::Query, "doc/simple-table.doc"), ImportOutcome::Imported);

    const Bank &query = workspace.queryBank();
    const Table &table = query.table(0);
    EXPECT_EQ(table.cellText(1, 0), "Cell 1,1");   // table cells stay whole despite the comma
    EXPECT_EQ(table.cellText(1, 2), "Cell 1,3");
    EXPECT_EQ(table.columnWidth(0), table.settings().columnWidth);   // not fitted on this side
    EXPECT_EQ(query.captions[0], "表一");                              // captions stay
    EXPECT_TRUE(query.boxes[0].checked && query.boxes[0].enabled);
    EXPECT_FALSE(query.boxes[1].enabled);
    EXPECT_EQ(workspace.queryTable(1).cellText(0, 0), "手填");
    EXPECT_TRUE(workspace.queryFitItemEnabled);
    EXPECT_TRUE(workspace.condition.deepButtonEnabled);
    EXPECT_EQ(workspace.sourceTable(0).cellText(0, 0), "");
}

TEST_F(ImportSamplesTest, WordIntoTheSourceBankIsTaggedAndLeavesDeepExtractionOff)
{
    ASSERT_EQ(import(ImportSide::Source, "docx/tables.docx"), ImportOutcome::Imported);
    const Bank &source = workspace.sourceBank();
    const Table &table = source.table(0);
    EXPECT_EQ(table.cellText(0, 0), "临时序号");
    EXPECT_EQ(table.cellText(0, 1), "Above");
    EXPECT_EQ(table.cellText(1, 0), "A1");
    EXPECT_EQ(table.cellText(1, 2), "Top right");
    EXPECT_EQ(table.columnCount(), 3);
    EXPECT_EQ(source.captions[0], "表一");
    EXPECT_TRUE(source.boxes[0].checked);
    EXPECT_TRUE(workspace.sourceFitItemEnabled);
    EXPECT_FALSE(workspace.condition.deepButtonEnabled);
}

TEST_F(ImportSamplesTest, AccessDiffersBetweenTheSides)
{
    ASSERT_EQ(import(ImportSide::Query, "mdb/testV1997.mdb"), ImportOutcome::Imported);
    ASSERT_EQ(import(ImportSide::Source, "mdb/testV1997.mdb"), ImportOutcome::Imported);
    const Bank &query = workspace.queryBank();
    const Bank &source = workspace.sourceBank();

    EXPECT_EQ(query.captions[0], "Table1");
    EXPECT_EQ(source.captions[0], "Table1");
    EXPECT_EQ(query.captions[1], "Table2");
    // Field names in row 0; only the source side gets the tag column.
    EXPECT_EQ(query.table(0).cellText(0, 0), "A");
    EXPECT_EQ(source.table(0).cellText(0, 0), "临时序号");
    EXPECT_EQ(source.table(0).cellText(0, 1), "A");
    EXPECT_EQ(source.table(0).cellText(1, 0), "A1");
    // A table without records still has its field names, so it takes part on both sides.
    EXPECT_EQ(query.table(1).rowCount(), 1);
    EXPECT_EQ(source.table(1).rowCount(), 1);
    EXPECT_EQ(source.table(1).cellText(0, 0), "临时序号");
    EXPECT_EQ(source.table(1).cellText(0, 1), "column1");
    EXPECT_EQ(source.table(0).columnCount(), query.table(0).columnCount() + 1);
    EXPECT_EQ(query.table(0).rowCount(), source.table(0).rowCount());
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_TRUE(query.boxes[static_cast<std::size_t>(slot)].checked);
        EXPECT_TRUE(source.boxes[static_cast<std::size_t>(slot)].checked);
    }
    // Fitted on the query side too: "abcdefg" is the longest text of the first column.
    EXPECT_EQ(query.table(0).columnWidth(0), 6 * 7 + 10 + 5);
    EXPECT_FALSE(workspace.condition.deepButtonEnabled);   // the source import left it off
}

TEST_F(ImportSamplesTest, EverySampleImportsOnBothSides)
{
    for (const auto &entry : std::filesystem::recursive_directory_iterator(VELTRANA_TEST_DATA_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || extension == ".md" || extension == ".tsv")
            continue;
        for (const ImportSide side : { ImportSide::Query, ImportSide::Source }) {
            Workspace ws;
            ScriptedUiPort port;
            EXPECT_EQ(importDocument(ws, port, side, entry.path()), ImportOutcome::Imported)
                    << entry.path();
            EXPECT_TRUE(port.messages.empty()) << entry.path();
            const Bank &bank = ws.bank(bankOf(side));
            EXPECT_TRUE(bank.boxes[0].checked) << entry.path();
            EXPECT_EQ(bank.table(0).cellText(0, 0) == "临时序号", side == ImportSide::Source)
                    << entry.path();
        }
    }
}

} // namespace
} // namespace veltrana

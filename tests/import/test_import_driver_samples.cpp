// The import driver on documents saved by other programs.
#include "import/import_driver.h"
#include "support/scripted_ui_port.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace veltrana {
namespace {

// The path is built from the data directory set by the build, so the tests do not depend on the
// directory they are started from.
std::filesystem::path sample(const char *relative)
{
    return std::filesystem::path(VELTRANA_TEST_DATA_DIR) / relative;
}

// Each test starts with a fresh workspace, but several imports within one test share it. That lets
// a test check what a later import changes or leaves alone.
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
    // On the source side column 0 holds tags, so the sheet's own columns move one to the right:
    // its first column is read at column 1, and the first record carries the tag "A1".
    EXPECT_EQ(table.cellText(0, 0), "临时序号");
    EXPECT_EQ(table.cellText(0, 1), "Provinces in China");
    EXPECT_EQ(table.cellText(1, 0), "A1");
    EXPECT_EQ(table.cellText(1, 2), "安徽省");
    EXPECT_TRUE(source.boxes[0].checked && source.boxes[0].enabled);
    // The workbook fills one slot, so the second box stays disabled and cannot be chosen.
    EXPECT_FALSE(source.boxes[1].enabled);
    EXPECT_TRUE(workspace.condition.deepButtonEnabled);   // a workbook enables it on both sides
    EXPECT_EQ(source.fileNameLabel, "chinese-provinces.xls");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ImportSamplesTest, WordIntoTheQueryBankChangesOnlyTableOne)
{
    // Typed in before the import, so that the check further down can tell an untouched second
    // table from one that was cleared.
    workspace.queryTable(1).setCellText(0, 0, "手填");
    ASSERT_EQ(import(ImportSide::Query, "doc/simple-table.doc"), ImportOutcome::Imported);

    const Bank &query = workspace.queryBank();
    const Table &table = query.table(0);
    EXPECT_EQ(table.cellText(1, 0), "Cell 1,1");   // table cells stay whole despite the comma
    EXPECT_EQ(table.cellText(1, 2), "Cell 1,3");
    // Compares with the table's own default width instead of a fixed number, so the check holds if
    // that default changes.
    EXPECT_EQ(table.columnWidth(0), table.settings().columnWidth);   // not fitted on this side
    EXPECT_EQ(query.captions[0], "表一");                            // captions stay
    EXPECT_TRUE(query.boxes[0].checked && query.boxes[0].enabled);
    EXPECT_FALSE(query.boxes[1].enabled);
    EXPECT_EQ(workspace.queryTable(1).cellText(0, 0), "手填");
    EXPECT_TRUE(workspace.queryFitItemEnabled);
    EXPECT_TRUE(workspace.condition.deepButtonEnabled);
    // The import went to the query bank, so the source bank must still be blank; even the tag
    // heading is absent.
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
    // Two columns come from the document and one is the tag column.
    EXPECT_EQ(table.columnCount(), 3);
    EXPECT_EQ(source.captions[0], "表一");
    EXPECT_TRUE(source.boxes[0].checked);
    EXPECT_TRUE(workspace.sourceFitItemEnabled);
    // The button starts in its default state here, and a Word import on the source side must not
    // switch it on. The workbook test above expects the opposite.
    EXPECT_FALSE(workspace.condition.deepButtonEnabled);
}

TEST_F(ImportSamplesTest, AccessDiffersBetweenTheSides)
{
    // Both imports go into one workspace, query first. The order matters for the last check, which
    // looks at the state after the source import.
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
    // The same database gives the same rows on both sides; the tag column is the whole difference
    // in width.
    EXPECT_EQ(source.table(0).columnCount(), query.table(0).columnCount() + 1);
    EXPECT_EQ(query.table(0).rowCount(), source.table(0).rowCount());
    // The first two tables have a slot each and are ticked on both sides, although the second has
    // no records.
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_TRUE(query.boxes[static_cast<std::size_t>(slot)].checked);
        EXPECT_TRUE(source.boxes[static_cast<std::size_t>(slot)].checked);
    }
    // Fitted on the query side too: "abcdefg" is the longest text of the first column.
    EXPECT_EQ(query.table(0).columnWidth(0), 6 * 7 + 10 + 5);
    EXPECT_FALSE(workspace.condition.deepButtonEnabled);   // the source import left it off
}

// A workbook saved under a Word name is read as the workbook it is, and goes into the bank as a
// workbook does: every sheet into a slot of its own, and the note about the sheets left out.
TEST_F(ImportSamplesTest, AWorkbookUnderAWordNameImportsAsAWorkbook)
{
    const std::filesystem::path original = sample("xls/Test_num_double_date_bool_string.xls");
    const testing::TemporaryFolder folder("workbook-as-word");
    ImportOptions options;
    options.limits.maxSheets = 2;   // three sheets: one is left out
    for (const ImportSide side : { ImportSide::Query, ImportSide::Source }) {
        // The import under the true name is the yardstick. It is made anew for each side because
        // tagging and captions depend on the side.
        Workspace asWorkbook;
        ScriptedUiPort workbookUi;
        ASSERT_EQ(importDocument(asWorkbook, workbookUi, side, original, options),
                ImportOutcome::Imported);
        const Bank &expected = asWorkbook.bank(bankOf(side));
        // Exactly one message must exist, since its text is reused below for the copies.
        ASSERT_EQ(workbookUi.messages.size(), 1u);
        for (const char *name : { "book.doc", "book.docx" }) {
            SCOPED_TRACE(name);
            const std::filesystem::path copy = folder / name;
            std::filesystem::copy_file(
                    original, copy, std::filesystem::copy_options::overwrite_existing);
            Workspace ws;
            ScriptedUiPort port;
            ASSERT_EQ(importDocument(ws, port, side, copy, options), ImportOutcome::Imported);
            const Bank &bank = ws.bank(bankOf(side));
            // Goes through all slots of the bank, not just the two that received sheets, so a copy
            // that spilled into a further slot would be noticed too.
            for (std::size_t slot = 0; slot < expected.tables.size(); ++slot) {
                SCOPED_TRACE(slot);
                EXPECT_EQ(bank.captions[slot], expected.captions[slot]);
                EXPECT_EQ(bank.boxes[slot].checked, expected.boxes[slot].checked);
                EXPECT_EQ(bank.boxes[slot].enabled, expected.boxes[slot].enabled);
                const Table &table = bank.table(static_cast<int>(slot));
                const Table &wanted = expected.table(static_cast<int>(slot));
                // The sizes are asserted, not merely expected, because the loops below use this
                // table's bounds to read cells from the other one.
                ASSERT_EQ(table.rowCount(), wanted.rowCount());
                ASSERT_EQ(table.columnCount(), wanted.columnCount());
                for (int row = 0; row < table.rowCount(); ++row)
                    for (int column = 0; column < table.columnCount(); ++column)
                        EXPECT_EQ(table.cellText(row, column), wanted.cellText(row, column));
            }
            // The second sheet has a slot of its own, as Word's rules would never give it.
            EXPECT_NE(bank.captions[1], Workspace().bank(bankOf(side)).captions[1]);
            // The button has to follow the content as well: it must end as it did for the
            // workbook, whatever the extension says.
            EXPECT_EQ(ws.condition.deepButtonEnabled, asWorkbook.condition.deepButtonEnabled);
            // The workbook's note, naming the copy.
            std::string note = workbookUi.messages[0].text;
            const std::string originalName = original.filename().string();
            // Swaps the file name inside the expected text, so that the notes can be compared
            // whole. The name must occur in the note, because replace() throws when it is given
            // npos as a position.
            note.replace(note.find(originalName), originalName.size(), name);
            ASSERT_EQ(port.messages.size(), 1u);
            EXPECT_EQ(port.messages[0].text, note);
            EXPECT_NE(note.find("共有 3 个工作表，只导入了前 2 个"), std::string::npos) << note;
        }
    }
}

// A sample added to the data directory is picked up here without a change to the code. It has to
// import on both sides, with no message and with something in the first slot.
TEST_F(ImportSamplesTest, EverySampleImportsOnBothSides)
{
    for (const auto &entry :
            std::filesystem::recursive_directory_iterator(VELTRANA_TEST_DATA_DIR)) {
        const std::string extension = entry.path().extension().string();
        // The iterator also yields directories, and .md and .tsv files lie beside the samples
        // without being documents to import.
        if (!entry.is_regular_file() || extension == ".md" || extension == ".tsv")
            continue;
        for (const ImportSide side : { ImportSide::Query, ImportSide::Source }) {
            // A new workspace for each side and file keeps a ticked box or a tag from an earlier
            // import from passing for the result of this one.
            Workspace ws;
            ScriptedUiPort port;
            EXPECT_EQ(importDocument(ws, port, side, entry.path()), ImportOutcome::Imported)
                    << entry.path();
            EXPECT_TRUE(port.messages.empty()) << entry.path();
            const Bank &bank = ws.bank(bankOf(side));
            EXPECT_TRUE(bank.boxes[0].checked) << entry.path();
            // Compares two truth values, so one line checks both directions: the tag heading must
            // be there on the source side and must not be there on the query side.
            EXPECT_EQ(bank.table(0).cellText(0, 0) == "临时序号", side == ImportSide::Source)
                    << entry.path();
        }
    }
}

}   // namespace
}   // namespace veltrana

/*
 * Tests that importing a document fills the query or source bank of a workspace, and that a
 * refused or failed import leaves the bank's contents alone. A typical test writes a small file
 * into a temporary folder, runs importDocument with a scripted UI port, then reads back the
 * tables, captions, boxes, flags and recorded messages. Source tables gain a leading tag column
 * that query tables do not have, so column numbers in the checks depend on the side. Undo, the
 * proposed export name, the dialog filters and the error texts are covered too, because an import
 * drives them or uses them.
 */
#include "import/export_name.h"
#include "import/import_driver.h"
#include "import/office/document_kind.h"
#include "import_driver_fixtures.h"
#include "support/scripted_ui_port.h"
#include "support/workspace_picture.h"
#include "workspace/menus.h"
#include "workspace/text_rules.h"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

namespace veltrana {
namespace {

using testing::Rows;
using testing::Sheets;
using testing::TemporaryFolder;
using testing::writeBytes;
using testing::writeWorkbook;

// What a bank looks like to the person: for checking that a refused or failed import changed
// nothing.
struct BankSnapshot
{
    // The flat list loses the shape of the table: the same six texts could be 2 by 3 or 3 by 2.
    // The sizes below keep the two apart.
    std::vector<std::vector<std::string>> cells;   // one flat list of texts per slot
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::string> captions;
    std::vector<std::pair<bool, bool>> boxes;
    bool holdsDocument = false;
    std::string label;
    // The defaulted comparison takes in each member, so a field added here counts in the
    // comparisons as soon as snapshot() fills it. Column widths and cell colours are not recorded,
    // so equal snapshots say nothing about them.
    friend bool operator==(const BankSnapshot &, const BankSnapshot &) = default;
};

// Copies the texts out of the bank slot by slot, in slot order, so a snapshot taken before an
// import stays as it was while the bank changes underneath it.
BankSnapshot snapshot(const Bank &bank)
{
    BankSnapshot shot;
    for (int slot = 0; slot < SlotsPerBank; ++slot) {
        const Table &table = bank.table(slot);
        std::vector<std::string> texts;
        for (int row = 0; row < table.rowCount(); ++row)
            for (int column = 0; column < table.columnCount(); ++column)
                texts.emplace_back(table.cellText(row, column));
        shot.cells.push_back(texts);
        shot.sizes.emplace_back(table.rowCount(), table.columnCount());
        shot.captions.push_back(bank.captions[static_cast<std::size_t>(slot)]);
        const ParticipationBox box = bank.boxes[static_cast<std::size_t>(slot)];
        shot.boxes.emplace_back(box.checked, box.enabled);
    }
    shot.holdsDocument = bank.holdsDocument;
    shot.label = bank.fileNameLabel;
    return shot;
}

// One title row and three data rows. The last address is empty on purpose: the row still has to
// count, which is why the tests expect four rows and two columns. The texts in the first column
// have two characters each, which gives the fitted widths checked below.
const Rows People { { "姓名", "地址" }, { "张三", "北京" }, { "李四", "上海" }, { "王五", "" } };
const Rows Cities { { "城市" }, { "广州" } };

class ImportDriverTest : public ::testing::Test
{
protected:
    // Runs an import on the fixture's own workspace, port and options. Options changed by a test
    // stay in force for its later calls, and messages pile up in the port until the test clears
    // them. Tests that need a clean start for each case build a local Workspace and ScriptedUiPort
    // and call importDocument directly.
    ImportOutcome import(ImportSide side, const std::filesystem::path &path)
    {
        return importDocument(workspace, ui, side, path, options);
    }

    TemporaryFolder folder;
    Workspace workspace;
    ScriptedUiPort ui;
    ImportOptions options;
};

TEST_F(ImportDriverTest, QueryWorkbookFillsOneSlotPerSheet)
{
    // The blank sheet sits between two filled ones to show that it takes a slot of its own: the
    // third sheet lands in slot 2 and does not move up to slot 1.
    const auto path = writeWorkbook(
            folder / "q/人员.xlsx", { { "人员", People }, { "空表", {} }, { "城市", Cities } });
    EXPECT_EQ(import(ImportSide::Query, path), ImportOutcome::Imported);

    const Bank &query = workspace.queryBank();
    EXPECT_EQ(query.captions[0], "人员");
    EXPECT_EQ(query.captions[1], "空表");
    EXPECT_EQ(query.captions[2], "城市");
    // No sheet reached the fourth slot, so it keeps its default caption.
    EXPECT_EQ(query.captions[3], "表四");
    const Table &people = query.table(0);
    // Asserted, not just expected, because the cell reads below would otherwise go to rows and
    // columns that may not exist.
    ASSERT_EQ(people.rowCount(), 4);
    ASSERT_EQ(people.columnCount(), 2);
    EXPECT_EQ(people.cellText(0, 0), "姓名");   // the first row is the title row
    EXPECT_EQ(people.cellText(2, 1), "上海");
    EXPECT_EQ(people.columnWidth(0), 6 * 4 + 10 + 5);   // fitted: "姓名" is four bytes wide
    EXPECT_EQ(query.table(1).rowCount(), 1);            // a blank sheet is one empty cell
    EXPECT_EQ(query.table(1).columnCount(), 1);
    EXPECT_EQ(query.table(2).cellText(1, 0), "广州");

    EXPECT_TRUE(query.boxes[0].checked && query.boxes[0].enabled);
    // A blank sheet gets its caption but takes no part in the run: its box is neither checked nor
    // enabled, just like that of slot 3, which received no sheet at all.
    EXPECT_FALSE(query.boxes[1].checked || query.boxes[1].enabled);
    EXPECT_TRUE(query.boxes[2].checked && query.boxes[2].enabled);
    EXPECT_FALSE(query.boxes[3].checked || query.boxes[3].enabled);
    EXPECT_TRUE(workspace.queryFitItemEnabled);   // the last sheet read decides
    EXPECT_TRUE(query.holdsDocument);
    EXPECT_EQ(query.fileNameLabel, "人员.xlsx");
    EXPECT_TRUE(workspace.condition.deepButtonEnabled);
    EXPECT_FALSE(workspace.importInProgress);
    EXPECT_EQ(people.cellText(0, 0), "姓名");   // no tag column on the query side
    EXPECT_TRUE(ui.messages.empty());
    // The other bank must not be touched; its first slot still shows the default caption.
    EXPECT_EQ(workspace.sourceBank().captions[0], "表一");
}

TEST_F(ImportDriverTest, SourceWorkbookTagsEveryTableWithContent)
{
    // Three filled sheets show the tag letter moving on with the slot, A, B, C, and the blank
    // fourth shows where tagging stops. The blank sheet is last so that it decides the state of
    // the fit item.
    const auto path = writeWorkbook(folder / "名单.xlsx",
            { { "甲", People }, { "乙", Cities }, { "丙", People }, { "空", {} } });
    ASSERT_EQ(import(ImportSide::Source, path), ImportOutcome::Imported);

    const Bank &source = workspace.sourceBank();
    const Table &first = source.table(0);
    // Two columns from the sheet plus the tag column in front, so the names that were in column 0
    // are now in column 1.
    ASSERT_EQ(first.columnCount(), 3);
    EXPECT_EQ(first.cellText(0, 0), "临时序号");
    EXPECT_EQ(first.cellText(0, 1), "姓名");
    // A tag is the letter of the slot followed by the row index. The title row is row 0 and
    // carries the heading instead, so row 3 of slot 0 reads A3 and the first data row of slot 1
    // reads B1.
    EXPECT_EQ(first.cellText(3, 0), "A3");
    EXPECT_EQ(first.cellText(3, 1), "王五");
    EXPECT_EQ(first.cellTextColour(3, 0), Colours::Magenta);
    EXPECT_TRUE(first.isReadOnly(0, 0));
    EXPECT_EQ(source.table(1).cellText(1, 0), "B1");
    const Table &third = source.table(2);
    ASSERT_EQ(third.rowCount(), 4);
    EXPECT_EQ(third.cellText(1, 0), "C1");
    EXPECT_EQ(third.cellText(3, 0), "C3");
    EXPECT_EQ(third.columnWidth(0), 6 * 8 + 10 + 5);   // fitted after the tags: "临时序号"
    EXPECT_EQ(source.table(3).columnCount(), 1);       // no tags without content
    EXPECT_EQ(source.table(3).cellText(0, 0), "");

    EXPECT_TRUE(source.boxes[2].checked);
    EXPECT_FALSE(source.boxes[3].checked || source.boxes[3].enabled);
    EXPECT_FALSE(workspace.sourceFitItemEnabled);   // the last sheet had no content
    // The deep button stays on although the last sheet was blank; unlike the fit item, it does not
    // follow the last sheet.
    EXPECT_TRUE(workspace.condition.deepButtonEnabled);
}

TEST_F(ImportDriverTest, NewDocumentReplacesTheOldOneWhole)
{
    // Five sheets first, then two, so that slots 2 to 4 hold content from the old document that
    // the new one does not overwrite.
    Sheets five;
    for (const char *name : { "一", "二", "三", "四", "五" })
        five.push_back({ name, People });
    import(ImportSide::Query, writeWorkbook(folder / "five.xlsx", five));
    import(ImportSide::Query, writeWorkbook(folder / "two.xlsx", { { "x", Cities }, {
                                                                      "y",
                                                                      Cities
                                                                  } }));

    const Bank &query = workspace.queryBank();
    EXPECT_EQ(query.captions[1], "y");
    for (int slot = 2; slot < SlotsPerBank; ++slot) {
        EXPECT_EQ(query.captions[static_cast<std::size_t>(slot)], defaultCaption(slot));
        // A slot left without a sheet goes back to an empty grid of 7 rows by 5 columns. That
        // differs from a blank sheet in the document, which gives a table of one cell.
        EXPECT_EQ(query.table(slot).rowCount(), 7);
        EXPECT_EQ(query.table(slot).columnCount(), 5);
        EXPECT_EQ(query.table(slot).cellText(0, 0), "");
        EXPECT_FALSE(query.boxes[static_cast<std::size_t>(slot)].enabled);
    }
    EXPECT_EQ(query.fileNameLabel, "two.xlsx");
}

// An import that replaced a bank is taken back whole, down to the document it replaced; one that
// was part of a batch, or that read nothing, is no step.
TEST_F(ImportDriverTest, AnImportIsTakenBackWhole)
{
    using testing::pictureOf;
    // Kept only for the comparison at the end of this part: it shows that pictures of different
    // states differ, so the equality check there means something.
    const std::string empty = pictureOf(workspace);
    import(ImportSide::Source, writeWorkbook(folder / "people.xlsx", { { "人员", People } }));
    const std::string people = pictureOf(workspace);
    // Column 1 holds the name, since column 0 is the tag column of a source table. The edit goes
    // straight to the table and past the undo history, which matters for the second undo below.
    workspace.sourceTable(0).setCellText(1, 1, "改过的");   // by hand, as an edit would
    import(ImportSide::Source, writeWorkbook(folder / "cities.xlsx", { { "x", Cities }, {
                                                                          "y",
                                                                          Cities
                                                                      } }));
    EXPECT_EQ(workspace.sourceBank().fileNameLabel, "cities.xlsx");
    EXPECT_EQ(undoItem(workspace).text, "撤销导入");
    ASSERT_TRUE(undoLastStep(workspace, ui));
    // Undo must bring back the bank as it stood just before the second import, with the edit by
    // hand, and not as the first import left it.
    EXPECT_EQ(workspace.sourceTable(0).cellText(1, 1), "改过的");
    // Puts the original name back by hand so that the workspace can be compared with the picture
    // taken after the first import.
    workspace.sourceTable(0).setCellText(1, 1, "张三");
    // The edit by hand above was not recorded: the first import can no longer be taken back.
    EXPECT_FALSE(undoLastStep(workspace, ui));
    // Equal pictures also show that the refused second undo changed nothing.
    EXPECT_EQ(pictureOf(workspace), people);
    EXPECT_NE(people, empty);

    Workspace fresh;
    ImportOptions batch = options;
    // The batch import does replace the bank, as the label at the end shows, but it records no
    // step. The missing file after it replaces nothing and so has nothing to record either.
    batch.partOfBatch = true;
    importDocument(fresh, ui, ImportSide::Query, folder / "people.xlsx", batch);
    importDocument(fresh, ui, ImportSide::Query, folder / "missing.xlsx", options);
    EXPECT_EQ(fresh.undoHistory.stepCount(), 0u);
    importDocument(fresh, ui, ImportSide::Query, folder / "cities.xlsx", options);
    ASSERT_TRUE(undoLastStep(fresh, ui));
    // The one step belongs to the third import, and taking it back returns to the document that
    // the batch import loaded without a step.
    EXPECT_EQ(fresh.queryBank().fileNameLabel, "people.xlsx");
}

TEST_F(ImportDriverTest, TypedTablesOutsideTheDocumentStayButLeaveTheRun)
{
    Bank &query = workspace.queryBank();
    // Typed into slot 3 before any document was loaded. This is the counterpart to the test above,
    // where the leftover slots came from an earlier document and were cleared.
    query.table(3).setCellText(0, 0, "手填");
    query.boxes[3] = { true, true };
    import(ImportSide::Query, writeWorkbook(folder / "one.xlsx", { { "x", Cities } }));
    EXPECT_EQ(query.table(3).cellText(0, 0), "手填");
    // The text stays, but the box that was checked and enabled before the import is now off, so
    // the typed table does not join a run meant for the new document.
    EXPECT_FALSE(query.boxes[3].checked || query.boxes[3].enabled);
}

TEST_F(ImportDriverTest, OnlyTheFirstTenSheetsAreReadAndTheRestNamed)
{
    // Twelve sheets against ten slots: Sheet1 to Sheet10 fill slots 0 to 9, and Sheet11 and
    // Sheet12 are left over for the message.
    Sheets twelve;
    for (int index = 1; index <= 12; ++index)
        twelve.push_back({ "Sheet" + std::to_string(index), Cities });
    const auto path = writeWorkbook(folder / "many.xlsx", twelve);

    ASSERT_EQ(import(ImportSide::Query, path), ImportOutcome::Imported);
    EXPECT_EQ(workspace.queryBank().captions[9], "Sheet10");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, ImportMessageTitle);
    EXPECT_NE(ui.messages[0].text.find("many.xlsx"), std::string::npos);
    EXPECT_NE(ui.messages[0].text.find("Sheet11、Sheet12"), std::string::npos);
    // Sheet10 is the last one read, so naming it would mean the list starts one too early. Sheet1
    // could not be tested this way, because it is also the beginning of Sheet11.
    EXPECT_EQ(ui.messages[0].text.find("Sheet10"), std::string::npos);

    ui.messages.clear();
    options.partOfBatch = true;   // batch runs say nothing about it
    ASSERT_EQ(import(ImportSide::Query, path), ImportOutcome::Imported);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ImportDriverTest, ProposedExportNameFollowsBothImports)
{
    import(ImportSide::Query, writeWorkbook(folder / "q/人员.xlsx", { { "a", People } }));
    // With only a query document loaded, nothing follows the diamond. The folder is that of the
    // imported file.
    EXPECT_EQ(workspace.proposedExportName, (folder / "q/人员◇.xlsx").string());
    import(ImportSide::Source, writeWorkbook(folder / "s/名单.xlsx", { { "b", People } }));
    // The query name stays in front of the diamond whichever import came last, while the folder
    // moves to that of the latest import, here from q to s.
    EXPECT_EQ(workspace.proposedExportName, (folder / "s/人员◇名单.xlsx").string());
}

TEST_F(ImportDriverTest, ExtensionCaseDoesNotMatter)
{
    for (const char *name : { "upper.XLSX", "mixed.Xlsx" }) {
        const auto path = writeWorkbook(folder / name, { { "x", Cities } });
        EXPECT_EQ(import(ImportSide::Query, path), ImportOutcome::Imported) << name;
        EXPECT_EQ(workspace.queryBank().captions[0], "x") << name;
    }
}

TEST_F(ImportDriverTest, UnreadableFileLeavesTheBankAsItWas)
{
    const auto good = writeWorkbook(folder / "good.xlsx", { { "人员", People } });
    struct Case
    {
        const char *name;
        std::filesystem::path path;
    };
    // Each path fails for a different reason: no file, broken content, no content, content that
    // does not fit the extension, an extension that is not supported, and a folder. The explicit
    // length of 11 covers the four leading bytes and the seven letters after them.
    const Case cases[] = {
        { "missing", folder / "nowhere.xlsx" },
        { "damaged", writeBytes(folder / "damaged.xlsx", std::string("PK\x03\x04garbage", 11)) },
        { "empty", writeBytes(folder / "empty.xls", "") },
        { "text named as a workbook", writeBytes(folder / "note.xls", "just some words\n") },
        { "unknown kind", writeBytes(folder / "picture.png", "\x89PNG\r\n\x1a\n") },
        { "a folder", folder.path() },
    };
    for (const Case &c : cases) {
        // Both sides are tried because a source table also carries tags, which a failed import
        // must neither drop nor add again.
        for (const ImportSide side : { ImportSide::Query, ImportSide::Source }) {
            Workspace ws;
            ScriptedUiPort port;
            // Loads a good document first, so the bank has something to lose. An import that
            // emptied the bank before reading would pass unnoticed on a bank that was empty
            // anyway.
            importDocument(ws, port, side, good);
            const BankSnapshot before = snapshot(ws.bank(bankOf(side)));
            const bool deepButton = ws.condition.deepButtonEnabled;

            EXPECT_EQ(importDocument(ws, port, side, c.path), ImportOutcome::Unreadable) << c.name;
            EXPECT_EQ(snapshot(ws.bank(bankOf(side))), before) << c.name;
            EXPECT_EQ(ws.condition.deepButtonEnabled, deepButton) << c.name;
            EXPECT_FALSE(ws.importInProgress) << c.name;
            // Exactly one message after two imports: the good one said nothing and the failed one
            // spoke once.
            ASSERT_EQ(port.messages.size(), 1u) << c.name;
            EXPECT_EQ(port.messages[0].title, ImportMessageTitle) << c.name;
            EXPECT_NE(port.messages[0].text.find(c.path.string()), std::string::npos) << c.name;
        }
    }
}

// CSV and text files go into the banks as a worksheet named after the file; people meet CSV
// exports saved in the legacy Chinese code page every day.
TEST_F(ImportDriverTest, CsvAndTextFilesImportAsOneWorksheet)
{
    // The quoted field contains the separator. Read properly it is the single cell B,07; splitting
    // at each comma would give two cells and the search below would find neither. The text file
    // uses tabs, plain line feeds and no conversion, so the two files differ in encoding,
    // separator and line ends.
    const auto csv = writeBytes(
            folder / "名单.csv", toGb18030("编号,姓名\r\nA01,张三\r\n\"B,07\",李四\r\n"));
    const auto txt = writeBytes(folder / "清单.txt", "编号\t姓名\nC09\t王五\n");
    for (const auto &[path, caption, cell] :
            { std::tuple { csv, "名单", "B,07" }, std::tuple { txt, "清单", "C09" } }) {
        Workspace ws;
        ScriptedUiPort port;
        ASSERT_EQ(importDocument(ws, port, ImportSide::Source, path), ImportOutcome::Imported)
                << caption;
        EXPECT_TRUE(port.messages.empty()) << caption;
        const Bank &bank = ws.sourceBank();
        EXPECT_EQ(bank.captions[0], caption);
        EXPECT_EQ(bank.fileNameLabel, path.filename().string());
        const Table &table = bank.table(0);
        ASSERT_GE(table.rowCount(), 2) << caption;
        // The row tag column comes first in a source table.
        std::string found;
        // Searches the last row, which also shows that the line break at the end of the file does
        // not add an empty row. If no cell matches, found stays empty and the check below fails.
        for (int column = 0; column < table.columnCount(); ++column)
            if (table.cellText(table.rowCount() - 1, column) == cell)
                found = cell;
        EXPECT_EQ(found, cell) << caption;
    }
}

// A file that needs more memory than there is, or a reader that fails some other way, is named in
// the message like any unreadable file, and the bank keeps what it held.
TEST_F(ImportDriverTest, AReaderThatRunsOutOfMemoryLeavesTheBankAndNamesTheFile)
{
    const auto good = writeWorkbook(folder / "good.xlsx", { { "人员", People } });
    // An ordinary small workbook despite its name. The failure comes from the reader put in
    // through the options, so the test needs no large file and no real shortage of memory.
    const auto huge = writeWorkbook(folder / "巨大.xlsx", { { "人员", People } });
    struct Case
    {
        std::function<ImportResult(const std::filesystem::path &, const ReadLimits &)> reader;
        std::string reason;
    };
    // The return type is spelled out because a body that only throws would be deduced as void, and
    // such a lambda does not convert to the reader type.
    const Case cases[] = {
        { [](const std::filesystem::path &, const ReadLimits &) -> ImportResult {
             throw std::bad_alloc();
         },
                "文件太大，超出了能读取的范围（内存不足）" },
        { [](const std::filesystem::path &, const ReadLimits &) -> ImportResult {
             // Stands for a failure other than lack of memory. It is reported as a damaged file,
             // with the exception's own text added in brackets, here the word vector.
             throw std::length_error("vector");
         },
                "文件已损坏，或内容与文档类型不符（vector）" },
    };
    for (const Case &c : cases) {
        Workspace ws;
        ScriptedUiPort port;
        importDocument(ws, port, ImportSide::Query, good);
        const BankSnapshot before = snapshot(ws.queryBank());
        ImportOptions guarded;
        guarded.reader = c.reader;
        EXPECT_EQ(importDocument(ws, port, ImportSide::Query, huge, guarded),
                ImportOutcome::Unreadable);
        EXPECT_EQ(snapshot(ws.queryBank()), before);
        ASSERT_EQ(port.messages.size(), 1u);
        // Compares the whole sentence: the path, the reason and the assurance that the old tables
        // are unchanged, which the snapshot check above has just confirmed.
        EXPECT_EQ(port.messages[0].text,
                "无法导入“" + huge.string() + "”：" + c.reason + "。原有的表格内容没有改变。");
    }
}

TEST(ImportErrorMessages, EveryKindHasItsOwnReason)
{
    // Written out by hand, so a kind added to the enumeration is covered only once it is added
    // here as well.
    const ImportErrorKind kinds[] = { ImportErrorKind::Missing, ImportErrorKind::UnknownKind,
        ImportErrorKind::Damaged, ImportErrorKind::PasswordProtected, ImportErrorKind::TooLarge,
        ImportErrorKind::Stopped, ImportErrorKind::NoPermission };
    std::vector<std::string_view> reasons;
    for (const ImportErrorKind kind : kinds) {
        const std::string_view reason = importErrorReason(kind);
        EXPECT_FALSE(reason.empty());
        // Must run before the reason is stored below, or each reason would find itself and count
        // as a duplicate. The stored views do not own their text, so the reasons have to live
        // beyond the call that returned them.
        EXPECT_EQ(std::count(reasons.begin(), reasons.end(), reason), 0) << reason;
        reasons.push_back(reason);
        const std::string text = importErrorMessage({ kind, "/家/名单.xls", "" });
        EXPECT_NE(text.find("/家/名单.xls"), std::string::npos);
        EXPECT_NE(text.find(reason), std::string::npos);
    }
    // The third field is a detail from the reader, such as a page number, and must show up in the
    // message when it is given.
    EXPECT_NE(importErrorMessage({ ImportErrorKind::Damaged, "a.xls", "第 3 页" }).find("第 3 页"),
            std::string::npos);
}

TEST_F(ImportDriverTest, LongCommandsRefuseTheImport)
{
    const auto path = writeWorkbook(folder / "s/名单.xlsx", { { "x", People } });
    struct Case
    {
        const char *name;
        // A pointer to member lets one loop set and check a different flag of the workspace for
        // each case.
        bool Workspace::*flag;
        bool partOfBatch;
        ImportOutcome expected;
    };
    // The last two cases set the same flag and differ only in partOfBatch: a running batch shuts
    // out imports by the person but has to let its own through.
    const Case cases[] = {
        { "import", &Workspace::importInProgress, false, ImportOutcome::Refused },
        { "export", &Workspace::exportInProgress, false, ImportOutcome::Refused },
        { "extraction", &Workspace::busy, false, ImportOutcome::Refused },
        { "batch", &Workspace::batchRunning, false, ImportOutcome::Refused },
        { "the batch's own import", &Workspace::batchRunning, true, ImportOutcome::Imported },
    };
    for (const Case &c : cases) {
        Workspace ws;
        ScriptedUiPort port;
        // Set by hand without an import, to give the proposed export name a query part. The
        // extension .xls shows that the name ends in .xlsx whatever the document was.
        ws.queryBank().fileNameLabel = "人员.xls";
        // Moves the bank away from its initial state, so that a refusal which reset the boxes
        // would show in the snapshot.
        ws.sourceBank().boxes[0] = { true, true };
        ws.*c.flag = true;
        const BankSnapshot before = snapshot(ws.sourceBank());
        ImportOptions batchOptions;
        batchOptions.partOfBatch = c.partOfBatch;

        EXPECT_EQ(importDocument(ws, port, ImportSide::Source, path, batchOptions), c.expected)
                << c.name;
        EXPECT_TRUE(ws.*c.flag) << c.name;   // a refusal does not end the running command
        if (c.expected == ImportOutcome::Refused) {
            ASSERT_EQ(port.messages.size(), 1u) << c.name;
            EXPECT_EQ(port.messages[0].title, "温馨提示！");
            EXPECT_EQ(port.messages[0].text, "正在导入或导出，请稍候继续……");
            EXPECT_EQ(snapshot(ws.sourceBank()), before) << c.name;
        } else {
            EXPECT_TRUE(port.messages.empty()) << c.name;
            EXPECT_EQ(ws.sourceBank().fileNameLabel, "名单.xlsx");
        }
        // Recomputed after a refusal too.
        const char *expectedName
                = c.expected == ImportOutcome::Refused ? "s/人员◇.xlsx" : "s/人员◇名单.xlsx";
        EXPECT_EQ(ws.proposedExportName, (folder / expectedName).string()) << c.name;
    }
}

// Each "导入" dialog first offers every kind an import reads, then its own entries as they were.
TEST(ImportFilters, OfferEverySupportedKindFirst)
{
    // The dialog filter is a row of label and pattern pairs split by bars, with spaces between the
    // patterns of one entry. This piece ends with a bar and the later one begins with one, so that
    // the side's own entries fit between them.
    const std::string all
            = "所有支持的文件|*.xlsx *.xlsm *.xls *.et *.ett *.ods *.fods *.docx *.doc "
              "*.wps *.wpt *.mdb *.accdb *.csv *.txt|";
    const std::string later
            = "|*.et *.ett (WPS表格文档)|*.et *.ett|*.wps *.wpt (WPS文字文档)|*.wps *.wpt"
              "|*.ods *.fods (OpenDocument表格文档)|*.ods *.fods";
    EXPECT_EQ(importFilter(ImportSide::Query),
            all
                    + "*.xls (Excel2000-2003文档)|*.xls|*.xlsx (Excel2007-2010文档)|*.xlsx|"
                      "*.doc ((Word2000-2003文档))|*.doc|*.docx ((Word2007-2010文档))|*.docx|"
                      "*.mdb (Access2003文档)|*.mdb|*.csv (CSV文本文档)|*.csv|*.txt "
                      "(文本文档)|*.txt"
                    + later);
    // Differs from the query filter only in the label of the *.doc entry, which has one opening
    // bracket fewer. The labels are compared character by character, so the two texts cannot share
    // one constant.
    EXPECT_EQ(importFilter(ImportSide::Source),
            all
                    + "*.xls (Excel2000-2003文档)|*.xls|*.xlsx (Excel2007-2010文档)|*.xlsx|"
                      "*.doc (Word2000-2003文档))|*.doc|*.docx ((Word2007-2010文档))|*.docx|"
                      "*.mdb (Access2003文档)|*.mdb|*.csv (CSV文本文档)|*.csv|*.txt "
                      "(文本文档)|*.txt"
                    + later);
    // Every pattern of the first entry names a kind the import knows.
    const std::string_view entry = SupportedFilesFilterEntry;
    // Skips the label up to the first bar and splits the rest at spaces. Each pattern loses its
    // star and gains a file name, so *.xlsx is looked up as a.xlsx.
    std::istringstream patterns { std::string(entry.substr(entry.find('|') + 1)) };
    for (std::string pattern; patterns >> pattern;)
        EXPECT_NE(documentKindFromExtension("a" + pattern.substr(1)), DocumentKind::Unknown)
                << pattern;
}

TEST_F(ImportDriverTest, CommandAndDropUseTheSidesDialogAndFlag)
{
    const auto path = writeWorkbook(folder / "x.xlsx", { { "甲", Cities } });
    // Queues the answer that the scripted open dialog gives when the command asks for a file.
    ui.openFiles.push_back(path);
    importCommand(workspace, ui, ImportSide::Source, options);
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests[0].filter, importFilter(ImportSide::Source));
    // Without this the check above would prove little: if both filters were equal, a command that
    // used the wrong side's filter would still pass.
    EXPECT_NE(importFilter(ImportSide::Source), importFilter(ImportSide::Query));
    EXPECT_EQ(workspace.sourceBank().captions[0], "甲");

    workspace.importInProgress = true;   // a drop during an import is ignored without a word
    dropFile(workspace, ui, ImportSide::Query, path, options);
    // The default caption shows that nothing was read. importDocument answers the same flag with a
    // message, so the silence belongs to dropping a file.
    EXPECT_EQ(workspace.queryBank().captions[0], "表一");
    EXPECT_TRUE(ui.messages.empty());
    workspace.importInProgress = false;
    // The same drop now succeeds, which shows that the flag held it back before and not the file.
    dropFile(workspace, ui, ImportSide::Query, path, options);
    EXPECT_EQ(workspace.queryBank().captions[0], "甲");
}

}   // namespace
}   // namespace veltrana

// Long commands driven the way a live window drives them: the person asks to stop, something
// fails half-way, or the person keeps clicking while the tables are held.

#include "batch/auto_compare.h"
#include "batch/batch_lists.h"
#include "batch/batch_summary.h"
#include "extraction/condition_controls.h"
#include "extraction/extraction_run.h"
#include "extraction/extraction_texts.h"
#include "import/import_driver.h"
#include "output/deep_extraction.h"
#include "output/export_results.h"
#include "support/command_session.h"
#include "support/scripted_ui_port.h"
#include "support/table_builder.h"
#include "support/table_mirror.h"
#include "support/xlsx_fixture.h"
#include "workspace/editing_commands.h"
#include "workspace/long_command.h"
#include "workspace/sorting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <new>

using namespace veltrana;
using veltrana::testing::ComparisonWorkbooks;
using veltrana::testing::FixtureSheet;
using veltrana::testing::rowsOf;
using veltrana::testing::runCommandSession;
using veltrana::testing::TableMirror;
using veltrana::testing::TemporaryFolder;
using veltrana::testing::writeComparisonWorkbooks;
using veltrana::testing::writeXlsxFixture;

namespace {

// Enough rows that every long loop lets the window breathe many times.
constexpr int Rows = 6000;

// Each test gets its own folder of workbooks and one scripted port, `ui`, which steers the command
// under test and records what it showed. A test that loops over several cases has to assign a
// fresh port on each pass, because a stop, a hook or a message of the pass before would still be
// in it.
struct LongCommandTest : ::testing::Test
{
    LongCommandTest() : folder("long-commands")
    {
        const ComparisonWorkbooks books = writeComparisonWorkbooks(folder, Rows);
        queryFile = books.query;
        sourceFile = books.source;
        otherFile = workbook("另一份.xlsx", { { "姓名", "电话" }, { "人1", "1" } });
    }

    // EXPECT is used here because a fatal ASSERT returns without a value and cannot stand in a
    // function that returns the path.
    std::filesystem::path workbook(
            const std::string &name, const std::vector<std::vector<std::string>> &rows)
    {
        const std::filesystem::path path = folder.path() / name;
        EXPECT_TRUE(writeXlsxFixture(path, { FixtureSheet { "人员", rows } }));
        return path;
    }

    // Both banks loaded and the key typed, as a person would before "比对提取".
    void loadBanks(Workspace &workspace)
    {
        // Loading goes through a port of its own, so its pumps and messages are not counted in
        // `ui` and a stop set there beforehand cannot hit the setup.
        SilentUiPort quiet;
        // A fatal failure here leaves this helper alone; the calling test goes on with whatever
        // was loaded.
        ASSERT_EQ(importDocument(workspace, quiet, ImportSide::Query, queryFile),
                ImportOutcome::Imported);
        ASSERT_EQ(importDocument(workspace, quiet, ImportSide::Source, sourceFile),
                ImportOutcome::Imported);
        typeKeyHeader1(workspace, "姓名");
    }

    // The person clicks Stop at a pump whose text is the given one, after that many of them.
    void stopAt(std::string_view text, int after = 0)
    {
        // The wanted text is copied into the lambda, since the view passed in may be gone when a
        // pump runs. It is compared as a prefix, so the progress text may go on with more words. A
        // negative stopAfterPumps means that no stop is set yet, so the first match sets it and
        // later pumps leave it alone. A match at pumpCount 10 with `after` 4 sets it to 13.
        ui.duringPump = [this, after, wanted = std::string(text)] {
            if (ui.stopAfterPumps < 0 && ui.progress.back().text.starts_with(wanted))
                ui.stopAfterPumps = ui.pumpCount - 1 + after;
        };
    }

    // Nothing is left held or half-shown once a command has ended.
    void expectReleased(const Workspace &workspace)
    {
        // The tests call this after a finished command, a stopped one and one ended by an
        // exception: the same state has to come back on each of these ways out.
        EXPECT_FALSE(workspace.longCommandRunning());
        EXPECT_TRUE(workspace.condition.extractButtonEnabled);
        EXPECT_EQ(ui.openTasks, 0);
    }

    TemporaryFolder folder;
    std::filesystem::path queryFile;
    std::filesystem::path sourceFile;
    std::filesystem::path otherFile;
    ScriptedUiPort ui;
    FixedTextMeasurer measurer;
};

// Copies the texts out as table, row and cell, so a snapshot taken before a command keeps its
// content while the command changes the bank, and two banks compare with ==.
std::vector<std::vector<std::vector<std::string>>> bankRows(const Bank &bank)
{
    std::vector<std::vector<std::vector<std::string>>> rows;
    for (const Table &table : bank.tables)
        rows.push_back(rowsOf(table));
    return rows;
}

// Gives bare names from all subfolders, sorted because a directory iterator promises no order. A
// test can then compare the whole list and notice a leftover file without knowing its name.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

}   // namespace

TEST_F(LongCommandTest, StoppedImportLeavesTheBankAsItWas)
{
    Workspace ws;
    loadBanks(ws);
    const auto before = bankRows(ws.sourceBank());
    const auto captions = ws.sourceBank().captions;
    // Zero asks for the stop at the first pump, the earliest moment the import can hear it.
    ui.stopAfterPumps = 0;
    EXPECT_EQ(importDocument(ws, ui, ImportSide::Source, otherFile), ImportOutcome::Stopped);
    EXPECT_EQ(bankRows(ws.sourceBank()), before);
    EXPECT_EQ(ws.sourceBank().captions, captions);
    EXPECT_TRUE(ws.sourceBank().boxes[0].checked);
    EXPECT_TRUE(ui.messages.empty());
    expectReleased(ws);
}

TEST_F(LongCommandTest, StoppedRunFinishesAndCountsWhatItFound)
{
    Workspace ws;
    loadBanks(ws);
    // Four pumps into the search is late enough for something to be found and early enough for the
    // 6000 values not to be done. The two counts below check both ends.
    stopAt(texts::StatusSearching, 4);
    const ExtractionCounts counts = startExtraction(ws, ui, measurer);
    // Half the query values are in the source; a stop after a few breaths finds only some.
    EXPECT_GT(counts.found, 0);
    EXPECT_LT(counts.found + counts.notFound, Rows);
    const Table &result = ws.resultTable(0);
    // The heading of the last column and the row count show that a stopped run still closes its
    // table properly. Were 300 values found and 200 not found, the table would have 501 rows, one
    // of them the heading.
    EXPECT_EQ(result.cellText(0, result.columnCount() - 1), "备注序号");
    EXPECT_EQ(result.rowCount(), counts.found + counts.notFound + 1);
    EXPECT_NE(ws.statusLine.text.find(std::to_string(counts.found)), std::string::npos);
    EXPECT_TRUE(ui.messages.empty());
    expectReleased(ws);
}

TEST_F(LongCommandTest, StoppedExportLeavesTheOldFileAndNoOther)
{
    Workspace ws;
    loadBanks(ws);
    startExtraction(ws, ui, measurer);
    const std::filesystem::path target = folder.path() / "out" / "结果.xlsx";
    std::filesystem::create_directories(target.parent_path());
    // The temporary stream closes at the end of the statement, so the three bytes are on disk
    // before the export starts and the size check below can tell them from a workbook.
    std::ofstream(target) << "old";
    ui.savePaths.push_back(target);
    stopAt("导出到");
    const ExportOutcome outcome = exportResults(ws, ui);
    // A stop is an outcome of its own: neither a failure, which would bring a message, nor a
    // written file.
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.failed);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(filesIn(target.parent_path()), std::vector<std::filesystem::path> { "结果.xlsx" });
    EXPECT_EQ(std::filesystem::file_size(target), 3u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ws.resultTable(0).fixedRowCount(), 1);
    expectReleased(ws);
}

TEST_F(LongCommandTest, StoppedBatchEndsWithThePairUnderWayAndWritesNothingForIt)
{
    Workspace ws;
    typeKeyHeader1(ws, "姓名");
    writeFileListHeader(ws.queryFileList);
    writeFileListHeader(ws.sourceFileList);
    // Two query files against one source make two pairs. The stop comes in the search of the
    // first, so the report holds one pair and the second is not begun.
    addFilesToList(ws.queryFileList, { queryFile.string(), otherFile.string() });
    addFilesToList(ws.sourceFileList, { sourceFile.string() });
    const std::filesystem::path results = folder.path() / "结果";
    std::filesystem::create_directories(results);
    ui.folders.push_back(results);
    stopAt(texts::StatusSearching, 4);
    const BatchReport report = autoCompare(ws, ui);
    EXPECT_TRUE(report.stopped);
    ASSERT_EQ(report.pairs.size(), 1u);
    EXPECT_FALSE(report.pairs[0].written);
    EXPECT_TRUE(filesIn(results).empty());
    expectReleased(ws);
}

// The pair under way when the person stops says so, and the totals say the rest was not compared,
// also when the stop comes while the run finds nothing that the export could hear it at.
TEST_F(LongCommandTest, StoppedBatchSaysWhichPairWasStopped)
{
    for (const bool containment : { false, true }) {
        SCOPED_TRACE(containment ? "包含" : "等同");
        Workspace ws;
        // The first pass leaves stopAfterPumps set, and the hook of stopAt acts just while it is
        // negative. Without a fresh port the second pass would run under the old stop.
        ui = ScriptedUiPort();
        typeKeyHeader1(ws, "姓名");
        if (containment)
            clickOperator1(ws);
        writeFileListHeader(ws.queryFileList);
        writeFileListHeader(ws.sourceFileList);
        // In containment mode the query's one value is in no row of the source.
        const auto query
                = containment ? workbook("无此人.xlsx", { { "姓名" }, { "王五" } }) : queryFile;
        addFilesToList(ws.queryFileList, { query.string() });
        addFilesToList(ws.sourceFileList, { sourceFile.string(), otherFile.string() });
        ui.folders.push_back(folder.path() / "结果");
        stopAt(texts::StatusSearching, 4);
        const BatchReport report = autoCompare(ws, ui);
        ASSERT_EQ(report.pairs.size(), 1u);
        // Two sources are listed, yet one pair is reported and counted: the pair that was not
        // begun has no entry, and the closing sentence of the totals speaks for it.
        EXPECT_EQ(report.pairs[0].outcome, PairOutcome::Stopped);
        EXPECT_EQ(pairOutcomeText(report.pairs[0]), "已停止");
        EXPECT_EQ(batchTotalsText(report),
                "共 1 对：已导出 0 对，已停止 1 对。自动比对已停止，其余的文件没有比对。");
        expectReleased(ws);
    }
}

TEST_F(LongCommandTest, StoppedRowInsertKeepsAWholeTableAndClearsRunToTheEnd)
{
    Workspace ws;
    // The mirror is attached while the table is untouched, so it hears of every change from the
    // start and problems() can compare what it was told with what the table holds.
    TableMirror view(ws.queryTable(0));
    // Sets the stop by the same rule as stopAt, pumpCount minus one, but at the third pump
    // whatever its text is.
    ui.duringPump = [this] {
        if (ui.pumpCount == 3)
            ui.stopAfterPumps = 2;
    };
    insertRows(ws, ui, BankId::Query, "100000");
    // An untouched table has 7 rows, the number the cleared tables show again below, so the rest
    // was inserted. A stop after 2000 rows would leave 2007.
    const int inserted = ws.queryTable(0).rowCount() - 7;
    EXPECT_GT(inserted, 0);
    EXPECT_LT(inserted, 100000);
    EXPECT_EQ(view.problems(), "");

    // A bank cleared half-way would be neither what it held nor empty: the clear ignores a stop.
    ws.queryTable(9).setCellText(0, 0, "x");
    // The stop set above is still in `ui`, so this clear starts with a stop pending. The text put
    // into table 9 shows that it reaches past the first table.
    ws.clearQueryBank(ui);
    for (const Table &table : ws.queryBank().tables) {
        EXPECT_EQ(table.rowCount(), 7);
        EXPECT_EQ(table.cellText(0, 0), "");
    }
    EXPECT_EQ(view.problems(), "");
    EXPECT_EQ(ui.openTasks, 0);
}

TEST_F(LongCommandTest, FailureHalfWayUnlocksTheWorkspaceAndSaysWhy)
{
    struct Case
    {
        const char *name;
        const char *failAt;   // the text of the pump that fails
        std::function<void(Workspace &)> command;
    };
    const std::filesystem::path target = folder.path() / "失败.xlsx";
    // The text of each case has to be one its command pumps. Export and DeepExtraction first need
    // an extraction that goes through, so their prefix must be one the extraction does not show.
    const std::vector<Case> cases {
        { "Import", "另一份",
                [&](Workspace &w) { importDocument(w, ui, ImportSide::Source, otherFile); } },
        { "Run", texts::StatusSearching.data(),
                [&](Workspace &w) { startExtraction(w, ui, measurer); } },
        { "Export", "导出到",
                [&](Workspace &w) {
                    startExtraction(w, ui, measurer);
                    ui.savePaths.push_back(target);
                    exportResults(w, ui);
                } },
        { "DeepExtraction", "深入提取",
                [&](Workspace &w) {
                    startExtraction(w, ui, measurer);
                    deepExtraction(w, ui, measurer);
                } },
        { "InsertRows", "插入多行",
                [&](Workspace &w) { insertRows(w, ui, BankId::Query, "50000"); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        loadBanks(ws);
        ui = ScriptedUiPort();
        bool thrown = false;
        // The flag lets one pump fail and the later ones pass, and the check after the command
        // uses it to prove that the failure took place.
        ui.duringPump = [&, failAt = std::string(c.failAt)] {
            if (!thrown && ui.progress.back().text.starts_with(failAt)) {
                thrown = true;
                throw std::bad_alloc();
            }
        };
        // The exception has to leave the command and reach runGuarded, which answers with false
        // and a single message.
        EXPECT_FALSE(runGuarded(ui, [&] { c.command(ws); }));
        EXPECT_TRUE(thrown);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, LongCommandTexts::OutOfMemory);
        expectReleased(ws);
        EXPECT_FALSE(std::filesystem::exists(target));
        for (const auto &file : filesIn(folder.path()))
            EXPECT_NE(file.extension(), ".part") << file;
        // The window can go on: the sources load again and a run finds what it should.
        ui.duringPump = nullptr;
        EXPECT_EQ(importDocument(ws, ui, ImportSide::Source, sourceFile), ImportOutcome::Imported);
        // Half of 6000 is 3000. The query bank is not loaded again, so the count also shows that
        // the failed command left its keys usable, even after an insert that broke off half-way.
        EXPECT_EQ(startExtraction(ws, ui, measurer).found, Rows / 2);
    }
}

// While a run, an import or an export holds the tables, every edit the person tries is refused
// with the busy message, and the command's result is the same as without the clicking.
TEST_F(LongCommandTest, EditsWhileTablesAreHeldAreRefused)
{
    // One reference serves all three cases, because the Import case loads the same query file
    // again and so ends with the same texts.
    Workspace reference;
    loadBanks(reference);
    SilentUiPort quiet;
    startExtraction(reference, quiet, measurer);

    MemoryClipboard clipboard;
    clipboard.setText("乱\t入");
    std::vector<std::function<void(Workspace &)>> edits {
        [&](Workspace &w) { editCell(w, ui, BankId::Source, 0, 1, 1, "改"); },
        [&](Workspace &w) { editCell(w, ui, BankId::Query, 0, 1, 0, "改"); },
        [&](Workspace &w) { pasteIntoQuery(w, ui, clipboard); },
        [&](Workspace &w) { clearBank(w, ui, BankId::Source); },
        [&](Workspace &w) { clearBank(w, ui, BankId::Result); },
        [&](Workspace &w) { insertRows(w, ui, BankId::Source, "3"); },
        [&](Workspace &w) { insertRow(w, ui, BankId::Query); },
        [&](Workspace &w) { insertColumn(w, ui, BankId::Source); },
        [&](Workspace &w) {
            // Rows are selected first so that the delete has something to act on and its refusal
            // is due to the held tables. Selecting changes no cell text, so the comparison with
            // the reference is not disturbed.
            w.sourceTable(0).selectRange(1, 0, 50, 1);
            deleteRows(w, ui, BankId::Source);
        },
        [&](Workspace &w) { fitCurrentTable(w, ui, BankId::Source, measurer); },
        [&](Workspace &w) { resultHeaderDoubleClicked(w, ui, 0, 1); },
        [&](Workspace &w) { deepExtraction(w, ui, measurer); },
        [&](Workspace &w) { dropFile(w, ui, ImportSide::Source, otherFile); },
        [&](Workspace &w) { startExtraction(w, ui, measurer); },
        [&](Workspace &w) { exportResults(w, ui); },
    };
    struct Case
    {
        const char *name;
        const char *clickAt;
        std::function<void(Workspace &)> command;
    };
    const std::filesystem::path target = folder.path() / "导出.xlsx";
    const std::vector<Case> cases {
        { "Run", texts::StatusSearching.data(),
                [&](Workspace &w) { startExtraction(w, ui, measurer); } },
        { "Import", "查询",
                [&](Workspace &w) {
                    // The run after the import fills the result bank, which is compared with that
                    // of the reference as well.
                    importDocument(w, ui, ImportSide::Query, queryFile);
                    startExtraction(w, ui, measurer);
                } },
        { "Export", "导出到",
                [&](Workspace &w) {
                    startExtraction(w, ui, measurer);
                    ui.savePaths.push_back(target);
                    exportResults(w, ui);
                } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        loadBanks(ws);
        ui = ScriptedUiPort();
        bool clicked = false;
        bool importing = false;
        ui.duringPump = [&, clickAt = std::string(c.clickAt)] {
            if (clicked || !ui.progress.back().text.starts_with(clickAt))
                return;
            // Set before the edits are tried: an edit that got through could pump, come back into
            // this hook and start the whole list again.
            clicked = true;
            // Read at the moment of the click, since the messages are counted after the command
            // has ended. The fifteen edits bring fifteen messages, or fourteen while an import
            // runs.
            importing = ws.importInProgress;
            for (const auto &edit : edits)
                edit(ws);
        };
        c.command(ws);
        ASSERT_TRUE(clicked);
        // A file dropped while an import runs is ignored without a word.
        ASSERT_EQ(ui.messages.size(), edits.size() - (importing ? 1 : 0));
        for (const auto &message : ui.messages)
            EXPECT_EQ(message.text, LongCommandTexts::Busy);
        EXPECT_EQ(bankRows(ws.sourceBank()), bankRows(reference.sourceBank()));
        EXPECT_EQ(bankRows(ws.queryBank()), bankRows(reference.queryBank()));
        EXPECT_EQ(bankRows(ws.resultBank()), bankRows(reference.resultBank()));
        expectReleased(ws);
    }
}

// A view that follows the notices of every table shows what the tables hold after each command,
// and a filled result table is told once, not row by row.
TEST_F(LongCommandTest, ViewsFollowEveryCommandThroughTheNotices)
{
    Workspace ws;
    std::vector<std::unique_ptr<TableMirror>> views;
    // The views are stored bank by bank, so with ten tables each in the query and source banks,
    // views[20] follows the first result table. Another order here would make the notice count
    // below watch a different table.
    for (BankId bank : { BankId::Query, BankId::Source, BankId::Result })
        for (Table &table : ws.bank(bank).tables)
            views.push_back(std::make_unique<TableMirror>(table));
    const auto expectFollowed = [&](const char *step) {
        SCOPED_TRACE(step);
        for (const auto &view : views)
            EXPECT_EQ(view->problems(), "");
    };
    SilentUiPort quiet;
    loadBanks(ws);
    expectFollowed("import");
    const int before = views[20]->notices;
    runCommandSession(ws, quiet, measurer, [&](std::string_view step) {
        // A string_view need not end in a null character, so it is copied; the temporary lives
        // until the call returns.
        expectFollowed(std::string(step).c_str());
        // The count starts after the banks were loaded and includes the session's steps before the
        // run, which therefore have to leave this table nearly silent too.
        if (step == "run") {
            EXPECT_LE(views[20]->notices - before, 2);
        }
    });
}

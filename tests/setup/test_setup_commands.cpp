/*
 * Saves a comparison setup from one workspace, opens it in another, and checks that controls,
 * imported documents, batch lists and later results agree. The tests drive the controls through
 * the same command functions throughout, while a scripted port supplies the answers and file
 * choices and records each message and request. Two text forms carry the comparisons: the picture
 * of a workspace and the JSON of its captured setup. The failure tests take these before the call
 * and compare them afterwards, to show that a setup which cannot be opened leaves everything as it
 * was.
 */
#include "batch/batch_lists.h"
#include "extraction/condition_controls.h"
#include "extraction/extraction_run.h"
#include "setup/setup_commands.h"
#include "setup/setup_file.h"
#include "support/scripted_ui_port.h"
#include "support/workspace_picture.h"
#include "support/xlsx_fixture.h"
#include "workspace/control_commands.h"

#include <gtest/gtest.h>

#include <functional>

namespace veltrana {
namespace {

using testing::TemporaryFolder;

// Two small workbooks in a folder "数据" of their own.
struct Documents
{
    // The data is chosen for the conditions below: "b07" and "B07" are equal only when case is
    // ignored, C33 is missing from the source, D44 is missing from the query, and A01 occurs twice
    // in the source with different addresses.
    explicit Documents(const TemporaryFolder &folder)
        : query(folder / "数据" / "本月.xlsx"),
          source(folder / "数据" / "总表.xlsx")
    {
        // The folder has to exist before the workbooks are written into it. Building a second
        // Documents on the same folder is allowed and writes both files again.
        std::filesystem::create_directories(query.parent_path());
        // EXPECT is used because the fatal ASSERT forms return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(testing::writeXlsxFixture(query,
                { { "本月",
                        { { "编号", "姓名" }, { "A01", "张三" }, { "b07", "李四" },
                                { "C33", "王五" } } } }));
        EXPECT_TRUE(testing::writeXlsxFixture(source,
                { { "总表",
                        { { "姓名", "编号", "地址" }, { "李四", "B07", "北京" },
                                { "张三", "A01", "上海" }, { "赵六", "D44", "广州" },
                                { "张三", "A01", "天津" } } } }));
    }
    std::filesystem::path query;
    std::filesystem::path source;
};

// Returns void because ASSERT_EQ needs it. A failed import leaves this helper only; the calling
// test goes on.
void importBoth(Workspace &workspace, UiPort &ui, const Documents &documents)
{
    ASSERT_EQ(importDocument(workspace, ui, ImportSide::Query, documents.query),
            ImportOutcome::Imported);
    ASSERT_EQ(importDocument(workspace, ui, ImportSide::Source, documents.source),
            ImportOutcome::Imported);
}

// A window whose controls a person has left in another state than any setup below.
void leaveControlsElsewhere(Workspace &workspace, UiPort &ui)
{
    typeKeyHeader1(workspace, "地址");
    typeKeyHeader2(workspace, "备注");
    clickOperator2(workspace);
    clickConjunction(workspace);
    for (int clicks = 0; clicks < 3; ++clicks)
        clickOperator1(workspace);   // 不等
    workspace.additionsList = "旧值\r\n";
    setAdditionsIncluded(workspace, ui, true);
    // Switches on option 1, whereas a case below uses option 0, so opening a setup must also
    // switch off what the setup does not ask for.
    setComparisonOption(workspace, ui, 1, true);
    setSimilarMatch(workspace, ui, 95);
    // The setups compared after this call are saved outside batch mode, so opening one has to
    // leave that mode too.
    switchBatchMode(workspace, true);
}

// What the window holds, as the text of a setup file: readable when two differ.
std::string setupText(const Workspace &workspace)
{
    // Every call passes the same made-up path, so the place of the setup file cannot make two
    // texts differ.
    return setupToJson(captureSetup(workspace), "/setup.json");
}

struct ConditionCase
{
    const char *name;
    // Runs after both documents are imported, on a workspace whose controls are still in their
    // first state, so the number of clicks decides the state reached.
    std::function<void(Workspace &, UiPort &)> set;
};

TEST(OpenSetup, ASavedSetupSetsEveryControlAndRerunsTheSameComparison)
{
    const std::vector<ConditionCase> cases {
        { "TwoKeysOrContains",
                [](Workspace &ws, UiPort &) {
                    typeKeyHeader1(ws, "编号");
                    typeKeyHeader2(ws, "姓名");
                    clickOperator2(ws);
                    clickConjunction(ws);
                } },
        { "AllEqualIgnoringCase",
                [](Workspace &ws, UiPort &ui) {
                    typeKeyHeader1(ws, "编号");
                    clickAllEqual(ws);
                    setComparisonOption(ws, ui, 0, true);
                } },
        { "SimilarMatchAtItsThreshold",
                [](Workspace &ws, UiPort &ui) {
                    typeKeyHeader1(ws, "编号");
                    // The 60 differs from the 95 that leaveControlsElsewhere sets, so a threshold
                    // that was not restored would show.
                    setSimilarMatch(ws, ui, 60);
                } },
        { "NotContainsPerTableWithAdditions",
                [](Workspace &ws, UiPort &ui) {
                    typeKeyHeader1(ws, "编号");
                    clickOperator1(ws);
                    clickOperator1(ws);
                    clickAllEqual(ws);
                    ws.additionsList = "D44\r\n";
                    setAdditionsIncluded(ws, ui, true);
                } },
    };
    for (const ConditionCase &condition : cases) {
        SCOPED_TRACE(condition.name);
        TemporaryFolder folder("setup-rerun");
        const Documents documents(folder);
        ScriptedUiPort ui;
        Workspace saved;
        importBoth(saved, ui, documents);
        condition.set(saved, ui);
        const auto setupFile = folder / "每月.json";
        ASSERT_TRUE(saveSetup(saved, ui, setupFile));

        Workspace reopened;
        // This workspace has no documents yet, so the match below also proves that opening the
        // setup imported both files.
        leaveControlsElsewhere(reopened, ui);
        ASSERT_EQ(openSetup(reopened, ui, setupFile), SetupOutcome::Opened);
        // The port is shared by both workspaces, so this covers the two imports and the save as
        // well as the opening.
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
        EXPECT_TRUE(ui.requests.empty());
        EXPECT_EQ(setupText(reopened), setupText(saved));
        // Compared inside EXPECT_TRUE so that a failure does not print two whole pictures; the
        // setup text above is the readable one.
        EXPECT_TRUE(testing::pictureOf(reopened) == testing::pictureOf(saved));
        EXPECT_EQ(reopened.condition.cueColour, saved.condition.cueColour);

        const FixedTextMeasurer measurer;
        // Equal controls are not enough: both workspaces now run the extraction, and their
        // pictures must still agree with the results in them.
        startExtraction(saved, ui, measurer);
        startExtraction(reopened, ui, measurer);
        EXPECT_TRUE(testing::pictureOf(reopened) == testing::pictureOf(saved));
        EXPECT_NE(saved.resultTable(0).rowCount(), 0);
    }
}

TEST(OpenSetup, AFolderMovedWholeFindsItsFilesBesideTheSetup)
{
    TemporaryFolder folder("setup-moved-folder");
    std::filesystem::create_directories(folder / "旧");
    const Documents documents(folder);
    ScriptedUiPort ui;
    Workspace saved;
    importBoth(saved, ui, documents);
    typeKeyHeader1(saved, "编号");
    ASSERT_TRUE(saveSetup(saved, ui, folder / "每月.json"));
    // After this the absolute paths known at saving time no longer exist, so the files can only be
    // found relative to the setup file.
    std::filesystem::rename(folder.path(), folder.path().string() + "-新");
    const std::filesystem::path moved = folder.path().string() + "-新";

    Workspace reopened;
    const SetupOutcome outcome = openSetup(reopened, ui, moved / "每月.json");
    // The folder gets its old name back before the fatal check, so that a failure cannot leave it
    // under a name TemporaryFolder does not know.
    std::filesystem::rename(moved, folder.path());
    ASSERT_EQ(outcome, SetupOutcome::Opened);
    EXPECT_TRUE(ui.requests.empty());
    // Compares paths only; by now no file exists under the moved name.
    EXPECT_EQ(reopened.sourceBank().documentPath, moved / "数据" / "总表.xlsx");
}

TEST(OpenSetup, AFileThatMovedIsAskedForAndACancelChangesNothing)
{
    TemporaryFolder folder("setup-moved-file");
    const Documents documents(folder);
    ScriptedUiPort ui;
    Workspace saved;
    importBoth(saved, ui, documents);
    typeKeyHeader1(saved, "编号");
    const auto setupFile = folder / "每月.json";
    ASSERT_TRUE(saveSetup(saved, ui, setupFile));
    const auto elsewhere = folder / "别处.xlsx";
    std::filesystem::rename(documents.source, elsewhere);

    // Cancelled: the person hears which file is missing, and nothing is imported.
    Workspace untouched;
    // Building Documents again writes a fresh source workbook at the old place, while the moved
    // copy stays at elsewhere.
    importBoth(untouched, ui, Documents(folder));   // puts the source back for this workspace
    // Removed again after the import, so the setup points to a file that is gone although this
    // workspace still holds its contents.
    std::filesystem::remove(documents.source);
    const std::string before = testing::pictureOf(untouched);
    // No file choice is queued in this port, which plays a person who cancels the request.
    ASSERT_EQ(openSetup(untouched, ui, setupFile), SetupOutcome::NotOpened);
    // One request, because the query workbook is still in its place and only the source is
    // missing.
    ASSERT_EQ(ui.requests.size(), 1U);
    EXPECT_EQ(ui.requests[0].title, "找不到比对方案中的文件，请指出它现在的位置");
    // The dialog is offered the bare file name, without the folder where the file no longer is.
    EXPECT_EQ(ui.requests[0].proposedPath, std::filesystem::path("总表.xlsx"));
    ASSERT_EQ(ui.messages.size(), 1U);
    // The message, unlike the proposal, gives the full path that was looked for.
    EXPECT_NE(ui.messages[0].text.find(documents.source.string()), std::string::npos);
    EXPECT_NE(ui.messages[0].text.find("没有改变"), std::string::npos);
    EXPECT_TRUE(testing::pictureOf(untouched) == before);

    // Pointed to: the file is imported from where it is now.
    ScriptedUiPort answering;
    // The queued path answers the one request for the missing source.
    answering.openFiles.push_back(elsewhere);
    Workspace reopened;
    ASSERT_EQ(openSetup(reopened, answering, setupFile), SetupOutcome::Opened);
    EXPECT_TRUE(answering.messages.empty());
    EXPECT_EQ(reopened.sourceBank().documentPath, elsewhere);
    EXPECT_EQ(reopened.queryBank().documentPath, documents.query);
}

TEST(OpenSetup, ADamagedOrNewerSetupChangesNothing)
{
    struct Case
    {
        const char *name;
        std::string text;
        const char *messagePart;
    };
    // The three texts fail at different stages: the first breaks off before its value, the second
    // is complete JSON with an operator word that is not known, and the third has a version higher
    // than can be read. Each message must contain the part that tells them apart.
    const std::vector<Case> cases {
        { "Damaged", R"({"format": "veltrana-comparison-setup", "version": 1, "keyHeader1": )",
                "已损坏" },
        { "WrongValue",
                R"({"format": "veltrana-comparison-setup", "version": 1, "keyHeader1": "编号",)"
                R"( "operator1": "大于"})",
                "大于" },
        { "Newer", R"({"format": "veltrana-comparison-setup", "version": 3, "keyHeader1": "编号"})",
                "较新版本" },
    };
    TemporaryFolder folder("setup-bad");
    const Documents documents(folder);
    for (const Case &bad : cases) {
        SCOPED_TRACE(bad.name);
        // A new port for each case, so that the message count starts at zero.
        ScriptedUiPort ui;
        Workspace workspace;
        importBoth(workspace, ui, documents);
        // The bad setups that carry a key header say "编号", so a setup applied halfway would show
        // as a change from "姓名".
        typeKeyHeader1(workspace, "姓名");
        const std::string before = testing::pictureOf(workspace);
        const std::string controlsBefore = setupToJson(captureSetup(workspace), "/a.json");
        const auto file = folder.write("坏.json", bad.text);
        EXPECT_EQ(openSetup(workspace, ui, file), SetupOutcome::NotOpened);
        ASSERT_EQ(ui.messages.size(), 1U);
        EXPECT_EQ(ui.messages[0].title, "温馨提示！");
        EXPECT_NE(ui.messages[0].text.find(bad.messagePart), std::string::npos)
                << ui.messages[0].text;
        // The message names the file without its folder.
        EXPECT_NE(ui.messages[0].text.find("“坏.json”"), std::string::npos);
        EXPECT_TRUE(testing::pictureOf(workspace) == before);
        EXPECT_EQ(setupToJson(captureSetup(workspace), "/a.json"), controlsBefore);
    }
}

TEST(OpenSetup, IsRefusedWhileALongCommandHoldsTheTables)
{
    TemporaryFolder folder("setup-busy");
    ScriptedUiPort ui;
    Workspace workspace;
    ComparisonSetup setup;
    setup.keyHeader1 = "编号";
    // The setup itself is valid and nullopt means it was written, so the refusal below can come
    // only from the busy flag.
    ASSERT_EQ(writeSetupFile(folder / "a.json", setup), std::nullopt);
    workspace.importInProgress = true;
    EXPECT_EQ(openSetup(workspace, ui, folder / "a.json"), SetupOutcome::Refused);
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].text, "正在导入或导出，请稍候继续……");
    // Still empty, so not even the key header of the refused setup was taken over.
    EXPECT_EQ(workspace.condition.keyHeader1.text, "");
}

TEST(OpenSetup, ASetupThatRunsMacrosAsksThePersonFirst)
{
    ComparisonSetup setup;
    setup.macroOption = true;
    setup.macroNames = "宏1";
    // Both answers open the setup. A No keeps only the macro option off; the names are filled in
    // either way.
    for (const Answer answer : { Answer::No, Answer::Yes }) {
        ScriptedUiPort ui;
        ui.answers.push_back(answer);
        Workspace workspace;
        ASSERT_EQ(applySetup(workspace, ui, setup), SetupOutcome::Opened);
        ASSERT_EQ(ui.messages.size(), 1U);
        EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNo);
        EXPECT_NE(ui.messages[0].text.find("宏1"), std::string::npos);
        EXPECT_EQ(workspace.macroOption, answer == Answer::Yes);
        EXPECT_EQ(workspace.macroNames, "宏1");

        // The person's own choice, already made, is not asked again.
        ScriptedUiPort again;
        ASSERT_EQ(applySetup(workspace, again, setup), SetupOutcome::Opened);
        // After Yes the option is already on, so applying the same setup asks nothing. After No it
        // is still off, so the question comes once more.
        EXPECT_EQ(again.messages.size(), answer == Answer::Yes ? 0U : 1U);
    }
}

TEST(OpenSetup, ABatchSetupFillsTheListsAndASingleOneLeavesBatchMode)
{
    TemporaryFolder folder("setup-batch");
    const Documents documents(folder);
    const auto second = folder / "数据" / "上月.xlsx";
    std::filesystem::copy_file(documents.query, second);
    ScriptedUiPort ui;
    Workspace saved;
    switchBatchMode(saved, true);
    toggleFileListPanel(saved);
    addFilesToList(saved.queryFileList, { documents.query, second });
    addFilesToList(saved.sourceFileList, { documents.source });
    // Row 0 is the heading, so row 2 is the second file. Its check is taken away, which leaves one
    // checked and one unchecked file to be saved.
    toggleFileChecks(saved, ui, saved.queryFileList, 2, 2);
    typeKeyHeader1(saved, "编号");
    ASSERT_TRUE(saveSetup(saved, ui, folder / "批量.json"));

    Workspace reopened;
    // An entry from earlier work that the opened setup has to replace. It need not exist on disk.
    addFilesToList(reopened.queryFileList, { folder / "旧.xlsx" });
    ASSERT_EQ(openSetup(reopened, ui, folder / "批量.json"), SetupOutcome::Opened);
    EXPECT_TRUE(reopened.batchControls.modeChecked);
    EXPECT_TRUE(reopened.batchControls.panelVisible);
    EXPECT_EQ(checkedFiles(reopened.queryFileList), std::vector { documents.query });
    // The heading and two files. The unchecked file is kept, and the earlier entry is gone; had
    // the lists been joined, there would be 4 rows.
    EXPECT_EQ(reopened.queryFileList.rowCount(), 3);
    EXPECT_EQ(checkedFiles(reopened.sourceFileList), std::vector { documents.source });
    EXPECT_EQ(setupText(reopened), setupText(saved));

    // Has no batch part, so applying it must switch the mode off and also close the panel that the
    // batch setup opened.
    ComparisonSetup single;
    single.keyHeader1 = "编号";
    ASSERT_EQ(applySetup(reopened, ui, single), SetupOutcome::Opened);
    EXPECT_FALSE(reopened.batchControls.modeChecked);
    EXPECT_FALSE(reopened.batchControls.panelVisible);
}

TEST(SaveSetup, AFailedWriteIsToldAndNothingIsWritten)
{
    TemporaryFolder folder("setup-save");
    ScriptedUiPort ui;
    Workspace workspace;
    typeKeyHeader1(workspace, "编号");
    // The folder "没有" was never created, so the write has to fail. The chosen name has no
    // extension; the message shows that .json is added before writing.
    ui.savePaths.push_back(folder / "没有" / "每月");
    EXPECT_EQ(saveSetupCommand(workspace, ui), std::nullopt);
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].text, "比对方案“每月.json”没有保存：文件夹不存在。");

    // The second save takes the next queued path, this time in a folder that exists, and the
    // command returns the path with the extension added.
    ui.savePaths.push_back(folder / "每月");
    EXPECT_EQ(saveSetupCommand(workspace, ui), folder / "每月.json");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "每月.json"));
}

}   // namespace
}   // namespace veltrana

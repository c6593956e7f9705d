/*
 * Checks the two file lists of a batch run through the free functions that fill, tick, shrink and
 * clear them. Row 0 of a list is the header, column 0 holds the tick and column 1 the path, so the
 * n-th file added sits in row n. The list tests write the header first, then add files, and read
 * the outcome back with columnOf and checkedFiles. A scripted port supplies the dialog's answer
 * and records requests and messages. One test leaves the lists aside and follows the batch switch
 * and its panel through the control states.
 */
#include "batch/batch_lists.h"
#include "support/scripted_ui_port.h"
#include "support/table_builder.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace veltrana;
using veltrana::testing::columnOf;
using veltrana::testing::TemporaryFolder;

TEST(BatchLists, AddSkipsListedPathsAndChecksEveryRow)
{
    Workspace ws;
    Table &list = ws.queryFileList;
    writeFileListHeader(list);
    addFilesToList(list, { "/a/人员.xlsx", "/b/名单.xls" });
    // Unticked so that the second add has something to restore: it must tick the rows already
    // listed as well as the new ones.
    list.setCellChecked(1, 0, false);
    // Of these three paths only the exact repeat is skipped. "/A/人员.xlsx" differs in case and
    // counts as another file, which makes 2 + 2 = 4 files below the header.
    addFilesToList(list, { "/c/new.doc", "/a/人员.xlsx", "/A/人员.xlsx" });
    EXPECT_EQ(columnOf(list, 1),
            (std::vector<std::string> { "导入比对文件名", "/a/人员.xlsx", "/b/名单.xls",
                    "/c/new.doc", "/A/人员.xlsx" }));
    EXPECT_EQ(list.cellText(0, 0), "选定");
    for (int row = 1; row < list.rowCount(); ++row)
        EXPECT_TRUE(list.cellChecked(row, 0)) << row;
    EXPECT_FALSE(list.editable());
    EXPECT_EQ(checkedFiles(list).size(), 4u);
}

// The add-files dialog first offers every kind an import reads, then its entries as they were.
TEST(BatchLists, AddFilesDialogOffersEverySupportedKindFirst)
{
    Workspace ws;
    ScriptedUiPort ui;
    // The answer must be queued before the command opens its dialog.
    ui.openFileLists.push_back({ "/a/人员.accdb" });
    writeFileListHeader(ws.sourceFileList);
    addFilesCommand(ws.sourceFileList, ui);
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests[0].title, "请选择文件");
    EXPECT_EQ(ui.requests[0].filter,
            "所有支持的文件|*.xlsx *.xlsm *.xls *.et *.ett *.ods *.fods *.docx *.doc *.wps *.wpt "
            "*.mdb *.accdb *.csv *.txt|"
            "Excel2000-2003文件|*.xls|Excel2007-2010文件|*.xlsx|"
            "WPS表格文件|*.et *.ett|OpenDocument表格文件|*.ods *.fods|"
            "Word2000-2003文件|*.doc|WPS文字文件|*.wps *.wpt|Word2007-2010文件|*.docx｜"
            "Access文件|*.mdb");
    EXPECT_EQ(columnOf(ws.sourceFileList, 1),
            (std::vector<std::string> { "导入比对文件名", "/a/人员.accdb" }));
}

TEST(BatchLists, DeleteSelectedAndClear)
{
    Workspace ws;
    Table &list = ws.sourceFileList;
    writeFileListHeader(list);
    addFilesToList(list, { "/1", "/2", "/3", "/4" });
    list.setCursor(2, 1);   // lists select the current cell only
    deleteSelectedFiles(list);
    EXPECT_EQ(columnOf(list, 1), (std::vector<std::string> { "导入比对文件名", "/1", "/3", "/4" }));
    // Row 2 holds "/3" now, because the rows below the deleted "/2" moved up; unticking it leaves
    // "/1" and "/4".
    list.setCellChecked(2, 0, false);
    EXPECT_EQ(checkedFiles(list), (std::vector<std::filesystem::path> { "/1", "/4" }));
    clearFileList(list);
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.cellText(0, 1), "导入比对文件名");
}

TEST(BatchLists, SwitchAndPanelFollowEachOther)
{
    Workspace ws;
    switchBatchMode(ws, true);
    EXPECT_TRUE(ws.batchControls.autoCompareEnabled);
    EXPECT_FALSE(ws.condition.extractButtonEnabled);
    toggleFileListPanel(ws);
    EXPECT_TRUE(ws.batchControls.panelVisible);
    EXPECT_EQ(ws.batchControls.panelButtonCaption, "退出添加文档");
    // Leaving batch mode while the panel is open must close it too. The button then reads "设置多文档",
    // not the caption a new workspace starts with.
    switchBatchMode(ws, false);
    EXPECT_FALSE(ws.batchControls.panelVisible);
    EXPECT_EQ(ws.batchControls.panelButtonCaption, "设置多文档");
    EXPECT_FALSE(ws.batchControls.panelButtonEnabled);
    EXPECT_TRUE(ws.condition.deepButtonEnabled);
}

// A click ticks or unticks one file; Space on several rows ticks them all when one is unticked,
// and unticks them all when every one is ticked. The header row is never a file.
TEST(BatchLists, ToggleChecksOfFileRows)
{
    struct Case
    {
        const char *name;
        std::vector<int> unticked;   // before the toggle
        int firstRow;
        int lastRow;
        std::vector<std::filesystem::path> checked;   // after it
    };
    // In "mixed rows all on" row 1 is unticked, so rows 1 to 2 both end ticked. The range 0 to 9
    // is cut to the file rows 1 to 3, and -1 to -1 touches nothing, so "/3" stays unticked.
    const std::vector<Case> cases {
        { "tick one off", {}, 2, 2, { "/1", "/3" } },
        { "tick one on", { 2 }, 2, 2, { "/1", "/2", "/3" } },
        { "mixed rows all on", { 1 }, 1, 2, { "/1", "/2", "/3" } },
        { "ticked rows all off", {}, 2, 3, { "/1" } },
        { "header and beyond the end", { 3 }, 0, 9, { "/1", "/2", "/3" } },
        { "nothing selected", { 3 }, -1, -1, { "/1", "/2" } },
    };
    for (const Case &test : cases) {
        Workspace ws;
        ScriptedUiPort ui;
        Table &list = ws.sourceFileList;
        writeFileListHeader(list);
        addFilesToList(list, { "/1", "/2", "/3" });
        // Has to follow the add, which ticks every row.
        for (int row : test.unticked)
            list.setCellChecked(row, 0, false);
        toggleFileChecks(ws, ui, list, test.firstRow, test.lastRow);
        EXPECT_EQ(checkedFiles(list), test.checked) << test.name;
        EXPECT_EQ(list.cellText(0, 0), "选定") << test.name;
        EXPECT_FALSE(list.editable()) << test.name;
        EXPECT_TRUE(ui.messages.empty()) << test.name;
    }
}

// While a long command holds the tables, ticks and dropped files are refused with the busy message.
TEST(BatchLists, TicksAndDropsWaitForALongCommand)
{
    Workspace ws;
    ScriptedUiPort ui;
    Table &list = ws.queryFileList;
    writeFileListHeader(list);
    addFilesToList(list, { "/1" });
    // One of the four flags that longCommandRunning() joins; it is set by hand, so no batch has to
    // run.
    ws.batchRunning = true;
    toggleFileChecks(ws, ui, list, 1, 1);
    dropFilesOnList(ws, ui, list, { std::filesystem::path(__FILE__) });
    EXPECT_EQ(checkedFiles(list), (std::vector<std::filesystem::path> { "/1" }));
    ASSERT_EQ(ui.messages.size(), 2u);
    for (const auto &message : ui.messages)
        EXPECT_EQ(message.text, "正在导入或导出，请稍候继续……");
}

// Dropped files are added as the dialog adds them; folders and missing paths are left out.
TEST(BatchLists, DroppedFilesAreAddedAndTicked)
{
    TemporaryFolder folder("batch-drop");
    const std::filesystem::path first = folder.path() / "人员.xlsx";
    const std::filesystem::path second = folder.path() / "名单.xls";
    // The files must exist on disk, since a drop leaves out missing paths; their content plays no
    // part here.
    std::ofstream(first) << "x";
    std::ofstream(second) << "x";
    Workspace ws;
    ScriptedUiPort ui;
    Table &list = ws.queryFileList;
    writeFileListHeader(list);
    addFilesToList(list, { first });
    list.setCellChecked(1, 0, false);
    // Only the second file is new. The first is already listed, so it keeps row 1 and gets its
    // tick back, while the folder and the missing path are dropped without a message.
    dropFilesOnList(ws, ui, list, { second, folder.path(), folder.path() / "无此文件.xls", first });
    EXPECT_EQ(columnOf(list, 1),
            (std::vector<std::string> { "导入比对文件名", first.string(), second.string() }));
    EXPECT_EQ(checkedFiles(list), (std::vector<std::filesystem::path> { first, second }));
    EXPECT_TRUE(ui.messages.empty());
}

#include "batch/batch_lists.h"
#include "support/scripted_ui_port.h"
#include "support/table_builder.h"

#include <gtest/gtest.h>

using namespace veltrana;
using veltrana::testing::columnOf;

TEST(BatchLists, AddSkipsListedPathsAndChecksEveryRow)
{
    Workspace ws;
    Table &list = ws.queryFileList;
    writeFileListHeader(list);
    addFilesToList(list, { "/a/人员.xlsx", "/b/名单.xls" });
    list.setCellChecked(1, 0, false);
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
    ui.openFileLists.push_back({ "/a/人员.accdb" });
    writeFileListHeader(ws.sourceFileList);
    addFilesCommand(ws.sourceFileList, ui);
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests[0].title, "请选择文件");
    EXPECT_EQ(ui.requests[0].filter,
            "所有支持的文件|*.xlsx *.xlsm *.xls *.docx *.doc *.mdb *.accdb *.csv *.txt|"
            "Excel2000-2003文件|*.xls|Excel2007-2010文件|*.xlsx|"
            "Word2000-2003文件|*.doc|Word2007-2010文件|*.docx｜Access文件|*.mdb");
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
    switchBatchMode(ws, false);
    EXPECT_FALSE(ws.batchControls.panelVisible);
    EXPECT_EQ(ws.batchControls.panelButtonCaption, "设置多文档");
    EXPECT_FALSE(ws.batchControls.panelButtonEnabled);
    EXPECT_TRUE(ws.condition.deepButtonEnabled);
}

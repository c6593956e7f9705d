#pragma once

#include "workspace/ui_port.h"
#include "workspace/workspace.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace veltrana {

// The two file lists of batch mode: row 0 is the header, every further row one file with a check
// box in column 0 and the full path in column 1.
namespace BatchListTexts {
inline constexpr std::string_view SelectedHeader = "选定";
inline constexpr std::string_view FileHeader = "导入比对文件名";
inline constexpr std::string_view DialogTitle = "请选择文件";
// The bar before "Access文件" is a full-width one, as the dialog has always had it: the Access
// entry is then part of the Word 2007 pattern rather than a choice of its own. It is kept so the
// dialog shows what people know; a database can still be chosen by typing its name. WPS and
// OpenDocument files came later and stand before the Word entries, where they stay choices.
inline constexpr std::string_view DialogFilter
        = "Excel2000-2003文件|*.xls|Excel2007-2010文件|*.xlsx|"
          "WPS表格文件|*.et *.ett|OpenDocument表格文件|*.ods *.fods|"
          "Word2000-2003文件|*.doc|WPS文字文件|*.wps *.wpt|Word2007-2010文件|*.docx｜"
          "Access文件|*.mdb";
}   // namespace BatchListTexts

inline constexpr int FileListCheckColumn = 0;
inline constexpr int FileListPathColumn = 1;

// Writes the header cells of a list; the window sets the column widths.
void writeFileListHeader(Table &list);

// Appends the paths not yet listed (compared byte for byte) and checks every file row.
void addFilesToList(Table &list, const std::vector<std::filesystem::path> &paths);
// "添加文件": asks for files and adds them.
void addFilesCommand(Table &list, UiPort &ui);
// Files dropped on a list: refused while a long command holds the tables; otherwise the dropped
// paths that name a file are added as "添加文件" adds them (folders and missing paths are left out,
// as the file dialog offers neither).
void dropFilesOnList(Workspace &workspace, UiPort &ui, Table &list,
        const std::vector<std::filesystem::path> &paths);
// A click on a file's box, or Space on the selected files (rows first to last): refused while a
// long command holds the tables; otherwise the files are all ticked when any of them is unticked,
// and all unticked when every one is ticked. The header row and rows past the end are left alone.
void toggleFileChecks(Workspace &workspace, UiPort &ui, Table &list, int firstRow, int lastRow);
// "删除选定文件": removes the rows of the selection (the cursor row without one).
void deleteSelectedFiles(Table &list);
// "清空列表": only the header row stays.
void clearFileList(Table &list);

// The checked file paths of a list, top to bottom.
std::vector<std::filesystem::path> checkedFiles(const Table &list);

// "开启多文档" clicked: the batch buttons follow the switch.
void switchBatchMode(Workspace &workspace, bool checked);
// `按钮设置多文档`: shows the file lists in place of the result tabs, or the result tabs again.
void toggleFileListPanel(Workspace &workspace);

}   // namespace veltrana

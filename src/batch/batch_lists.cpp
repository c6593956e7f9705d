/*
 * Fills, ticks, empties and reads the tables that list the files of a batch run, and switches the
 * controls between normal and batch mode. The dialog and the drop both end in addFilesToList, and
 * checkedFiles turns the ticked rows back into paths. The table rows are the only record of the
 * files, so row 0 has to be the header before files are added: the loops over files start at row
 * 1. The mode switch and the panel share workspace.batchControls.
 */
#include "batch/batch_lists.h"

#include "import/import_driver.h"
#include "workspace/long_command.h"

#include <algorithm>

namespace veltrana {

namespace {

constexpr std::string_view PanelShownCaption = "退出添加文档";
constexpr std::string_view PanelHiddenCaption = "设置多文档";

}   // namespace

void writeFileListHeader(Table &list)
{
    // Grows the table only when it has no row at all, so writing the header again keeps the files
    // already listed.
    if (list.rowCount() < 1)
        list.setRowCount(1);
    list.setCellText(0, FileListCheckColumn, BatchListTexts::SelectedHeader);
    list.setCellText(0, FileListPathColumn, BatchListTexts::FileHeader);
    list.setRangeFormat(
            0, FileListCheckColumn, std::nullopt, std::nullopt, { .alignment = Alignment::Centre });
}

void addFilesToList(Table &list, const std::vector<std::filesystem::path> &paths)
{
    for (const std::filesystem::path &path : paths) {
        const std::string text = path.string();
        bool listed = false;
        // rowCount() is read afresh for each path, so a path given twice in one call is found in
        // the row its first copy just made.
        for (int row = 1; row < list.rowCount() && !listed; ++row)
            listed = list.cellText(row, FileListPathColumn) == text;
        if (listed)
            continue;
        list.insertRow();
        list.setCellText(list.rowCount() - 1, FileListPathColumn, text);
    }
    list.setEditable(true);
    list.setColumnKind(FileListCheckColumn, ColumnKind::CheckBox);
    // Ticks the old rows as well as the new ones, so a file unticked earlier is ticked again by
    // the next addition.
    for (int row = 1; row < list.rowCount(); ++row)
        list.setCellChecked(row, FileListCheckColumn, true);
    list.setEditable(false);
}

void addFilesCommand(Table &list, UiPort &ui)
{
    FileDialogRequest request;
    request.title = std::string(BatchListTexts::DialogTitle);
    request.filter = withSupportedFilesEntry(BatchListTexts::DialogFilter);
    addFilesToList(list, ui.chooseOpenFiles(request));
}

void dropFilesOnList(Workspace &workspace, UiPort &ui, Table &list,
        const std::vector<std::filesystem::path> &paths)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path &path : paths) {
        // With an error code the check returns false instead of throwing, so an unreachable path
        // is skipped and the remaining ones are still added.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            files.push_back(path);
    }
    addFilesToList(list, files);
}

void toggleFileChecks(Workspace &workspace, UiPort &ui, Table &list, int firstRow, int lastRow)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    // Clamps the rows to the files: in a list of 4 rows, a request for 0 to 9 becomes 1 to 3. With
    // only the header left, first is 1 and last is 0, and nothing happens.
    const int first = std::max(firstRow, 1);
    const int last = std::min(lastRow, list.rowCount() - 1);
    if (first > last || list.columnKind(FileListCheckColumn) != ColumnKind::CheckBox)
        return;
    bool allTicked = true;
    for (int row = first; row <= last && allTicked; ++row)
        allTicked = list.cellChecked(row, FileListCheckColumn);
    for (int row = first; row <= last; ++row)
        list.setCellChecked(row, FileListCheckColumn, !allTicked);
}

void deleteSelectedFiles(Table &list)
{
    const CellRange range = list.selectionRange();
    if (!range.valid())
        return;
    // Each deletion moves the later rows up, so the same index is deleted again: a selection of
    // rows 2 to 4 deletes row 2 three times.
    for (int step = range.firstRow; step <= range.lastRow; ++step)
        list.deleteRow(range.firstRow);
}

void clearFileList(Table &list)
{
    // Counted before the loop because rowCount() shrinks with each deletion. A table without rows
    // gives -1, and the loop does not run.
    const int files = list.rowCount() - 1;
    for (int step = 0; step < files; ++step)
        list.deleteRow(list.rowCount() - 1);
}

std::vector<std::filesystem::path> checkedFiles(const Table &list)
{
    std::vector<std::filesystem::path> files;
    for (int row = 1; row < list.rowCount(); ++row)
        if (list.cellChecked(row, FileListCheckColumn))
            files.emplace_back(std::string(list.cellText(row, FileListPathColumn)));
    return files;
}

void switchBatchMode(Workspace &workspace, bool checked)
{
    BatchControls &controls = workspace.batchControls;
    controls.modeChecked = checked;
    if (checked) {
        controls.panelButtonEnabled = true;
        controls.autoCompareEnabled = true;
        workspace.condition.extractButtonEnabled = false;
        workspace.condition.deepButtonEnabled = false;
    } else {
        // The caption tells whether the panel is open. Without this test, the toggle would open a
        // closed panel while batch mode is being left.
        if (controls.panelButtonCaption == PanelShownCaption)
            toggleFileListPanel(workspace);
        controls.panelButtonEnabled = false;
        controls.autoCompareEnabled = false;
        workspace.condition.extractButtonEnabled = true;
        workspace.condition.deepButtonEnabled = true;
    }
    workspace.notifyChanged();
}

void toggleFileListPanel(Workspace &workspace)
{
    BatchControls &controls = workspace.batchControls;
    if (!controls.panelVisible) {
        controls.panelButtonCaption = std::string(PanelShownCaption);
        controls.panelVisible = true;
        writeFileListHeader(workspace.queryFileList);
        writeFileListHeader(workspace.sourceFileList);
    } else {
        controls.panelButtonCaption = std::string(PanelHiddenCaption);
        controls.panelVisible = false;
    }
    workspace.notifyChanged();
}

}   // namespace veltrana

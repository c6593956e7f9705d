/*
 * Leads an export from the save dialog to one closing message: busy check, dialog, target check,
 * writing. A refusal, a cancelled dialog, a stop or a failure ends it with an empty result, and
 * only a finished write returns the path.
 */
#include "output/export_sheets.h"

#include "output/export_results.h"
#include "workspace/long_command.h"

namespace veltrana {

std::optional<std::filesystem::path> exportSheets(Workspace &workspace, UiPort &ui,
        std::string_view proposedName, const std::vector<SheetBlock> &sheets)
{
    if (refuseWhileBusy(workspace, ui))
        return std::nullopt;
    FileDialogRequest request;
    request.filter = std::string(ExportTexts::SaveFilter);
    request.proposedPath = withWorkbookExtension(std::filesystem::path(std::string(proposedName)));
    const auto chosen = ui.chooseSavePath(request);
    if (!chosen)
        return std::nullopt;
    // Fixed before the check, so refusedTarget judges the path really written: a chosen report.xls
    // is checked and written as report.xlsx.
    const std::filesystem::path target = withWorkbookExtension(*chosen);
    const auto failed = [&](std::string_view reason) {
        tellWriteFailed(ui, target.string(), reason);
        return std::nullopt;
    };
    if (const auto refused = refusedTarget(workspace, target))
        return failed(*refused);
    std::optional<WorkbookWriteError> failure;
    bool stopped = false;
    {
        const FlagScope exporting(workspace, &Workspace::exportInProgress);
        const TaskScope task(ui, { "导出", 0, true });
        const std::string what = "导出到 " + target.string();
        failure = writeWorkbook(target, sheets, [&](long long rowsWritten) {
            return ui.pump({ what, rowsWritten, 0 });
        });
        stopped = failure && failure->stopped;
    }
    // A stop also arrives as a failure, so it is tested first. The scope objects above are gone
    // before a message is shown.
    if (stopped) {
        ui.message(ExportTexts::Title, ExportTexts::Stopped, Buttons::Ok);
        return std::nullopt;
    }
    if (failure)
        return failed(failure->detail);
    ui.message(ExportTexts::Title, std::string(ExportSheetsTexts::Written) + target.string(),
            Buttons::Ok);
    return target;
}

}   // namespace veltrana

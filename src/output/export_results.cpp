/*
 * Turns the result tables of the last run into an .xlsx workbook and tells the person how it went.
 * exportResults settles the target first: in batch mode it is built from the result folder and the
 * proposed name, otherwise a save dialog gives it. Then it makes sure there is data and that the
 * target may be replaced, and only after that are the sheets gathered and handed to writeWorkbook.
 * The workspace is shared throughout: its flags keep other commands out during the write, and its
 * status line carries the result.
 */
#include "output/export_results.h"

#include "output/staged_file.h"
#include "output/summary_sheets.h"
#include "output/workbook_writer.h"
#include "workspace/long_command.h"
#include "workspace/text_rules.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace veltrana {

namespace {

// The file name part of ProposedExportName: after its last folder separator.
std::string fileNamePart(std::string_view proposed)
{
    // Both separators count, so "a/b\c.xlsx" gives "c.xlsx"; a name without either is taken whole.
    const std::size_t slash = proposed.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? proposed : proposed.substr(slash + 1));
}

// A path not yet written by this batch run: "name.xlsx", then "name(2).xlsx", ...
std::filesystem::path untakenPath(
        const std::filesystem::path &path, const std::set<std::filesystem::path> *taken)
{
    // Only the set is asked, not the disk: a file that merely exists there does not change the
    // name.
    if (!taken || !taken->count(path))
        return path;
    // Each candidate is built from the original path, so the numbers do not pile up: after
    // "name(2)" comes "name(3)", not "name(2)(3)".
    for (int number = 2;; ++number) {
        std::filesystem::path candidate = path.parent_path()
                / (path.stem().string() + "(" + std::to_string(number) + ")"
                        + path.extension().string());
        if (!taken->count(candidate))
            return candidate;
    }
}

std::optional<std::filesystem::path> batchTarget(
        Workspace &workspace, const ExportOptions &options, UiPort &ui)
{
    // The folder is stored in the workspace, so a later export that finds it still set uses the
    // same one and does not work out a new dated name.
    if (isBlankAfterStripping(workspace.resultFolder))
        workspace.resultFolder = batchResultFolder(workspace.resultFolder, options).string();
    std::error_code error;
    std::filesystem::create_directories(workspace.resultFolder, error);
    // An error counts only when no directory is there afterwards.
    if (error && !std::filesystem::is_directory(workspace.resultFolder)) {
        tellWriteFailed(ui, workspace.resultFolder, fileErrorText(error.value()));
        return std::nullopt;   // told; the caller reports the failure
    }
    const std::filesystem::path target
            = withWorkbookExtension(std::filesystem::path(workspace.resultFolder)
                    / fileNamePart(workspace.proposedExportName));
    // The extension is settled before the name is compared: "a.xls" and "a.xlsx" both become
    // "a.xlsx", so the second one gets "a(2).xlsx".
    return untakenPath(target, options.takenPaths);
}

}   // namespace

// Shows the message and nothing more; the status line and the outcome are left to the caller.
void tellWriteFailed(UiPort &ui, const std::string &what, std::string_view reason)
{
    ui.message(ExportTexts::Title,
            std::string(ExportTexts::WriteFailed) + "\r\n" + what + "\r\n" + std::string(reason),
            Buttons::Ok);
}

// Why the target must not be replaced: it is a file the run has read, or it is read-only.
// Nothing when it may be written.
std::optional<std::string_view> refusedTarget(const Workspace &workspace,
        const std::filesystem::path &target, const ExportOptions &options)
{
    std::vector<std::filesystem::path> inputs = options.inputFiles;
    inputs.push_back(workspace.bank(BankId::Query).documentPath);
    inputs.push_back(workspace.bank(BankId::Source).documentPath);
    for (const std::filesystem::path &input : inputs) {
        std::error_code error;
        // File identity is compared, not spelling, so an input reached through a symbolic link or
        // a relative path is recognised too. A target that does not exist yet matches no input.
        if (!input.empty() && std::filesystem::equivalent(target, input, error) && !error)
            return ExportTexts::TargetIsInput;
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(target, error);
    // A target that is absent or cannot be examined is not refused here; trouble with it is left
    // for the writing to meet.
    if (error || !std::filesystem::exists(status))
        return std::nullopt;
    using std::filesystem::perms;
    const perms writable = perms::owner_write | perms::group_write | perms::others_write;
    // The mode bits are tested besides access() because access() grants root write permission even
    // on a file with no write bit set.
    if ((status.permissions() & writable) == perms::none || ::access(target.c_str(), W_OK) != 0)
        return ExportTexts::TargetIsReadOnly;
    return std::nullopt;
}

namespace {

// Writes the result tables of the last run into the workbook; stopped tells whether the person
// stopped it. The export holds the tables only while it writes, not while a message is shown.
std::optional<WorkbookWriteError> writeResults(Workspace &workspace, UiPort &ui,
        const std::filesystem::path &target, bool &stopped, WorkbookWriteReport &report)
{
    Bank &results = workspace.resultBank();
    const FlagScope exporting(workspace, &Workspace::exportInProgress);
    // A limit of 0 still gives one sheet.
    const int sheetCount = std::clamp(workspace.querySlotLimit, 1, SlotsPerBank);
    const TaskScope task(ui, { "导出", 0, true });
    // The result tables give up their fixed header row while they are written, and get it back
    // however the export ends; their views hear of it once.
    struct HeaderRowsBack
    {
        Bank &results;
        int count;
        std::vector<Table::BulkChange> bulk;
        ~HeaderRowsBack()
        {
            // This body runs before the bulk member is destroyed, so the bulk changes are still
            // open while the header rows come back. It also runs on the early return for a stop.
            for (int slotIndex = 0; slotIndex < count; ++slotIndex)
                results.table(slotIndex).setFixedRowCount(1);
        }
    } headerRowsBack { results, sheetCount, {} };
    std::vector<SheetBlock> sheets;
    // "附汇总表": the summary of the run goes in front of its results.
    std::vector<SummarySheet> summary;
    if (workspace.summaryWanted && workspace.runSummary)
        summary = summarySheets(*workspace.runSummary);
    // The blocks point at the tables inside summary, which must therefore neither grow nor go away
    // until writeWorkbook has returned.
    for (const SummarySheet &sheet : summary)
        sheets.push_back({ sheet.name, &sheet.table, 0, sheet.table.columnCount() - 1,
                Colours::Black, false });
    for (int slotIndex = 0; slotIndex < sheetCount; ++slotIndex) {
        Table &table = results.table(slotIndex);
        headerRowsBack.bulk.push_back(table.bulkChange());
        SheetBlock block;
        block.name = results.captions[static_cast<std::size_t>(slotIndex)];
        // A table with no row below its header leaves block.table unset, but its block is still
        // added, so the sheet keeps its caption and its place in the order.
        if (table.rowCount() > 1) {
            table.setFixedRowCount(0);
            block.table = &table;
            block.firstColumn = 1;
            // The first and the last column stay out: of 8 columns, 1 to 6 are written. Summary
            // sheets are written with all their columns.
            block.lastColumn = table.columnCount() - 2;
            block.fontColour = table.defaultTextColour();
            block.cellColours = workspace.resultCellColours;
        }
        sheets.push_back(block);
    }
    long long totalRows = 0;
    for (const SheetBlock &block : sheets)
        totalRows += block.table ? block.table->rowCount() : 0;
    // A stop asked for before the writing starts (in the run a batch pair has just made) is heard
    // here, before any file is made.
    const std::string what = "导出到 " + target.string();
    stopped = !ui.pump({ what, 0, totalRows });
    if (stopped)
        return std::nullopt;
    auto failure = writeWorkbook(
            target, sheets,
            [&](long long rowsWritten) {
                return ui.pump({ what, rowsWritten, totalRows });
            },
            &report);
    // A stop is told by the writer: one asked for while the file is put in place comes too late.
    stopped = failure && failure->stopped;
    return failure;
}

}   // namespace

// Puts the condition text between two markers wherever the proposed name has one. With M as the
// marker, "qMs.xlsx" and condition "x" give "qMxMs.xlsx"; an empty condition leaves "qMMs.xlsx".
std::string proposedSaveName(std::string_view proposedExportName, std::string_view conditionText)
{
    const std::string replacement = std::string(ExportTexts::Marker) + std::string(conditionText)
            + std::string(ExportTexts::Marker);
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t found = proposedExportName.find(ExportTexts::Marker, start);
        if (found == std::string_view::npos)
            break;
        out.append(proposedExportName.substr(start, found - start));
        out += replacement;
        // The search goes on in the input, past the marker just found, so the markers put into the
        // output are not replaced again.
        start = found + ExportTexts::Marker.size();
    }
    out.append(proposedExportName.substr(start));
    return out;
}

// Month and day are not padded: year 2030, month 3, day 5 gives "203035" before the folder word.
std::string datedFolderName(std::chrono::year_month_day day)
{
    return std::to_string(static_cast<int>(day.year()))
            + std::to_string(static_cast<unsigned>(day.month()))
            + std::to_string(static_cast<unsigned>(day.day()))
            + std::string(ExportTexts::DefaultFolderWord);
}

// Only works out the path; batchTarget creates the folder.
std::filesystem::path batchResultFolder(std::string_view resultFolder, const ExportOptions &options)
{
    if (!isBlankAfterStripping(resultFolder))
        return std::filesystem::path(resultFolder);
    const std::filesystem::path parent
            = options.defaultFolderParent.empty() ? documentsFolder() : options.defaultFolderParent;
    return parent / datedFolderName(options.today);
}

std::filesystem::path documentsFolder()
{
    const char *home = std::getenv("HOME");
    // An unset or empty HOME falls back to the current directory; a path must not be made from a
    // null pointer.
    const std::filesystem::path base = home && *home ? home : ".";
    std::error_code error;
    // The first name that is a directory wins. The error argument keeps a failed look from
    // throwing; it counts as not found.
    for (const char *name : { "Documents", "文档" })
        if (std::filesystem::is_directory(base / name, error))
            return base / name;
    return base;
}

std::filesystem::path withWorkbookExtension(std::filesystem::path path)
{
    std::string extension = path.extension().string();
    // Only the copy used for comparing is lowered, so "A.XLSX" stays as typed while "a.xls"
    // becomes "a.xlsx". The cast matters because std::tolower is undefined for negative values,
    // which bytes of UTF-8 names can be.
    for (char &c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".xlsx")
        path.replace_extension(".xlsx");
    return path;
}

// The outcome holds the written path on success, else a failed or a stopped flag. It is empty when
// the export was refused as busy, cancelled in the dialog, or had no data.
ExportOutcome exportResults(Workspace &workspace, UiPort &ui, const ExportOptions &options)
{
    // The batch run exports its own results; anything else waits until the long command ends.
    const bool ownBatchExport = options.partOfBatch && workspace.batchRunning && !workspace.busy
            && !workspace.importInProgress && !workspace.exportInProgress;
    if (!ownBatchExport && refuseWhileBusy(workspace, ui))
        return {};

    std::filesystem::path target;
    if (workspace.batch) {
        const auto chosen = batchTarget(workspace, options, ui);
        // batchTarget has already shown the reason, so no second message is given.
        if (!chosen)
            return { std::nullopt, true };
        target = *chosen;
    } else {
        FileDialogRequest request;
        request.filter = std::string(ExportTexts::SaveFilter);
        request.proposedPath = withWorkbookExtension(
                proposedSaveName(workspace.proposedExportName, workspace.conditionText));
        const auto chosen = ui.chooseSavePath(request);
        if (!chosen)
            return {};
        // The extension is applied again because the person may have typed another one or none.
        target = withWorkbookExtension(*chosen);
    }

    Bank &results = workspace.resultBank();
    bool anyData = false;
    for (int slotIndex = 0; slotIndex < SlotsPerBank && !anyData; ++slotIndex)
        anyData = results.table(slotIndex).holdsText(0, results.table(slotIndex).rowCount() - 1, 1);
    // In batch mode this is silent, so the batch does not wait on a message.
    if (!anyData) {
        if (!workspace.batch)
            ui.message(ExportTexts::Title, ExportTexts::NoData, Buttons::Ok);
        return {};
    }

    const auto failed = [&](std::string_view reason) {
        tellWriteFailed(ui, target.string(), reason);
        workspace.notifyChanged();
        return ExportOutcome { std::nullopt, true };
    };
    // This must come before writeResults, which would otherwise replace a file the run has read.
    if (const auto refusal = refusedTarget(workspace, target, options))
        return failed(*refusal);
    bool stopped = false;
    WorkbookWriteReport report;
    const std::optional<WorkbookWriteError> failure
            = writeResults(workspace, ui, target, stopped, report);
    // A stop is looked at before failure because the writer reports it as a failure too; in the
    // other order it would be shown as a write error.
    if (stopped) {
        workspace.statusLine.text = std::string(ExportTexts::Stopped);
        workspace.notifyChanged();
        return { std::nullopt, false, true };
    }
    if (failure)
        return failed(failure->detail);
    // The name is recorded only after success, so a failed or stopped export does not use it up.
    if (options.takenPaths)
        options.takenPaths->insert(target);
    workspace.statusLine.colour = Colours::Magenta;
    workspace.statusLine.text = "导出到  " + target.string() + "   成功";
    if (report.cutCells > 0)
        workspace.statusLine.text += std::string(ExportTexts::CutCellsBefore)
                + std::to_string(report.cutCells) + std::string(ExportTexts::CutCellsAfter);
    workspace.notifyChanged();
    return { target, false };
}

}   // namespace veltrana

#include "batch/auto_compare.h"

#include "batch/batch_lists.h"
#include "extraction/extraction_run.h"
#include "workspace/long_command.h"
#include "workspace/text_rules.h"

#include <set>

namespace veltrana {

namespace {

std::string pairProgress(std::size_t number, std::size_t total, const std::filesystem::path &query,
        const std::filesystem::path &source)
{
    return "第 " + std::to_string(number) + "/" + std::to_string(total) + " 对："
            + query.filename().string() + " ◇ " + source.filename().string();
}

// What became of a pair whose run ended so and whose export ended so.
PairOutcome pairOutcome(RunEnd run, const ExportOutcome &exported)
{
    if (exported.written)
        return PairOutcome::Written;
    if (exported.failed)
        return PairOutcome::NotWritten;
    if (exported.stopped || run == RunEnd::Stopped)
        return PairOutcome::Stopped;
    switch (run) {
    case RunEnd::Refused: return PairOutcome::Refused;
    case RunEnd::HeaderMissing: return PairOutcome::KeyHeaderMissing;
    case RunEnd::Finished:
    case RunEnd::Stopped: break;
    }
    return PairOutcome::NothingFound;
}

// Runs the extraction and export of one pair whose two files are in the banks.
ExportOutcome compareAndExport(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer,
        ExportOptions &exportOptions, BatchPair &pair)
{
    // A run that refuses leaves the result bank as it was: start the pair from empty results so
    // that the previous pair's results are never written under this pair's name.
    workspace.clearResultBank(ui);
    const RunEnd run = runExtraction(workspace, ui, measurer).end;
    ExportOutcome exported = exportResults(workspace, ui, exportOptions);
    pair.outcome = pairOutcome(run, exported);
    pair.cutShortByMissingHeader
            = pair.outcome == PairOutcome::Written && run == RunEnd::HeaderMissing;
    return exported;
}

}   // namespace

BatchReport autoCompare(Workspace &workspace, UiPort &ui, const AutoCompareOptions &options)
{
    BatchReport report;
    if (isBlankAfterStripping(workspace.condition.keyHeader1.text)) {
        ui.message(BatchTexts::Title, BatchTexts::NoKeyHeader, Buttons::Ok);
        return report;
    }
    if (workspace.queryFileList.rowCount() <= 1 || workspace.sourceFileList.rowCount() <= 1) {
        ui.message(BatchTexts::Title, BatchTexts::NoFiles, Buttons::Ok);
        return report;
    }
    if (workspace.longCommandRunning()) {
        ui.message(BatchTexts::Title, BatchTexts::Busy, Buttons::Ok);
        return report;
    }

    FileDialogRequest request;
    request.title = std::string(BatchTexts::FolderPrompt);
    const auto folder = ui.chooseFolder(request);
    workspace.resultFolder = folder ? std::string(trimWhiteSpace(folder->string())) : std::string();
    workspace.batch = true;
    const FlagScope running(workspace, &Workspace::batchRunning);
    report.started = true;

    const FixedTextMeasurer fixedMeasurer;
    const TextMeasurer &measurer = options.measurer ? *options.measurer : fixedMeasurer;
    ImportOptions importOptions = options.import;
    importOptions.partOfBatch = true;
    if (!importOptions.measurer)
        importOptions.measurer = &measurer;
    ExportOptions exportOptions = options.exportOptions;
    exportOptions.partOfBatch = true;
    std::set<std::filesystem::path> written;
    if (!exportOptions.takenPaths)
        exportOptions.takenPaths = &written;
    report.resultFolder = batchResultFolder(workspace.resultFolder, exportOptions);

    const std::vector<std::filesystem::path> queries = checkedFiles(workspace.queryFileList);
    const std::vector<std::filesystem::path> sources = checkedFiles(workspace.sourceFileList);
    // No pair's workbook may replace a file that this run reads, now or for a later pair.
    exportOptions.inputFiles.insert(exportOptions.inputFiles.end(), queries.begin(), queries.end());
    exportOptions.inputFiles.insert(exportOptions.inputFiles.end(), sources.begin(), sources.end());
    const std::size_t total = queries.size() * sources.size();
    const TaskScope task(ui, { "自动比对", static_cast<long long>(total), true });
    std::size_t number = 0;
    // A stop ends the run after the pair under way; that pair's import, run and export hear it
    // too, so no workbook is written for it.
    for (const std::filesystem::path &query : queries) {
        if (!ui.pump({ pairProgress(
                               number + 1, total, query, sources.empty() ? query : sources.front()),
                    static_cast<long long>(number), static_cast<long long>(total) })) {
            report.stopped = true;
            break;
        }
        // A query file that cannot be read would leave the previous query document in the bank:
        // its pairs are skipped rather than compared against the wrong file.
        const ImportOutcome queryOutcome
                = importDocument(workspace, ui, ImportSide::Query, query, importOptions);
        report.stopped = queryOutcome == ImportOutcome::Stopped;
        for (const std::filesystem::path &source : sources) {
            if (report.stopped)
                break;
            ++number;
            BatchPair pair;
            pair.queryFile = query;
            pair.sourceFile = source;
            if (!ui.pump({ pairProgress(number, total, query, source),
                        static_cast<long long>(number - 1), static_cast<long long>(total) })) {
                report.stopped = true;
                break;
            }
            const ImportOutcome sourceOutcome = queryOutcome != ImportOutcome::Imported
                    ? queryOutcome
                    : importDocument(workspace, ui, ImportSide::Source, source, importOptions);
            if (sourceOutcome == ImportOutcome::Stopped) {
                report.stopped = true;
                pair.outcome = PairOutcome::Stopped;
            } else if (sourceOutcome != ImportOutcome::Imported) {
                pair.failed = true;
                // An import refused while another long command held the tables read nothing.
                pair.outcome = sourceOutcome == ImportOutcome::Unreadable ? PairOutcome::Unreadable
                                                                          : PairOutcome::Refused;
                if (pair.outcome == PairOutcome::Unreadable)
                    pair.unreadableFile = queryOutcome != ImportOutcome::Imported ? query : source;
            } else {
                const ExportOutcome exported
                        = compareAndExport(workspace, ui, measurer, exportOptions, pair);
                pair.written = exported.written;
                pair.failed = exported.failed;
                report.stopped = exported.stopped;
            }
            report.pairs.push_back(std::move(pair));
        }
        if (report.stopped)
            break;
    }
    // The pairs were compared with the loosened rules: the last line says so, as a run's does.
    if (!report.pairs.empty())
        workspace.statusLine.text += comparisonOptionsNote(workspace.condition.comparison);
    return report;
}

}   // namespace veltrana

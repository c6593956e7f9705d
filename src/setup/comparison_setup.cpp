/*
 * Takes a snapshot of the workspace as a ComparisonSetup. captureSetup picks the files according
 * to the batch mode box, through listedFiles or bankDocument, and then copies the condition and
 * macro settings in either mode. The workspace is only read.
 */
#include "setup/comparison_setup.h"

#include "batch/batch_lists.h"

namespace veltrana {

namespace {

std::vector<SetupFile> listedFiles(const Table &list)
{
    std::vector<SetupFile> files;
    // Row 0 is skipped, and rows without a path are dropped. Unticked files are kept with their
    // box state; the relative path is left empty.
    for (int row = 1; row < list.rowCount(); ++row) {
        const std::string path(list.cellText(row, FileListPathColumn));
        if (!path.empty())
            files.push_back({ path, {}, list.cellChecked(row, FileListCheckColumn) });
    }
    return files;
}

std::optional<SetupFile> bankDocument(const Bank &bank)
{
    // A bank without a document, or one whose document has no path, gives no file, since there
    // would be nothing to reopen.
    if (!bank.holdsDocument || bank.documentPath.empty())
        return std::nullopt;
    return SetupFile { bank.documentPath, {}, true };
}

}   // namespace

ComparisonSetup captureSetup(const Workspace &workspace)
{
    ComparisonSetup setup;
    // The files of the other mode stay at their empty defaults.
    if (workspace.batchControls.modeChecked) {
        setup.mode = SetupMode::Batch;
        setup.queryFiles = listedFiles(workspace.queryFileList);
        setup.sourceFiles = listedFiles(workspace.sourceFileList);
    } else {
        setup.queryFile = bankDocument(workspace.bank(BankId::Query));
        setup.sourceFile = bankDocument(workspace.bank(BankId::Source));
    }
    const ConditionControls &condition = workspace.condition;
    setup.keyHeader1 = condition.keyHeader1.text;
    setup.keyHeader2 = condition.keyHeader2.text;
    setup.operator1 = condition.operator1.value;
    setup.operator2 = condition.operator2.value;
    setup.conjunction = condition.conjunction.value;
    setup.allEqual = condition.allEqual.checked;
    setup.additionsIncluded = condition.additions.checked;
    setup.additionsList = workspace.additionsList;
    setup.comparison = condition.comparison;
    setup.macroOption = workspace.macroOption;
    setup.macroNames = workspace.macroNames;
    return setup;
}

}   // namespace veltrana

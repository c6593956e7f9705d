/*
 * Opens and saves comparison setups, talking to the person through a UiPort. Opening runs in a
 * fixed order: the setup file is read, the documents it names are located, and then the workspace
 * is driven by the same commands the window uses. Locating works on a copy and ends before the
 * first command runs, so a cancelled dialog leaves the workspace as it was, while a failed import
 * comes after macro settings and mode have been set. Saving runs the other way, from the
 * workspace's captured state to a file.
 */
#include "setup/setup_commands.h"

#include "batch/batch_lists.h"
#include "extraction/condition_controls.h"
#include "extraction/condition_model.h"
#include "import/macro_runner.h"
#include "setup/setup_file.h"
#include "workspace/control_commands.h"
#include "workspace/long_command.h"

#include <functional>
#include <set>

namespace veltrana {

namespace {

std::string inQuotes(std::string_view name)
{
    return "“" + std::string(name) + "”";
}

// The error_code overload makes a path that cannot be examined count as no file instead of
// throwing.
bool isFile(const std::filesystem::path &path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// Finds one file; false when the person cancelled the dialog that asked for it.
bool locate(SetupFile &file, const std::filesystem::path &setupFolder, std::string_view filter,
        UiPort &ui)
{
    // The stored full path wins, even if a file of the same name also lies beside the setup.
    if (isFile(file.absolute))
        return true;
    if (!file.relative.empty()) {
        // This finds documents that were moved together with the setup. With the setup in
        // /new/plans and a relative path of ../data/a.xlsx, the file tried is /new/data/a.xlsx.
        const std::filesystem::path beside = (setupFolder / file.relative).lexically_normal();
        if (isFile(beside)) {
            file.absolute = beside;
            return true;
        }
    }
    FileDialogRequest request;
    // One title for every moved file, so that the dialog remembers one folder for them all; the
    // file's name stands in the dialog's name box.
    request.title = std::string(SetupTexts::MovedFileDialogTitle);
    request.filter = std::string(filter);
    // Only the name is proposed, since the old folder no longer holds the file.
    request.proposedPath = file.absolute.filename();
    const std::optional<std::filesystem::path> chosen = ui.chooseOpenFile(request);
    if (!chosen || chosen->empty()) {
        ui.message(SetupTexts::Title,
                "比对方案中的文件" + inQuotes(file.absolute.string())
                        + "找不到了，比对方案没有打开。" + std::string(SetupTexts::Unchanged),
                Buttons::Ok);
        return false;
    }
    file.absolute = *chosen;
    return true;
}

// A setup that would turn on macros runs programs inside the workbooks it imports: the person
// decides, as ticking "表包含宏" is the person's own decision.
bool macrosAllowed(Workspace &workspace, UiPort &ui, const ComparisonSetup &setup)
{
    // With the option off or no names listed there is nothing to run, so nothing is asked.
    if (!setup.macroOption || splitMacroNames(setup.macroNames).empty())
        return true;
    // The same macros are already turned on in this window, so the person is not asked again. The
    // whole text is compared: the same names in another order do bring up the question.
    if (workspace.macroOption && workspace.macroNames == setup.macroNames)
        return true;
    const std::string question = "比对方案要求在导入工作簿时运行其中的宏"
            + inQuotes(setup.macroNames)
            + "。\r\n宏是工作簿中的程序，只应运行来源可信的宏。\r\n是否运行这些宏？";
    return ui.message(SetupTexts::Title, question, Buttons::YesNo) == Answer::Yes;
}

// Replaces the list's files. addFilesToList takes paths alone, so the cleared ticks are remembered
// by path and taken off once the rows exist.
void fillList(Workspace &workspace, UiPort &ui, Table &list, const std::vector<SetupFile> &files)
{
    clearFileList(list);
    std::vector<std::filesystem::path> paths;
    std::set<std::string> unticked;
    for (const SetupFile &file : files) {
        paths.push_back(file.absolute);
        if (!file.checked)
            unticked.insert(file.absolute.string());
    }
    addFilesToList(list, paths);
    // Rows are matched by their path text, not by position in the setup. The toggle flips a tick,
    // so this step counts on freshly added rows being ticked.
    for (int row = 1; row < list.rowCount(); ++row)
        if (unticked.count(std::string(list.cellText(row, FileListPathColumn))) != 0)
            toggleFileChecks(workspace, ui, list, row, row);
}

void setCondition(Workspace &workspace, UiPort &ui, const ComparisonSetup &setup)
{
    ConditionControls &condition = workspace.condition;
    // First back to the labels of a fresh window, then the clicks a person makes from there: the
    // labels, their colours and the boxes they open end as the person's own clicks leave them.
    if (condition.keyHeader1.text != setup.keyHeader1)
        typeKeyHeader1(workspace, setup.keyHeader1);
    // These clicks bring the labels to one known state, so the clicks further down start from the
    // same place whatever the window showed before.
    clickUntil(workspace, condition.operator1, MatchOperator::Equals, clickOperator1);
    clickUntil(workspace, condition.operator2, MatchOperator::Equals, clickOperator2);
    clickUntil(workspace, condition.conjunction, Conjunction::And, clickConjunction);
    // The box is clicked only while it is enabled, and only to clear it; the setup's own value
    // follows at the end, after the operators.
    if (condition.allEqual.enabled && condition.allEqual.checked)
        clickAllEqual(workspace);

    // The second header is typed while the labels still stand at their fresh values. If the box is
    // disabled even then, the setup's text for it is skipped.
    if (condition.keyHeader2.enabled && condition.keyHeader2.text != setup.keyHeader2)
        typeKeyHeader2(workspace, setup.keyHeader2);
    clickUntil(workspace, condition.operator2, setup.operator2, clickOperator2);
    clickUntil(workspace, condition.conjunction, setup.conjunction, clickConjunction);
    clickUntil(workspace, condition.operator1, setup.operator1, clickOperator1);
    // A click flips the box, so it is made only where the box differs from the setup. This comes
    // after the operators because the test must see the box as their clicks left it.
    if (condition.allEqual.enabled && condition.allEqual.checked != setup.allEqual)
        clickAllEqual(workspace);

    // The additions editor's text, as a person types it into the box.
    workspace.additionsList = setup.additionsList;
    setAdditionsIncluded(workspace, ui, setup.additionsIncluded);
    // The position in values() is the option number that setComparisonOption takes, so the order
    // of that array matters here.
    const auto values = setup.comparison.values();
    for (std::size_t at = 0; at < values.size(); ++at)
        setComparisonOption(workspace, ui, static_cast<int>(at), values[at]);
    setSimilarMatch(workspace, ui, setup.comparison.similarPercent);
    // The additions text was assigned directly and not through a command, so the change is
    // announced here, once everything is in place.
    workspace.notifyChanged();
}

}   // namespace

std::optional<ComparisonSetup> locateSetupFiles(
        const ComparisonSetup &setup, const std::filesystem::path &setupFile, UiPort &ui)
{
    // Found paths go into a copy; the caller's setup keeps the paths it was read with.
    ComparisonSetup located = setup;
    // The path is made absolute first because a bare file name has an empty parent. With
    // /home/work as the current folder, "plan" gives /home/work.
    const std::filesystem::path folder
            = std::filesystem::absolute(setupFile).lexically_normal().parent_path();
    if (setup.mode == SetupMode::Batch) {
        const std::string filter = withSupportedFilesEntry(BatchListTexts::DialogFilter);
        // The first cancelled dialog ends the search, so the person is not asked about the files
        // after it.
        for (std::vector<SetupFile> *list : { &located.queryFiles, &located.sourceFiles })
            for (SetupFile &file : *list)
                if (!locate(file, folder, filter, ui))
                    return std::nullopt;
        return located;
    }
    // A setup may name no query or no source document; that side is then passed over.
    if (located.queryFile
            && !locate(*located.queryFile, folder, importFilter(ImportSide::Query), ui))
        return std::nullopt;
    if (located.sourceFile
            && !locate(*located.sourceFile, folder, importFilter(ImportSide::Source), ui))
        return std::nullopt;
    return located;
}

SetupOutcome applySetup(Workspace &workspace, UiPort &ui, const ComparisonSetup &setup,
        const ImportOptions &options)
{
    if (refuseWhileBusy(workspace, ui))
        return SetupOutcome::Refused;

    // The macros come first: every import reads them when it starts.
    const bool macros = setup.macroOption && macrosAllowed(workspace, ui, setup);
    // The names are set even when the person declined the macros; only the option stays off.
    setMacroNames(workspace, setup.macroNames);
    if (!setMacroOption(workspace, ui, macros))
        return SetupOutcome::Refused;

    if (setup.mode == SetupMode::Batch) {
        // Mode and panel are changed only where they differ: toggling a panel that is already
        // visible would hide it.
        if (!workspace.batchControls.modeChecked)
            switchBatchMode(workspace, true);
        if (!workspace.batchControls.panelVisible)
            toggleFileListPanel(workspace);
        fillList(workspace, ui, workspace.queryFileList, setup.queryFiles);
        fillList(workspace, ui, workspace.sourceFileList, setup.sourceFiles);
    } else {
        if (workspace.batchControls.modeChecked)
            switchBatchMode(workspace, false);
        // The query document goes first. A side without a file is skipped, and whatever the
        // workspace holds there stays.
        for (const auto &[side, file] : { std::pair { ImportSide::Query, &setup.queryFile },
                     std::pair { ImportSide::Source, &setup.sourceFile } }) {
            // The first failed import stops the rest: a query document imported before a failing
            // source stays in, and the condition is not touched.
            if (*file
                    && importDocument(workspace, ui, side, (*file)->absolute, options)
                            != ImportOutcome::Imported)
                return SetupOutcome::ImportFailed;
        }
    }
    setCondition(workspace, ui, setup);
    return SetupOutcome::Opened;
}

SetupOutcome openSetup(Workspace &workspace, UiPort &ui, const std::filesystem::path &setupFile,
        const ImportOptions &options)
{
    // Checked before the file is read, so that nobody answers file dialogs only to be refused;
    // applySetup checks again because it can also be called by itself.
    if (refuseWhileBusy(workspace, ui))
        return SetupOutcome::Refused;
    SetupReadResult read = readSetupFile(setupFile);
    if (const auto *error = std::get_if<SetupError>(&read)) {
        ui.message(SetupTexts::Title, setupErrorMessage(setupFile, *error), Buttons::Ok);
        return SetupOutcome::NotOpened;
    }
    const std::optional<ComparisonSetup> located
            = locateSetupFiles(std::get<ComparisonSetup>(read), setupFile, ui);
    // No message here: locate has already told the person.
    if (!located)
        return SetupOutcome::NotOpened;
    return applySetup(workspace, ui, *located, options);
}

std::optional<SetupOpened> openSetupCommand(
        Workspace &workspace, UiPort &ui, const ImportOptions &options)
{
    if (refuseWhileBusy(workspace, ui))
        return std::nullopt;
    FileDialogRequest request;
    request.title = std::string(SetupTexts::OpenDialogTitle);
    request.filter = std::string(SetupTexts::DialogFilter);
    const std::optional<std::filesystem::path> chosen = ui.chooseOpenFile(request);
    if (!chosen || chosen->empty())
        return std::nullopt;
    // Once a file is chosen a result is returned even if opening failed, so the caller must look
    // at the outcome.
    return SetupOpened { *chosen, openSetup(workspace, ui, *chosen, options) };
}

bool saveSetup(const Workspace &workspace, UiPort &ui, const std::filesystem::path &setupFile)
{
    if (const std::optional<std::string> problem
            = writeSetupFile(setupFile, captureSetup(workspace))) {
        ui.message(SetupTexts::Title, setupNotSavedMessage(setupFile, *problem), Buttons::Ok);
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> saveSetupCommand(const Workspace &workspace, UiPort &ui)
{
    FileDialogRequest request;
    request.title = std::string(SetupTexts::SaveDialogTitle);
    request.filter = std::string(SetupTexts::DialogFilter);
    request.proposedPath = std::string(SetupTexts::ProposedName);
    const std::optional<std::filesystem::path> chosen = ui.chooseSavePath(request);
    if (!chosen || chosen->empty())
        return std::nullopt;
    // The name may gain the setup extension here, so the path returned can differ from the one
    // chosen in the dialog.
    const std::filesystem::path target = setupFileName(*chosen);
    if (!saveSetup(workspace, ui, target))
        return std::nullopt;
    return target;
}

}   // namespace veltrana

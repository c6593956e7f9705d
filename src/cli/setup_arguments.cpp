#include "cli/setup_arguments.h"

#include "import/additions_file.h"
#include "setup/setup_commands.h"
#include "setup/setup_file.h"

namespace veltrana {

namespace {

void overrideCondition(ComparisonSetup &setup, const ConditionArguments &condition)
{
    if (condition.haveKey1)
        setup.keyHeader1 = condition.key1;
    if (condition.key2)
        setup.keyHeader2 = *condition.key2;
    if (condition.op1)
        setup.operator1 = *condition.op1;
    if (condition.op2)
        setup.operator2 = *condition.op2;
    if (condition.conjunction)
        setup.conjunction = *condition.conjunction;
    if (condition.all)
        setup.allEqual = true;
    if (condition.additions) {
        setup.additionsList.clear();
        setup.additionsIncluded = true;
    }
    const auto given = condition.comparison.values();
    const auto switches = setup.comparison.switches();
    for (std::size_t at = 0; at < switches.size(); ++at)
        if (given[at])
            *switches[at] = true;
    if (condition.comparison.similarPercent > 0)
        setup.comparison.similarPercent = condition.comparison.similarPercent;
}

std::vector<SetupFile> listOf(const std::vector<std::filesystem::path> &paths)
{
    std::vector<SetupFile> files;
    for (const std::filesystem::path &path : paths)
        files.push_back({ path, {}, true });
    return files;
}

}   // namespace

std::optional<ComparisonSetup> setupWithArguments(const std::filesystem::path &setupFile,
        const ConditionArguments &condition, const SetupFileArguments &files, CliPort &port)
{
    SetupReadResult read = readSetupFile(setupFile);
    if (const auto *error = std::get_if<SetupError>(&read)) {
        port.message(SetupTexts::Title, setupErrorMessage(setupFile, *error), Buttons::Ok);
        return std::nullopt;
    }
    ComparisonSetup setup = std::get<ComparisonSetup>(std::move(read));
    overrideCondition(setup, condition);
    // Files given on the command line are not looked for: the import says what became of them.
    if (files.query)
        setup.queryFile.reset();
    if (files.source)
        setup.sourceFile.reset();
    if (!files.queries.empty())
        setup.queryFiles.clear();
    if (!files.sources.empty())
        setup.sourceFiles.clear();
    std::optional<ComparisonSetup> located = locateSetupFiles(setup, setupFile, port);
    if (!located)
        return std::nullopt;
    if (files.query)
        located->queryFile = SetupFile { *files.query, {}, true };
    if (files.source)
        located->sourceFile = SetupFile { *files.source, {}, true };
    if (!files.queries.empty())
        located->queryFiles = listOf(files.queries);
    if (!files.sources.empty())
        located->sourceFiles = listOf(files.sources);
    return located;
}

bool applySetupArguments(Workspace &workspace, CliPort &port, const ComparisonSetup &setup,
        const ConditionArguments &condition, const ImportOptions &options)
{
    if (applySetup(workspace, port, setup, options) != SetupOutcome::Opened)
        return false;
    // The reason has gone out as the window's message would.
    return !condition.additions || importAdditionsFromFile(workspace, port, *condition.additions);
}

}   // namespace veltrana

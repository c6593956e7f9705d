/*
 * Runs a batch comparison from the command line and reports each pair. parseArguments sorts the
 * arguments into files, condition and output. The workspace is then prepared either from a saved
 * setup or by the same steps a person takes in the window: condition, batch mode, file lists.
 * autoCompare does the comparing, with CliPort answering its dialogs. The report is printed as
 * JSON or text, and its failed pairs decide the exit code.
 */
#include "cli/batch_command.h"

#include "batch/auto_compare.h"
#include "batch/batch_lists.h"
#include "cli/bank_printer.h"
#include "cli/cli_commands.h"
#include "cli/condition_arguments.h"
#include "cli/setup_arguments.h"

#include <ostream>

namespace veltrana {

namespace {

constexpr const char *BatchUsage
        = "usage: veltrana-cli batch --query FILE... --source FILE... --key1 HEADER [--key2 "
          "HEADER]\n"
          "           [--op1 等同|包含|不含|不等] [--op2 等同|包含] [--conj and|or] [--all]\n"
          "           [--additions TEXTFILE] [--ignore-case] [--fold-width] "
          "[--ignore-leading-zeros]\n"
          "           [--numbers-by-value] [--dates-by-value] [--strip-invisible] "
          "[--id-numbers]\n"
          "           [--phone-numbers] [--simplified] [--similar 0.50..0.99] [--out-dir DIR]\n"
          "           [--json]\n";
// The setups' form of the command, shown after the rest.
const std::string BatchSetupUsage = std::string(BatchUsage)
        + "       veltrana-cli batch --setup FILE.json [any of the options above, which override "
          "the setup]\n";

struct BatchArguments
{
    std::vector<std::filesystem::path> queries;
    std::vector<std::filesystem::path> sources;
    std::optional<std::filesystem::path> outDir;
    std::optional<std::filesystem::path> setup;   // --setup: a saved setup to run
    ConditionArguments condition;
    bool json = false;
};

// Returns nothing exactly when problem has been filled in, and the caller shows that text with the
// usage. The first problem ends the loop, so later arguments are not looked at.
std::optional<BatchArguments> parseArguments(
        const std::vector<std::string> &args, std::string &problem)
{
    BatchArguments parsed;
    // --query and --source take every following argument up to the next option.
    std::vector<std::filesystem::path> *files = nullptr;
    for (std::size_t index = 0; index < args.size() && problem.empty(); ++index) {
        const std::string &arg = args[index];
        // Condition options are tried first, and each one ends a running file list: a bare name
        // after it is an unknown argument until --query or --source comes again.
        if (takeConditionArgument(args, index, parsed.condition, problem)) {
            files = nullptr;
            continue;
        }
        if (arg == "--json") {
            parsed.json = true;
            files = nullptr;
        } else if (arg == "--query") {
            files = &parsed.queries;
        } else if (arg == "--source") {
            files = &parsed.sources;
        } else if (arg == "--out-dir" || arg == "--setup") {
            // An empty value counts as missing. Otherwise ++index below takes the value too, so
            // the loop does not read it as an argument of its own.
            if (index + 1 >= args.size() || args[index + 1].empty())
                problem = arg + " needs a value";
            else if (arg == "--setup")
                parsed.setup = std::filesystem::path(args[++index]);
            else
                parsed.outDir = std::filesystem::path(args[++index]);
            files = nullptr;
        } else if (files && !(arg.size() > 2 && arg.compare(0, 2, "--") == 0)) {
            files->emplace_back(arg);
        } else {
            problem = "unknown argument \"" + arg + "\"";
        }
    }
    if (!problem.empty())
        return std::nullopt;
    // A setup names the files and the key headers itself.
    const bool fromSetup = parsed.setup.has_value();
    if (parsed.queries.empty() && !fromSetup)
        problem = "--query FILE... is missing";
    else if (parsed.sources.empty() && !fromSetup)
        problem = "--source FILE... is missing";
    else if (!parsed.condition.haveKey1 && !fromSetup)
        problem = "--key1 HEADER is missing";
    else
        return parsed;
    return std::nullopt;
}

}   // namespace

int runBatchCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    std::string problem;
    const std::optional<BatchArguments> parsed = parseArguments(args, problem);
    if (!parsed)
        return usageError(err, "batch", problem, BatchSetupUsage);

    CommandWorkspace held;
    Workspace &workspace = *held;
    CliPort port(err, parsed->json);
    // Answers the folder question in advance. Without --out-dir it stays empty, which counts as a
    // cancelled dialog.
    port.folder = parsed->outDir;
    // Both option structs below hold only a pointer to it, so it is declared here, where it
    // outlives them.
    const FixedTextMeasurer measurer;
    if (parsed->setup) {
        SetupFileArguments files { std::nullopt, std::nullopt, parsed->queries, parsed->sources };
        std::optional<ComparisonSetup> setup
                = setupWithArguments(*parsed->setup, parsed->condition, files, port);
        // A setup of one comparison runs as a batch of its one pair.
        if (setup && setup->mode == SetupMode::Single) {
            setup->mode = SetupMode::Batch;
            // The single file is used only when the list is empty, so files already in the list
            // take precedence over it.
            if (setup->queryFiles.empty() && setup->queryFile)
                setup->queryFiles = { *setup->queryFile };
            if (setup->sourceFiles.empty() && setup->sourceFile)
                setup->sourceFiles = { *setup->sourceFile };
        }
        ImportOptions importOptions;
        importOptions.measurer = &measurer;
        // The order of the two tests matters: *setup may be read only once it is known to hold a
        // value.
        if (!setup
                || !applySetupArguments(
                        workspace, port, *setup, parsed->condition, importOptions)) {
            // The bank is printed on failure too, because with --json the messages were kept by
            // the port and would otherwise never reach the person.
            printBank(out, workspace, BankId::Result, port, parsed->json);
            return ExitFileError;
        }
    } else {
        if (!applyCondition(workspace, port, parsed->condition)) {
            printBank(out, workspace, BankId::Result, port, parsed->json);
            return ExitFileError;
        }
        // The order matters: toggleFileListPanel writes the header rows, and addFilesToList looks
        // for files from row 1 on. The call flips the panel, so it opens the lists only because
        // the panel is still hidden.
        switchBatchMode(workspace, true);
        toggleFileListPanel(workspace);
        addFilesToList(workspace.queryFileList, parsed->queries);
        addFilesToList(workspace.sourceFileList, parsed->sources);
    }

    AutoCompareOptions options;
    options.measurer = &measurer;
    const BatchReport report = autoCompare(workspace, port, options);

    std::vector<std::string> written;
    // Pairs without a workbook are left out here, so this list can be shorter than report.pairs
    // and its positions do not match.
    for (const BatchPair &pair : report.pairs)
        if (pair.written)
            written.push_back(pair.written->string());
    if (parsed->json) {
        nlohmann::json document = bankDocument(workspace, BankId::Result, port, &written);
        nlohmann::json pairs = nlohmann::json::array();
        // Every visited pair gets an entry, and "written" is null when no workbook came of it. The
        // text form below shows "-" in that case.
        for (const BatchPair &pair : report.pairs)
            pairs.push_back(
                    { { "query", pair.queryFile.string() }, { "source", pair.sourceFile.string() },
                            { "written",
                                    pair.written ? nlohmann::json(pair.written->string())
                                                 : nlohmann::json() } });
        document["pairs"] = std::move(pairs);
        out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
        for (const BatchPair &pair : report.pairs)
            out << pair.queryFile.string() << " ◇ " << pair.sourceFile.string() << '\t'
                << (pair.written ? pair.written->string() : std::string("-")) << '\n';
        out << workspace.statusLine.text << '\n';
    }
    // One failed pair is enough for the error code, even if others were written. A pair that
    // merely found nothing does not count unless its failed flag is set.
    bool anyFailed = false;
    for (const BatchPair &pair : report.pairs)
        anyFailed = anyFailed || pair.failed;
    return anyFailed ? ExitFileError : ExitOk;
}

}   // namespace veltrana

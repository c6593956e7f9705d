/*
 * Runs one comparison of a query file with a source file. The workspace is filled in one of two
 * ways: from a saved setup with the command line's options laid over it, or by importing both
 * files and then applying the condition. From there both ways share the same steps: save the setup
 * if asked, run the extraction, export if --out was given, and print the result bank. Printing
 * comes last because it also reports the file that the export wrote.
 */
#include "cli/compare_command.h"

#include "cli/bank_printer.h"
#include "cli/cli_commands.h"
#include "cli/condition_arguments.h"
#include "cli/setup_arguments.h"
#include "cli/summary_json.h"
#include "extraction/extraction_run.h"
#include "import/import_driver.h"
#include "import/read_ahead.h"
#include "output/export_results.h"
#include "setup/setup_commands.h"
#include "setup/setup_file.h"

#include <optional>
#include <ostream>

namespace veltrana {

namespace {

constexpr const char *CompareUsage
        = "usage: veltrana-cli compare --query FILE --source FILE --key1 HEADER [--key2 HEADER]\n"
          "           [--op1 等同|包含|不含|不等] [--op2 等同|包含] [--conj and|or] [--all]\n"
          "           [--additions TEXTFILE] [--ignore-case] [--fold-width] "
          "[--ignore-leading-zeros]\n"
          "           [--numbers-by-value] [--dates-by-value] [--strip-invisible] "
          "[--id-numbers]\n"
          "           [--phone-numbers] [--simplified] [--similar 0.50..0.99] [--out FILE.xlsx]\n"
          "           [--json]\n"
          "           [--summary]\n";
// The setups' forms of the command, shown after the rest.
const std::string CompareSetupUsage = std::string(CompareUsage)
        + "           [--save-setup FILE.json]\n"
          "       veltrana-cli compare --setup FILE.json [any of the options above, which override "
          "the setup]\n";

// query, source and the first key may be missing only when setup is set. The optional names tell
// an option not given from one given as an empty text, which parseArguments refuses.
struct CompareArguments
{
    std::string query;
    std::string source;
    std::optional<std::string> out;
    std::optional<std::string> setup;       // --setup: a saved setup to run
    std::optional<std::string> saveSetup;   // --save-setup: where to save the setup
    ConditionArguments condition;
    bool json = false;
    bool summary = false;   // "附汇总表"
};

// Reads the arguments one by one and then tests whether they make a whole command. On failure
// problem holds the reason and nothing is returned.
std::optional<CompareArguments> parseArguments(
        const std::vector<std::string> &args, std::string &problem)
{
    CompareArguments parsed;
    for (std::size_t index = 0; index < args.size() && problem.empty(); ++index) {
        const std::string &arg = args[index];
        // A condition option with a wrong value comes back as taken too; problem is then set and
        // the loop condition ends the loop.
        if (takeConditionArgument(args, index, parsed.condition, problem))
            continue;
        if (arg == "--json") {
            parsed.json = true;
        } else if (arg == "--summary") {
            parsed.summary = true;
        } else if (arg == "--query" || arg == "--source" || arg == "--out" || arg == "--setup"
                || arg == "--save-setup") {
            if (index + 1 >= args.size()) {
                problem = arg + " needs a value";
                break;
            }
            const std::string &value = args[++index];
            if (arg == "--query")
                parsed.query = value;
            else if (arg == "--source")
                parsed.source = value;
            else if (arg == "--setup")
                parsed.setup = value;
            else if (arg == "--save-setup")
                parsed.saveSetup = value;
            else
                parsed.out = value;
        } else {
            problem = "unknown argument \"" + arg + "\"";
        }
    }
    if (!problem.empty())
        return std::nullopt;
    // A setup names the files and the key headers itself.
    const bool fromSetup = parsed.setup.has_value();
    // An empty file name counts as missing. The tests form one chain, so the first that fails
    // gives the message, and the arguments are returned when none does.
    if (parsed.query.empty() && !fromSetup)
        problem = "--query FILE is missing";
    else if (parsed.source.empty() && !fromSetup)
        problem = "--source FILE is missing";
    else if (!parsed.condition.haveKey1 && !fromSetup)
        problem = "--key1 HEADER is missing";
    else if (parsed.out && parsed.out->empty())
        problem = "--out needs a file name";
    else if ((parsed.setup && parsed.setup->empty())
            || (parsed.saveSetup && parsed.saveSetup->empty()))
        problem = "--setup and --save-setup need a file name";
    else
        return parsed;
    return std::nullopt;
}

// The result bank as printBank prints it; with --summary the JSON also holds "summary".
void printResults(std::ostream &out, const Workspace &workspace, const CliPort &port,
        const CompareArguments &arguments, const std::vector<std::string> *written)
{
    // printBank covers the text form and the JSON without a summary. Text output asked for with
    // --summary goes this way too, without a summary member being added.
    if (!arguments.json || !arguments.summary) {
        printBank(out, workspace, BankId::Result, port, arguments.json, written);
        return;
    }
    nlohmann::json document = bankDocument(workspace, BankId::Result, port, written);
    document["summary"] = summaryJson(workspace.runSummary.get());
    // Bytes that are not valid UTF-8 are replaced, as nlohmann's default handler would throw on
    // them and no document would come out.
    out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}   // namespace

int runCompareCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    std::string problem;
    const std::optional<CompareArguments> parsed = parseArguments(args, problem);
    if (!parsed)
        return usageError(err, "compare", problem, CompareSetupUsage);

    CommandWorkspace held;
    Workspace &workspace = *held;
    CliPort port(err, parsed->json);
    // The options hold the address of the measurer, so it has to outlive them.
    const FixedTextMeasurer measurer;
    ImportOptions options;
    options.measurer = &measurer;
    // The list the export gets as its input files. With --setup either name may still be empty
    // here; the setup's own paths replace both further down.
    std::vector<std::filesystem::path> inputFiles { parsed->query, parsed->source };
    if (parsed->setup) {
        // Only names given on the command line are filled in, so that an empty one does not stand
        // in for the setup's file.
        SetupFileArguments files;
        if (!parsed->query.empty())
            files.query = parsed->query;
        if (!parsed->source.empty())
            files.source = parsed->source;
        const std::optional<ComparisonSetup> setup
                = setupWithArguments(*parsed->setup, parsed->condition, files, port);
        // Both of these checks need a loaded setup and end as usage errors with status 2. A setup
        // that could not be loaded passes them and ends below with ExitFileError.
        if (setup && setup->mode == SetupMode::Batch)
            return usageError(err, "compare", "the setup holds batch lists: run it with batch",
                    CompareSetupUsage);
        if (setup && (!setup->queryFile || !setup->sourceFile))
            return usageError(err, "compare", "the setup names no query or no source file",
                    CompareSetupUsage);
        if (!setup || !applySetupArguments(workspace, port, *setup, parsed->condition, options)) {
            // The result bank is printed on failure as well, so a caller that asked for --json
            // still gets a document.
            printBank(out, workspace, BankId::Result, port, parsed->json);
            return ExitFileError;
        }
        // Either file may have come from the setup, so the paths are taken from there and not from
        // the arguments.
        inputFiles = { setup->queryFile->absolute, setup->sourceFile->absolute };
    } else {
        // The source is read while the query is imported: two files take the time of the larger.
        ReadAhead sourceAhead(parsed->source, options.limits);
        // Only the source's options get the reader that draws on sourceAhead; the query is read in
        // the ordinary way. The reader refers to sourceAhead, which therefore has to live until
        // the source import is done.
        ImportOptions sourceOptions = options;
        sourceOptions.reader
                = [&sourceAhead](const std::filesystem::path &path, const ReadLimits &limits) {
                      return sourceAhead.take(path, limits);
                  };
        // The query goes first, which gives the source time to be read in the background. If the
        // query fails, the source is not imported.
        for (const auto &[side, file] : { std::pair { ImportSide::Query, parsed->query },
                     std::pair { ImportSide::Source, parsed->source } }) {
            // Stricter than the check command: any outcome other than Imported ends the
            // comparison.
            if (importDocument(workspace, port, side, file,
                        side == ImportSide::Source ? sourceOptions : options)
                    != ImportOutcome::Imported) {
                printBank(out, workspace, BankId::Result, port, parsed->json);
                return ExitFileError;
            }
        }
        if (!applyCondition(workspace, port, parsed->condition)) {
            printBank(out, workspace, BankId::Result, port, parsed->json);
            return ExitFileError;
        }
    }
    // The setup as the window would save it now, before the run.
    if (parsed->saveSetup && !saveSetup(workspace, port, setupFileName(*parsed->saveSetup))) {
        printBank(out, workspace, BankId::Result, port, parsed->json);
        return ExitFileError;
    }

    // Set before the run starts, as printResults takes the summary from what the run left in the
    // workspace.
    workspace.summaryWanted = parsed->summary;
    startExtraction(workspace, port, measurer);

    if (!parsed->out) {
        printResults(out, workspace, port, *parsed, nullptr);
        return ExitOk;
    }
    // "导出" with the file chosen in the save dialog.
    port.savePath = std::filesystem::path(*parsed->out);
    ExportOptions exportOptions;
    exportOptions.inputFiles = inputFiles;
    // An additions file named on the command line is an input as well and joins the list.
    if (parsed->condition.additions)
        exportOptions.inputFiles.emplace_back(*parsed->condition.additions);
    const ExportOutcome exported = exportResults(workspace, port, exportOptions);
    // The list is handed over even when it stays empty. printResults thus gets a null pointer when
    // no export was asked for and an empty list when the export wrote no file.
    std::vector<std::string> written;
    if (exported.written)
        written.push_back(exported.written->string());
    printResults(out, workspace, port, *parsed, &written);
    // Nothing to export is an answer, not a failure; a write that failed is one.
    return exported.failed ? ExitFileError : ExitOk;
}

}   // namespace veltrana

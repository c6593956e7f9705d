#include "cli/compare_command.h"

#include "cli/bank_printer.h"
#include "cli/cli_commands.h"
#include "cli/condition_arguments.h"
#include "cli/summary_json.h"
#include "extraction/extraction_run.h"
#include "import/import_driver.h"
#include "output/export_results.h"

#include <optional>
#include <ostream>

namespace veltrana {

namespace {

constexpr const char *CompareUsage
        = "usage: veltrana-cli compare --query FILE --source FILE --key1 HEADER [--key2 HEADER]\n"
          "           [--op1 等同|包含|不含|不等] [--op2 等同|包含] [--conj and|or] [--all]\n"
          "           [--additions TEXTFILE] [--ignore-case] [--fold-width] "
          "[--ignore-leading-zeros]\n"
          "           [--numbers-by-value] [--dates-by-value] [--out FILE.xlsx] [--json]\n"
          "           [--summary]\n";

struct CompareArguments
{
    std::string query;
    std::string source;
    std::optional<std::string> out;
    ConditionArguments condition;
    bool json = false;
    bool summary = false;   // "附汇总表"
};

std::optional<CompareArguments> parseArguments(
        const std::vector<std::string> &args, std::string &problem)
{
    CompareArguments parsed;
    for (std::size_t index = 0; index < args.size() && problem.empty(); ++index) {
        const std::string &arg = args[index];
        if (takeConditionArgument(args, index, parsed.condition, problem))
            continue;
        if (arg == "--json") {
            parsed.json = true;
        } else if (arg == "--summary") {
            parsed.summary = true;
        } else if (arg == "--query" || arg == "--source" || arg == "--out") {
            if (index + 1 >= args.size()) {
                problem = arg + " needs a value";
                break;
            }
            const std::string &value = args[++index];
            if (arg == "--query")
                parsed.query = value;
            else if (arg == "--source")
                parsed.source = value;
            else
                parsed.out = value;
        } else {
            problem = "unknown argument \"" + arg + "\"";
        }
    }
    if (!problem.empty())
        return std::nullopt;
    if (parsed.query.empty())
        problem = "--query FILE is missing";
    else if (parsed.source.empty())
        problem = "--source FILE is missing";
    else if (!parsed.condition.haveKey1)
        problem = "--key1 HEADER is missing";
    else if (parsed.out && parsed.out->empty())
        problem = "--out needs a file name";
    else
        return parsed;
    return std::nullopt;
}

// The result bank as printBank prints it; with --summary the JSON also holds "summary".
void printResults(std::ostream &out, const Workspace &workspace, const CliPort &port,
        const CompareArguments &arguments, const std::vector<std::string> *written)
{
    if (!arguments.json || !arguments.summary) {
        printBank(out, workspace, BankId::Result, port, arguments.json, written);
        return;
    }
    nlohmann::json document = bankDocument(workspace, BankId::Result, port, written);
    document["summary"] = summaryJson(workspace.runSummary.get());
    out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}   // namespace

int runCompareCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    std::string problem;
    const std::optional<CompareArguments> parsed = parseArguments(args, problem);
    if (!parsed)
        return usageError(err, "compare", problem, CompareUsage);

    Workspace workspace;
    CliPort port(err, parsed->json);
    const FixedTextMeasurer measurer;
    ImportOptions options;
    options.measurer = &measurer;
    for (const auto &[side, file] : { std::pair { ImportSide::Query, parsed->query },
                 std::pair { ImportSide::Source, parsed->source } }) {
        if (importDocument(workspace, port, side, file, options) != ImportOutcome::Imported) {
            printBank(out, workspace, BankId::Result, port, parsed->json);
            return ExitFileError;
        }
    }
    if (!applyCondition(workspace, port, parsed->condition)) {
        printBank(out, workspace, BankId::Result, port, parsed->json);
        return ExitFileError;
    }

    workspace.summaryWanted = parsed->summary;
    startExtraction(workspace, port, measurer);

    if (!parsed->out) {
        printResults(out, workspace, port, *parsed, nullptr);
        return ExitOk;
    }
    // "导出" with the file chosen in the save dialog.
    port.savePath = std::filesystem::path(*parsed->out);
    ExportOptions exportOptions;
    exportOptions.inputFiles = { parsed->query, parsed->source };
    if (parsed->condition.additions)
        exportOptions.inputFiles.emplace_back(*parsed->condition.additions);
    const ExportOutcome exported = exportResults(workspace, port, exportOptions);
    std::vector<std::string> written;
    if (exported.written)
        written.push_back(exported.written->string());
    printResults(out, workspace, port, *parsed, &written);
    // Nothing to export is an answer, not a failure; a write that failed is one.
    return exported.failed ? ExitFileError : ExitOk;
}

}   // namespace veltrana

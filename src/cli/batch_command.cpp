#include "cli/batch_command.h"

#include "batch/auto_compare.h"
#include "batch/batch_lists.h"
#include "cli/bank_printer.h"
#include "cli/cli_commands.h"
#include "cli/condition_arguments.h"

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
          "           [--phone-numbers] [--simplified] [--out-dir DIR] [--json]\n";

struct BatchArguments
{
    std::vector<std::filesystem::path> queries;
    std::vector<std::filesystem::path> sources;
    std::optional<std::filesystem::path> outDir;
    ConditionArguments condition;
    bool json = false;
};

std::optional<BatchArguments> parseArguments(
        const std::vector<std::string> &args, std::string &problem)
{
    BatchArguments parsed;
    // --query and --source take every following argument up to the next option.
    std::vector<std::filesystem::path> *files = nullptr;
    for (std::size_t index = 0; index < args.size() && problem.empty(); ++index) {
        const std::string &arg = args[index];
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
        } else if (arg == "--out-dir") {
            if (index + 1 >= args.size())
                problem = "--out-dir needs a value";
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
    if (parsed.queries.empty())
        problem = "--query FILE... is missing";
    else if (parsed.sources.empty())
        problem = "--source FILE... is missing";
    else if (!parsed.condition.haveKey1)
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
        return usageError(err, "batch", problem, BatchUsage);

    Workspace workspace;
    CliPort port(err, parsed->json);
    port.folder = parsed->outDir;
    if (!applyCondition(workspace, port, parsed->condition)) {
        printBank(out, workspace, BankId::Result, port, parsed->json);
        return ExitFileError;
    }
    switchBatchMode(workspace, true);
    toggleFileListPanel(workspace);
    addFilesToList(workspace.queryFileList, parsed->queries);
    addFilesToList(workspace.sourceFileList, parsed->sources);

    const FixedTextMeasurer measurer;
    AutoCompareOptions options;
    options.measurer = &measurer;
    const BatchReport report = autoCompare(workspace, port, options);

    std::vector<std::string> written;
    for (const BatchPair &pair : report.pairs)
        if (pair.written)
            written.push_back(pair.written->string());
    if (parsed->json) {
        nlohmann::json document = bankDocument(workspace, BankId::Result, port, &written);
        nlohmann::json pairs = nlohmann::json::array();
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
    bool anyFailed = false;
    for (const BatchPair &pair : report.pairs)
        anyFailed = anyFailed || pair.failed;
    return anyFailed ? ExitFileError : ExitOk;
}

}   // namespace veltrana

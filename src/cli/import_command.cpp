#include "cli/import_command.h"

#include "cli/bank_printer.h"
#include "cli/cli_commands.h"
#include "import/import_driver.h"

#include <optional>
#include <ostream>

namespace veltrana {

namespace {

constexpr const char *ImportUsage
        = "usage: veltrana-cli import FILE [--side query|source] [--json]\n";

struct ImportArguments
{
    std::string file;
    ImportSide side = ImportSide::Query;
    bool json = false;
};

// The arguments, or a reason why they are wrong.
std::optional<ImportArguments> parseArguments(
        const std::vector<std::string> &args, std::string &problem)
{
    ImportArguments parsed;
    bool haveFile = false;
    bool optionsEnded = false;
    for (std::size_t index = 0; index < args.size(); ++index) {
        const std::string &arg = args[index];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--json") {
            parsed.json = true;
        } else if (!optionsEnded && arg == "--side") {
            if (index + 1 >= args.size()) {
                problem = "--side needs query or source";
                return std::nullopt;
            }
            const std::string &value = args[++index];
            if (value == "query") {
                parsed.side = ImportSide::Query;
            } else if (value == "source") {
                parsed.side = ImportSide::Source;
            } else {
                problem = "--side needs query or source, not \"" + value + "\"";
                return std::nullopt;
            }
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            problem = "unknown option \"" + arg + "\"";
            return std::nullopt;
        } else if (haveFile) {
            problem = "only one FILE can be imported";
            return std::nullopt;
        } else {
            parsed.file = arg;
            haveFile = true;
        }
    }
    if (!haveFile || parsed.file.empty()) {
        problem = "FILE is missing";
        return std::nullopt;
    }
    return parsed;
}

}   // namespace

int runImportCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    std::string problem;
    const std::optional<ImportArguments> parsed = parseArguments(args, problem);
    if (!parsed)
        return usageError(err, "import", problem, ImportUsage);

    CommandWorkspace held;
    Workspace &workspace = *held;
    CliPort port(err, parsed->json);
    const ImportOutcome outcome = importDocument(workspace, port, parsed->side, parsed->file);
    printBank(out, workspace, bankOf(parsed->side), port, parsed->json);
    return outcome == ImportOutcome::Unreadable ? ExitFileError : ExitOk;
}

}   // namespace veltrana

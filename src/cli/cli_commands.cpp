/*
 * Chooses the function for a subcommand by its exact name and prints usage errors. The -1 for an
 * unmatched name lies outside the exit statuses 0 to 2, so a caller can tell it from a command
 * that ran.
 */
#include "cli/cli_commands.h"

#include "cli/check_command.h"

#include <ostream>

namespace veltrana {

int usageError(std::ostream &err, std::string_view usage)
{
    err << usage;
    return ExitUsage;
}

int usageError(std::ostream &err, std::string_view command, std::string_view problem,
        std::string_view usage)
{
    // The reason comes first, then the shorter overload prints the usage and supplies the status.
    err << "veltrana-cli " << command << ": " << problem << '\n';
    return usageError(err, usage);
}

int runCliCommand(const std::string &command, const std::vector<std::string> &args,
        std::ostream &out, std::ostream &err)
{
    if (command == "import")
        return runImportCommand(args, out, err);
    if (command == "compare")
        return runCompareCommand(args, out, err);
    if (command == "batch")
        return runBatchCommand(args, out, err);
    if (command == "check")
        return runCheckCommand(args, out, err);
    if (command == "diff")
        return runDiffCommand(args, out, err);
    return -1;
}

}   // namespace veltrana

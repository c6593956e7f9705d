#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

inline constexpr int ExitOk = 0;
inline constexpr int ExitFileError = 1;
inline constexpr int ExitUsage = 2;

// Each subcommand gets the arguments after its name and returns the exit status.
int runImportCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);
int runCompareCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);
int runBatchCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);
int runDiffCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

// Ends a command line that cannot be run: prints how the command is used and returns ExitUsage.
int usageError(std::ostream &err, std::string_view usage);
// The same for a subcommand whose arguments are wrong, after a line saying what is wrong.
int usageError(std::ostream &err, std::string_view command, std::string_view problem,
        std::string_view usage);

// Runs the named subcommand; -1 when there is no such subcommand.
int runCliCommand(const std::string &command, const std::vector<std::string> &args,
        std::ostream &out, std::ostream &err);

}   // namespace veltrana

#pragma once

#include "workspace/workspace.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// Set by the program's main: the process ends as soon as the command returns.
inline bool processEndsAfterCommand = false;

// The workspace a command works in. When the process ends right after the command, it is left
// for the system to take back whole: taking a million rows apart cell by cell would only keep the
// person waiting for the prompt.
class CommandWorkspace
{
public:
    CommandWorkspace() : m_workspace(std::make_unique<Workspace>()) { }
    ~CommandWorkspace()
    {
        // Still reachable from here, so that leak checkers know it was left on purpose.
        [[maybe_unused]] static Workspace *volatile leftForExit = nullptr;
        if (processEndsAfterCommand)
            leftForExit = m_workspace.release();
    }
    CommandWorkspace(const CommandWorkspace &) = delete;
    CommandWorkspace &operator=(const CommandWorkspace &) = delete;
    Workspace &operator*() { return *m_workspace; }

private:
    std::unique_ptr<Workspace> m_workspace;
};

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

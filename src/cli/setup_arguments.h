#pragma once

#include "cli/bank_printer.h"
#include "cli/condition_arguments.h"
#include "import/import_driver.h"
#include "setup/comparison_setup.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace veltrana {

// The files given on the command line beside --setup: they take the place of the setup's.
struct SetupFileArguments
{
    std::optional<std::filesystem::path> query;
    std::optional<std::filesystem::path> source;
    std::vector<std::filesystem::path> queries;
    std::vector<std::filesystem::path> sources;
};

// The setup file of --setup with the flags given beside it laid over it: a flag given wins, a
// switch given is turned on, --additions replaces the setup's list. The setup's own files are
// found as the window finds them (where they were, then beside the setup file); nothing when the
// setup cannot be read or a file of it is missing (the port has had the message).
std::optional<ComparisonSetup> setupWithArguments(const std::filesystem::path &setupFile,
        const ConditionArguments &condition, const SetupFileArguments &files, CliPort &port);

// Sets the workspace up from the setup as the window's "打开比对方案…" does, then reads the
// additions file of --additions. False when a file could not be read.
bool applySetupArguments(Workspace &workspace, CliPort &port, const ComparisonSetup &setup,
        const ConditionArguments &condition, const ImportOptions &options);

}   // namespace veltrana

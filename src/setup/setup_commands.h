#pragma once

#include "import/import_driver.h"
#include "setup/comparison_setup.h"
#include "workspace/ui_port.h"
#include "workspace/workspace.h"

#include <filesystem>
#include <optional>

namespace veltrana {

// How opening a setup ended.
enum class SetupOutcome {
    Opened,         // every file imported or listed, every control set: "比对提取" may follow
    Refused,        // a long command held the tables; nothing changed
    NotOpened,      // the setup could not be read, or a file of it was not found; nothing changed
    ImportFailed,   // a file of it could not be imported (the person was told); the rest not set
};

// Finds the setup's files: where they were, else at the same place relative to the setup file's
// folder, else where the person points to in a file dialog. Nothing when the person cancels one
// (the person is told); every found file then has its path in `absolute`.
std::optional<ComparisonSetup> locateSetupFiles(
        const ComparisonSetup &setup, const std::filesystem::path &setupFile, UiPort &ui);

// Sets the window up as the setup says, as a person would and through the same commands: the
// macro option and names (a setup that would run macros asks first), batch mode on or off, the
// documents imported or the file lists filled, the key headers typed, the operator and conjunction
// labels clicked until they read the setup's words, "所有等同" and "含增添" ticked, the additions
// list and the comparison switches set. The files must have been located. Refused while a long
// command runs.
SetupOutcome applySetup(Workspace &workspace, UiPort &ui, const ComparisonSetup &setup,
        const ImportOptions &options = {});

// Reads a setup file, finds its files and applies it. A setup that cannot be read gets one
// message and changes nothing.
SetupOutcome openSetup(Workspace &workspace, UiPort &ui, const std::filesystem::path &setupFile,
        const ImportOptions &options = {});

// "打开比对方案…": asks for a setup file and opens it. The file chosen, with how it went; nothing
// when the person cancelled or a long command refused.
struct SetupOpened
{
    std::filesystem::path file;
    SetupOutcome outcome = SetupOutcome::NotOpened;
};
std::optional<SetupOpened> openSetupCommand(
        Workspace &workspace, UiPort &ui, const ImportOptions &options = {});

// Writes what the window holds now as a setup file; false, after telling the person why, when it
// could not be written.
bool saveSetup(const Workspace &workspace, UiPort &ui, const std::filesystem::path &setupFile);

// "保存比对方案…": asks where and saves. The file written; nothing when cancelled or not written.
std::optional<std::filesystem::path> saveSetupCommand(const Workspace &workspace, UiPort &ui);

}   // namespace veltrana

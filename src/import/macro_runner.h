#pragma once

#include "workspace/message_texts.h"
#include "workspace/ui_port.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// Starts other programs for the macro runner. The tests put a stand-in here, so they need no
// office suite.
class ProgramLauncher
{
public:
    virtual ~ProgramLauncher() = default;
    // The full path of a program found on PATH.
    virtual std::optional<std::filesystem::path> findProgram(std::string_view name) const = 0;
    // Runs argv[0] with the other entries as its arguments, never through a shell, and waits for
    // it, letting the window breathe meanwhile. Returns the exit status; -1 when the program
    // could not be started, was stopped by a signal or ran past the timeout (it is then ended).
    virtual int run(const std::vector<std::string> &argv, std::chrono::seconds timeout, UiPort &ui)
            = 0;
};

// Starts real processes (posix_spawn) and looks programs up on PATH.
class SystemProgramLauncher : public ProgramLauncher
{
public:
    std::optional<std::filesystem::path> findProgram(std::string_view name) const override;
    int run(const std::vector<std::string> &argv, std::chrono::seconds timeout,
            UiPort &ui) override;
};

// The macro names typed into the macro strip, one per comma (ASCII or full-width), trimmed;
// empty pieces are dropped.
std::vector<std::string> splitMacroNames(std::string_view text);

// A macro name is one to three parts joined by dots ("宏1", "Module1.Fill",
// "VBAProject.Module1.Fill"); every part starts with a letter and holds letters, digits and
// underscores. Letters outside ASCII (Chinese names) count as letters.
bool isValidMacroName(std::string_view name);

// The workbook to read after the macros ran: a converted copy inside a private temporary folder,
// or the original file when no macro ran. The folder is removed with this object.
class PreparedWorkbook
{
public:
    PreparedWorkbook() = default;
    explicit PreparedWorkbook(std::filesystem::path original) : m_path(std::move(original)) { }
    PreparedWorkbook(PreparedWorkbook &&other) noexcept;
    PreparedWorkbook &operator=(PreparedWorkbook &&other) noexcept;
    PreparedWorkbook(const PreparedWorkbook &) = delete;
    PreparedWorkbook &operator=(const PreparedWorkbook &) = delete;
    ~PreparedWorkbook();

    const std::filesystem::path &path() const { return m_path; }
    bool macrosRan() const { return !m_folder.empty(); }

private:
    friend class MacroRunner;
    std::filesystem::path m_path;
    std::filesystem::path m_folder;   // removed on destruction when set
};

// Runs the macros named in the macro strip on a copy of a workbook through a headless office
// suite (LibreOffice), before the workbook is read. The original file is never touched.
class MacroRunner
{
public:
    static constexpr std::string_view MessageTitle = MessageTitles::Notice;
    static constexpr std::chrono::seconds Timeout { 120 };

    explicit MacroRunner(ProgramLauncher &launcher) : m_launcher(launcher) { }

    // Returns the workbook to read. Tells the person when the names are not macro names or no
    // office suite is installed, and then leaves the stored values to be read; a macro that is
    // missing or fails is passed over silently.
    PreparedWorkbook prepare(
            const std::filesystem::path &workbook, std::string_view macroNames, UiPort &ui);

    // The command line that runs the driver macro in a private profile: for tests and logs.
    static std::vector<std::string> officeArguments(
            const std::filesystem::path &office, const std::filesystem::path &profileFolder);

private:
    ProgramLauncher &m_launcher;
};

// The texts of the messages the macro runner shows.
std::string invalidMacroNameMessage(std::string_view name);
std::string officeMissingMessage();

}   // namespace veltrana

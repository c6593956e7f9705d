#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

struct FileDialogRequest
{
    std::string title;
    // Filter in the "description|pattern|description|pattern" form of the window design.
    std::string filter;
    std::filesystem::path proposedPath;   // preset file name or folder
};

// Where a long command stands, for the progress display.
struct Progress
{
    std::string text;      // what is being done, e.g. the file being read
    long long done = 0;
    long long total = 0;   // 0 when unknown
    int percent() const
    {
        return total > 0 ? static_cast<int>(done * 100 / total) : 0;
    }
};

// How commands talk to the person, whatever shows them: the window's dialogs, the command line,
// or a script in the tests.
class UiPort
{
public:
    virtual ~UiPort() = default;
    virtual Answer message(std::string_view title, std::string_view text, Buttons buttons) = 0;
    virtual std::optional<std::filesystem::path> chooseOpenFile(const FileDialogRequest &request) = 0;
    virtual std::vector<std::filesystem::path> chooseOpenFiles(const FileDialogRequest &request) = 0;
    virtual std::optional<std::filesystem::path> chooseSavePath(const FileDialogRequest &request) = 0;
    virtual std::optional<std::filesystem::path> chooseFolder(const FileDialogRequest &request) = 0;
    // Asks for a whole number (the insert-rows prompt); the text as typed, empty when cancelled.
    virtual std::optional<std::string> askText(std::string_view title, std::string_view hint) = 0;
    // Lets the window breathe; cheap to call often, it returns to the event loop only every few
    // tens of milliseconds. Returns false when the person asked to stop.
    virtual bool pump(const Progress &progress) = 0;
};

// Answers nothing and shows nothing: for code that runs without a person.
class SilentUiPort : public UiPort
{
public:
    Answer message(std::string_view, std::string_view, Buttons buttons) override
    {
        return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
    std::optional<std::filesystem::path> chooseOpenFile(const FileDialogRequest &) override
    {
        return std::nullopt;
    }
    std::vector<std::filesystem::path> chooseOpenFiles(const FileDialogRequest &) override
    {
        return {};
    }
    std::optional<std::filesystem::path> chooseSavePath(const FileDialogRequest &) override
    {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> chooseFolder(const FileDialogRequest &) override
    {
        return std::nullopt;
    }
    std::optional<std::string> askText(std::string_view, std::string_view) override
    {
        return std::nullopt;
    }
    bool pump(const Progress &) override { return true; }
};

} // namespace veltrana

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
    std::string text;   // what is being done, e.g. the file being read
    long long done = 0;
    long long total = 0;   // 0 when unknown
    int percent() const { return total > 0 ? static_cast<int>(done * 100 / total) : 0; }
};

// A long command as the window shows it: a progress bar while it runs and, when it can be
// stopped, a Stop button.
struct LongTask
{
    std::string name;      // what runs, e.g. "导入"
    long long total = 0;   // its steps (rows, sheets, pairs) when known, 0 when not
    bool stoppable = false;
};

// How commands talk to the person, whatever shows them: the window's dialogs, the command line,
// or a script in the tests.
class UiPort
{
public:
    virtual ~UiPort() = default;
    virtual Answer message(std::string_view title, std::string_view text, Buttons buttons) = 0;
    virtual std::optional<std::filesystem::path> chooseOpenFile(const FileDialogRequest &request)
            = 0;
    virtual std::vector<std::filesystem::path> chooseOpenFiles(const FileDialogRequest &request)
            = 0;
    virtual std::optional<std::filesystem::path> chooseSavePath(const FileDialogRequest &request)
            = 0;
    virtual std::optional<std::filesystem::path> chooseFolder(const FileDialogRequest &request) = 0;
    // Asks for a whole number (the insert-rows prompt); the text as typed, empty when cancelled.
    virtual std::optional<std::string> askText(std::string_view title, std::string_view hint) = 0;
    // Asks for the threshold of 相似匹配 in hundredths, offering percent; nothing when cancelled
    // (a port without a person never turns it on).
    virtual std::optional<int> askSimilarity(int /*percent*/) { return std::nullopt; }
    // Lets the window breathe; cheap to call often, it returns to the event loop only every few
    // tens of milliseconds. Returns false when the person asked to stop, and keeps returning false
    // until the outermost long task has ended.
    virtual bool pump(const Progress &progress) = 0;
    // A long task starts and ends. Tasks nest: a batch runs imports, runs and exports.
    virtual void taskStarted(const LongTask &) { }
    virtual void taskEnded() { }
};

// Tells the port that a long task runs for as long as it lives.
class TaskScope
{
public:
    TaskScope(UiPort &ui, const LongTask &task) : m_ui(ui) { ui.taskStarted(task); }
    ~TaskScope() { m_ui.taskEnded(); }
    TaskScope(const TaskScope &) = delete;
    TaskScope &operator=(const TaskScope &) = delete;

private:
    UiPort &m_ui;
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

}   // namespace veltrana

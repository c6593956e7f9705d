#pragma once

#include "workspace/ui_port.h"

#include <deque>
#include <functional>

namespace veltrana {

// A person played by a script: records every message and answers every dialog from queues.
// An empty queue answers "cancel" (and No to questions).
class ScriptedUiPort : public UiPort
{
public:
    struct Message
    {
        std::string title;
        std::string text;
        Buttons buttons = Buttons::Ok;
    };

    std::vector<Message> messages;
    std::deque<Answer> answers;
    std::deque<std::optional<std::filesystem::path>> openFiles;
    std::deque<std::vector<std::filesystem::path>> openFileLists;
    std::deque<std::optional<std::filesystem::path>> savePaths;
    std::deque<std::optional<std::filesystem::path>> folders;
    std::deque<std::optional<std::string>> texts;
    std::deque<std::optional<int>> similarities;   // thresholds of 相似匹配; nothing cancels
    std::vector<int> similarityOffers;             // what each question offered
    std::vector<FileDialogRequest> requests;       // every dialog asked for, in order
    std::vector<Progress> progress;   // pump calls whose text differs from the one before
    long long pumpCount = 0;
    long long stopAfterPumps = -1;   // pump returns false once it was called this often
    // Runs at every pump, before it answers: a person who acts while a long command runs.
    std::function<void()> duringPump;
    std::vector<LongTask> tasks;   // every task started, in order
    int openTasks = 0;             // tasks started and not yet ended

    Answer message(std::string_view title, std::string_view text, Buttons buttons) override
    {
        messages.push_back({ std::string(title), std::string(text), buttons });
        if (answers.empty())
            return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::filesystem::path> chooseOpenFile(const FileDialogRequest &request) override
    {
        return next(openFiles, request);
    }
    std::vector<std::filesystem::path> chooseOpenFiles(const FileDialogRequest &request) override
    {
        requests.push_back(request);
        if (openFileLists.empty())
            return {};
        auto files = openFileLists.front();
        openFileLists.pop_front();
        return files;
    }
    std::optional<std::filesystem::path> chooseSavePath(const FileDialogRequest &request) override
    {
        return next(savePaths, request);
    }
    std::optional<std::filesystem::path> chooseFolder(const FileDialogRequest &request) override
    {
        return next(folders, request);
    }
    std::optional<std::string> askText(std::string_view, std::string_view) override
    {
        if (texts.empty())
            return std::nullopt;
        auto text = texts.front();
        texts.pop_front();
        return text;
    }
    std::optional<int> askSimilarity(int percent) override
    {
        similarityOffers.push_back(percent);
        if (similarities.empty())
            return std::nullopt;
        const std::optional<int> answer = similarities.front();
        similarities.pop_front();
        return answer;
    }
    bool pump(const Progress &step) override
    {
        ++pumpCount;
        if (progress.empty() || progress.back().text != step.text)
            progress.push_back(step);
        if (duringPump)
            duringPump();
        return stopAfterPumps < 0 || pumpCount <= stopAfterPumps;
    }
    void taskStarted(const LongTask &task) override
    {
        tasks.push_back(task);
        ++openTasks;
    }
    void taskEnded() override { --openTasks; }

private:
    std::optional<std::filesystem::path>
    next(std::deque<std::optional<std::filesystem::path>> &queue, const FileDialogRequest &request)
    {
        requests.push_back(request);
        if (queue.empty())
            return std::nullopt;
        auto path = queue.front();
        queue.pop_front();
        return path;
    }
};

}   // namespace veltrana

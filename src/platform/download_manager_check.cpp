#include "platform/download_manager_check.h"

#include <algorithm>

namespace veltrana {

namespace {

bool equalsIgnoringLatinCase(std::string_view left, std::string_view right)
{
    const auto lower
            = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(left, right, [&](char a, char b) { return lower(a) == lower(b); });
}

}   // namespace

void checkDownloadManager(const ProcessSource &processes, UiPort &ui)
{
    const std::vector<ProcessEntry> running = processes.processes();
    const bool found = std::ranges::any_of(running, [](const ProcessEntry &entry) {
        return entry.pid != 0 && entry.executableName == DownloadManagerProgram;
    });
    if (!found)
        return;
    if (ui.message(DownloadManagerTitle, DownloadManagerQuestion, Buttons::YesNo) != Answer::Yes)
        return;
    // The question may have stood open a while: look again.
    for (const ProcessEntry &entry : processes.processes()) {
        if (mayTerminate(entry.pid)
                && equalsIgnoringLatinCase(entry.executableName, DownloadManagerProgram)) {
            processes.terminate(entry.pid);
            return;
        }
    }
}

}   // namespace veltrana

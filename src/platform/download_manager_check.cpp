/*
 * Offers to end a running program that gets in the way: one snapshot of the processes decides
 * whether to ask, and a second, taken after a Yes, supplies the process to end.
 */
#include "platform/download_manager_check.h"

#include "workspace/text_rules.h"

#include <algorithm>

namespace veltrana {

namespace {

bool equalsIgnoringLatinCase(std::string_view left, std::string_view right)
{
    return std::ranges::equal(left, right, sameIgnoringLatinCase);
}

}   // namespace

void checkDownloadManager(const ProcessSource &processes, UiPort &ui)
{
    // No pid is kept from this snapshot: while the question is open a process can end and its id
    // pass to another.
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

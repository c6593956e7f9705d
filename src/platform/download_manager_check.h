#pragma once

// The check, when the main window opens, for a running download manager that disturbs the
// reading and writing of office files. Plain C++: no Qt here.

#include "platform/process_list.h"
#include "workspace/ui_port.h"

#include <string_view>

namespace veltrana {

inline constexpr std::string_view DownloadManagerProgram = "Thunder.exe";
inline constexpr std::string_view DownloadManagerTitle = "温馨提示";
inline constexpr std::string_view DownloadManagerQuestion
        = "系统中迅雷已开启，将影响程序正确操作，请问是否关闭迅雷？";

// Looks for a process named exactly DownloadManagerProgram (not pid 0) and, when there is one,
// asks whether to end it. On Yes a fresh snapshot is walked and the first process whose name
// equals DownloadManagerProgram ignoring the case of Latin letters is ended (one that may not be
// ended, such as the program itself, is passed over). Failures are not reported.
void checkDownloadManager(const ProcessSource &processes, UiPort &ui);

}   // namespace veltrana

#pragma once

// The running processes of the machine and how to end one. Plain C++: no Qt here.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

struct ProcessEntry
{
    int pid = 0;
    std::string executableName;   // the program's file name, without its folder
};

// A snapshot of the running processes and the polite end of one of them. A snapshot that cannot
// be taken is empty; an end that cannot be brought about answers false.
class ProcessSource
{
public:
    virtual ~ProcessSource() = default;
    virtual std::vector<ProcessEntry> processes() const = 0;
    virtual bool terminate(int pid) const = 0;
};

// Whether a process may be ended at all: never pid 0 (the caller's process group to kill()),
// negative ids (every process), pid 1 (init) or the program itself.
bool mayTerminate(int pid);

// The file name in a command's first word: the part after the last '/' or '\', so that a Windows
// program run under Wine ("C:\Program Files\Thunder\Thunder.exe") gives "Thunder.exe".
std::string programFileName(std::string_view argv0);

// The processes under a /proc file system, ordered by id. A process's name is its comm, the file
// name the kernel took from the program it started; comm holds only the first 15 bytes, so a
// name that fills it is completed from the first word of the command line when that begins with
// it (Wine names its processes after the Windows program in both). Processes that end while
// they are read, or whose files cannot be read, are left out. The end is SIGTERM.
class ProcProcessSource : public ProcessSource
{
public:
    explicit ProcProcessSource(std::filesystem::path root = "/proc");

    std::vector<ProcessEntry> processes() const override;
    bool terminate(int pid) const override;

private:
    std::filesystem::path m_root;
};

}   // namespace veltrana

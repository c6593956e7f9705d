#include "platform/process_list.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <signal.h>
#include <system_error>
#include <unistd.h>

namespace veltrana {

namespace {

// The kernel keeps this many bytes of a program's name in comm (TASK_COMM_LEN less its NUL).
constexpr std::size_t CommLength = 15;
// A command's first word is read only this far; a longer one is not taken for a file name.
constexpr std::size_t CommandLineReadLimit = 4096;

// Up to limit bytes of a file; nullopt when it cannot be opened or read.
std::optional<std::string> readHead(const std::filesystem::path &path, std::size_t limit)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string bytes(limit, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(limit));
    if (file.bad())
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

// A process's folder name as its id: digits only, a positive int.
std::optional<int> processId(const std::string &name)
{
    if (name.empty()
            || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0)
        return std::nullopt;
    return pid;
}

std::optional<std::string> executableName(const std::filesystem::path &folder)
{
    std::optional<std::string> comm = readHead(folder / "comm", CommLength + 2);
    if (!comm)
        return std::nullopt;
    if (!comm->empty() && comm->back() == '\n')
        comm->pop_back();
    if (comm->size() < CommLength)
        return comm;
    // comm may have been cut: the command's first word names the program in full when it
    // begins the same way.
    const std::optional<std::string> commandLine
            = readHead(folder / "cmdline", CommandLineReadLimit);
    if (!commandLine)
        return comm;
    const std::size_t end = commandLine->find('\0');
    if (end == std::string::npos)
        return comm;
    std::string fullName = programFileName(std::string_view(*commandLine).substr(0, end));
    if (fullName.size() > comm->size() && fullName.starts_with(*comm))
        return fullName;
    return comm;
}

}   // namespace

bool mayTerminate(int pid)
{
    return pid > 1 && pid != static_cast<int>(::getpid());
}

std::string programFileName(std::string_view argv0)
{
    const std::size_t separator = argv0.find_last_of("/\\");
    if (separator == std::string_view::npos)
        return std::string(argv0);
    return std::string(argv0.substr(separator + 1));
}

ProcProcessSource::ProcProcessSource(std::filesystem::path root) : m_root(std::move(root)) { }

std::vector<ProcessEntry> ProcProcessSource::processes() const
{
    std::vector<ProcessEntry> entries;
    std::error_code error;
    std::filesystem::directory_iterator folder(m_root, error);
    if (error)
        return entries;
    for (const std::filesystem::directory_iterator end; folder != end; folder.increment(error)) {
        if (error)
            break;
        const std::optional<int> pid = processId(folder->path().filename().string());
        if (!pid)
            continue;
        std::optional<std::string> name = executableName(folder->path());
        if (name)
            entries.push_back({ *pid, std::move(*name) });
    }
    std::sort(entries.begin(), entries.end(),
            [](const ProcessEntry &left, const ProcessEntry &right) {
                return left.pid < right.pid;
            });
    return entries;
}

bool ProcProcessSource::terminate(int pid) const
{
    if (!mayTerminate(pid))
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

}   // namespace veltrana

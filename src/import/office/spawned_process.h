#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace veltrana {

// Where a standard stream of a started program goes: this process's own, /dev/null, or a
// descriptor of the caller's.
struct ChildStream
{
    enum class Kind { Inherited, NullDevice, Descriptor };

    static ChildStream inherited() { return {}; }
    static ChildStream nullDevice() { return { Kind::NullDevice, -1 }; }
    static ChildStream descriptor(int fd) { return { Kind::Descriptor, fd }; }

    Kind kind = Kind::Inherited;
    int fd = -1;
};

struct SpawnOptions
{
    ChildStream input;
    ChildStream output;
    ChildStream error;
    // The program inherits no descriptor beyond its standard streams.
    bool closeOtherDescriptors = false;
    // The program starts with no blocked signals and every signal's default action, whatever the
    // thread that starts it has set.
    bool defaultSignals = false;
    // The program leads a process group of its own, and kill() ends the whole group (an office
    // suite's helper processes end with it).
    bool ownProcessGroup = false;
};

// A program started with posix_spawn, never by forking (the caller may have threads), with this
// process's environment. Whatever happens, it is reaped: one still running when this object goes
// is killed and waited for, so none is left a zombie.
class SpawnedProcess
{
public:
    SpawnedProcess() = default;
    SpawnedProcess(const SpawnedProcess &) = delete;
    SpawnedProcess &operator=(const SpawnedProcess &) = delete;
    ~SpawnedProcess();

    // Starts argv[0] (a path, not looked up on PATH) with the other entries as its arguments.
    // 0 when it started, otherwise the error number of the failure.
    int start(const std::vector<std::string> &argv, const SpawnOptions &options);

    enum class State { Running, Ended, Lost };
    // Looks, without waiting, whether the program has ended; once Ended, status() holds its wait
    // status. Lost when it can no longer be waited for (reaped elsewhere, SIGCHLD ignored).
    State poll();
    // Kills the program (its group when it leads one) and waits for it. Its wait status, or
    // nullopt when it could not be waited for.
    std::optional<int> kill();

    int status() const { return m_status; }

private:
    pid_t m_child = -1;
    bool m_ownGroup = false;
    int m_status = 0;
};

}   // namespace veltrana

/*
 * Runs another program through posix_spawn and then watches or ends it. start() turns the options
 * into file actions and attributes, which take effect in the child, and keeps the child's pid.
 * poll() and kill() work from that pid and drop it when the child is reaped or can't be waited
 * for, so a finished child is not waited for or signalled again.
 */
#include "import/office/spawned_process.h"

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace veltrana {

namespace {

// Adds what puts one standard stream where it goes; false when it stays as it is.
bool addStream(
        posix_spawn_file_actions_t &actions, const ChildStream &stream, int target, int openFlags)
{
    switch (stream.kind) {
    case ChildStream::Kind::Inherited: return false;
    case ChildStream::Kind::NullDevice:
        posix_spawn_file_actions_addopen(&actions, target, "/dev/null", openFlags, 0);
        return true;
    case ChildStream::Kind::Descriptor:
        posix_spawn_file_actions_adddup2(&actions, stream.fd, target);
        return true;
    }
    return false;
}

}   // namespace

SpawnedProcess::~SpawnedProcess()
{
    if (m_child > 0)
        kill();
}

int SpawnedProcess::start(const std::vector<std::string> &argv, const SpawnOptions &options)
{
    if (argv.empty())
        return EINVAL;
    std::vector<char *> arguments;
    arguments.reserve(argv.size() + 1);
    // These pointers borrow the strings of argv, which outlive the spawn call; the list must end
    // with a null pointer.
    for (const std::string &argument : argv)
        arguments.push_back(const_cast<char *>(argument.c_str()));
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    bool withActions = addStream(actions, options.input, STDIN_FILENO, O_RDONLY);
    // The call stands left of || so that it runs even when an earlier stream already needed an
    // action.
    withActions = addStream(actions, options.output, STDOUT_FILENO, O_WRONLY) || withActions;
    withActions = addStream(actions, options.error, STDERR_FILENO, O_WRONLY) || withActions;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    if (options.closeOtherDescriptors) {
        // Actions run in the order they were added, so this comes after the dup2 calls, which need
        // the caller's descriptors still open.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        withActions = true;
    }
#endif

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    short flags = 0;
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    if (options.defaultSignals) {
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        flags |= POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    }
    if (options.ownProcessGroup) {
        // Group 0 means a group numbered like the child's own pid, which lets kill() address it as
        // -child.
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);

    pid_t child = -1;
    // The error number is the return value itself, not errno. The members change only after
    // success.
    const int result = ::posix_spawn(&child, arguments[0], withActions ? &actions : nullptr,
            &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return result;
    m_child = child;
    m_ownGroup = options.ownProcessGroup;
    m_status = 0;
    return 0;
}

SpawnedProcess::State SpawnedProcess::poll()
{
    if (m_child <= 0)
        return State::Lost;
    int status = 0;
    const pid_t ended = ::waitpid(m_child, &status, WNOHANG);
    if (ended == m_child) {
        // A reaped pid may be given to another process, so it is forgotten here.
        m_child = -1;
        m_status = status;
        return State::Ended;
    }
    // An interrupted call says nothing about the child, so it counts as still running.
    if (ended < 0 && errno != EINTR) {
        m_child = -1;
        return State::Lost;
    }
    return State::Running;
}

std::optional<int> SpawnedProcess::kill()
{
    if (m_child <= 0)
        return std::nullopt;
    const pid_t child = m_child;
    m_child = -1;
    ::kill(m_ownGroup ? -child : child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return std::nullopt;
    }
    m_status = status;
    return status;
}

}   // namespace veltrana

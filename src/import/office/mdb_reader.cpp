/*
 * Reads an Access database by having a separate helper program parse it and collecting what that
 * program writes to a pipe. The two ways in, a file and bytes in memory, check header and size
 * first and then meet in runHelper(), which starts the child, waits for its output in short steps
 * and feeds it to MdbMessageDecoder. The outcome is decided only after the pipe is closed and the
 * child has been waited for: the decoder's result counts when the stream reached Done and the exit
 * status is 0. Otherwise the error depends on how the run ended and on whether the helper ever
 * said Hello.
 */
#include "import/office/mdb_reader.h"

#include "import/office/mdb_messages.h"
#include "import/office/reader_support.h"
#include "import/office/spawned_process.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VELTRANA_MDB_READER_RELATIVE_DIR
// Taken from the folder of the running executable, not from the working directory; the build can
// define another one.
#define VELTRANA_MDB_READER_RELATIVE_DIR "../libexec/veltrana"
#endif

namespace veltrana {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t JetPageSize3 = 2048;
constexpr std::size_t JetPageSize4 = 4096;
// 2052 bytes: how much of a file is read for the header check, and the least size that passes it.
constexpr std::size_t HeaderSize = JetPageSize3 + 4;
// How long a waiting reader goes without looking at the stop flag.
constexpr std::chrono::milliseconds StopPollInterval { 50 };
// How long a helper that has closed its output may take to end.
constexpr std::chrono::milliseconds ExitGrace { 5'000 };

// The header every Jet and ACE database starts with; the helper is only given files that carry it
// and whose size is a whole number of pages.
bool checkHeader(std::span<const std::uint8_t> head, std::uint64_t fileSize, std::string &detail)
{
    static constexpr char Jet[] = "Standard Jet DB";
    static constexpr char Ace[] = "Standard ACE DB";
    if (fileSize == 0) {
        detail = "the file is empty";
        return false;
    }
    // The 24 bytes asked for cover the name (bytes 4 to 18) and the version field (bytes 20 to 23)
    // read below. The head is tested apart from the file size because reading it may have stopped
    // early.
    if (fileSize < HeaderSize || head.size() < 0x18 || head[0] != 0 || head[1] != 1 || head[2] != 0
            || head[3] != 0
            || (std::memcmp(head.data() + 4, Jet, 15) != 0
                    && std::memcmp(head.data() + 4, Ace, 15) != 0)) {
        detail = "not an Access database";
        return false;
    }
    const std::uint32_t version = readU32(head.data() + 0x14);
    const std::size_t pageSize = version == 0 ? JetPageSize3 : JetPageSize4;
    if (version > 0x05 && version != 0x0103) {
        detail = "unknown database version " + std::to_string(version);
        return false;
    }
    // At least three whole pages: 6144 bytes for version 0, 12288 for the others. A file of 10000
    // bytes with 4096-byte pages leaves a remainder of 1808 and is refused.
    if (fileSize % pageSize != 0 || fileSize < 3 * pageSize) {
        detail = "the database is cut short";
        return false;
    }
    return true;
}

bool isProgram(const std::filesystem::path &path)
{
    struct stat info = {};
    // The regular-file test is needed because directories usually carry the execute permission
    // too. stat() follows symbolic links, so a link to a program counts.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
            && ::access(path.c_str(), X_OK) == 0;
}

// Closes a descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) { }
    // Two owners would close the same number twice, and the second close could hit a descriptor
    // opened in between.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    // Closes the old descriptor before taking the new one, so it must not be given the one it
    // already holds.
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// What the reader tells the helper: the limits and the memory cap (a gigabyte beside sixteen
// times the database, which no sound database comes near).
std::vector<std::string> helperArguments(const MdbHelper &helper, const ReadLimits &limits,
        std::uint64_t databaseSize, const std::string &database)
{
    // A database of 10 MiB gets 1024 + 160 = 1184 MiB.
    const std::uint64_t memoryCap = (1ull << 30) + databaseSize * 16;
    // The program itself comes first, as the list is handed whole to SpawnedProcess::start(). A
    // negative table limit is passed as 0.
    return { helper.program.string(), "--memory-cap", std::to_string(memoryCap), "--max-tables",
        std::to_string(std::max(0, limits.maxSheets)), "--max-cells",
        std::to_string(limits.maxCellsPerSheet), "--", database };
}

// Starts the helper with the database (when given as a descriptor) on its standard input, its
// standard output into a pipe and its standard error to /dev/null (what libmdb says of a damaged
// file is no message of ours); it inherits no other descriptor of this process.
std::optional<ImportError> startHelper(const MdbHelper &helper,
        const std::vector<std::string> &arguments, int input, const std::filesystem::path &path,
        SpawnedProcess &child, Descriptor &output)
{
    int fds[2];
    // Close-on-exec keeps programs started elsewhere in this process from holding the write end
    // open, which would hide the end of the helper's output.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return makeError(
                ImportErrorKind::Missing, path, std::string("pipe: ") + std::strerror(errno));
    Descriptor readEnd(fds[0]);
    // Closes in this process when the function returns. If it stayed open, read() in runHelper()
    // would not see the end of the output after the helper has exited.
    Descriptor writeEnd(fds[1]);

    SpawnOptions options;
    options.input = input >= 0 ? ChildStream::descriptor(input) : ChildStream::nullDevice();
    options.output = ChildStream::descriptor(writeEnd.get());
    options.error = ChildStream::nullDevice();
    options.closeOtherDescriptors = true;
    options.defaultSignals = true;
    const int result = child.start(arguments, options);
    if (result != 0)
        return makeError(ImportErrorKind::Missing, path,
                "cannot start " + helper.program.string()
                        + ", the program that reads Access databases: " + std::strerror(result));
    // Handed over only after a successful start; on failure both ends close here and output stays
    // empty.
    output.reset(readEnd.release());
    return std::nullopt;
}

// Waits for the helper to end and returns its wait status. A helper that is told to end, or that
// does not end within the grace period, is killed first; none is left a zombie.
int reap(SpawnedProcess &child, bool kill, const ReadLimits &limits)
{
    if (!kill) {
        const Clock::time_point deadline = Clock::now() + ExitGrace;
        // The pause doubles from 200 microseconds up to 20 milliseconds, so a helper that ends at
        // once is noticed at once and a slow one costs little.
        std::chrono::microseconds pause { 200 };
        for (;;) {
            switch (child.poll()) {
            case SpawnedProcess::State::Ended: return child.status();
            // The 0 looks like a normal exit but is not enough for success: runHelper() also
            // requires that the decoder reached Done.
            case SpawnedProcess::State::Lost:
                return 0;   // reaped elsewhere (SIGCHLD ignored): nothing is left to wait for
            case SpawnedProcess::State::Running: break;
            }
            // Leaves the loop for the kill below, so a stop request does not have to sit out the
            // grace period.
            if (limits.stopRequested() || Clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(20'000));
        }
    }
    return child.kill().value_or(0);
}

std::string howItEnded(int status)
{
    // The signal number has a meaning only when the child was ended by a signal; a killed helper
    // gives "ended by signal 9".
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

// Runs the helper on a database, gathering what it sends. The database is the last argument, or
// the helper's standard input when input is a descriptor.
ImportResult runHelper(const MdbHelper &helper, const std::vector<std::string> &arguments,
        int input, const std::filesystem::path &path, const ReadLimits &limits)
{
    // An empty path is what findMdbHelper() returns when it finds no program.
    if (helper.program.empty())
        return makeError(ImportErrorKind::Missing, path,
                std::string("the program that reads Access databases, ") + MdbHelper::ProgramName
                        + ", is not installed");
    SpawnedProcess child;
    Descriptor output;
    if (auto failure = startHelper(helper, arguments, input, path, child, output))
        return *failure;

    enum class Ending { Finished, Stopped, Silent, Broken };
    Ending ending = Ending::Finished;
    MdbMessageDecoder decoder(path, limits);
    std::vector<char> chunk(std::size_t(1) << 16);
    // The silence limit runs from the last bytes received, not from the start, so a long import
    // may go on as long as the helper keeps sending, if only Alive messages.
    Clock::time_point lastHeard = Clock::now();
    for (;;) {
        if (limits.stopRequested()) {
            ending = Ending::Stopped;
            break;
        }
        const auto silentFor
                = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastHeard);
        if (silentFor >= helper.silenceLimit) {
            ending = Ending::Silent;
            break;
        }
        pollfd waiting { output.get(), POLLIN, 0 };
        // Waits for the shorter of the stop interval and the silence still allowed. The extra
        // millisecond takes the wait past the limit: with 20 ms left it waits 21, and the next
        // pass finds the limit reached.
        const auto wait = std::min(StopPollInterval, helper.silenceLimit - silentFor);
        const int ready = ::poll(&waiting, 1, int(wait.count()) + 1);
        if (ready < 0 && errno != EINTR) {
            ending = Ending::Broken;
            break;
        }
        // A timeout or an interruption goes back to the top, where the stop flag and the silence
        // are looked at again. The end of the output wakes poll() as well, and read() then returns
        // 0.
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(output.get(), chunk.data(), chunk.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            break;   // the helper closed its output: it ended
        lastHeard = Clock::now();
        // A chunk may hold several frames or part of one; the decoder keeps the incomplete rest
        // for the next call.
        if (decoder.feed(std::string_view(chunk.data(), std::size_t(got)))
                == MdbMessageDecoder::State::Broken) {
            ending = Ending::Broken;
            break;
        }
    }
    // Closed before waiting for the child, so that a helper still writing gets an error instead of
    // blocking on a full pipe that nobody empties.
    output.reset();
    const int status = reap(child, ending != Ending::Finished, limits);

    switch (ending) {
    case Ending::Stopped: return stoppedError(path);
    case Ending::Silent:
        return makeError(ImportErrorKind::Damaged, path,
                "the database could not be read (reading stopped responding)");
    case Ending::Broken:
    case Ending::Finished: break;
    }
    // Done alone does not suffice: a helper that crashes or exits with an error after sending it
    // is treated as failed. A failure reported in the stream also comes out through takeResult().
    if (decoder.state() == MdbMessageDecoder::State::Done && WIFEXITED(status)
            && WEXITSTATUS(status) == 0)
        return decoder.takeResult();
    if (limits.stopRequested())
        return stoppedError(path);   // ended while it was told to stop
    // Without a Hello the program is to blame and the error is Missing; after one, the same ending
    // is put down to the database and reported as Damaged.
    if (!decoder.helloSeen())
        return makeError(ImportErrorKind::Missing, path,
                helper.program.string()
                        + ", the program that reads Access databases, does not work ("
                        + (ending == Ending::Broken ? decoder.problem() : howItEnded(status))
                        + ")");
    return makeError(ImportErrorKind::Damaged, path,
            "the database could not be read (the reader failed on damaged data: "
                    + (ending == Ending::Broken ? decoder.problem() : howItEnded(status)) + ")");
}

}   // namespace

std::filesystem::path findMdbHelper()
{
    std::vector<std::filesystem::path> candidates;
    std::error_code error;
    // The error_code form does not throw; when the link cannot be read, the two candidates beside
    // the executable are left out.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path folder = self.parent_path();
        candidates.push_back(folder / MdbHelper::ProgramName);
        candidates.push_back(folder / VELTRANA_MDB_READER_RELATIVE_DIR / MdbHelper::ProgramName);
    }
#ifdef VELTRANA_MDB_READER_BUILD_PATH
    candidates.emplace_back(VELTRANA_MDB_READER_BUILD_PATH);
#endif
    // The first match wins, so a helper next to the executable goes before the relative folder and
    // the build path.
    for (const std::filesystem::path &candidate : candidates) {
        // Normalizing works on the text alone: /usr/bin/../libexec/veltrana becomes
        // /usr/libexec/veltrana.
        if (isProgram(candidate))
            return candidate.lexically_normal();
    }
    return {};
}

ImportResult readMdb(
        const std::filesystem::path &path, const ReadLimits &limits, const MdbHelper &helper)
{
    if (limits.stopRequested())
        return stoppedError(path);
    std::uint64_t size = 0;
    std::vector<std::uint8_t> head(HeaderSize);
    {
        // Open only for the checks in this block; the helper is given the path, not this
        // descriptor.
        Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (file.get() < 0)
            return makeError(ImportErrorKind::Missing, path,
                    errno == ENOENT ? "no such file" : std::strerror(errno));
        struct stat info = {};
        // Asks the open descriptor rather than the path, so type and size belong to the very file
        // the header is read from.
        if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
            return makeError(ImportErrorKind::Missing, path, "not a regular file");
        size = std::uint64_t(info.st_size);
        if (size > limits.maxInflatedBytes)
            return makeError(
                    ImportErrorKind::TooLarge, path, "file of " + std::to_string(size) + " bytes");
        std::size_t got = 0;
        // read() may deliver less than asked for, so it is repeated until the head is full, the
        // file ends or an error occurs.
        while (got < head.size()) {
            const ssize_t count = ::read(file.get(), head.data() + got, head.size() - got);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            got += std::size_t(count);
        }
        // Cuts off the zeros the buffer was filled with, so checkHeader() judges only bytes that
        // were read.
        head.resize(got);
    }
    std::string detail;
    if (!checkHeader(head, size, detail))
        return makeError(ImportErrorKind::Damaged, path, detail);
    // With -1 as input the helper's standard input is the null device.
    return runHelper(
            helper, helperArguments(helper, limits, size, path.string()), -1, path, limits);
}

ImportResult readMdbData(std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        const ReadLimits &limits, const MdbHelper &helper)
{
    if (limits.stopRequested())
        return stoppedError(path);
    std::string detail;
    if (!checkHeader(bytes, bytes.size(), detail))
        return makeError(ImportErrorKind::Damaged, path, detail);
    // Tested after the header here, so oversized bytes that are no database are reported as
    // Damaged; readMdb() tests the size first.
    if (bytes.size() > limits.maxInflatedBytes)
        return makeError(ImportErrorKind::TooLarge, path,
                "database of " + std::to_string(bytes.size()) + " bytes");
    // The helper reads the bytes from an anonymous file on its standard input.
    Descriptor input(::memfd_create("veltrana-mdb", MFD_CLOEXEC));
    if (input.get() < 0)
        return makeError(ImportErrorKind::TooLarge, path,
                std::string("memfd_create: ") + std::strerror(errno));
    const std::string_view contents(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    // Writing leaves the file offset at the end, and the helper shares that offset. Without the
    // rewind that follows it would find nothing to read.
    if (!writeAll(input.get(), contents))
        return makeError(ImportErrorKind::TooLarge, path,
                std::string("cannot hold the database: ") + std::strerror(errno));
    ::lseek(input.get(), 0, SEEK_SET);
    // The descriptor stays open throughout, as runHelper() returns only after the child has been
    // dealt with.
    return runHelper(
            helper, helperArguments(helper, limits, bytes.size(), "-"), input.get(), path, limits);
}

ImportResult readMdb(const std::filesystem::path &path, const ReadLimits &limits)
{
    // The helper is looked up on each call. If none is found, that is reported only after the
    // header check, so a damaged file is still called damaged.
    return readMdb(path, limits, MdbHelper { findMdbHelper() });
}

ImportResult readMdbData(std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        const ReadLimits &limits)
{
    return readMdbData(bytes, path, limits, MdbHelper { findMdbHelper() });
}

}   // namespace veltrana

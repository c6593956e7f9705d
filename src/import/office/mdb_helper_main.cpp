// veltrana-mdb-reader: reads the user tables of an Access database with libmdb and writes them to
// standard output as the messages of mdb_messages.h.
//
//   veltrana-mdb-reader [--memory-cap BYTES] [--max-tables N] [--max-cells N] [--] DATABASE
//
// DATABASE "-" is read from standard input. libmdb trusts the file: a damaged property list or
// page chain can make it loop for ever, allocate without end or read outside its buffers. So the
// Access reader runs it in this program of its own, under a memory cap (0: none), and ends it when
// it falls silent; whatever happens here, the program that reads the database is unharmed.
//
// libmdb tells of what it finds odd in a file on standard error, and of some things on standard
// output: a damaged database of a hundred kilobytes can make it write hundreds of megabytes. Its
// words are counted and dropped here; a flood of them ends the reading with a Failure (Damaged),
// as the database is damaged beyond reading.
//
// Exit status: 0 once Done is written (a database that cannot be read is reported in a Failure
// message), 2 for a wrong command line, 3 when standard output cannot be written.

#include "import/office/mdb_messages.h"
#include "import/office/mdb_tables.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VELTRANA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRANA_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

using namespace veltrana;

constexpr char Usage[]
        = "usage: veltrana-mdb-reader [--memory-cap BYTES] [--max-tables N] [--max-cells N]\n"
          "                           [--] DATABASE\n"
          "Writes the user tables of an Access database (DATABASE - for standard input) to "
          "standard\n"
          "output for Veltrana's Access reader.\n";
constexpr std::size_t FlushSize = 1 << 16;
// The reader takes a helper that stays silent for long for hung: what has been read goes out at
// least this often, and a large file is read in pieces with an Alive message after each.
constexpr std::chrono::milliseconds FlushInterval { 1000 };
constexpr std::size_t ReadPieceSize = 16 << 20;
constexpr int OutputFailed = 3;
// More than this from libmdb means a damaged database, not a few odd records.
constexpr std::size_t LibraryNoiseLimit = std::size_t(1) << 20;

using Clock = std::chrono::steady_clock;

// Sends the messages to standard output in blocks.
class OutputSink : public MdbTableSink
{
public:
    MdbMessageEncoder &encoder() { return m_encoder; }

    // Tells the reader this program is still at work, when it has not heard from it for a while.
    void keepAlive()
    {
        if (Clock::now() - m_lastFlush < FlushInterval)
            return;
        m_encoder.alive();
        flush();
    }

    void table(std::string_view name, std::span<const MdbField> columns) override
    {
        m_encoder.table(name, columns);
        flushIfFull();
    }
    bool row(std::span<const std::string_view> cells) override
    {
        if (!m_encoder.row(cells))
            return false;
        flushIfFull();
        return true;
    }
    void tableEnd() override { m_encoder.tableEnd(); }
    void skipped(std::string_view name) override { m_encoder.skipped(name); }

    void flush()
    {
        if (!sendToReader(m_encoder))
            std::_Exit(OutputFailed);   // the reader is gone
        m_lastFlush = Clock::now();
    }

private:
    void flushIfFull()
    {
        if (m_encoder.buffer().size() >= FlushSize || Clock::now() - m_lastFlush >= FlushInterval)
            flush();
    }

    MdbMessageEncoder m_encoder;
    Clock::time_point m_lastFlush = Clock::now();
};

// libmdb's standard streams. It writes with the C library's functions, which look up stdout and
// stderr when they are called; a stream of our own in their place takes what it writes.
class LibraryNoise
{
public:
    // Once the noise passes the limit, the sink's reader is told that the database is damaged and
    // this program ends.
    static void silence(OutputSink &sink)
    {
        s_sink = &sink;
        cookie_io_functions_t functions {};
        functions.write = &LibraryNoise::write;
        FILE *noise = ::fopencookie(nullptr, "w", functions);
        if (!noise)
            return;   // the reader's standard error is /dev/null: the words are lost there
        std::setvbuf(noise, nullptr, _IOFBF, std::size_t(1) << 16);
        stdout = noise;
        stderr = noise;
    }

private:
    static ssize_t write(void *, const char *, std::size_t size)
    {
        s_bytes += size;
        if (s_bytes > LibraryNoiseLimit && s_sink) {
            OutputSink &sink = *std::exchange(s_sink, nullptr);
            sink.encoder().failure(ImportErrorKind::Damaged,
                    "the database is damaged: the reading library reported more than "
                            + std::to_string(LibraryNoiseLimit >> 20) + " MB of problems");
            sink.encoder().done();
            sink.flush();
            std::_Exit(0);
        }
        return ssize_t(size);
    }

    static inline OutputSink *s_sink = nullptr;
    static inline std::size_t s_bytes = 0;
};

struct Options
{
    std::uint64_t memoryCap = 0;
    ReadLimits limits;
    std::string database;
};

template <typename Number>
bool parseNumber(const char *text, Number &value)
{
    const char *end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

bool parseOptions(int argc, char **argv, Options &options)
{
    int at = 1;
    for (; at < argc; ++at) {
        const std::string_view option = argv[at];
        if (option == "--") {
            ++at;
            break;
        }
        if (!option.starts_with("--"))
            break;
        if (at + 1 >= argc)
            return false;
        const char *value = argv[++at];
        bool ok = false;
        if (option == "--memory-cap")
            ok = parseNumber(value, options.memoryCap);
        else if (option == "--max-tables")
            ok = parseNumber(value, options.limits.maxSheets) && options.limits.maxSheets >= 0;
        else if (option == "--max-cells")
            ok = parseNumber(value, options.limits.maxCellsPerSheet);
        if (!ok)
            return false;
    }
    if (at + 1 != argc)
        return false;
    options.database = argv[at];
    return !options.database.empty();
}

// A runaway allocation ends this program, not the machine. AddressSanitizer reserves terabytes
// of address space for itself, so there the cap is left out.
void capMemory(std::uint64_t bytes)
{
#if !defined(VELTRANA_ADDRESS_SANITIZER)
    if (bytes == 0)
        return;
    rlimit memory {};
    if (::getrlimit(RLIMIT_AS, &memory) != 0)
        return;
    const rlim_t cap = memory.rlim_max == RLIM_INFINITY ? rlim_t(bytes)
                                                        : std::min(rlim_t(bytes), memory.rlim_max);
    memory.rlim_cur = cap;
    memory.rlim_max = cap;
    ::setrlimit(RLIMIT_AS, &memory);
#else
    (void)bytes;
#endif
}

bool readDatabase(const std::string &name, std::vector<std::uint8_t> &bytes, std::string &detail,
        OutputSink &sink)
{
    const bool standardInput = name == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        detail = std::strerror(errno);
        return false;
    }
    // One byte more than the file holds, so that the end is seen without growing the buffer.
    struct stat info = {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bytes.resize(regular ? std::size_t(info.st_size) + 1 : std::size_t(1) << 16);
    std::size_t size = 0;
    bool ok = true;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(bytes.size() * 2);
        sink.keepAlive();
        const ssize_t count
                = ::read(fd, bytes.data() + size, std::min(bytes.size() - size, ReadPieceSize));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            detail = std::strerror(errno);
            ok = false;
            break;
        }
        if (count == 0)
            break;
        size += std::size_t(count);
    }
    if (!standardInput)
        ::close(fd);
    bytes.resize(size);
    return ok;
}

}   // namespace

int main(int argc, char **argv)
{
#ifdef __linux__
    // Should the thread that started this program end first, this program ends too.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    capMemory(options.memoryCap);

    OutputSink sink;
    LibraryNoise::silence(sink);
    sink.encoder().hello();
    sink.flush();
    std::vector<std::uint8_t> database;
    std::string detail;
    if (!readDatabase(options.database, database, detail, sink))
        sink.encoder().failure(ImportErrorKind::Missing, "cannot read the database: " + detail);
    else if (const auto failure = readMdbTables(database, options.limits, sink))
        sink.encoder().failure(failure->kind, failure->detail);
    sink.encoder().done();
    sink.flush();
    return 0;
}

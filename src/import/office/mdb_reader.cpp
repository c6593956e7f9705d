#include "import/office/mdb_reader.h"

#include "import/office/doc_text.h"
#include "import/office/number_format.h"
#include "workspace/text_rules.h"

#include <mdbtools.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

namespace veltrana {

using namespace office;

namespace {

constexpr std::size_t JetPageSize3 = 2048;
constexpr std::size_t JetPageSize4 = 4096;
constexpr std::size_t ValueBufferSize = 16384;   // libmdb's default bind size

struct HandleCloser
{
    void operator()(MdbHandle *handle) const { mdb_close(handle); }
};
struct TableFreer
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

// The header every Jet and ACE database starts with; libmdb is only given files that carry it
// and whose size is a whole number of pages.
bool checkHeader(std::span<const std::uint8_t> bytes, std::string &detail)
{
    static constexpr char Jet[] = "Standard Jet DB";
    static constexpr char Ace[] = "Standard ACE DB";
    if (bytes.size() < JetPageSize3 + 4 || bytes[0] != 0 || bytes[1] != 1 || bytes[2] != 0
            || bytes[3] != 0
            || (std::memcmp(bytes.data() + 4, Jet, 15) != 0
                    && std::memcmp(bytes.data() + 4, Ace, 15) != 0)) {
        detail = "not an Access database";
        return false;
    }
    const std::uint32_t version = readU32(bytes.data() + 0x14);
    const std::size_t pageSize = version == 0 ? JetPageSize3 : JetPageSize4;
    if (version > 0x05 && version != 0x0103) {
        detail = "unknown database version " + std::to_string(version);
        return false;
    }
    if (bytes.size() % pageSize != 0 || bytes.size() < 3 * pageSize) {
        detail = "the database is cut short";
        return false;
    }
    return true;
}

// Jet 3 stores text in the code page of the machine that wrote it: read it as Chinese (GB18030
// holds GBK). Later versions store UTF-16, read with surrogate pairs (libmdb's UCS-2 turns
// characters beyond the basic plane, such as emoji, into question marks).
void useTextDecoders(MdbHandle *mdb)
{
    const char *encoding = IS_JET3(mdb) ? "GB18030" : "UTF-16LE";
    iconv_t in = iconv_open("UTF-8", encoding);
    iconv_t out = iconv_open(encoding, "UTF-8");
    if (in == iconv_t(-1) || out == iconv_t(-1)) {
        if (in != iconv_t(-1))
            iconv_close(in);
        if (out != iconv_t(-1))
            iconv_close(out);
        return;
    }
    mdb_iconv_close(mdb);
    mdb->iconv_in = in;
    mdb->iconv_out = out;
}

std::string numberText(std::string_view stored)
{
    std::string normal(stored);
    if (normal.find('.') == std::string::npos)
        std::replace(normal.begin(), normal.end(), ',', '.');
    double value = 0;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (error != std::errc() || end != normal.data() + normal.size())
        return std::string(stored);
    std::string out;
    appendGeneralNumber(value, out);
    return out;
}

std::string cellText(int type, std::string_view stored)
{
    switch (type) {
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_MONEY:
    case MDB_NUMERIC:
        return numberText(trimWhiteSpace(stored));
    case MDB_DATETIME: {
        std::string text(trimWhiteSpace(stored));
        constexpr std::string_view Midnight = " 0:00:00";
        if (text.size() > Midnight.size()
                && std::string_view(text).substr(text.size() - Midnight.size()) == Midnight)
            text.resize(text.size() - Midnight.size());
        return text;
    }
    default:
        return std::string(trimWhiteSpace(stored));
    }
}

// libmdb keeps no global state of its own beyond what it allocates per handle, but its date
// formatting goes through the C library; one database at a time keeps it simple.
std::mutex &libraryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Where the reading loop puts what it reads: a book in this process, or a pipe to the parent.
class MdbSink
{
public:
    virtual ~MdbSink() = default;
    virtual void beginTable(const std::string &name) = 0;
    virtual void row(std::vector<Text> &&cells) = 0;
    virtual void endTable() = 0;
    virtual void skipped(const std::string &name) = 0;
};

class BookSink : public MdbSink
{
public:
    ImportedBook book;
    void beginTable(const std::string &name) override
    {
        m_name = name;
        m_rows.clear();
    }
    void row(std::vector<Text> &&cells) override { m_rows.push_back(std::move(cells)); }
    void endTable() override
    {
        ImportedSheet sheet;
        sheet.name = m_name;
        sheet.table = tableFromRows(std::move(m_rows));
        book.sheets.push_back(std::move(sheet));
    }
    void skipped(const std::string &name) override { book.skippedSheets.push_back(name); }

private:
    std::string m_name;
    std::vector<std::vector<Text>> m_rows;
};

std::optional<ImportError> readWithLibrary(std::span<const std::uint8_t> bytes,
        const std::filesystem::path &path, const ReadLimits &limits, MdbSink &sink)
{
    std::lock_guard lock(libraryMutex());
    std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());   // libmdb wants a mutable buffer
    std::unique_ptr<MdbHandle, HandleCloser> mdb(
            mdb_open_buffer(buffer.data(), buffer.size(), MDB_NOFLAGS));
    if (!mdb)
        return makeError(ImportErrorKind::Damaged, path, "cannot open the database");
    useTextDecoders(mdb.get());
    mdb_set_date_fmt(mdb.get(), "%Y/%-m/%-d %-H:%M:%S");
    mdb_set_shortdate_fmt(mdb.get(), "%Y/%-m/%-d");
    mdb_set_bind_size(mdb.get(), ValueBufferSize);

    GPtrArray *catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog)
        return makeError(ImportErrorKind::Damaged, path, "cannot read the table list");

    int tablesRead = 0;
    for (guint entryIndex = 0; entryIndex < catalog->len; ++entryIndex) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, entryIndex));
        if (!entry || entry->object_type != MDB_TABLE || !mdb_is_user_table(entry))
            continue;
        const std::string name(entry->object_name,
                strnlen(entry->object_name, sizeof entry->object_name));
        if (tablesRead >= limits.maxSheets) {
            sink.skipped(name);
            continue;
        }
        std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get()))
            return makeError(ImportErrorKind::Damaged, path, "cannot read table \"" + name + "\"");
        const unsigned columnCount = table->num_cols;
        if (columnCount > unsigned(ReadLimits::SheetColumns) || !table->columns
                || table->columns->len < columnCount)
            return makeError(ImportErrorKind::Damaged, path, "bad columns in table \"" + name + "\"");

        std::vector<std::vector<char>> values(columnCount, std::vector<char>(ValueBufferSize + 1));
        std::vector<int> lengths(columnCount, 0);
        std::vector<int> types(columnCount, 0);
        std::vector<Text> header;
        for (unsigned column = 0; column < columnCount; ++column) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, column));
            types[column] = col->col_type;
            header.emplace_back(trimWhiteSpace(std::string_view(col->name, strnlen(col->name, sizeof col->name))));
            if (col->col_type != MDB_OLE && col->col_type != MDB_BINARY)
                mdb_bind_column(table.get(), int(column) + 1, values[column].data(), &lengths[column]);
        }
        mdb_rewind_table(table.get());

        sink.beginTable(name);
        sink.row(std::move(header));
        std::uint64_t rowCount = 1;
        while (mdb_fetch_row(table.get())) {
            if ((rowCount + 1) * std::max(1u, columnCount) > limits.maxCellsPerSheet
                    || rowCount >= std::uint64_t(ReadLimits::SheetRows))
                return makeError(ImportErrorKind::TooLarge, path,
                        "table \"" + name + "\" has more rows than a sheet can hold");
            std::vector<Text> row;
            row.reserve(columnCount);
            for (unsigned column = 0; column < columnCount; ++column) {
                if (types[column] == MDB_OLE || types[column] == MDB_BINARY) {
                    row.emplace_back();
                    continue;
                }
                const int length = std::clamp(lengths[column], 0, int(ValueBufferSize));
                row.emplace_back(cellText(types[column],
                        std::string_view(values[column].data(), std::size_t(length))));
                lengths[column] = 0;
            }
            sink.row(std::move(row));
            ++rowCount;
        }
        sink.endTable();
        ++tablesRead;
    }
    return std::nullopt;
}

// ---- reading in a child process ----
//
// libmdb trusts the file: a damaged property list or page chain can make it loop forever,
// allocate without end or read outside its buffers. So the library runs in a child process that
// sends what it reads through a pipe; a child that dies, or stays silent too long, means a
// damaged database, and this process is unharmed.

constexpr int SilenceLimitMilliseconds = 30'000;

#if defined(__SANITIZE_ADDRESS__)
#define VELTRANA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRANA_ADDRESS_SANITIZER 1
#endif
#endif

enum MessageType : std::uint8_t { MsgTable = 'T', MsgRow = 'R', MsgEnd = 'E', MsgSkipped = 'S',
    MsgError = 'X', MsgDone = 'D' };

class PipeSink : public MdbSink
{
public:
    explicit PipeSink(int fd) : m_fd(fd) { }
    void beginTable(const std::string &name) override { message(MsgTable, { name }); }
    void row(std::vector<Text> &&cells) override
    {
        m_buffer.push_back(char(MsgRow));
        appendU32(std::uint32_t(cells.size()));
        for (const Text &cell : cells)
            appendString(cell.view());
        flushIfFull();
    }
    void endTable() override { message(MsgEnd, {}); }
    void skipped(const std::string &name) override { message(MsgSkipped, { name }); }
    void error(const ImportError &failure)
    {
        message(MsgError, { std::string(1, char(failure.kind)), failure.detail });
    }
    void done()
    {
        message(MsgDone, {});
        flush();
    }

private:
    void message(MessageType type, std::vector<std::string> fields)
    {
        m_buffer.push_back(char(type));
        for (const std::string &field : fields)
            appendString(field);
        flushIfFull();
    }
    void appendU32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_buffer.push_back(char(value >> (8 * i)));
    }
    void appendString(std::string_view text)
    {
        appendU32(std::uint32_t(text.size()));
        m_buffer.append(text);
    }
    void flushIfFull()
    {
        if (m_buffer.size() >= 1 << 16)
            flush();
    }
    void flush()
    {
        std::size_t done = 0;
        while (done < m_buffer.size()) {
            const ssize_t written = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                _exit(3);
            done += std::size_t(written);
        }
        m_buffer.clear();
    }

    int m_fd;
    std::string m_buffer;
};

// Reads the child's messages back into a book.
class MessageReader
{
public:
    explicit MessageReader(std::string_view data) : m_data(data) { }

    bool read(ImportedBook &book, std::optional<ImportError> &failure, const std::filesystem::path &path)
    {
        BookSink sink;
        while (m_position < m_data.size()) {
            const auto type = MessageType(m_data[m_position++]);
            std::string first, second;
            switch (type) {
            case MsgTable:
                if (!readString(first))
                    return false;
                sink.beginTable(first);
                break;
            case MsgRow: {
                std::uint32_t count = 0;
                if (!readU32(count) || count > std::uint32_t(ReadLimits::SheetColumns))
                    return false;
                std::vector<Text> cells;
                cells.reserve(count);
                for (std::uint32_t i = 0; i < count; ++i) {
                    if (!readString(first))
                        return false;
                    cells.emplace_back(first);
                }
                sink.row(std::move(cells));
                break;
            }
            case MsgEnd: sink.endTable(); break;
            case MsgSkipped:
                if (!readString(first))
                    return false;
                sink.skipped(first);
                break;
            case MsgError:
                if (!readString(first) || !readString(second) || first.size() != 1)
                    return false;
                failure = makeError(ImportErrorKind(first[0]), path, second);
                return true;
            case MsgDone:
                book = std::move(sink.book);
                return true;
            default:
                return false;
            }
        }
        return false;   // the child ended without saying it was done
    }

private:
    bool readU32(std::uint32_t &value)
    {
        if (m_data.size() - m_position < 4)
            return false;
        value = readU32At(m_position);
        m_position += 4;
        return true;
    }
    std::uint32_t readU32At(std::size_t position) const
    {
        return office::readU32(reinterpret_cast<const std::uint8_t *>(m_data.data() + position));
    }
    bool readString(std::string &text)
    {
        std::uint32_t size = 0;
        if (!readU32(size) || m_data.size() - m_position < size)
            return false;
        text.assign(m_data.substr(m_position, size));
        m_position += size;
        return true;
    }

    std::string_view m_data;
    std::size_t m_position = 0;
};

ImportResult readInChildProcess(std::span<const std::uint8_t> bytes,
        const std::filesystem::path &path, const ReadLimits &limits)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return makeError(ImportErrorKind::Damaged, path, std::string("pipe: ") + std::strerror(errno));
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return makeError(ImportErrorKind::Damaged, path, std::string("fork: ") + std::strerror(errno));
    }
    if (child == 0) {
        ::close(fds[0]);
#if !defined(VELTRANA_ADDRESS_SANITIZER)
        // A runaway allocation ends the child, not the machine.
        const rlim_t cap = rlim_t(1ull << 30) + rlim_t(bytes.size()) * 16;
        const rlimit memory { cap, cap };
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        PipeSink sink(fds[1]);
        if (const auto failure = readWithLibrary(bytes, path, limits, sink))
            sink.error(*failure);
        sink.done();
        _exit(0);
    }
    ::close(fds[1]);
    std::string received;
    bool silent = false;
    char chunk[1 << 16];
    for (;;) {
        pollfd waiting { fds[0], POLLIN, 0 };
        const int ready = ::poll(&waiting, 1, SilenceLimitMilliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            silent = true;
            break;
        }
        const ssize_t got = ::read(fds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        received.append(chunk, std::size_t(got));
    }
    ::close(fds[0]);
    if (silent)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }

    ImportedBook book;
    std::optional<ImportError> failure;
    if (!silent && MessageReader(received).read(book, failure, path)) {
        if (failure)
            return *failure;
        return book;
    }
    return makeError(ImportErrorKind::Damaged, path,
            silent ? "the database could not be read (reading stopped responding)"
                   : "the database could not be read (the reader failed on damaged data)");
}

} // namespace

ImportResult readMdbData(std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        const ReadLimits &limits)
{
    if (bytes.empty())
        return makeError(ImportErrorKind::Damaged, path, "the file is empty");
    std::string detail;
    if (!checkHeader(bytes, detail))
        return makeError(ImportErrorKind::Damaged, path, detail);
    return readInChildProcess(bytes, path, limits);
}

ImportResult readMdb(const std::filesystem::path &path, const ReadLimits &limits)
{
    return readFileWith(path, limits,
            [&](std::span<const std::uint8_t> bytes) { return readMdbData(bytes, path, limits); });
}

} // namespace veltrana

/*
 * Checks reading Access databases end to end: real samples, samples with bytes replaced, and
 * header-only files handed to a fake helper that acts by file name. readMdb() first looks at the
 * file itself, then starts a helper process and collects the tables it sends. The tests cover the
 * values shown, the limits, and what becomes of a helper that crashes, floods, hangs or is
 * stopped. Several of them also require that no child process is left over, so they count the
 * children of the whole test process and must first join the threads that read.
 */
#include "import/office/mdb_reader.h"

#include "import/import_driver.h"

#include "test_doc_fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace veltrana {
namespace {

using namespace veltrana::testing;
using namespace std::chrono_literals;

TEST(MdbReader, SampleDatabases)
{
    struct Case
    {
        const char *file;
        std::vector<std::string> tables;
        int rows;
        int columns;
        std::vector<std::tuple<int, int, std::string>> someCells;
    };
    // The names of all tables are compared, but size and cells are looked at in the first table
    // alone. The row count includes the field names, so 3 means two records.
    const std::vector<Case> cases = {
        // Access 97 (Jet 3): field names in row 0, then the records; dates and numbers as shown.
        { "mdb/testV1997.mdb", { "Table1", "Table2", "Table3", "Table4" }, 3, 9,
                { { 0, 0, "A" }, { 0, 8, "I" }, { 1, 0, "a" }, { 1, 6, "1981/12/12" },
                        { 2, 1, "hijklmnop" }, { 2, 4, "333333333" }, { 2, 5, "444.555" },
                        { 2, 7, "3.5" } } },
        // Access 2003 with compressed Unicode text.
        { "mdb/testUnicodeCompV2003.mdb", { "Table" }, 9, 2,
                { { 0, 1, "Unicode" }, { 2, 1, "ääkkösiä" }, { 3, 1, "Мир" },
                        { 5, 1, "漢字仮名交じり文" } } },
        // Access 2010: characters beyond the basic plane survive.
        { "mdb/testEmoticonsV2010.accdb", { "data" }, 81, 2,
                { { 0, 0, "key" }, { 1, 0, "128512" },
                        { 1, 1,
                                "a\xF0\x9F\x98\x80"
                                "a" } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const ImportResult result = readMdb(sample(c.file));
        const ImportedBook &database = book(result);
        ASSERT_EQ(database.sheets.size(), c.tables.size());
        for (std::size_t i = 0; i < c.tables.size(); ++i)
            EXPECT_EQ(database.sheets[i].name, c.tables[i]);
        const Table &table = database.sheets[0].table;
        EXPECT_EQ(table.rowCount(), c.rows);
        EXPECT_EQ(table.columnCount(), c.columns);
        for (const auto &[row, column, text] : c.someCells)
            EXPECT_EQ(table.cellText(row, column), text) << row << "," << column;
    }
}

TEST(MdbReader, TablesBeyondTheLimitAreSkippedAndEmptyTablesKeepTheirFieldNames)
{
    ReadLimits limits;
    limits.maxSheets = 2;
    const ImportResult result = readMdb(sample("mdb/testV1997.mdb"), limits);
    ASSERT_EQ(book(result).sheets.size(), 2u);
    EXPECT_EQ(book(result).skippedSheets, (std::vector<std::string> { "Table3", "Table4" }));
    const Table &wide = book(result).sheets[1].table;
    EXPECT_EQ(wide.rowCount(), 1);
    // The second table has no records, so its single row is the field names; the last of the 89
    // columns has index 88.
    EXPECT_EQ(wide.columnCount(), 89);
    EXPECT_EQ(wide.cellText(0, 88), "column89");
}

TEST(MdbReader, DamagedFilesAreRefusedBeforeTheLibrarySeesThem)
{
    TemporaryFolder folder;
    // The cuts run from an empty file to one that lacks just its last 1000 bytes. The last has an
    // intact beginning, so a look at the header alone would not catch it.
    const Bytes whole = readBytes(sample("mdb/testUnicodeCompV2003.mdb"));
    for (const std::size_t size :
            { std::size_t(0), std::size_t(100), std::size_t(4096), whole.size() - 1000 }) {
        SCOPED_TRACE(size);
        const auto cut = folder.write(
                "cut.mdb", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
        EXPECT_EQ(error(readMdb(cut)).kind, ImportErrorKind::Damaged);
    }
    // Long enough to be a database but without the header of one. A path that does not exist is a
    // different error, Missing, not Damaged.
    const auto garbage = folder.write("garbage.mdb", std::string(8192, 'x'));
    EXPECT_EQ(error(readMdb(garbage)).kind, ImportErrorKind::Damaged);
    EXPECT_EQ(error(readMdb(folder.file("missing.mdb"))).kind, ImportErrorKind::Missing);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. The second test is
// nested because a compiler without __has_feature could not parse the call in the same condition.
#define VELTRANA_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRANA_TEST_UNDER_ASAN 1
#endif
#endif

TEST(MdbReader, DamageThatMakesTheLibraryRunAwayIsReportedNotSuffered)
{
#if defined(VELTRANA_TEST_UNDER_ASAN)
    GTEST_SKIP() << "the reading child has no memory cap under AddressSanitizer";
#endif
    // A broken property list in the catalog makes libmdb allocate without end.
    Bytes bytes = readBytes(sample("mdb/testV1997.mdb"));
    // The edits below use fixed offsets, which fit this exact file alone. Asserting the size stops
    // the test if the sample is ever replaced.
    ASSERT_EQ(bytes.size(), 118784u);
    // The byte values with a leading zero are octal: 064 is 52, not 64.
    bytes[12326] = 064;
    const std::uint8_t length[] = { 0371, 0377, 0373, 0355 };
    std::copy(std::begin(length), std::end(length), bytes.begin() + 55641);
    bytes[96269] = 065;
    std::fill(bytes.begin() + 61216, bytes.begin() + 61458, 0);
    std::fill(bytes.begin() + 62399, bytes.begin() + 62620, 0);
    TemporaryFolder folder;
    const ImportError failure = error(readMdb(folder.write("runaway.mdb", bytes)));
    EXPECT_EQ(failure.kind, ImportErrorKind::Damaged);
    // And the process is still fine to read a sound database.
    EXPECT_EQ(book(readMdb(sample("mdb/testV1997.mdb"))).sheets.size(), 4u);
}

// The sample Access 97 database with some bytes replaced.
Bytes patchedSample(const std::vector<std::pair<std::size_t, Bytes>> &patches)
{
    // Patches overwrite in place, so the file keeps its length and offsets stay valid from one
    // patch to the next. Each must lie within the sample, and where two overlap the later one
    // wins.
    Bytes bytes = readBytes(sample("mdb/testV1997.mdb"));
    for (const auto &[offset, replacement] : patches)
        std::copy(replacement.begin(), replacement.end(), bytes.begin() + std::ptrdiff_t(offset));
    return bytes;
}

// Copies the string byte for byte without any conversion, so "\xE9" stays the single byte E9. That
// is what a test of code pages needs.
Bytes latin(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

// Where the sample keeps the texts and dates of Table1's second record (abcdefg, hijklmnop,
// 1974/9/21) and the date of its first (1981/12/12).
constexpr std::size_t SecondRecordA = 65474;
// The two texts lie side by side: the first has seven bytes, and 65474 + 7 is 65481. A replacement
// that is one byte too long would run into its neighbour.
constexpr std::size_t SecondRecordB = 65481;
// A date is stored as a double, so a patch here replaces eight bytes, 65458 to 65465, and ends
// before the texts begin.
constexpr std::size_t SecondRecordDate = 65458;
constexpr std::size_t FirstRecordDate = 65512;

TEST(MdbReader, Jet3TextIsReadInTheCodePageItIsWrittenIn)
{
    struct Case
    {
        const char *name;
        std::string a;   // seven bytes
        std::string b;   // nine bytes
        std::string shownA;
        std::string shownB;
    };
    // Each text is filled up to the exact length of the one it replaces, with a blank at the end
    // where needed, and the shown text comes without that blank. In the Chinese case "\xB1\xED" is
    // one character of two bytes, so seven bytes give four characters.
    const Case cases[] = {
        { "Western", "Caf\xE9 au",
                "Montr\xE9"
                "al ",
                "Café au", "Montréal" },
        { "Chinese",
                "\xB1\xED"
                "1\xBF\xCD\xBB\xA7",
                "\xC3\xFB\xB3\xC6\xB5\xD8\xD6\xB7 ", "表1客户", "名称地址" },
        { "Ascii", "abcdefg", "hijklmnop", "abcdefg", "hijklmnop" },
    };
    TemporaryFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The patches change the text but not the lengths recorded around it. A shorter text would
        // leave old bytes at its end, and a longer one would overwrite what follows.
        ASSERT_EQ(c.a.size(), 7u);
        ASSERT_EQ(c.b.size(), 9u);
        const auto path = folder.write(std::string(c.name) + ".mdb",
                patchedSample({ { SecondRecordA, latin(c.a) }, { SecondRecordB, latin(c.b) } }));
        const ImportResult result = readMdb(path);
        const Table &table = book(result).sheets.at(0).table;
        EXPECT_EQ(table.cellText(2, 0), c.shownA);
        EXPECT_EQ(table.cellText(2, 1), c.shownB);
        // The field name was not patched and is plain ASCII, so it must read the same whichever
        // code page is picked.
        EXPECT_EQ(table.cellText(0, 0), "A");
    }
}

TEST(MdbReader, DatesBeyondTheLibrarysRangeShowAsDates)
{
    struct Case
    {
        double first;
        double second;
        std::string shownFirst;
        std::string shownSecond;
    };
    // The first two cases hold dates far from the present, at or near both ends of what Access can
    // hold. The third writes back the sample's own dates and so confirms that the offsets point at
    // them.
    const Case cases[] = {
        { -463126, -728.25, "0632/1/1", "1898/1/1 6:00:00" },
        { 2958465.5, -657434, "9999/12/31 12:00:00", "0100/1/1" },
        { 29932, 27293, "1981/12/12", "1974/9/21" },
    };
    TemporaryFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shownFirst);
        const auto path = folder.write("dates.mdb",
                patchedSample({ { FirstRecordDate, f64(c.first) },
                        { SecondRecordDate, f64(c.second) } }));
        const ImportResult result = readMdb(path);
        const Table &table = book(result).sheets.at(0).table;
        // Row 0 holds the field names, so the first record is row 1 and the second row 2; column 6
        // is the date.
        EXPECT_EQ(table.cellText(1, 6), c.shownFirst);
        EXPECT_EQ(table.cellText(2, 6), c.shownSecond);
    }
}

// What this process writes to its standard error while work runs.
template <typename Work>
std::string standardErrorOf(Work work)
{
    // Flushed before the switch, so that text buffered earlier goes to the real standard error and
    // is not counted as output of the work.
    std::fflush(stderr);
    std::FILE *capture = std::tmpfile();
    // The descriptor itself is redirected, not just the C stream. This also catches output written
    // past stdio and output of child processes that inherit the descriptor. The duplicate is what
    // puts it back afterwards.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(capture), STDERR_FILENO);
    work();
    // Must come before the descriptor is restored, or text still in the buffer would escape the
    // capture.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string written;
    std::rewind(capture);
    // The result is kept as an int because EOF has to stay distinct from a byte of value FF.
    for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture))
        written.push_back(char(c));
    std::fclose(capture);
    return written;
}

TEST(MdbReader, DamagedDatabasesAreCalledDamagedQuietlyAndSoon)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<std::size_t, Bytes>> damage;
        std::string detail;
    };
    // The first damage clears one whole page of 2048 bytes, beginning at 18 * 2048 = 36864. The
    // second changes a single byte. The last column is a word that the error's detail must
    // contain, so the two causes can be told apart.
    const Case cases[] = {
        // The catalog's only data page wiped: the library lists no table at all.
        { "no table list", { { 18 * 2048, Bytes(2048, 0) } }, "table list" },
        // One byte that makes the library write hundreds of megabytes of warnings.
        { "a flood of warnings", { { 96271, Bytes { 15 } } }, "problems" },
    };
    TemporaryFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder.write("damaged.mdb", patchedSample(c.damage));
        ImportResult result;
        const auto start = std::chrono::steady_clock::now();
        // The result is assigned through the reference capture, since the helper function returns
        // just the captured text.
        const std::string noise = standardErrorOf([&] { result = readMdb(path); });
        // The steady clock is not moved by changes of the system time, so the limit measures what
        // really passed.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_EQ(noise, "");
        const ImportError failure = error(result);
        EXPECT_EQ(failure.kind, ImportErrorKind::Damaged);
        EXPECT_NE(failure.detail.find(c.detail), std::string::npos) << failure.detail;
        EXPECT_NE(importErrorMessage(failure).find("文件已损坏"), std::string::npos);
    }
}

// The processes whose parent is this one, ended ones not yet reaped (zombies) included.
std::vector<int> childProcesses()
{
    std::vector<int> children;
    // With an error code the iterator does not throw on opening: if /proc cannot be read, it
    // starts at its end and the list is empty.
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Process directories have names of digits alone; other entries of /proc, such as
        // "meminfo", are passed over.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process may end between the listing and this read. The line is then empty, no ")" is
        // found, and the entry is skipped.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The program name stands in parentheses and may itself contain blanks or a ")", so the
        // fields are counted from the last one. In "812 (a) b) S 77 1" the rest is "S 77 1", which
        // gives state S and parent 77.
        const std::size_t nameEnd = line.rfind(')');
        // The second condition keeps the start of the substring within the line, since substr()
        // throws for a position beyond the end.
        if (nameEnd == std::string::npos || nameEnd + 2 > line.size())
            continue;
        std::istringstream fields(line.substr(nameEnd + 2));
        char state = 0;
        int parent = 0;
        if (fields >> state >> parent && parent == ::getpid())
            children.push_back(std::stoi(name));
    }
    return children;
}

// The first pages of an Access 97 database, header only: enough for the reader to hand the file
// to its helper, here the stand-in that behaves as the file's name says.
Bytes headerOnlyDatabase()
{
    // Three pages of 2048 bytes, 6144 in all. The size matters to the test of the helper's
    // arguments, where the memory cap is worked out from it.
    Bytes bytes(3 * 2048, 0);
    bytes[1] = 1;
    const std::string jet = "Standard Jet DB";
    // The text is copied without a terminator; the zeros already in the buffer end it.
    std::copy(jet.begin(), jet.end(), bytes.begin() + 4);
    return bytes;
}

// Names the fake helper program with a limit on how long it may stay silent. The default of 30
// seconds is far longer than the tests that stop it should take, so it cannot be what ends them.
MdbHelper standIn(std::chrono::milliseconds silenceLimit = 30s)
{
    return MdbHelper { VELTRANA_FAKE_MDB_READER, silenceLimit };
}

// Starts at row 1 to leave out the field names, so a table without records gives an empty list.
std::vector<std::string> column(const Table &table, int columnIndex)
{
    std::vector<std::string> values;
    for (int row = 1; row < table.rowCount(); ++row)
        values.emplace_back(table.cellText(row, columnIndex));
    return values;
}

TEST(MdbReader, FindsItsHelperProgramWhereTheBuildPutIt)
{
    const std::filesystem::path helper = findMdbHelper();
    ASSERT_FALSE(helper.empty());
    EXPECT_EQ(helper.filename(), MdbHelper::ProgramName);
    // The helper is started as a program, so it has to be executable by this user and not just
    // present.
    EXPECT_EQ(::access(helper.c_str(), X_OK), 0);
}

TEST(MdbReader, ReadsADatabaseHeldInMemory)
{
    const Bytes bytes = readBytes(sample("mdb/testUnicodeCompV2003.mdb"));
    // The bytes come without a file, and the second argument supplies the name. Table and text
    // must match what reading the file gives.
    const ImportResult result = readMdbData(bytes, "in-memory.mdb");
    ASSERT_EQ(book(result).sheets.size(), 1u);
    EXPECT_EQ(book(result).sheets[0].table.cellText(5, 1), "漢字仮名交じり文");
}

TEST(MdbReader, ReadsWhileOtherThreadsRunAndLeavesNoProcessBehind)
{
    // Other threads allocate, open descriptors and read databases of their own meanwhile.
    std::atomic<bool> done { false };
    // Keeps the heap and the descriptor table in motion while helpers are being started, since a
    // process started from a program with several threads must not depend on a lock another thread
    // holds.
    std::thread busy([&] {
        while (!done) {
            std::vector<std::string> texts(1000, std::string(100, 'x'));
            const int fd = ::open("/dev/null", O_RDONLY);
            std::this_thread::sleep_for(1ms);
            ::close(fd);
        }
    });
    std::vector<std::thread> readers;
    // Sized before the threads start and not changed after that. Each thread adds to its own
    // element, so no lock is needed.
    std::vector<int> tableCounts(4, 0);
    for (std::size_t index = 0; index < tableCounts.size(); ++index) {
        // The index is captured by value because the loop goes on changing its variable while the
        // thread runs.
        readers.emplace_back([&, index] {
            for (int round = 0; round < 3; ++round) {
                const ImportResult result = readMdb(sample("mdb/testV1997.mdb"));
                // A read that fails adds nothing, so it shows up below as a sum that is too small.
                if (const auto *database = std::get_if<ImportedBook>(&result))
                    tableCounts[index] += int(database->sheets.size());
            }
        });
    }
    const ImportResult result = readMdb(sample("mdb/testEmoticonsV2010.accdb"));
    for (std::thread &reader : readers)
        reader.join();
    // Set after the readers have been joined, so that the disturbance lasts as long as any of them
    // is still reading.
    done = true;
    busy.join();
    EXPECT_EQ(book(result).sheets.at(0).table.cellText(1, 1),
            "a\xF0\x9F\x98\x80"
            "a");
    // Each thread reads the sample three times and finds four tables each time, which makes 12.
    EXPECT_EQ(tableCounts, std::vector<int>(4, 12));
    // Checked after all joins; a helper still serving another thread would otherwise be taken for
    // one left behind.
    EXPECT_EQ(childProcesses(), std::vector<int>());
}

TEST(MdbReader, ARaisedStopFlagEndsTheHelperAndGivesStopped)
{
    TemporaryFolder folder;
    std::atomic<bool> raised { true };
    ReadLimits limits;
    limits.stop = &raised;
    // The flag is up before the read begins. Even a sound database then gives Stopped and not its
    // tables.
    EXPECT_EQ(error(readMdb(sample("mdb/testV1997.mdb"), limits)).kind, ImportErrorKind::Stopped);

    // A helper that works on without end, silently or sending rows, is ended when the person
    // asks to stop, long before it would be taken for hung.
    for (const char *name : { "silent.mdb", "endless.mdb" }) {
        SCOPED_TRACE(name);
        const auto path = folder.write(name, headerOnlyDatabase());
        // A new flag for each file. The limits hold its address, so they are pointed at it again
        // before the read.
        std::atomic<bool> stop { false };
        limits.stop = &stop;
        // Written by the thread before it raises the flag and read here after join(), which makes
        // the value visible without a lock.
        std::chrono::steady_clock::time_point raisedAt;
        std::thread person([&] {
            std::this_thread::sleep_for(200ms);
            raisedAt = std::chrono::steady_clock::now();
            stop = true;
        });
        const ImportResult result = readMdb(path, limits, standIn());
        // Taken before the join, so the measured time covers the end of the read and not the end
        // of the thread.
        const auto endedAt = std::chrono::steady_clock::now();
        person.join();
        const ImportError failure = error(result);
        EXPECT_EQ(failure.kind, ImportErrorKind::Stopped) << failure.detail;
        EXPECT_EQ(failure.path, path.string());
        // Counted from the moment the flag went up. One second is far below the 30 seconds of
        // silence allowed, so it is the flag that ended the helper.
        EXPECT_LT(endedAt - raisedAt, 1s);
        EXPECT_EQ(childProcesses(), std::vector<int>());
    }
}

TEST(MdbReader, AHelperThatIsMissingOrFailsIsReportedClearly)
{
    TemporaryFolder folder;
    struct Case
    {
        std::string name;
        MdbHelper helper;
        std::string file;
        ImportErrorKind kind;
        std::string detail;
    };
    // The kind depends on how far the helper got. If it cannot be found or started, or never
    // speaks the protocol, the error is Missing and concerns the helper, not the database. If it
    // dies or falls silent while reading, the file is called Damaged. "/bin/true" starts and ends
    // properly but sends nothing, hence "does not work".
    const std::vector<Case> cases = {
        { "no helper found", MdbHelper {}, "a.mdb", ImportErrorKind::Missing,
                "veltrana-mdb-reader" },
        { "no such program", MdbHelper { folder.file("no-such-helper") }, "a.mdb",
                ImportErrorKind::Missing, "no-such-helper" },
        { "a program that does not speak to the reader", MdbHelper { "/bin/true" }, "a.mdb",
                ImportErrorKind::Missing, "does not work" },
        { "killed while reading", standIn(), "dies.mdb", ImportErrorKind::Damaged, "signal 9" },
        { "silent too long", standIn(300ms), "silent.mdb", ImportErrorKind::Damaged,
                "stopped responding" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file has a proper header in all cases, because a file refused by the first check
        // would never get as far as the helper.
        const auto path = folder.write(c.file, headerOnlyDatabase());
        const ImportError failure = error(readMdb(path, {}, c.helper));
        EXPECT_EQ(failure.kind, c.kind) << failure.detail;
        EXPECT_NE(failure.detail.find(c.detail), std::string::npos) << failure.detail;
        EXPECT_EQ(childProcesses(), std::vector<int>());
    }
}

TEST(MdbReader, TheHelperGetsTheLimitsAndNoDescriptorButItsOwn)
{
    TemporaryFolder folder;
    // Descriptors that this process opened without close-on-exec stay here all the same.
    const int open = ::open("/dev/null", O_RDONLY);
    // Two more descriptors without close-on-exec. Together with the one above they would show up
    // in the helper's list if they were passed on.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const auto descriptors = folder.write("descriptors.mdb", headerOnlyDatabase());
    const ImportResult listed = readMdb(descriptors, {}, standIn());
    // The fake helper reports its open descriptors as rows: just standard input, output and error
    // may be there.
    EXPECT_EQ(column(book(listed).sheets.at(0).table, 0),
            (std::vector<std::string> { "0", "1", "2" }));
    ::close(open);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);

    ReadLimits limits;
    limits.maxSheets = 3;
    limits.maxCellsPerSheet = 5000;
    const auto arguments = folder.write("arguments.mdb", headerOnlyDatabase());
    const ImportResult told = readMdb(arguments, limits, standIn());
    // The cap grows with the file: one GiB plus sixteen times its size, here 1073741824 + 16 *
    // 6144 = 1073840128 bytes. The "--" ends the options, so a path that begins with a dash is
    // still taken as a path.
    EXPECT_EQ(column(book(told).sheets.at(0).table, 0),
            (std::vector<std::string> { "--memory-cap",
                    std::to_string((1ull << 30) + 16 * 3 * 2048), "--max-tables", "3",
                    "--max-cells", "5000", "--", arguments.string() }));
}

}   // namespace
}   // namespace veltrana

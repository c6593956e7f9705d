#include "import/office/mdb_reader.h"

#include "test_doc_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veltrana {
namespace {

using namespace veltrana::testing;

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
    const std::vector<Case> cases = {
        // Access 97 (Jet 3): field names in row 0, then the records; dates and numbers as shown.
        { "mdb/testV1997.mdb", { "Table1", "Table2", "Table3", "Table4" }, 3, 9,
                { { 0, 0, "A" }, { 0, 8, "I" }, { 1, 0, "a" }, { 1, 6, "1981/12/12" },
                        { 2, 1, "hijklmnop" }, { 2, 4, "333333333" }, { 2, 5, "444.555" },
                        { 2, 7, "3.5" } } },
        // Access 2003 with compressed Unicode text.
        { "mdb/testUnicodeCompV2003.mdb", { "Table" }, 9, 2,
                { { 0, 1, "Unicode" }, { 2, 1, "ääkkösiä" }, { 3, 1, "Мир" }, { 5, 1, "漢字仮名交じり文" } } },
        // Access 2010: characters beyond the basic plane survive.
        { "mdb/testEmoticonsV2010.accdb", { "data" }, 81, 2,
                { { 0, 0, "key" }, { 1, 0, "128512" }, { 1, 1, "a\xF0\x9F\x98\x80" "a" } } },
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
    EXPECT_EQ(wide.columnCount(), 89);
    EXPECT_EQ(wide.cellText(0, 88), "column89");
}

TEST(MdbReader, DamagedFilesAreRefusedBeforeTheLibrarySeesThem)
{
    ScratchFolder folder;
    const Bytes whole = readBytes(sample("mdb/testUnicodeCompV2003.mdb"));
    for (const std::size_t size : { std::size_t(0), std::size_t(100), std::size_t(4096), whole.size() - 1000 }) {
        SCOPED_TRACE(size);
        const auto cut = folder.write("cut.mdb", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
        EXPECT_EQ(error(readMdb(cut)).kind, ImportErrorKind::Damaged);
    }
    const auto garbage = folder.write("garbage.mdb", std::string(8192, 'x'));
    EXPECT_EQ(error(readMdb(garbage)).kind, ImportErrorKind::Damaged);
    EXPECT_EQ(error(readMdb(folder.file("missing.mdb"))).kind, ImportErrorKind::Missing);
}

#if defined(__SANITIZE_ADDRESS__)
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
    ASSERT_EQ(bytes.size(), 118784u);
    bytes[12326] = 064;
    const std::uint8_t length[] = { 0371, 0377, 0373, 0355 };
    std::copy(std::begin(length), std::end(length), bytes.begin() + 55641);
    bytes[96269] = 065;
    std::fill(bytes.begin() + 61216, bytes.begin() + 61458, 0);
    std::fill(bytes.begin() + 62399, bytes.begin() + 62620, 0);
    ScratchFolder folder;
    const ImportError failure = error(readMdb(folder.write("runaway.mdb", bytes)));
    EXPECT_EQ(failure.kind, ImportErrorKind::Damaged);
    // And the process is still fine to read a sound database.
    EXPECT_EQ(book(readMdb(sample("mdb/testV1997.mdb"))).sheets.size(), 4u);
}

} // namespace
} // namespace veltrana

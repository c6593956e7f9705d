/*
 * Tests the reader of BIFF8 workbooks on sample files and on workbooks built here byte by byte.
 * The small record functions each give one cell record; their sum is a sheet body, which
 * workbook() wraps with globals and a sheet table and stores as the "Workbook" stream of a
 * compound file. The result is written to a temporary folder and read back through readXls, or
 * through readDocument where the recognition of the file kind matters too. Damaged input is made
 * by cutting files short or overwriting single directory fields.
 */
#include "import/office/read_document.h"
#include "import/office/xls_reader.h"

#include "test_doc_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veltrana {
namespace {

using namespace veltrana::testing;
using Rows = std::vector<std::vector<std::string>>;

// Cell records of a hand-made sheet.
Bytes number(std::uint16_t row, std::uint16_t column, double value, std::uint16_t xf = 0)
{
    // Row and column are zero-based, so number(2, 2, ...) is cell C3. The xf argument is an index
    // into the 0x00E0 records of the globals, counted in the order they are written.
    Bytes record;
    appendRecord(record, 0x0203, u16(row) + u16(column) + u16(xf) + f64(value));
    return record;
}
Bytes label(std::uint16_t row, std::uint16_t column, const std::string &text)
{
    Bytes record;
    appendRecord(record, 0x0204, u16(row) + u16(column) + u16(0) + biffString(text));
    return record;
}
Bytes blank(std::uint16_t row, std::uint16_t column)
{
    // A cell with formatting but no value, used to show that such cells do not widen the used
    // range.
    Bytes record;
    appendRecord(record, 0x0201, u16(row) + u16(column) + u16(0));
    return record;
}
Bytes boolean(std::uint16_t row, std::uint16_t column, bool value)
{
    Bytes record;
    appendRecord(
            record, 0x0205, u16(row) + u16(column) + u16(0) + Bytes { std::uint8_t(value), 0 });
    return record;
}

// A BIFF8 workbook of one sheet per entry; XF 0 is General, XF 1 a date (format 14).
Bytes workbook(
        const std::vector<std::pair<std::string, Bytes>> &sheets, const Bytes &globalsExtra = {})
{
    const Bytes bof = u16(0x0600) + u16(0x0005) + u16(0) + u16(0) + u32(0) + u32(0);
    Bytes globals;
    appendRecord(globals, 0x0809, bof);
    // Extra records go right after the opening record and ahead of the builder's own XFs. Any XF
    // among them therefore takes the low indexes and pushes General and the date format up.
    globals = globals + globalsExtra;
    appendRecord(globals, 0x00E0, u16(0) + u16(0) + Bytes(16, 0));
    appendRecord(globals, 0x00E0, u16(0) + u16(14) + Bytes(16, 0));
    // Each sheet record holds the position of its sheet in the stream, so the size of the whole
    // sheet table has to be known before the first record is written. One entry is a 4-byte record
    // header, 6 fixed bytes (the position and two more) and the name.
    std::size_t sheetTableSize = 0;
    for (const auto &sheet : sheets)
        sheetTableSize += 4 + 6 + biffString(sheet.first, true).size();
    // The last 4 bytes are the closing 0x000A record, which is a header without a body. The sum is
    // where the first sheet starts.
    std::uint32_t offset = std::uint32_t(globals.size() + sheetTableSize + 4);
    std::vector<Bytes> bodies;
    for (const auto &[name, cellsOfSheet] : sheets) {
        appendRecord(globals, 0x0085, u32(offset) + Bytes { 0, 0 } + biffString(name, true));
        Bytes body;
        appendRecord(body, 0x0809, u16(0x0600) + u16(0x0010) + Bytes(12, 0));
        body = body + cellsOfSheet;
        appendRecord(body, 0x000A, {});
        // The next sheet starts where this body ends, so the bodies must be joined below in this
        // same order with nothing between them.
        offset += std::uint32_t(body.size());
        bodies.push_back(body);
    }
    appendRecord(globals, 0x000A, {});
    for (const Bytes &body : bodies)
        globals = globals + body;
    return compoundFile({ { "Workbook", globals } });
}

TEST(XlsReader, ReadsTheSampleWorkbooks)
{
    // The row and column counts and the cells are those of the first sheet; further sheets are
    // checked by name only.
    struct Case
    {
        const char *file;
        std::vector<std::string> sheetNames;
        int rows;
        int columns;
        std::vector<std::tuple<int, int, std::string>> someCells;
    };
    const std::vector<Case> cases = {
        { "xls/chinese-provinces.xls", { "provinces" }, 4, 2,
                { { 0, 0, "Provinces in China" }, { 1, 1, "安徽省" }, { 3, 1, "重庆市" } } },
        // Numbers, formulas (stored results), dates by their cell format.
        { "xls/Test_num_double_date_bool_string.xls", { "Sheet1", "Sheet2", "Sheet3" }, 30, 6,
                { { 0, 0, "1" }, { 0, 1, "1.02" }, { 0, 2, "2009/5/11" }, { 2, 0, "3" },
                        { 2, 1, "4.08" }, { 1, 2, "2009/5/18" }, { 0, 4, "next value is null" },
                        { 0, 5, "2009/5/7" } } },
        { "xls/Test_MergedCell.xls", { "Sheet1" }, 7, 3,
                { { 0, 2, "Test Column 3" }, { 1, 0, "Merge Cell 1" }, { 1, 1, "" },
                        { 4, 1, "B5" } } },
        // Shared strings continued across records.
        { "xls/sst_continue.xls", { "Sheet1" }, 136, 1,
                { { 0, 0, "This is a long string with a serial number at the end 0001" },
                        { 133, 0, "This is a long string with a serial number at the end 0134" },
                        { 134, 0, "This is a long string with a serial num" },
                        { 135, 0, "New CONTINUE block" } } },
        // The 1904 date system: serial 1 is 1904-01-02 (shown in the cells' own format).
        { "xls/1904.xls", { "Sheet1" }, 5, 4,
                { { 0, 0, "1" }, { 0, 1, "1904-01-02" }, { 4, 1, "1934-06-03" } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const ImportResult result = readXls(sample(c.file));
        const ImportedBook &workbook = book(result);
        // ASSERT, because the loop and sheets[0] below index by the expected count.
        ASSERT_EQ(workbook.sheets.size(), c.sheetNames.size());
        for (std::size_t i = 0; i < c.sheetNames.size(); ++i)
            EXPECT_EQ(workbook.sheets[i].name, c.sheetNames[i]);
        const Table &table = workbook.sheets[0].table;
        EXPECT_EQ(table.rowCount(), c.rows);
        EXPECT_EQ(table.columnCount(), c.columns);
        for (const auto &[row, column, text] : c.someCells)
            EXPECT_EQ(table.cellText(row, column), text) << row << "," << column;
    }
}

TEST(XlsReader, EmptySheetsGiveEmptyTablesAndTheLimitSkipsTheRest)
{
    ReadLimits limits;
    limits.maxSheets = 1;
    const ImportResult result = readXls(sample("xls/Test_num_double_date_bool_string.xls"), limits);
    const ImportedBook &workbook = book(result);
    ASSERT_EQ(workbook.sheets.size(), 1u);
    // Sheets past the limit are not read, but their names are kept in workbook order.
    EXPECT_EQ(workbook.skippedSheets, (std::vector<std::string> { "Sheet2", "Sheet3" }));

    const ImportResult all = readXls(sample("xls/Test_num_double_date_bool_string.xls"));
    ASSERT_EQ(book(all).sheets.size(), 3u);
    EXPECT_EQ(book(all).sheets[1].table.rowCount(), 0);
    EXPECT_EQ(book(all).sheets[1].table.columnCount(), 0);
}

TEST(XlsReader, UsedRangeStartsAtTheFirstValueAndIgnoresFormattingOnlyCells)
{
    TemporaryFolder folder;
    // Values in B3:C4 and spaces alone at F6 (a value too, shown empty); formatted blanks at A1
    // and Z900 and an empty text at H9 do not stretch the block.
    const Bytes cellsOfSheet = blank(0, 0) + label(2, 1, "  张三 ") + number(2, 2, 0.1 + 0.2)
            + number(3, 1, 41039, 1) + boolean(3, 2, true) + blank(899, 25) + label(5, 5, "   ")
            + label(8, 7, "");
    // The block runs from B3 to F6, four rows of five columns: F6 is the far corner even though it
    // shows as empty. The sum 0.1 + 0.2 is stored as 0.30000000000000004 and shows as 0.3 at
    // fifteen digits, and serial 41039 under XF 1 is 2012/5/10.
    const auto path = folder.write("used.xls", workbook({ { "数据", cellsOfSheet } }));
    const ImportResult result = readXls(path);
    ASSERT_EQ(book(result).sheets.size(), 1u);
    EXPECT_EQ(book(result).sheets[0].name, "数据");
    EXPECT_EQ(cells(book(result).sheets[0].table),
            (Rows { { "张三", "0.3", "", "", "" }, { "2012/5/10", "TRUE", "", "", "" },
                    { "", "", "", "", "" }, { "", "", "", "", "" } }));
}

TEST(XlsReader, CellsOfSpacesAloneAreValues)
{
    TemporaryFolder folder;
    // A first row of spaces is the header row; a full-width space is a character, not white space.
    const Bytes cellsOfSheet
            = label(0, 0, " ") + label(0, 1, "\t ") + label(1, 0, "编号") + label(2, 2, "\u3000");
    const auto path = folder.write("spaces.xls", workbook({ { "S", cellsOfSheet } }));
    // ASCII spaces and tabs are trimmed to empty text, yet the row they stand in is kept. The
    // full-width space in C3 survives and makes the block three columns wide.
    EXPECT_EQ(cells(book(readXls(path)).sheets[0].table),
            (Rows { { "", "", "" }, { "编号", "", "" }, { "", "", "\u3000" } }));
}

TEST(XlsReader, DateSystemOf1904)
{
    TemporaryFolder folder;
    // Serials of the 1904 system lie 1462 days behind those of the 1900 system: 39577 + 1462 =
    // 41039, the same 2012/5/10 as in the used-range test above.
    Bytes dateMode;
    appendRecord(dateMode, 0x0022, u16(1));
    const auto path
            = folder.write("1904.xls", workbook({ { "S", number(0, 0, 39577, 1) } }, dateMode));
    EXPECT_EQ(cells(book(readXls(path)).sheets[0].table), (Rows { { "2012/5/10" } }));
}

TEST(XlsReader, NumbersShowAtMostFifteenSignificantDigits)
{
    TemporaryFolder folder;
    // Two more XFs ahead of the builder's own: XF 0 shows "0", XF 1 "#,##0", XF 2 is General.
    Bytes formats;
    appendRecord(formats, 0x00E0, u16(0) + u16(1) + Bytes(16, 0));
    appendRecord(formats, 0x00E0, u16(0) + u16(3) + Bytes(16, 0));
    // Eighteen digits, of which fifteen are kept: 440305197505032 stays and the last three, 128,
    // turn to zeros. General switches to the exponent form instead.
    const double id = 440305197505032128.0;
    const auto path = folder.write("digits.xls",
            workbook({ { "S", number(0, 0, id, 0) + number(0, 1, id, 1) + number(0, 2, id, 2) } },
                    formats));
    EXPECT_EQ(cells(book(readXls(path)).sheets[0].table),
            (Rows { { "440305197505032000", "440,305,197,505,032,000", "4.40305E+17" } }));
}

TEST(XlsReader, RefusesEncryptedDamagedAndOldWorkbooks)
{
    TemporaryFolder folder;
    // The record comes straight after the opening one and is enough to mark the workbook as
    // password-protected; the cells behind it are not encrypted at all.
    Bytes filePass;
    appendRecord(filePass, 0x002F, u16(1) + Bytes(52, 0));
    const auto encrypted
            = folder.write("locked.xls", workbook({ { "S", number(0, 0, 1) } }, filePass));
    EXPECT_EQ(error(readXls(encrypted)).kind, ImportErrorKind::PasswordProtected);

    // Version 0x0500 in place of 0x0600, in a stream named "Book". An older workbook is whole but
    // not supported, hence UnknownKind and not Damaged.
    Bytes biff5;
    appendRecord(biff5, 0x0809, u16(0x0500) + u16(0x0005) + u32(0));
    const auto old = folder.write("old.xls", compoundFile({ { "Book", biff5 } }));
    EXPECT_EQ(error(readXls(old)).kind, ImportErrorKind::UnknownKind);

    // A sound compound file without a workbook stream counts as damaged.
    const auto noWorkbook = folder.write("none.xls", compoundFile({ { "Other", Bytes(600, 1) } }));
    EXPECT_EQ(error(readXls(noWorkbook)).kind, ImportErrorKind::Damaged);

    // The cuts leave nothing, part of the first 512 bytes, exactly those 512 bytes, and half of
    // the file.
    const Bytes whole = readBytes(sample("xls/Test_num_double_date_bool_string.xls"));
    for (const std::size_t size :
            { std::size_t(0), std::size_t(100), std::size_t(512), whole.size() / 2 }) {
        SCOPED_TRACE(size);
        const auto cut = folder.write(
                "cut.xls", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
        EXPECT_EQ(error(readXls(cut)).kind, ImportErrorKind::Damaged);
    }
    EXPECT_EQ(error(readXls(folder.file("missing.xls"))).kind, ImportErrorKind::Missing);
}

// The offset of a stream's directory entry in a compound file (its name in UTF-16 starts it).
std::size_t directoryEntry(const Bytes &file, const std::string &name)
{
    // Each character is followed by a zero byte, which is UTF-16 for ASCII names only.
    Bytes wide;
    for (const char c : name)
        wide = wide + Bytes { std::uint8_t(c), 0 };
    // The first match in the file is taken, and a name that does not occur gives the file's size.
    // Callers must therefore pass the name of a stream the file has, or a write at the result
    // would land past the end.
    const auto found = std::search(file.begin(), file.end(), wide.begin(), wide.end());
    return std::size_t(found - file.begin());
}

void put32(Bytes &file, std::size_t at, std::uint32_t value)
{
    // Overwrites four bytes in place, so the length and the other offsets stay as they were; at +
    // 4 must not exceed the file's size.
    const Bytes bytes = u32(value);
    std::copy(bytes.begin(), bytes.end(), file.begin() + std::ptrdiff_t(at));
}

// A file cut short is damaged, whatever part of it is missing: not an unknown kind of file.
TEST(XlsReader, FilesCutShortAreDamaged)
{
    TemporaryFolder folder;
    for (const char *name :
            { "xls/chinese-provinces.xls", "xls/sst_continue.xls", "doc/simple-table.doc" }) {
        const Bytes whole = readBytes(sample(name));
        const std::string extension = std::string(name).substr(std::string(name).rfind('.'));
        // Starting at 8 keeps the compound file's eight-byte signature, without which the kind
        // could not be recognised. The step of 509 is a little less than a 512-byte sector, so the
        // cuts (8, 517, 1026 and so on) fall at changing places within the sectors.
        for (std::size_t size = 8; size < whole.size(); size += 509) {
            SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(size));
            const auto cut = folder.write(
                    "cut" + extension, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
            // readDocument, since the samples include a .doc as well as workbooks.
            const ImportError problem = error(readDocument(cut));
            EXPECT_EQ(problem.kind, ImportErrorKind::Damaged) << problem.detail;
        }
    }
    // The message says what is missing.
    const Bytes whole = readBytes(sample("xls/chinese-provinces.xls"));
    const auto cut = folder.write("cut.xls", Bytes(whole.begin(), whole.begin() + 3000));
    EXPECT_EQ(error(readDocument(cut)).detail,
            "文件不完整：只有 3000 字节，其中的数据应当延续到第 4096 字节");
}

// Damage the compound-file library meets is reported as ours; the library says nothing on
// standard error.
TEST(XlsReader, DamageLeavesStandardErrorQuiet)
{
    TemporaryFolder folder;
    // Both damaged files are copies of this one with a single field changed, so offsets found in
    // it hold for them too. One claims a stream of nearly 2 GiB, the other a first sector far past
    // the end of the file.
    const Bytes good = workbook({ { "S", number(0, 0, 1) } });
    Bytes hugeStream = good;
    put32(hugeStream, directoryEntry(good, "Workbook") + 0x78, 0x7FFFFFF0);   // stream size
    Bytes badChain = good;
    put32(badChain, directoryEntry(good, "Workbook") + 0x74, 0x00FFFFF0);   // first sector
    for (const auto &[name, bytes] : { std::pair { "huge_stream.xls", hugeStream },
                 std::pair { "bad_chain.xls", badChain } }) {
        SCOPED_TRACE(name);
        const auto path = folder.write(name, bytes);
        ::testing::internal::CaptureStderr();
        const ImportError xls = error(readXls(path));
        const ImportResult any = readDocument(path);
        // The capture ends before the checks, so that a failing expectation does not print into
        // it. Both reads happen inside it.
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(xls.kind, ImportErrorKind::Damaged);
        // Here any error will do; the kind is fixed only for readXls.
        EXPECT_TRUE(std::holds_alternative<ImportError>(any));
        EXPECT_EQ(printed, "");
    }
}

TEST(XlsReader, CellLimitGivesTooLarge)
{
    TemporaryFolder folder;
    // Two values at opposite corners span 100 × 100 = 10,000 cells. The limit counts the grid, not
    // the values: 10,000 is still allowed and 9,999 is not.
    const auto path
            = folder.write("wide.xls", workbook({ { "S", number(0, 0, 1) + number(99, 99, 2) } }));
    ReadLimits limits;
    limits.maxCellsPerSheet = 10'000;
    EXPECT_EQ(book(readXls(path, limits)).sheets[0].table.rowCount(), 100);
    limits.maxCellsPerSheet = 9'999;
    EXPECT_EQ(error(readXls(path, limits)).kind, ImportErrorKind::TooLarge);
}

}   // namespace
}   // namespace veltrana

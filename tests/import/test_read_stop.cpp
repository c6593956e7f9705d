/*
 * Checks that a raised stop flag ends a read with a Stopped error, whether the reader is called
 * with a file or with bytes, through readDocument or through ReadAhead. Small samples are read
 * with the flag raised before the call; large generated files are read while a second thread
 * raises it. ReadLimits holds only a pointer to the flag, so the atomic lives in the test,
 * outlasts the read, and the thread that sets it is joined before the flag goes out of scope.
 */
#include "import/office/doc_reader.h"
#include "import/office/docx_reader.h"
#include "import/office/mdb_reader.h"
#include "import/office/ods_reader.h"
#include "import/office/read_document.h"
#include "import/office/text_file_reader.h"
#include "import/office/xls_markup_reader.h"
#include "import/office/xls_reader.h"
#include "import/office/xlsx_reader.h"
#include "import/read_ahead.h"

#include "test_doc_fixtures.h"
#include "test_ods_fixtures.h"
#include "test_xlsx_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace veltrana {
namespace {

using namespace veltrana::testing;
using namespace std::chrono_literals;

using FileReader = ImportResult (*)(const std::filesystem::path &, const ReadLimits &);
using BytesReader = ImportResult (*)(
        std::span<const std::uint8_t>, const std::filesystem::path &, const ReadLimits &);

// One row of a test table. The parameter is one of the two function pointer types above, so file
// readers and bytes readers share the struct and the check.
template <typename Reader>
struct ReaderCase
{
    // Appears in the trace, where it tells a direct call from the same file read through
    // readDocument.
    const char *name;
    // A plain function pointer: a lambda converts to it only if it captures nothing, and an
    // overloaded name such as readMdb needs a cast to choose one overload.
    Reader read;
    // Bytes readers get it too, next to the bytes, because the error has to name the file.
    std::filesystem::path path;
};

// The result of a read with a stop flag that stays down, and with one raised beforehand.
template <typename Read>
void expectStoppedOnlyByARaisedFlag(const std::filesystem::path &path, Read read)
{
    // A lowered flag is passed instead of a null pointer, so the first read shows that the flag's
    // value counts and not its presence.
    const std::atomic<bool> lowered { false };
    const std::atomic<bool> raised { true };
    ReadLimits limits;
    limits.stop = &lowered;
    // Shows that the sample can be read at all; otherwise the failure below might have another
    // cause.
    EXPECT_FALSE(book(read(limits)).sheets.empty());
    limits.stop = &raised;
    const ImportError failure = error(read(limits));
    EXPECT_EQ(failure.kind, ImportErrorKind::Stopped) << failure.detail;
    // Even a read stopped at once has to say which file it was, and bytes readers know that only
    // from their argument.
    EXPECT_EQ(failure.path, path.string());
    EXPECT_EQ(failure.detail, "");
}

TEST(ReadStop, AFlagRaisedBeforehandStopsEveryReader)
{
    TemporaryFolder folder;
    const auto xlsx = sample("xlsx/Test_num_double_date_bool_string.xlsx");
    const auto xls = sample("xls/chinese-provinces.xls");
    const auto docx = sample("docx/tables.docx");
    const auto doc = sample("doc/simple-table.doc");
    const auto mdb = sample("mdb/testV1997.mdb");
    // The extension says workbook but the content is a web page, so readDocument has to choose its
    // reader by looking into the file.
    const auto page = folder.write("page.xls",
            "<html><body><table><tr><td>姓名</td><td>地址</td></tr></table></body></html>");
    // The same extension again with XML inside, which leads readMarkupTable down its other branch.
    const auto spreadsheet = folder.write("sheet.xls",
            "<?xml version=\"1.0\"?><?mso-application progid=\"Excel.Sheet\"?>"
            "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
            "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
            "<Worksheet ss:Name=\"名单\"><Table><Row><Cell><Data ss:Type=\"String\">编号</Data>"
            "</Cell></Row></Table></Worksheet></Workbook>");
    const auto csv = folder.write("list.csv", "编号,姓名\n1,张三\n");
    const std::string roster = odsTable("名单", odsRow(odsText("编号") + odsText("姓名")));
    const auto ods = folder.write("list.ods", odsPackage(roster));
    const auto fods = folder.write("list.fods", flatOds(roster));
    // The bytes of the .xls sample under another extension, and below it those of the .doc sample,
    // so readDocument is tried with these names without separate samples.
    const auto et = folder.write("provinces.et", readBytes(xls));
    const auto wps = folder.write("table.wps", readBytes(doc));

    // The format readers come first and readDocument after them on the same files, so a flag lost
    // on the way through readDocument shows up apart from one a reader ignores.
    const std::vector<ReaderCase<FileReader>> fileCases = {
        { "readXlsx", readXlsx, xlsx },
        { "readXls", readXls, xls },
        { "readMarkupTable (web page)", readMarkupTable, page },
        { "readMarkupTable (XML spreadsheet)", readMarkupTable, spreadsheet },
        { "readDocx", readDocx, docx },
        { "readDoc", readDoc, doc },
        { "readTextTable", readTextTable, csv },
        { "readMdb", static_cast<FileReader>(readMdb), mdb },
        { "readOds (.ods)", readOds, ods },
        { "readOds (.fods)", readOds, fods },
        { "readDocument (.xlsx)", readDocument, xlsx },
        { "readDocument (.xls)", readDocument, xls },
        { "readDocument (.xls web page)", readDocument, page },
        { "readDocument (.docx)", readDocument, docx },
        { "readDocument (.doc)", readDocument, doc },
        { "readDocument (.csv)", readDocument, csv },
        { "readDocument (.mdb)", readDocument, mdb },
        { "readDocument (.ods)", readDocument, ods },
        { "readDocument (.fods)", readDocument, fods },
        { "readDocument (.et)", readDocument, et },
        { "readDocument (.wps)", readDocument, wps },
    };
    for (const ReaderCase<FileReader> &c : fileCases) {
        SCOPED_TRACE(c.name);
        expectStoppedOnlyByARaisedFlag(
                c.path, [&](const ReadLimits &limits) { return c.read(c.path, limits); });
    }

    // The readers taking bytes differ in how they want the path, so those that do not fit
    // BytesReader are adapted by small lambdas.
    const std::vector<ReaderCase<BytesReader>> bytesCases = {
        { "readXlsxBytes",
                [](std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
                        const ReadLimits &limits) {
                    return readXlsxBytes(bytes, path.string(), limits);
                },
                xlsx },
        { "readXlsData", readXlsData, xls },
        { "readMarkupTableData", readMarkupTableData, page },
        { "readDocxData", readDocxData, docx },
        { "readDocData", readDocData, doc },
        { "readTextTableFromText",
                [](std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
                        const ReadLimits &limits) {
                    // A view of the same bytes, without a copy, so they must stay in place until
                    // the read returns.
                    const std::string_view text(
                            reinterpret_cast<const char *>(bytes.data()), bytes.size());
                    return readTextTableFromText(text, "list", path.string(), limits);
                },
                csv },
        { "readMdbData", static_cast<BytesReader>(readMdbData), mdb },
        { "readOdsData",
                [](std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
                        const ReadLimits &limits) {
                    return readOdsData(bytes, path.string(), limits);
                },
                ods },
    };
    for (const ReaderCase<BytesReader> &c : bytesCases) {
        SCOPED_TRACE(c.name);
        // Held in a variable for the whole iteration, because the check reads the bytes twice and
        // the spans passed on do not own them.
        const Bytes bytes = readBytes(c.path);
        expectStoppedOnlyByARaisedFlag(
                c.path, [&](const ReadLimits &limits) { return c.read(bytes, c.path, limits); });
    }
}

// A workbook of many rows of shared strings and numbers, and many shared strings: inflating,
// the shared strings and the sheet each take a while. Made of one block of rows repeated.
std::string largeWorkbook(int blocks)
{
    // Rows and cells carry no reference attributes, so their place follows from their order and
    // the same block can be repeated without giving two rows one number.
    std::string rows;
    for (int row = 0; row < 1000; ++row) {
        rows += "<row>";
        // The index stays between 0 and 999: row 200 starts at 1200 % 1000 = 200. All cells thus
        // refer to the first block of strings, and further blocks only make the shared strings
        // longer.
        for (int column = 0; column < 6; ++column)
            rows += "<c t=\"s\"><v>" + std::to_string((row * 6 + column) % 1000) + "</v></c>";
        rows += "<c><v>" + std::to_string(row) + ".25</v></c></row>";
    }
    std::string strings = "<?xml version=\"1.0\"?><sst "
                          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    std::string block;
    for (int index = 0; index < 1000; ++index)
        block += "<si><t>名字" + std::to_string(index) + "</t></si>";
    FixtureWorkbook workbook;
    std::string sheetData;
    // The full size is known beforehand, so the text is not moved again and again while it grows
    // to many megabytes.
    sheetData.reserve(rows.size() * std::size_t(blocks));
    strings.reserve(block.size() * std::size_t(blocks) + 100);
    for (int index = 0; index < blocks; ++index) {
        sheetData += rows;
        strings += block;
    }
    workbook.sharedStringsXml = strings + "</sst>";
    workbook.sheets.push_back({ "大表", sheetData });
    return makeWorkbook(workbook);
}

std::string largeTextTable(int blocks)
{
    // The third field is quoted and has a comma inside, so the reader must follow quotes here and
    // cannot just split the line. Each block adds 1000 lines.
    std::string rows;
    for (int row = 0; row < 1000; ++row) {
        const std::string number = std::to_string(row);
        rows += number + ",张三" + number + ",\"北京, 海淀\"," + number + ".5\n";
    }
    std::string text;
    text.reserve(rows.size() * std::size_t(blocks));
    for (int index = 0; index < blocks; ++index)
        text += rows;
    return text;
}

// An OpenDocument spreadsheet of many rows of texts and numbers, made of one block repeated.
std::string largeSpreadsheet(int blocks)
{
    // Each row has six texts and a number, so 100 blocks make 100000 rows and 700000 cells,
    // written out singly without repeat counts that would shorten the work.
    std::string rows;
    for (int row = 0; row < 1000; ++row) {
        std::string cells;
        for (int column = 0; column < 6; ++column)
            cells += odsText("名字" + std::to_string((row * 6 + column) % 1000));
        rows += odsRow(cells + odsNumber(std::to_string(row) + ".25", std::to_string(row) + ".25"));
    }
    std::string tables;
    tables.reserve(rows.size() * std::size_t(blocks) + 100);
    // The table is opened by hand and closed at the end, so the rows are appended straight to the
    // reserved text instead of being built first and copied by odsTable.
    tables += "<table:table table:name=\"大表\">";
    for (int index = 0; index < blocks; ++index)
        tables += rows;
    return odsPackage(tables + "</table:table>");
}

TEST(ReadStop, AFlagRaisedByAnotherThreadEndsALongReadEarly)
{
    // All files are written before the loop, so making them takes nothing from the 20 milliseconds
    // below.
    const std::vector<std::pair<std::string, std::filesystem::path>> cases = {
        { "workbook", writeTempFile("large.xlsx", largeWorkbook(300)) },
        { "text table", writeTempFile("large.csv", largeTextTable(1000)) },
        { "OpenDocument spreadsheet", writeTempFile("large.ods", largeSpreadsheet(100)) },
    };
    for (const auto &[name, path] : cases) {
        SCOPED_TRACE(name);
        std::atomic<bool> stop { false };
        ReadLimits limits;
        limits.stop = &stop;
        // Not atomic, yet free of a race: the thread writes it, and it is read only after the
        // join.
        std::chrono::steady_clock::time_point raisedAt;
        std::thread person([&] {
            // Lets the read get under way first. The files have to be large enough to take longer
            // than this, or the read would finish and there would be no error to find.
            std::this_thread::sleep_for(20ms);
            raisedAt = std::chrono::steady_clock::now();
            // Set after the time is noted, so the measured delay cannot leave out part of the
            // reader's reaction.
            stop = true;
        });
        const ImportResult result = readDocument(path, limits);
        // Taken before the join, so that waiting for the thread does not count as reading time.
        const auto endedAt = std::chrono::steady_clock::now();
        // Needed before raisedAt is read and before the flag is destroyed; a thread destroyed
        // while still joinable would end the program.
        person.join();
        const ImportError failure = error(result);
        EXPECT_EQ(failure.kind, ImportErrorKind::Stopped) << failure.detail;
        // Measured from the moment the flag went up, not from the start of the read, so a slow
        // machine has the full two seconds to react.
        EXPECT_LT(endedAt - raisedAt, 2s);
        std::filesystem::remove(path);
    }
}

// Every sheet's name and cells, to tell two reads of a file apart.
std::vector<std::string> sheetsAndCells(const ImportResult &result)
{
    std::vector<std::string> lines;
    for (const ImportedSheet &sheet : book(result).sheets) {
        lines.push_back("== " + sheet.name);
        for (int row = 0; row < sheet.table.rowCount(); ++row) {
            std::string line;
            // A tab follows each cell, also the last, so trailing empty cells count: a row of "a"
            // and "" gives two tabs, a row of "a" alone gives one.
            for (int column = 0; column < sheet.table.columnCount(); ++column)
                line += std::string(sheet.table.cellText(row, column)) + '\t';
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(ReadAhead, AFileReadAheadIsTakenOnceAndAStopOfTheImportReachesIt)
{
    const auto xlsx = sample("xlsx/Test_num_double_date_bool_string.xlsx");
    const auto xls = sample("xls/chinese-provinces.xls");
    {
        // The limits given here have no stop flag; later ones come with take.
        ReadAhead ahead(xlsx, {});
        // Another file is read as it would be without it; the file read ahead gives what a read
        // of it gives, and so does a second import of it, read anew.
        EXPECT_EQ(sheetsAndCells(ahead.take(xls, {})), sheetsAndCells(readDocument(xls)));
        EXPECT_EQ(sheetsAndCells(ahead.take(xlsx, {})), sheetsAndCells(readDocument(xlsx)));
        EXPECT_EQ(sheetsAndCells(ahead.take(xlsx, {})), sheetsAndCells(readDocument(xlsx)));
    }
    {
        // Never taken: it is stopped and waited for.
        const ReadAhead ahead(xlsx, {});
    }
    const auto large = writeTempFile("ahead.xlsx", largeWorkbook(300));
    {
        // The read begins without a flag of the caller's, so the one passed to take has to reach a
        // read that is already running.
        ReadAhead ahead(large, {});
        std::atomic<bool> stop { false };
        ReadLimits limits;
        limits.stop = &stop;
        std::thread person([&] {
            std::this_thread::sleep_for(20ms);
            stop = true;
        });
        const ImportResult taken = ahead.take(large, limits);
        // Joined inside the block, as the thread refers to the flag declared there.
        person.join();
        EXPECT_EQ(error(taken).kind, ImportErrorKind::Stopped);
    }
    // Comes after the block, so ahead has been destroyed and no read of the file is still going on
    // when it is removed.
    std::filesystem::remove(large);
}

}   // namespace
}   // namespace veltrana

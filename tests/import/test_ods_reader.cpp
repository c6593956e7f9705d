/*
 * Builds OpenDocument spreadsheets in memory, packed and flat, reads them, and compares the
 * resulting sheets or the reported error with what is expected. Tables come from the small XML
 * helpers, are wrapped by odsPackage or flatOds, and mostly reach the reader as bytes through
 * readOdsText; a few tests go through real files with readOds instead. RosterTable and RosterCells
 * are one pair shared by several tests, so a change to the XML must be matched in the grid. Tests
 * of refusals check the error kind, and also its text where two causes would share a kind.
 */
#include "import/office/ods_reader.h"
#include "import/office/xlsx_reader.h"

#include "test_doc_fixtures.h"
#include "test_ods_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>

namespace veltrana {
namespace {

using namespace veltrana::testing;
using Rows = std::vector<std::vector<std::string>>;

// Wraps the string's own buffer in a span without copying it, so the bytes have to stay alive for
// the call; a temporary argument does. Flat documents are also passed under the name fixture.ods,
// so reading them relies on their content and not on the extension.
ImportResult readOdsText(const std::string &bytes, const ReadLimits &limits = {})
{
    // The cast is needed because std::string holds char while the reader takes unsigned bytes; the
    // length goes along, so zero bytes inside a package do not end it early.
    return readOdsData({ reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size() },
            "fixture.ods", limits);
}

// One sheet of what a spreadsheet saves: texts, numbers and dates as shown, a comment, spaces
// written as <text:s/>, two paragraphs, a merged block and its covered cells, repeated cells and
// rows holding values, and the empty rows and columns up to the end of the sheet.
const std::string RosterTable = odsTable("名单",
        // An empty first row and column: the sheet starts at its first value.
        odsRow("<table:table-cell table:number-columns-repeated=\"16384\"/>")
                + odsRow("<table:table-cell/>" + odsText("姓名") + odsText("金额") + odsText("日期")
                        + odsText("比例") + odsText("备注")
                        + "<table:table-cell table:number-columns-repeated=\"16379\"/>")
                + odsRow("<table:table-cell/>" + odsText("张三") + odsNumber("1234.5", "1,234.50")
                        + "<table:table-cell office:value-type=\"date\" "
                          "office:date-value=\"2012-05-10\"><text:p>2012年5月10日</text:p>"
                          "</table:table-cell>"
                        + "<table:table-cell office:value-type=\"percentage\" "
                          "office:value=\"0.125\">"
                          "<text:p>12.5%</text:p></table:table-cell>"
                        + "<table:table-cell office:value-type=\"string\"><office:annotation>"
                          "<text:p>批注不是单元格的内容</text:p></office:annotation>"
                          "<text:p><text:s text:c=\"2\"/>北京 <text:span>海淀</text:span>"
                          "<text:s/>  区\n </text:p><text:p>第二段&amp;</text:p>"
                          "</table:table-cell>")
                // A merged block of two rows and two columns, its covered cells holding text.
                + odsRow("<table:table-cell/><table:table-cell office:value-type=\"string\" "
                         "table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\">"
                         "<text:p>合并</text:p></table:table-cell>"
                         "<table:covered-table-cell><text:p>藏起来</text:p>"
                         "</table:covered-table-cell>"
                        + odsText("是", 3))
                + odsRow("<table:table-cell/><table:covered-table-cell "
                         "table:number-columns-repeated=\"2\"/>"
                        + odsNumber("7", "7"))
                // Three equal rows written once.
                + odsRow("<table:table-cell/>" + odsText("李四") + odsNumber("42", "42"), 3)
                // A value its format hides still stretches the sheet to its column.
                + odsRow("<table:table-cell table:number-columns-repeated=\"6\"/>"
                         "<table:table-cell office:value-type=\"float\" office:value=\"0\">"
                         "<text:p/></table:table-cell>")
                + odsRow("<table:table-cell table:number-columns-repeated=\"16384\"/>", 1048568)
                + odsRow("<table:table-cell table:number-columns-repeated=\"16384\"/>"));

// The leading empty row and column are gone, and the width comes from the value whose format hides
// it: it stands in the seventh column, less the one dropped, which gives six. Its row is the blank
// last one. In 张三's row the two leading spaces and the trailing line break are trimmed, while the
// counted space and the collapsed run after it leave two spaces before 区. The row of 7 starts with
// two empty cells, because covered cells keep their places.
const Rows RosterCells = {
    { "姓名", "金额", "日期", "比例", "备注", "" },
    { "张三", "1,234.50", "2012年5月10日", "12.5%", "北京 海淀  区\n第二段&", "" },
    { "合并", "", "是", "是", "是", "" },
    { "", "", "7", "", "", "" },
    { "李四", "42", "", "", "", "" },
    { "李四", "42", "", "", "", "" },
    { "李四", "42", "", "", "", "" },
    { "", "", "", "", "", "" },
};

// The annotation's text and the covered cell's 藏起来 appear nowhere in the expected grid, so a
// reader that let either through would fail here.
TEST(OdsReader, ReadsWhatTheSpreadsheetShows)
{
    const ImportResult result = readOdsText(odsPackage(RosterTable));
    // Asserted rather than expected, since the next lines index the first sheet and would read out
    // of bounds if there were none.
    ASSERT_EQ(book(result).sheets.size(), 1u);
    EXPECT_EQ(book(result).sheets[0].name, "名单");
    EXPECT_EQ(cells(book(result).sheets[0].table), RosterCells);
}

TEST(OdsReader, AFlatDocumentReadsLikeThePackage)
{
    const ImportResult result = readOdsText(flatOds(RosterTable));
    ASSERT_EQ(book(result).sheets.size(), 1u);
    EXPECT_EQ(cells(book(result).sheets[0].table), RosterCells);

    TemporaryFolder folder;
    // The same table once more from disk, under Chinese file names, so opening the file is
    // exercised as well as parsing the bytes.
    for (const auto &path : { folder.write("名单.fods", flatOds(RosterTable)),
                 folder.write("名单.ods", odsPackage(RosterTable)) }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(cells(book(readOds(path)).sheets.at(0).table), RosterCells);
    }
    // No file was written under this name, and that has to be told apart from a file that exists
    // but cannot be read.
    EXPECT_EQ(error(readOds(folder.file("无.ods"))).kind, ImportErrorKind::Missing);
}

// These cells have no text:p child, so the shown text must be derived from the value attributes
// alone.
TEST(OdsReader, ValuesWithoutASavedTextShowAsAWorkbookWould)
{
    const ImportResult result = readOdsText(odsPackage(odsTable("值",
            odsRow("<table:table-cell office:value-type=\"float\" office:value=\"1234.5\"/>"
                   "<table:table-cell office:value-type=\"float\" office:value=\"0.1\"/>"
                   "<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"/>"
                   "<table:table-cell office:value-type=\"currency\" office:currency=\"CNY\" "
                   "office:value=\"-3\"/>"
                   "<table:table-cell office:value-type=\"date\" "
                   "office:date-value=\"2012-05-10\"/>"
                   "<table:table-cell office:value-type=\"date\" "
                   "office:date-value=\"2012-05-10T13:05:00\"/>"
                   "<table:table-cell office:value-type=\"time\" "
                   "office:time-value=\"PT13H30M05S\"/>"
                   "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>"
                   "<table:table-cell office:value-type=\"boolean\" "
                   "office:boolean-value=\"false\"/>"
                   "<table:table-cell office:value-type=\"string\" "
                   "office:string-value=\" 甲&amp;乙 \"/>"))));
    // Each result follows from its type: 0.25 as a percentage becomes 25%, 0.1 keeps its short
    // form, and the currency cell gives -3 with no currency sign. The date loses its leading
    // zeros, the date with a time drops its seconds (13:05:00 becomes 13:05), but the duration
    // PT13H30M05S keeps them. The string is trimmed and its entity decoded.
    EXPECT_EQ(onlySheetCells(result),
            (Rows { { "1234.5", "0.1", "25%", "-3", "2012/5/10", "2012/5/10 13:05", "13:30:05",
                    "TRUE", "FALSE", "甲&乙" } }));
}

TEST(OdsReader, TheFirstTenTablesAreReadAndTheOthersNamed)
{
    std::string tables;
    // Each table holds its own number, so the check on the tenth sheet shows that contents stay
    // with their names and that order is kept.
    for (int index = 1; index <= 12; ++index)
        tables += odsTable("表" + std::to_string(index), odsRow(odsText(std::to_string(index))));
    // With the twelve above this makes thirteen tables, so three are left over; the last counts
    // among the skipped even though it has no rows.
    tables += "<table:table table:name=\"空\"/>";
    const ImportResult result = readOdsText(odsPackage(tables));
    ASSERT_EQ(book(result).sheets.size(), 10u);
    EXPECT_EQ(book(result).sheets[9].name, "表10");
    EXPECT_EQ(cells(book(result).sheets[9].table), (Rows { { "10" } }));
    EXPECT_EQ(book(result).skippedSheets, (std::vector<std::string> { "表11", "表12", "空" }));

    // An empty table is an empty sheet.
    const ImportResult empty = readOdsText(odsPackage("<table:table table:name=\"空\"/>"
            + odsTable("也空",
                    odsRow("<table:table-cell table:number-columns-repeated=\"9\"/>", 1048576))));
    // The second table spans 9 columns and 1048576 rows without one value, and still yields no
    // rows: extent comes from values, not from declared cells.
    ASSERT_EQ(book(empty).sheets.size(), 2u);
    EXPECT_EQ(book(empty).sheets[0].table.rowCount(), 0);
    EXPECT_EQ(book(empty).sheets[1].table.rowCount(), 0);
}

// Rows and columns repeated to the end of the sheet cost nothing, however many tables hold them;
// values repeated past what a sheet may hold are refused before anything is made of them.
TEST(OdsReader, RepeatedRowsAndColumns)
{
    // One row short of a full sheet, because the row holding the value goes before it: 1 + 1048575
    // = 1048576. In the same way one cell and 16383 empty ones make 16384 columns, so these tables
    // end exactly at the edge and must not be refused.
    const std::string emptyToTheEnd
            = odsRow("<table:table-cell table:number-columns-repeated=\"16384\"/>", 1048575);
    std::string tables;
    for (int index = 1; index <= 10; ++index)
        tables += odsTable("表" + std::to_string(index),
                odsRow(odsText("甲")
                        + "<table:table-cell table:number-columns-repeated=\"16383\"/>")
                        + emptyToTheEnd);
    const ImportResult result = readOdsText(odsPackage(tables));
    ASSERT_EQ(book(result).sheets.size(), 10u);
    // The used area is the single cell with a value, whatever the repeats around it declare.
    for (const ImportedSheet &sheet : book(result).sheets)
        EXPECT_EQ(cells(sheet.table), (Rows { { "甲" } }));

    // A value in every cell of a whole sheet: some sixteen billion cells from a few bytes.
    const ImportError bomb = error(
            readOdsText(odsPackage(odsTable("炸弹", odsRow(odsText("炸", 16384), 1048576)))));
    // The product is 2^14 times 2^20, or 2^34 cells, which no longer fits in 32 bits, so the count
    // has to be made in a wider type or it would wrap to zero and pass.
    EXPECT_EQ(bomb.kind, ImportErrorKind::TooLarge) << bomb.detail;
    // The whole text is compared because it shows which limit refused the table and that the sheet
    // is named in front of it.
    EXPECT_EQ(bomb.detail, "炸弹: too many cells");

    // Within the cell limit but a grid far beyond what its values allow.
    ReadLimits limits;
    // There are 2 + 500000 = 500002 values, about half of this limit, so counting values alone
    // would let the table through. The grid around them is 16002 columns by 500001 rows, some
    // eight billion cells, and it is this area that must be refused.
    limits.maxCellsPerSheet = 1'000'000;
    const ImportError wide
            = error(readOdsText(odsPackage(odsTable("宽",
                                        odsRow(odsText("一")
                                                + "<table:table-cell "
                                                  "table:number-columns-repeated=\"16000\"/>"
                                                + odsText("二"))
                                                + odsRow(odsText("三"), 500'000))),
                    limits));
    // The kind is the same as for too many cells, so the start of the message is what proves the
    // area check was the one that acted.
    EXPECT_EQ(wide.kind, ImportErrorKind::TooLarge) << wide.detail;
    EXPECT_TRUE(wide.detail.starts_with("工作表“宽”的已用区域太大")) << wide.detail;

    // Values past the last row or column of a sheet.
    for (const std::string &beyond : { odsRow(odsText("空"), 1048576) + odsRow(odsText("下")),
                 odsRow("<table:table-cell table:number-columns-repeated=\"16384\"/>"
                         + odsText("右")) }) {
        // One input puts a value in row 1048577, the other in column 16385. Both are reported as
        // damage and not as too large, since no sheet has such a place.
        const ImportError failure = error(readOdsText(odsPackage(odsTable("外", beyond))));
        EXPECT_EQ(failure.kind, ImportErrorKind::Damaged) << failure.detail;
    }

    // Repeated values within the limits are all there.
    const ImportResult many = readOdsText(
            odsPackage(odsTable("多", odsRow(odsText("x", 3) + odsNumber("1", "1"), 100'000))));
    // The table makes 4 times 100000, or 400000 cells, which the default limits accept.
    ASSERT_EQ(book(many).sheets.size(), 1u);
    const Table &table = book(many).sheets[0].table;
    EXPECT_EQ(table.rowCount(), 100'000);
    EXPECT_EQ(table.columnCount(), 4);
    // Column 2 is the last of the three repeated texts and column 3 the number after them, so the
    // pair shows that a repeat moves the following cell along by its full count. Reading the last
    // row shows the same for rows.
    EXPECT_EQ(table.cellText(99'999, 2), "x");
    EXPECT_EQ(table.cellText(99'999, 3), "1");
}

TEST(OdsReader, SpacesWrittenAsACountAreBounded)
{
    // A thousand elements asking for a billion spaces each would make 10^12 characters, so neither
    // one element nor their sum may be taken at its word.
    const ImportResult result = readOdsText(odsPackage(odsTable("空格",
            odsRow("<table:table-cell office:value-type=\"string\"><text:p>a"
                    + repeated("<text:s text:c=\"1000000000\"/>", 1000)
                    + "b</text:p>"
                      "</table:table-cell>"))));
    const std::string text = onlySheetCells(result).at(0).at(0);
    // The bound is 131072 bytes plus 8 to spare, which leaves room for the two letters around the
    // spaces.
    EXPECT_LE(text.size(), (std::size_t(1) << 17) + 8);
    EXPECT_TRUE(text.starts_with("a  ")) << text.substr(0, 10);
    // The run is cut down rather than the cell refused, and text after it is still read: b arrives
    // although the spaces before it were clipped.
    EXPECT_TRUE(text.ends_with("  b"));
}

TEST(OdsReader, HostileDocuments)
{
    // Entities are never expanded: a document type declaration is refused.
    const std::string lol = "<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 "
                            "\"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
                            "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>";
    // Also the plain content for the later cases in this test, which expect an error before or
    // regardless of what the cell says.
    const std::string cell = odsTable("表", odsRow(odsText("&lol3;")));
    std::string content = odsContentXml(cell);
    // A document type declaration belongs after the XML declaration, so the text goes in right
    // behind its closing mark. This relies on odsContentXml and flatOds starting with one: without
    // it, find would give npos and the sum would wrap to position 1.
    content.insert(content.find("?>") + 2, lol);
    std::string flat = flatOds(cell);
    flat.insert(flat.find("?>") + 2, lol);
    for (const std::string &bytes : { makeZip(odsMembers(content)), flat }) {
        const ImportError failure = error(readOdsText(bytes));
        EXPECT_EQ(failure.kind, ImportErrorKind::Damaged);
        // An undefined entity could also count as damage, so the message is checked to show that
        // the declaration itself was refused.
        EXPECT_NE(failure.detail.find("document type declarations are not accepted"),
                std::string::npos)
                << failure.detail;
    }

    // content.xml declaring some four gigabytes: refused before a byte is inflated when that
    // passes the limit, and, within it, as soon as the member ends short of its size.
    const auto declaring = [&](std::uint32_t size) {
        // Patches the uncompressed size in the package's central directory and leaves the data
        // alone, so the declared size and the real one disagree.
        std::string package = odsPackage(cell);
        // The central directory comes after the member data, so the last occurrence of the name is
        // the one in its entry and not the one in the local header.
        const std::size_t central = package.rfind("content.xml");
        // A central directory entry has 46 fixed bytes before the file name, and the uncompressed
        // size is at offset 24 in them, so the field begins 22 bytes before the name.
        const std::size_t sizeField = central - 46 + 24;
        // ZIP numbers are little-endian: 0xF0000000 is written as the bytes 00 00 00 F0.
        for (std::size_t at = 0; at < 4; ++at)
            package[sizeField + at] = static_cast<char>((size >> (8 * at)) & 0xFF);
        return package;
    };
    ReadLimits small;
    // One MiB. The flat document below is padded with two MiB of spaces, so it passes this limit
    // by its plain length, with no package involved.
    small.maxInflatedBytes = 1 << 20;
    // 0xFFFFFFFE is the largest size the field can state directly, as 0xFFFFFFFF means that a
    // 64-bit size is held elsewhere. This line and the last of the three depend on the default
    // limit lying between 0xF0000000 and this value.
    EXPECT_EQ(error(readOdsText(declaring(0xFFFFFFFE))).kind, ImportErrorKind::TooLarge);
    EXPECT_EQ(error(readOdsText(declaring(0xF0000000), small)).kind, ImportErrorKind::TooLarge);
    EXPECT_EQ(error(readOdsText(declaring(0xF0000000))).kind, ImportErrorKind::Damaged);

    // A flat document beyond the limit.
    EXPECT_EQ(error(readOdsText(flatOds(cell) + std::string(2 << 20, ' '), small)).kind,
            ImportErrorKind::TooLarge);

    // An encrypted document.
    std::vector<ZipMember> members = odsMembers(odsContentXml(cell));
    // Index 1 has to be the manifest in what odsMembers returns. Only the manifest changes:
    // content.xml stays plain XML, so the answer must come from the encryption entry and not from
    // failing to parse the content.
    members[1].data
            = "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:"
              "xmlns:manifest:1.0\"><manifest:file-entry manifest:full-path=\"content.xml\">"
              "<manifest:encryption-data manifest:checksum=\"x\"/></manifest:file-entry>"
              "</manifest:manifest>";
    EXPECT_EQ(error(readOdsText(makeZip(members))).kind, ImportErrorKind::PasswordProtected);

    // Not a spreadsheet, cut short, nothing at all.
    const struct
    {
        // Goes into the trace, as all these cases share one assertion.
        const char *name;
        // The complete input, either a package from makeZip or bare text; the case without content
        // is a sound package that has only its mimetype.
        std::string bytes;
    } damaged[] = {
        { "a text document",
                makeZip(odsMembers("<office:document-content><office:body><office:text>"
                                   "<text:p>正文</text:p></office:text></office:body>"
                                   "</office:document-content>")) },
        { "no content",
                makeZip({ { "mimetype", "application/vnd.oasis.opendocument.spreadsheet",
                        false } }) },
        { "cut short", flatOds(cell).substr(0, flatOds(cell).find("</table:table>")) },
        { "an end tag too many", "</office:document>" + flatOds(cell) },
        { "empty", "" },
        { "garbage", std::string(3000, 'g') },
    };
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.name);
        // Empty input and garbage get the same kind as a broken document, so a caller has one kind
        // to handle for whatever cannot be understood.
        EXPECT_EQ(error(readOdsText(c.bytes)).kind, ImportErrorKind::Damaged);
    }
}

TEST(OdsReader, EveryTruncationAndFlippedByteIsReportedNotCrashed)
{
    const std::string whole = odsPackage(RosterTable);
    // The ZIP end record is the last thing in the package, so any shorter prefix loses part of it
    // and must give an error. The loop stops before the full length, which would read well.
    for (std::size_t length = 0; length < whole.size(); length += 11)
        EXPECT_TRUE(std::holds_alternative<ImportError>(readOdsText(whole.substr(0, length))));
    const std::string flat = flatOds(RosterTable);
    // No result is asserted for flat text, because a changed byte inside a cell may leave a
    // readable document; the point is that the call returns.
    for (std::size_t at = 0; at < flat.size(); at += 5) {
        std::string damaged = flat;
        // XOR with a nonzero value changes the byte at each position tried; a < becomes an f, for
        // instance, which breaks the tag it opened.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        (void)readOdsText(damaged);
        (void)readOdsText(flat.substr(0, at));
    }
    // A flip in the package can hit a header field, the compressed data or a name, so these reads
    // take different paths through the unpacking.
    for (std::size_t at = 0; at < whole.size(); at += 3) {
        std::string damaged = whole;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        (void)readOdsText(damaged);
    }
}

TEST(OdsReader, AStopFlagEndsTheRead)
{
    std::string rows;
    for (int row = 0; row < 20'000; ++row)
        rows += odsRow(odsText("名字" + std::to_string(row)) + odsNumber("1.5", "1.50"));
    const std::string bytes = odsPackage(odsTable("大表", rows));
    // Declared before the limits that point to it, because ReadLimits holds only the address and
    // the flag has to outlive the read.
    const std::atomic<bool> raised { true };
    ReadLimits limits;
    limits.stop = &raised;
    const ImportError failure = error(readOdsText(bytes, limits));
    EXPECT_EQ(failure.kind, ImportErrorKind::Stopped);
    // A stop is no fault of the document, so there is no detail to report.
    EXPECT_EQ(failure.detail, "");
    // The same bytes without the flag give all rows, which shows that the error above came from
    // the flag alone.
    EXPECT_EQ(book(readOdsText(bytes)).sheets.at(0).table.rowCount(), 20'000);
}

// A workbook saved by LibreOffice as .ods and as .fods (tests/data/ods, made from the workbook
// beside them by tests/integration/test_ods_office.cpp) reads to exactly the workbook's cells.
TEST(OdsReader, ASpreadsheetSavedFromAWorkbookReadsLikeTheWorkbook)
{
    // The macro has to be defined by the build and name the folder with the test data.
    const std::filesystem::path folder = std::filesystem::path(VELTRANA_FIXTURE_DIR) / "ods";
    const ImportResult workbook = readXlsx(folder / "roster.xlsx");
    // Asserted, since the sheets at indexes 1 and 2 are used below.
    ASSERT_EQ(book(workbook).sheets.size(), 3u);
    for (const char *name : { "roster.ods", "roster.fods" }) {
        SCOPED_TRACE(name);
        const ImportResult spreadsheet = readOds(folder / name);
        // Both results are indexed by the same counter in the loop, so unequal counts have to end
        // the test here.
        ASSERT_EQ(book(spreadsheet).sheets.size(), book(workbook).sheets.size());
        for (std::size_t index = 0; index < book(workbook).sheets.size(); ++index) {
            SCOPED_TRACE(index);
            const ImportedSheet &expected = book(workbook).sheets[index];
            const ImportedSheet &actual = book(spreadsheet).sheets[index];
            EXPECT_EQ(actual.name, expected.name);
            EXPECT_EQ(cells(actual.table), cells(expected.table));
        }
        // The literal values below catch a mistake that both readers make alike, which comparing
        // one with the other would not.
        const Rows roster = cells(book(spreadsheet).sheets.at(0).table);
        // The 18-digit number is beyond what a double holds exactly, so an exact match shows that
        // it was not rounded on the way.
        EXPECT_EQ(roster.at(1),
                (std::vector<std::string> { "张三", "110101199003077777", "1,234.50", "12.5%",
                        "2012/5/10", "13:30", "前后有空格" }));
        EXPECT_EQ(roster.at(7).at(0), "合并的单元格");
        EXPECT_EQ(roster.at(7).at(3), "3.14");
        EXPECT_EQ(roster.at(7).at(4), "2012年5月10日");
        EXPECT_EQ(roster.at(9).at(3), "第一行\n第二行");
        EXPECT_EQ(book(spreadsheet).sheets.at(1).table.cellText(0, 0), "C5");
        // A sheet without values keeps its place in the list, so the sheets still pair up by index
        // with those of the workbook.
        EXPECT_EQ(book(spreadsheet).sheets.at(2).table.rowCount(), 0);
    }
}

}   // namespace
}   // namespace veltrana

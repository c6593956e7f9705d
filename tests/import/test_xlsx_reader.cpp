/*
 * Runs the xlsx reader over whole files and compares the resulting tables with what a spreadsheet
 * would show. Most tests fill a FixtureWorkbook with hand-written sheet XML, turn it into a zip,
 * write that to a temporary file and read it back; the last group reads sample files from the test
 * data folder. The cases cover the choice of sheets, the used range, cell types and formats, cells
 * without references, and sheets large enough to be read in two halves. Table positions count from
 * zero at the top left of the used range, not from A1.
 */
#include "test_xlsx_fixtures.h"

#include "import/office/xlsx_reader.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

using testing::FixtureWorkbook;
using testing::readBook;
using testing::rowsOf;
using testing::writeTempFile;
using Rows = std::vector<std::vector<std::string>>;

// The folder is fixed at compile time through a macro that must be a string literal, as it is
// joined to the one after it. The closing slash lets tests append a bare file name.
const std::string SampleDir = VELTRANA_TEST_DATA_DIR "/xlsx/";

// The value goes into the XML as it is, so a caller with special characters must write them as
// entities. For type "s" the value is an index into the shared strings, counted from zero. Style n
// picks entry n - 1 of the workbook's cellFormats: with { 14 }, style 1 shows a date.
std::string cell(const std::string &reference, const std::string &value,
        const std::string &type = "", int style = 0)
{
    std::string xml = "<c r=\"" + reference + "\"";
    // Style 0 is the default format, General, and needs no attribute.
    if (style)
        xml += " s=\"" + std::to_string(style) + "\"";
    // A cell without a type holds a number.
    if (!type.empty())
        xml += " t=\"" + type + "\"";
    return xml + "><v>" + value + "</v></c>";
}

// A chart sheet is left out silently, while a hidden worksheet is read like the others. The name
// with & and < checks that names are unescaped.
TEST(XlsxReader, WorksheetsInWorkbookOrderWithoutChartSheets)
{
    FixtureWorkbook workbook;
    workbook.sheets = {
        { "第一页", "<row r=\"1\">" + cell("A1", "1") + "</row>" },
        { "图表", "", true },
        { "Hidden", "<row r=\"1\">" + cell("A1", "2") + "</row>", false, "hidden" },
        { "R&D <3>", "<row r=\"1\">" + cell("A1", "3") + "</row>" },
    };
    const ImportedBook book
            = readBook(writeTempFile("order.xlsx", testing::makeWorkbook(workbook)));
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_EQ(book.sheets[0].name, "第一页");
    EXPECT_EQ(book.sheets[1].name, "Hidden");
    EXPECT_EQ(book.sheets[2].name, "R&D <3>");
    // The content is checked along with the name: the chart sheet takes a place in the workbook's
    // list, and pairing names with parts by position alone could shift the sheets after it.
    EXPECT_EQ(book.sheets[2].table.cellText(0, 0), "3");
    // This list is for worksheets dropped because of the limit; a chart sheet does not belong in
    // it.
    EXPECT_TRUE(book.skippedSheets.empty());
}

TEST(XlsxReader, SheetsBeyondTheLimitAreNamedButNotRead)
{
    FixtureWorkbook workbook;
    for (int i = 1; i <= 4; ++i)
        workbook.sheets.push_back({ "S" + std::to_string(i),
                "<row r=\"1\">" + cell("A1", std::to_string(i)) + "</row>" });
    // A damaged fourth sheet does not matter: it is never read.
    workbook.sheets[3].sheetData = "<row r=\"0\">";
    // With a limit of two, S1 and S2 are read, and S3 and S4 are reported by name in workbook
    // order.
    ReadLimits limits;
    limits.maxSheets = 2;
    const ImportedBook book
            = readBook(writeTempFile("limit.xlsx", testing::makeWorkbook(workbook)), limits);
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[1].name, "S2");
    EXPECT_EQ(book.skippedSheets, (std::vector<std::string> { "S3", "S4" }));
}

// The used range is the smallest rectangle around the cells with values. Here that is B3 to D5,
// three rows by three columns, so B3 becomes position (0, 0). The styled cell at XFD1048576, the
// last one of the grid, would otherwise stretch the table to over a million rows.
TEST(XlsxReader, UsedRangeSpansTheCellsHoldingValues)
{
    FixtureWorkbook workbook;
    workbook.sharedStrings = { "  名称 ", "   " };
    // Values at B3 and D5; formatting-only cells, a blank text and a cell of spaces around them.
    workbook.sheets = { { "S",
            "<row r=\"1\"><c r=\"A1\" s=\"1\"/></row>"
            "<row r=\"3\">"
                    + cell("B3", "0", "s") + cell("C3", "1", "s")
                    + "</row>"
                      "<row r=\"5\"><c r=\"C5\"><v></v></c>"
                    + cell("D5", "7")
                    + "</row>"
                      "<row r=\"1048576\"><c r=\"XFD1048576\" s=\"1\"/></row>" } };
    workbook.cellFormats = { 14 };
    const ImportedBook book
            = readBook(writeTempFile("range.xlsx", testing::makeWorkbook(workbook)));
    ASSERT_EQ(book.sheets.size(), 1u);
    // The shared string for B3 has spaces around it, which the table does not keep.
    EXPECT_EQ(rowsOf(book.sheets[0].table),
            (Rows { { "名称", "", "" }, { "", "", "" }, { "", "", "7" } }));
}

TEST(XlsxReader, ValuesThatShowAsNothingStillStretchTheUsedRange)
{
    // Spaces alone (shared, inline, formula text), a number its format hides and a text whose
    // format has no text section: all values, all shown empty. Empty texts are no values.
    FixtureWorkbook workbook;
    // The cells below refer to these by index: 0 is a space, 1 the visible text, 2 the empty text
    // and 3 a tab.
    workbook.sharedStrings = { " ", "编号", "", "\t" };
    // ";;;" has four empty sections and hides whatever the cell holds. "0;0;0;" shows numbers but
    // has an empty fourth section, so it hides texts only. They are styles 1 and 2.
    workbook.numberFormats = { { 164, ";;;" }, { 165, "0;0;0;" } };
    workbook.cellFormats = { 164, 165 };
    // The expected rows show where the range begins and ends. In the tab case the values are at C3
    // and D4, which gives two rows by two columns with just the first cell filled. In the last
    // case A1, B1 and C1 hold empty texts, so the range is D2 alone.
    const struct
    {
        const char *name;
        std::string sheetData;
        Rows expected;
    } cases[] = {
        { "SharedSpacesInTheFirstRow",
                "<row r=\"1\">" + cell("A1", "0", "s") + "</row><row r=\"2\">"
                        + cell("A2", "1", "s") + "</row>",
                Rows { { "" }, { "编号" } } },
        { "InlineSpacesInTheFirstColumn",
                "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>  </t></is></c>"
                        + cell("B1", "1", "s") + "</row>",
                Rows { { "", "编号" } } },
        { "FormulaTextOfATab",
                "<row r=\"3\">" + cell("C3", "1", "s") + "</row><row r=\"4\">"
                        + cell("D4", "&#9;", "str") + "</row>",
                Rows { { "编号", "" }, { "", "" } } },
        { "SharedTab", "<row r=\"1\">" + cell("A1", "1", "s") + cell("B1", "3", "s") + "</row>",
                Rows { { "编号", "" } } },
        { "HiddenNumber",
                "<row r=\"1\">" + cell("A1", "5", "", 1) + cell("B1", "1", "s") + "</row>",
                Rows { { "", "编号" } } },
        { "FormatWithoutTextSection",
                "<row r=\"1\">" + cell("A1", "1", "s", 2) + "</row><row r=\"2\">"
                        + cell("A2", "1", "s") + "</row>",
                Rows { { "" }, { "编号" } } },
        { "EmptyTextsAreNoValues",
                "<row r=\"1\">" + cell("A1", "2", "s") + cell("B1", "", "str")
                        + "<c r=\"C1\" t=\"inlineStr\"><is><t></t></is></c></row><row r=\"2\">"
                        + cell("D2", "1", "s") + "</row>",
                Rows { { "编号" } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the sheet changes from case to case; the strings and formats set above stay in
        // place.
        workbook.sheets = { { "S", c.sheetData } };
        const ImportedBook book
                = readBook(writeTempFile("blank_values.xlsx", testing::makeWorkbook(workbook)));
        ASSERT_EQ(book.sheets.size(), 1u);
        EXPECT_EQ(rowsOf(book.sheets[0].table), c.expected);
    }
}

TEST(XlsxReader, CellsShowAsTheSpreadsheetShowsThem)
{
    FixtureWorkbook workbook;
    // Written by hand because plain texts cannot express these: runs that must be joined, a
    // phonetic reading (rPh) that must not become part of the text, and the escape _x000D_ for a
    // carriage return. The ideographic spaces around the last text must survive, unlike ASCII
    // spaces.
    workbook.sharedStringsXml
            = "<sst><si><t>plain</t></si>"
              "<si><r><rPr><b/></rPr><t>rich </t></r><r><t xml:space=\"preserve\">text</t></r>"
              "<rPh sb=\"0\" eb=\"1\"><t>ふりがな</t></rPh></si>"
              "<si><t>a_x000D_b&amp;c</t></si>"
              "<si><t>\xE3\x80\x80全角\xE3\x80\x80</t></si></sst>";
    workbook.numberFormats = { { 164, "yyyy\"年\"m\"月\"d\"日\"" }, { 165, "0.00" } };
    // Styles 1 to 6 in this order: built-in date, custom date, two decimals, percent with two
    // decimals, thousands separators, and text.
    workbook.cellFormats = { 14, 164, 165, 10, 3, 49 };
    // Formula cells show their stored result: C2 gives plainx without A1&"x" being computed, and
    // D6, which has no stored result, is empty. In the last row the spaces around 12 are dropped,
    // -0 loses its sign and 1E-3 becomes 0.001.
    workbook.sheets = { { "S",
            "<row r=\"1\">" + cell("A1", "0", "s") + cell("B1", "1", "s") + cell("C1", "2", "s")
                    + cell("D1", "3", "s")
                    + "</row>"
                      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t> inline &lt;1&gt; "
                      "</t></is></c>"
                      "<c r=\"B2\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c>"
                      "<c r=\"C2\" t=\"str\"><f>A1&amp;\"x\"</f><v>plainx</v></c>"
                      "<c r=\"D2\"><f>1+1</f><v>2</v></c></row>"
                      "<row r=\"3\">"
                    + cell("A3", "1", "b") + cell("B3", "0", "b") + cell("C3", "#N/A", "e")
                    + cell("D3", "#DIV/0!", "e")
                    + "</row>"
                      "<row r=\"4\">"
                    + cell("A4", "41039", "", 1) + cell("B4", "41039", "", 2)
                    + cell("C4", "3.14159", "", 3) + cell("D4", "0.256", "", 4)
                    + "</row>"
                      "<row r=\"5\">"
                    + cell("A5", "1234567", "", 5) + cell("B5", "12345", "", 6)
                    + cell("C5", "0.30000000000000004") + cell("D5", "123456789012")
                    + "</row>"
                      "<row r=\"6\">"
                    + cell("A6", "  12  ") + cell("B6", "-0") + cell("C6", "1E-3")
                    + "<c r=\"D6\"><f>NOW()</f></c></row>" } };
    const ImportedBook book
            = readBook(writeTempFile("cells.xlsx", testing::makeWorkbook(workbook)));
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(rowsOf(book.sheets[0].table),
            (Rows {
                    { "plain", "rich text", "a\rb&c", "\xE3\x80\x80全角\xE3\x80\x80" },
                    { "inline <1>", "ab", "plainx", "2" },
                    { "TRUE", "FALSE", "#N/A", "#DIV/0!" },
                    { "2012/5/10", "2012年5月10日", "3.14", "25.60%" },
                    { "1,234,567", "12345", "0.3", "1.23457E+11" },
                    { "12", "0", "0.001", "" },
            }));
}

// A row or cell without a reference follows the one before it. The first row is thus row 1 with A1
// and B1, and the cell after C2 is D2. The last row goes back to row 1 and replaces A1 with 9,
// while B1 keeps its 2.
TEST(XlsxReader, CellsWithoutReferencesAndOutOfOrder)
{
    FixtureWorkbook workbook;
    workbook.sheets = { { "S",
            "<row><c><v>1</v></c><c><v>2</v></c></row>"
            "<row><c r=\"C2\"><v>3</v></c><c><v>4</v></c></row>"
            "<row r=\"1\"><c r=\"A1\"><v>9</v></c></row>" } };
    const ImportedBook book
            = readBook(writeTempFile("order2.xlsx", testing::makeWorkbook(workbook)));
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(rowsOf(book.sheets[0].table), (Rows { { "9", "2", "", "" }, { "", "", "3", "4" } }));
}

// A sheet of two columns, a text and the row's number, in rows that name their numbers; the text
// of one row given, and one row's cell reference damaged when asked.
std::string largeSheet(int rows, int longRow, const std::string &longText, int damagedRow = 0)
{
    std::string sheetData;
    sheetData.reserve(std::size_t(rows) * 80 + longText.size());
    // Rows count from 1, so 0 for longRow or damagedRow means no such row.
    for (int row = 1; row <= rows; ++row) {
        const std::string number = std::to_string(row);
        // The column ZZZZ lies far past XFD, the last one, which makes the reference invalid. The
        // long text is inserted without escaping, so the caller passes it in the form the XML
        // needs.
        sheetData += "<row r=\"" + number + "\"><c r=\"" + (row == damagedRow ? "ZZZZ" : "A")
                + number + "\" t=\"inlineStr\"><is><t>"
                + (row == longRow ? longText : "第" + number + "行") + "</t></is></c>"
                + cell("B" + number, number) + "</row>";
    }
    FixtureWorkbook workbook;
    workbook.sheets = { { "大表", sheetData } };
    return testing::makeWorkbook(workbook);
}

// Sheets far larger than the steps in which the text already read is given back, and large
// enough to be read in two halves at once: every cell arrives, a long text among them. In the
// second, the middle of the text lies within a cell whose CDATA holds what looks like rows: the
// second half starts at one of them, the halves cannot meet, and the first reads on alone.
TEST(XlsxReader, ALargeSheetArrivesWholeWhileItsTextIsGivenBack)
{
    constexpr int RowCount = 300'000;
    std::string fakeRows;
    // Stops after the first whole row past three mebibytes, so the text always ends on a complete
    // row.
    while (fakeRows.size() < (3u << 20))
        fakeRows += "<row r=\"5\"><c r=\"A5\"><v>1</v></c></row>";
    // Row 100,000 of 300,000 puts the first long text well inside the first half. Row 150,000 puts
    // the second across the midpoint, where a search for the start of a row finds one of the false
    // ones. If these were taken as real, row 5 would be overwritten with 1.
    const struct
    {
        const char *name;
        int longRow;
        std::string longText;   // as the cell shows it
        std::string written;    // as the sheet holds it
    } cases[] = {
        { "a long text a third of the way", 100'000, std::string(3u << 20, 'x'),
                std::string(3u << 20, 'x') },
        { "rows in a text across the middle", 150'000, fakeRows, "<![CDATA[" + fakeRows + "]]>" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportedBook book = readBook(
                writeTempFile("large-sheet.xlsx", largeSheet(RowCount, c.longRow, c.written)));
        ASSERT_EQ(book.sheets.size(), 1u);
        const Table &table = book.sheets[0].table;
        // These have to stop the test when they fail, as the loop below reads cells up to these
        // bounds.
        ASSERT_EQ(table.rowCount(), RowCount);
        ASSERT_EQ(table.columnCount(), 2);
        for (int row = 0; row < RowCount; ++row) {
            const std::string number = std::to_string(row + 1);
            const std::string first = row + 1 == c.longRow ? c.longText : "第" + number + "行";
            // A plain comparison with a break reports the first wrong row once; an EXPECT for each
            // cell could print hundreds of thousands of failures. The break leaves just the row
            // loop, so the next case still runs.
            if (table.cellText(row, 0) != first || table.cellText(row, 1) != number) {
                // The message shows the number column, since the text column may hold megabytes.
                ADD_FAILURE() << "row " << row << ": " << table.cellText(row, 1);
                break;
            }
        }
    }
}

// Shared strings far larger than the steps in which their text is given back as it is read:
// every cell still gets its own.
TEST(XlsxReader, ManySharedStringsArriveWhole)
{
    constexpr int RowCount = 600'000;
    FixtureWorkbook workbook;
    workbook.sharedStrings.reserve(RowCount);
    std::string sheetData;
    sheetData.reserve(std::size_t(RowCount) * 40);
    // Each row points to a string of its own: row 1 to index 0, row 2 to index 1 and so on. A
    // string lost or shifted anywhere therefore shows up as a wrong number in the text.
    for (int row = 0; row < RowCount; ++row) {
        workbook.sharedStrings.push_back("名字" + std::to_string(row));
        sheetData += "<row r=\"" + std::to_string(row + 1) + "\">"
                + cell("A" + std::to_string(row + 1), std::to_string(row), "s") + "</row>";
    }
    workbook.sheets = { { "名单", sheetData } };
    const ImportedBook book
            = readBook(writeTempFile("many-strings.xlsx", testing::makeWorkbook(workbook)));
    ASSERT_EQ(book.sheets.size(), 1u);
    const Table &table = book.sheets[0].table;
    ASSERT_EQ(table.rowCount(), RowCount);
    for (int row = 0; row < RowCount; ++row) {
        if (table.cellText(row, 0) != "名字" + std::to_string(row)) {
            ADD_FAILURE() << "row " << row << ": " << table.cellText(row, 0);
            break;
        }
    }
}

// What goes wrong in the second half of a large sheet is told as it would be if the sheet were
// read in one piece: a damaged cell reference, and more cells than the limit when the two halves
// together hold them.
TEST(XlsxReader, ALargeSheetFailsAsOnePieceWould)
{
    // Row 250,000 of 300,000 lies in the second half, and the zero and empty text mean that there
    // is no long row.
    const ImportError damaged = testing::readError(
            writeTempFile("damaged-half.xlsx", largeSheet(300'000, 0, "", 250'000)));
    EXPECT_EQ(damaged.kind, ImportErrorKind::Damaged);
    // The kind alone would also match other damage; the message has to name the very cell, with
    // its row number counted from the start of the sheet and not from the start of the half.
    EXPECT_NE(damaged.detail.find("cell reference ZZZZ250000"), std::string::npos)
            << damaged.detail;
    ReadLimits limits;
    // The sheet has 300,000 rows of two cells, 600,000 in all. Each half holds about 300,000 and
    // stays below this limit, so the error can come only from adding the two counts.
    limits.maxCellsPerSheet = 500'000;
    const ImportError tooMany = testing::readError(
            writeTempFile("too-many-halves.xlsx", largeSheet(300'000, 0, "")), limits);
    EXPECT_EQ(tooMany.kind, ImportErrorKind::TooLarge);
}

// A sheet of shared strings large enough to be read in two halves, each half's strings looked
// up on a thread of its own: what the last rows hold reads as if the sheet were read in one
// piece, whether a string of spaces alone that stretches the used range, a reference to a string
// that does not exist, or a row written again after the rows that follow it.
TEST(XlsxReader, TheHalvesOfALargeSheetResolveTheirStringsAsOnePieceWould)
{
    constexpr int RowCount = 300'000;
    // Builds the same large sheet each time and puts the given rows after it, which places them in
    // the second half.
    const auto workbookWith = [&](const std::string &lastRows) {
        FixtureWorkbook workbook;
        workbook.sharedStrings = { "甲", "乙", "   " };
        std::string sheetData;
        sheetData.reserve(std::size_t(RowCount) * 80);
        for (int row = 1; row <= RowCount; ++row) {
            const std::string number = std::to_string(row);
            // Odd rows refer to string 1 and even rows to string 0, so row 1 shows 乙 and row
            // 300,000 shows 甲.
            sheetData += "<row r=\"" + number + "\">"
                    + cell("A" + number, std::to_string(row % 2), "s") + cell("B" + number, number)
                    + "</row>";
        }
        workbook.sheets = { { "大表", sheetData + lastRows } };
        return testing::makeWorkbook(workbook);
    };
    const std::string after = std::to_string(RowCount + 1);
    const std::string later = std::to_string(RowCount + 2);

    // The row numbered 300,001 is left out and 300,002 holds string 2, the three spaces. The table
    // must still reach that row, although it shows nothing there; whether the cell counts as a
    // value is known only once its string is looked up.
    const ImportedBook spaces = readBook(writeTempFile("halves-spaces.xlsx",
            workbookWith("<row r=\"" + later + "\">" + cell("A" + later, "2", "s") + "</row>")));
    const Table &spaced = spaces.sheets.at(0).table;
    ASSERT_EQ(spaced.rowCount(), RowCount + 2);
    EXPECT_EQ(spaced.cellText(0, 0), "乙");
    EXPECT_EQ(spaced.cellText(RowCount - 1, 0), "甲");
    EXPECT_EQ(spaced.cellText(RowCount + 1, 0), "");

    // The workbook has three shared strings, so index 7 refers to none. The error must give the
    // index that the cell holds.
    const ImportError missing = testing::readError(writeTempFile("halves-missing.xlsx",
            workbookWith("<row r=\"" + after + "\">" + cell("A" + after, "7", "s") + "</row>")));
    EXPECT_EQ(missing.kind, ImportErrorKind::Damaged);
    EXPECT_NE(missing.detail.find("shared string 7 does not exist"), std::string::npos)
            << missing.detail;

    // Row 5 comes again at the end, so the second half holds cells for a row that the first half
    // has already read. A5 changes from 乙 to 甲, B5 is not written again and keeps its 5, and C5
    // adds a third column to the table.
    const ImportedBook again = readBook(writeTempFile("halves-again.xlsx",
            workbookWith("<row r=\"5\">" + cell("A5", "0", "s") + cell("C5", "再") + "</row>")));
    const Table &rewritten = again.sheets.at(0).table;
    ASSERT_EQ(rewritten.rowCount(), RowCount);
    ASSERT_EQ(rewritten.columnCount(), 3);
    EXPECT_EQ(rewritten.cellText(4, 0), "甲");
    EXPECT_EQ(rewritten.cellText(4, 1), "5");
    EXPECT_EQ(rewritten.cellText(4, 2), "再");
    // The last regular row must still be in its place after the step back to row 5.
    EXPECT_EQ(rewritten.cellText(RowCount - 1, 1), std::to_string(RowCount));
}

// Cells written <c ...><v>value</v></c>, and the shapes next to it, read as the tokens of their
// text give them, whatever the cell's type.
TEST(XlsxReader, CellValuesOfEveryShape)
{
    // The character reference &#50; is the digit 2, so B1 in the first case reads 12. A line break
    // written as CR LF reaches the reader's text as LF alone, as XML prescribes. Two v elements in
    // one cell are joined, 1 and 2 giving 12, and an unknown element before the value is passed
    // over. In the last case A1 is empty and no value, so the row begins at B1 and has four
    // entries.
    const struct
    {
        const char *cells;
        std::vector<std::string> row;
    } cases[] = {
        { "<c r=\"A1\"><v>12</v></c><c r=\"B1\"><v>1&#50;</v></c><c r=\"C1\"><v> 7 </v></c>",
                { "12", "12", "7" } },
        { "<c r=\"A1\" t=\"str\"><v>a&amp;b</v></c><c r=\"B1\" t=\"str\"><v> p\r\nq </v></c>",
                { "a&b", "p\nq" } },
        { "<c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"b\"><v>1</v></c>"
          "<c r=\"C1\" t=\"e\"><v>#N/A</v></c>",
                { "乙", "TRUE", "#N/A" } },
        { "<c r=\"A1\"><v></v></c><c r=\"B1\"><v>1</v><v>2</v></c><c "
          "r=\"C1\"><f>1+1</f><v>2</v></c>"
          "<c r=\"D1\"><v>3</v> </c><c r=\"E1\"><x/><v>4</v></c>",
                { "12", "2", "3", "4" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cells);
        FixtureWorkbook workbook;
        workbook.sharedStrings = { "甲", "乙" };
        // The explicit std::string is needed because two C strings cannot be joined with +.
        workbook.sheets = { { "S", std::string("<row r=\"1\">") + c.cells + "</row>" } };
        const ImportedBook book
                = readBook(writeTempFile("values.xlsx", testing::makeWorkbook(workbook)));
        ASSERT_EQ(book.sheets.size(), 1u);
        EXPECT_EQ(rowsOf(book.sheets[0].table), (Rows { c.row }));
    }
}

TEST(XlsxReader, DateSystem1904)
{
    FixtureWorkbook workbook;
    workbook.date1904 = true;
    workbook.cellFormats = { 14 };
    // The same day as serial 41039 in the 1900 system: the flag in the workbook has to reach the
    // formatting of each cell, since 39577 read without it would show a date 1462 days earlier.
    workbook.sheets = { { "S", "<row r=\"1\">" + cell("A1", "39577", "", 1) + "</row>" } };
    const ImportedBook book
            = readBook(writeTempFile("d1904.xlsx", testing::makeWorkbook(workbook)));
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].table.cellText(0, 0), "2012/5/10");
}

// An ID number stored as a number shows fifteen significant digits, as the spreadsheet shows it,
// in the "0" and "#,##0" formats as in General.
TEST(XlsxReader, NumbersShowAtMostFifteenSignificantDigits)
{
    FixtureWorkbook workbook;
    workbook.cellFormats = { 1, 3 };
    // A1 and B1 are the same ID number, once as plain digits and once with an exponent, in the
    // formats "0" and "#,##0". C1 has no style: General turns to an exponent past eleven digits,
    // so there the number keeps six.
    workbook.sheets = { { "S",
            "<row r=\"1\">" + cell("A1", "440305197505032128", "", 1)
                    + cell("B1", "4.4030519750503213E+17", "", 2) + cell("C1", "440305197505032128")
                    + "</row>" } };
    const ImportedBook book
            = readBook(writeTempFile("digits.xlsx", testing::makeWorkbook(workbook)));
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(rowsOf(book.sheets[0].table),
            (Rows { { "440305197505032000", "440,305,197,505,032,000", "4.40305E+17" } }));
}

// A cell with just a style is no value, so the sheet stays in the book with a table of no rows and
// no columns, rather than being dropped or giving one blank cell.
TEST(XlsxReader, EmptyWorkbookSheetGivesAnEmptyTable)
{
    FixtureWorkbook workbook;
    workbook.sheets = { { "Empty", "<row r=\"2\"><c r=\"B2\" s=\"1\"/></row>" } };
    const ImportedBook book
            = readBook(writeTempFile("empty_sheet.xlsx", testing::makeWorkbook(workbook)));
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].table.rowCount(), 0);
    EXPECT_EQ(book.sheets[0].table.columnCount(), 0);
}

TEST(XlsxSamples, NumbersDatesBooleansAndTexts)
{
    const ImportedBook book = readBook(SampleDir + "Test_num_double_date_bool_string.xlsx");
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_EQ(book.sheets[0].name, "Sheet1");
    const Table &table = book.sheets[0].table;
    EXPECT_EQ(table.rowCount(), 30);
    EXPECT_EQ(table.columnCount(), 6);
    // The same column holds numbers, dates and texts, so each cell's own type and style decides
    // what it shows, not its column.
    EXPECT_EQ(rowsOf(table)[0],
            (std::vector<std::string> {
                    "1", "1.02", "2009/5/11", "1", "next value is null", "2009/5/7" }));
    EXPECT_EQ(table.cellText(20, 3), "TRUE");
    EXPECT_EQ(table.cellText(24, 3), "FALSE");
    EXPECT_EQ(table.cellText(19, 1), "534773.76");
    // An empty worksheet keeps its place in the list.
    EXPECT_EQ(book.sheets[1].table.rowCount(), 0);
}

TEST(XlsxSamples, FullWidthSpacesAreKept)
{
    const ImportedBook book = readBook(SampleDir + "Test_FullWidthSpace.xlsx");
    ASSERT_EQ(book.sheets.size(), 1u);
    // U+3000 is kept at both ends of a text, unlike the ASCII spaces that the tests above see
    // removed.
    EXPECT_EQ(rowsOf(book.sheets[0].table),
            (Rows { { "\u3000\u3000text\u3000\u3000" }, { "text\u3000" }, { "\u3000text" } }));
}

TEST(XlsxSamples, Date1904)
{
    const ImportedBook book = readBook(SampleDir + "date_1904.xlsx");
    ASSERT_EQ(book.sheets.size(), 1u);
    // The last time counts hours past a full day without wrapping: 255 hours are ten days and
    // fifteen hours.
    EXPECT_EQ(rowsOf(book.sheets[0].table),
            (Rows { { "2021-01-01", "15" }, { "2021-01-02", "16" }, { "255:10:10", "17" } }));
}

TEST(XlsxSamples, InlineStrings)
{
    const ImportedBook book = readBook(SampleDir + "inlineStrings.xlsx");
    ASSERT_EQ(book.sheets.size(), 1u);
    const Table &table = book.sheets[0].table;
    EXPECT_EQ(book.sheets[0].name, "Activity by Day");
    EXPECT_EQ(table.columnCount(), 11);
    EXPECT_EQ(table.cellText(0, 0), "HL Retail - North America - Activity by Day - MTD");
    EXPECT_EQ(rowsOf(table)[9][0], "Date");
    // Number formats apply in a sheet with inline strings too: the separators and the dollar sign
    // come from the cells' formats.
    EXPECT_EQ(table.cellText(10, 2), "3,599,619");
    EXPECT_EQ(table.cellText(10, 8), "$16,751.59");
}

TEST(XlsxSamples, UnicodeSheetName)
{
    const ImportedBook book = readBook(SampleDir + "unicodeSheetName.xlsx");
    ASSERT_EQ(book.sheets.size(), 1u);
    // The name holds a katakana middle dot, which must come through as one character in UTF-8.
    EXPECT_EQ(book.sheets[0].name, "Sheet\u30fb1");
    EXPECT_EQ(book.sheets[0].table.rowCount(), 9);
    EXPECT_EQ(book.sheets[0].table.cellText(8, 0), "9");
}

}   // namespace
}   // namespace veltrana

#include "import/office/doc_reader.h"
#include "import/office/docx_reader.h"

#include "test_doc_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>

namespace veltrana {
namespace {

using namespace veltrana::testing;
using Rows = std::vector<std::vector<std::string>>;
using namespace std::string_view_literals;

Bytes bytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// Every byte of a .doc's text belongs to at most one piece, and every piece lies in the document:
// pieces that reuse bytes would let a small file repeat its text without end.
TEST(WordLimits, DocTextPiecesReadEachByteOnce)
{
    struct Case
    {
        const char *what;
        Bytes text;
        std::uint32_t textLength;
        std::vector<DocPiece> pieces;
        Rows expected;        // the text read; none when the document is damaged
        std::string damage;   // the detail of the damage
    };
    const std::string shared = "两段文字落在文档的同一处";
    const std::vector<Case> cases = {
        { "two pieces over the same bytes", bytesOf("abc\r"), 8, { { 0, 0, true }, { 4, 0, true } },
                {}, shared },
        { "pieces overlapping by one byte", bytesOf("abc\rxyz\r"), 8,
                { { 0, 0, true }, { 4, 3, true } }, {}, shared },
        { "an 8-bit piece over the bytes of a UTF-16 piece", bytesOf("a\0\r\0"sv), 4,
                { { 0, 0, false }, { 2, 1, true } }, {}, shared },
        { "a piece past the end of the stream", bytesOf("abc\r"), 100, { { 0, 0, true } }, {},
                "有一段文字超出了文档的范围" },
        { "character positions running backwards", bytesOf("abc\rdef\r"), 8,
                { { 0, 0, true }, { 4, 4, true }, { 2, 6, true } }, {},
                "文字片段表的位置前后颠倒" },
        { "pieces in another order than their bytes", bytesOf("def\rabc\r"), 8,
                { { 0, 4, true }, { 4, 0, true } }, { { "abc" }, { "def" } }, "" },
        { "a UTF-16 piece and an 8-bit piece side by side", bytesOf("a\0\r\0b\r"sv), 4,
                { { 0, 0, false }, { 2, 4, true } }, { { "a" }, { "b" } }, "" },
    };
    TemporaryFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto path
                = folder.write("pieces.doc", wordFile(wordStreams(c.text, c.textLength, c.pieces)));
        const ImportResult result = readDoc(path);
        if (c.expected.empty()) {
            EXPECT_EQ(error(result).kind, ImportErrorKind::Damaged);
            EXPECT_EQ(error(result).detail, c.damage);
        } else {
            EXPECT_EQ(onlySheetCells(result), c.expected);
        }
    }
}

std::string docxTable(const std::vector<std::size_t> &rowWidths, const std::string &cellXml)
{
    std::string xml = "<w:tbl>";
    for (const std::size_t width : rowWidths)
        xml += "<w:tr>" + repeated("<w:tc>" + cellXml + "</w:tc>", width) + "</w:tr>";
    return xml + "</w:tbl>";
}

// Cell marks of a .doc without paragraph properties: a mark after a cell's text ends the cell, a
// second one right after ends the row.
std::string docRows(const std::vector<std::size_t> &rowWidths, const std::string &cellText)
{
    std::string text;
    for (const std::size_t width : rowWidths)
        text += repeated(cellText + "\a", width) + "\a";
    return text;
}

// Rows, columns and cells of a Word document stay within what one sheet holds, as for workbooks:
// a table whose grid outgrows a sheet is refused before it is built, not allocated.
TEST(WordLimits, TablesLargerThanASheetAreRefused)
{
    constexpr std::size_t Wide = 20'001;
    ReadLimits small;
    small.maxCellsPerSheet = 100;
    std::vector<std::size_t> wideThenNarrow(Wide, 1);
    wideThenNarrow[0] = Wide;
    // As wide as a sheet, and one row more than its cell limit allows at that width.
    std::vector<std::size_t> sheetWideThenNarrow(12'207, 1);
    sheetWideThenNarrow[0] = ReadLimits::SheetColumns;
    // Within the cell limit, but a grid of empty cells far larger than its one text.
    std::vector<std::size_t> fewWideThenNarrow(1'100, 1);
    fewWideThenNarrow[0] = ReadLimits::SheetColumns;

    struct Case
    {
        const char *what;
        bool docx;
        std::string content;   // the body's XML, or the .doc's 8-bit text
        ReadLimits limits;
        std::string refusal;   // the detail of the refusal; empty when the table is read
        int rows = 0;
        int columns = 0;
    };
    const std::string overTheLimit = "，超过一张表 100 个单元格的上限";
    const std::string tooWide = "文档中有一行超过 16384 列";
    const std::string xParagraph = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
    const std::vector<Case> cases = {
        { "docx table of exactly the cell limit", true,
                docxTable(std::vector<std::size_t>(10, 10), xParagraph), small, "", 10, 10 },
        { "docx table of one row more", true,
                docxTable(std::vector<std::size_t>(11, 10), xParagraph), small,
                "文档排成表格至少有 11 行 × 10 列" + overTheLimit },
        { "docx row of more cells than a sheet has columns", true,
                docxTable({ std::size_t(ReadLimits::SheetColumns) + 1 }, ""), {}, tooWide },
        { "docx grid of 20001 x 20001 mostly empty cells", true,
                docxTable(wideThenNarrow, "<w:p/>") + "<w:p><w:r><w:t>end</w:t></w:r></w:p>", {},
                tooWide },
        { "docx grid of 12208 x 16384 mostly empty cells", true,
                docxTable(sheetWideThenNarrow, "<w:p/>") + "<w:p><w:r><w:t>end</w:t></w:r></w:p>",
                {}, "文档排成表格至少有 12208 行 × 16384 列，超过一张表 200000000 个单元格的上限" },
        { "docx grid of 1101 x 16384 cells of which one holds text", true,
                docxTable(fewWideThenNarrow, "<w:p/>") + "<w:p><w:r><w:t>end</w:t></w:r></w:p>", {},
                "文档排成表格有 1101 行 × 16384 列，其中只有 1 个单元格有文字" },
        { "docx empty table at the end is dropped, not counted", true,
                "<w:p><w:r><w:t>a</w:t></w:r></w:p>"
                        + docxTable(std::vector<std::size_t>(200, 200), "<w:p/>"),
                small, "", 1, 1 },
        { "doc table of exactly the cell limit", false,
                docRows(std::vector<std::size_t>(10, 10), "x"), small, "", 10, 10 },
        { "doc table of one row more", false, docRows(std::vector<std::size_t>(11, 10), "x"), small,
                "文档排成表格至少有 11 行 × 10 列" + overTheLimit },
        { "doc paragraph of more fields than a sheet has columns", false,
                repeated(",", ReadLimits::SheetColumns) + "\r", {}, tooWide },
        { "doc of more paragraphs than a sheet has rows", false,
                repeated("x\r", std::size_t(ReadLimits::SheetRows) + 1), {},
                "文档超过 1048576 行" },
        { "doc grid of 20001 x 20001 mostly empty cells", false, docRows(wideThenNarrow, "x"), {},
                tooWide },
    };
    TemporaryFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = c.docx
                ? folder.write("table.docx", docxPackage(c.content))
                : folder.write("table.doc", wordFile(compressedWordStreams(c.content)));
        const ImportResult result = c.docx ? readDocx(path, c.limits) : readDoc(path, c.limits);
        if (!c.refusal.empty()) {
            const ImportError refusal = error(result);
            EXPECT_EQ(refusal.kind, ImportErrorKind::TooLarge);
            EXPECT_EQ(refusal.detail, c.refusal);
            continue;
        }
        const Table &table = book(result).sheets.at(0).table;
        EXPECT_EQ(table.rowCount(), c.rows);
        EXPECT_EQ(table.columnCount(), c.columns);
    }
}

// Fields nest: each opens inside the result of the one before. Reading must not look back over
// every open field at every character.
TEST(WordLimits, DeeplyNestedFieldsAreReadInLinearTime)
{
    constexpr std::size_t Depth = 400'000;
    const std::string text = repeated("\x13\x14x", Depth) + repeated("\x15", Depth) + "\r";
    TemporaryFolder folder;
    const auto path = folder.write("fields.doc", wordFile(compressedWordStreams(text)));
    const auto start = std::chrono::steady_clock::now();
    const ImportResult result = readDoc(path);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(book(result).sheets.at(0).table.cellText(0, 0), std::string(Depth, 'x'));
    EXPECT_LT(took.count(), 10.0);   // minutes when every character looked at every open field
}

}   // namespace
}   // namespace veltrana

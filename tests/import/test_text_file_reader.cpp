/*
 * Runs delimited text through decoding, delimiter detection and table building. Tests of good
 * input mostly go through readRows, which writes the bytes to a temporary file, lets readTextTable
 * read it and hands back the cells of the only sheet; decodeTextFile and detectDelimiter are also
 * called directly on strings. Tests of failures call readTextTable themselves, because readRows
 * counts an import error as a test failure.
 */
#include "test_xlsx_fixtures.h"

#include "import/office/text_decoding.h"
#include "import/office/text_file_reader.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// An import error gives no rows but also records a test failure, so a test that expects Rows {}
// cannot pass by way of an error. The sheet name is written only when a sheet was read.
Rows readRows(
        const std::string &fileName, const std::string &bytes, std::string *sheetName = nullptr)
{
    ImportResult result = readTextTable(testing::writeTempFile(fileName, bytes));
    if (const ImportError *error = std::get_if<ImportError>(&result)) {
        ADD_FAILURE() << error->detail;
        return {};
    }
    const ImportedBook &book = std::get<ImportedBook>(result);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void; the check
    // below then guards sheets[0].
    EXPECT_EQ(book.sheets.size(), 1u);
    if (book.sheets.empty())
        return {};
    if (sheetName)
        *sheetName = book.sheets[0].name;
    return testing::rowsOf(book.sheets[0].table);
}

TEST(TextDecoding, PicksTheEncoding)
{
    // Literals are split after some hex escapes because an escape takes in the hex digits that
    // follow: "\xFFb" would read as one number. Strings that hold a NUL are given their length, or
    // they would end at it. In the first UTF-16 case the units D83D and DE00 join into U+1F600.
    const struct
    {
        const char *name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        { "Utf8", "名称", "名称" },
        { "Utf8Bom", "\xEF\xBB\xBF名称", "名称" },
        { "Utf16LittleEndian", std::string("\xFF\xFE\x0D\x54\xF0\x79\x3D\xD8\x00\xDE", 10),
                "名称😀" },
        { "Utf16BigEndian", std::string("\xFE\xFF\x54\x0D\x79\xF0", 6), "名称" },
        { "Gbk", "\xC3\xFB\xB3\xC6", "名称" },
        { "Gb18030FourBytes", "\x81\x30\x81\x30", "\xC2\x80" },
        { "InvalidGbkByte",
                "a\xFF"
                "b",
                "a\xEF\xBF\xBD"
                "b" },
        { "LoneSurrogate", std::string("\xFF\xFE\x00\xD8", 4), "\xEF\xBF\xBD" },
        { "Empty", "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeTextFile(c.bytes), c.expected);
    }
}

TEST(TextFileReader, CommaSeparatedWithQuotes)
{
    std::string name;
    // Spaces around the unquoted 张三 are trimmed, while quoted fields keep their comma, quote and
    // line break. The sheet is named after the file without its extension.
    const Rows rows = readRows("名单.csv",
            "编号,名称,备注\r\n"
            "1, 张三 ,\"北京, 朝阳\"\r\n"
            "2,\"李\"\"四\"\"\",\"两行\n文本\"\r\n",
            &name);
    EXPECT_EQ(name, "名单");
    EXPECT_EQ(rows,
            (Rows { { "编号", "名称", "备注" }, { "1", "张三", "北京, 朝阳" },
                    { "2", "李\"四\"", "两行\n文本" } }));
}

TEST(TextFileReader, TabSeparatedWhenTheFirstLineHasATab)
{
    EXPECT_EQ(readRows("tabs.txt", "a\tb,c\n1,5\t2\n"), (Rows { { "a", "b,c" }, { "1,5", "2" } }));
}

TEST(TextFileReader, AnyLineEnding)
{
    const Rows expected { { "a", "1" }, { "b", "2" }, { "c", "3" } };
    EXPECT_EQ(readRows("lf.csv", "a,1\nb,2\nc,3\n"), expected);
    EXPECT_EQ(readRows("crlf.csv", "a,1\r\nb,2\r\nc,3\r\n"), expected);
    EXPECT_EQ(readRows("cr.csv", "a,1\rb,2\rc,3"), expected);
}

// Trailing rows of empty fields do not count either: the last ",,," adds neither a row nor a
// column.
TEST(TextFileReader, ReadLikeAWorksheet)
{
    // Leading blank lines and columns do not count; ragged lines are padded; GBK decoded.
    EXPECT_EQ(readRows("gbk.csv", "\r\n,,\r\n,\xC3\xFB\xB3\xC6,x\r\n,1\r\n,,,\r\n"),
            (Rows { { "名称", "x" }, { "1", "" } }));
    EXPECT_EQ(readRows("blank.txt", "  \n\n"), Rows {});
    // Only the ASCII space is trimmed; the full-width spaces (U+3000) stay as characters of the
    // field.
    EXPECT_EQ(readRows("fullwidth.csv",
                      "\xE3\x80\x80"
                      "a\xE3\x80\x80 ,b"),
            (Rows { { "\xE3\x80\x80"
                      "a\xE3\x80\x80",
                    "b" } }));
}

TEST(TextFileReader, DetectsTheDelimiterFromTheFirstRecords)
{
    // A delimiter wins by splitting the records evenly, not by being frequent: in "name;price"
    // with decimal commas, semicolons give 2, 2, 2 fields and commas 1, 2, 2. Where both split
    // evenly, as in "a;1,5", the semicolon wins. Delimiters inside quotes do not count, and text
    // without a delimiter falls back to the comma.
    const struct
    {
        const char *name;
        std::string text;
        char delimiter;
    } cases[] = {
        { "Comma", "a,b,c\n1,2,3\n", ',' },
        { "SemicolonWithDecimalCommas", "name;price\napple;1,50\npear;2,30\n", ';' },
        { "SemicolonsAndCommasInEveryRecord", "a;1,5\nb;2,5\n", ';' },
        { "Pipe", "a|b|c\n1|2|3\n", '|' },
        { "TabWithCommasInTheData", "a\tb,c\n1,5\t2\n", '\t' },
        { "QuotedSemicolons", "\"x;y\",z\n\"p;q\",r\n", ',' },
        { "QuotedLineBreak", "id;note\n1;\"a,\nb,c\"\n2;x\n", ';' },
        { "BlankLinesDoNotCount", "\n\na|b\n\n1|2\n\n", '|' },
        { "MostRecordsAgree", "a,b,c\n1,2,3\n4,5;6,7\n8,9,10\n", ',' },
        { "OneColumn", "name\nAnna\n", ',' },
        { "Empty", "", ',' },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectDelimiter(c.text), c.delimiter);
    }
}

TEST(TextFileReader, FieldsAsRfc4180HasThem)
{
    // Text after a closing quote joins the field, so "b"c reads as bc. Short rows are padded to
    // the widest one, four fields in RaggedRows, and an empty line between rows stays as a row of
    // empty cells. The files are all named t.csv, yet semicolons, pipes and tabs split them too:
    // the content decides, not the extension.
    const struct
    {
        const char *name;
        std::string bytes;
        Rows rows;
    } cases[] = {
        { "SemicolonsAndDecimalCommas", "名称;单价\r\n苹果;1,50\r\n",
                { { "名称", "单价" }, { "苹果", "1,50" } } },
        { "LineBreaksInQuotes", "a,\"l1\r\nl2\"\r\nb,\"x\ry\"\r\n",
                { { "a", "l1\r\nl2" }, { "b", "x\ry" } } },
        { "DoubledQuotesAndTextAfterTheQuote", "\"\"\"a\"\"\",\"b\"c,\"\"\n1,2,3\n",
                { { "\"a\"", "bc", "" }, { "1", "2", "3" } } },
        { "RaggedRows", "a,b,c\n1\n2,3,4,5\n",
                { { "a", "b", "c", "" }, { "1", "", "", "" }, { "2", "3", "4", "5" } } },
        { "EmptyLinesInside", "a,b\n\n1,2\n", { { "a", "b" }, { "", "" }, { "1", "2" } } },
        { "TrailingDelimiterAndNoLastLineEnd", "a,b,\n1,2,3",
                { { "a", "b", "" }, { "1", "2", "3" } } },
        { "Utf8Bom",
                "\xEF\xBB\xBF"
                "a,\xE5\x90\x8D\n",
                { { "a", "名" } } },
        { "Utf16LittleEndian",
                std::string("\xFF\xFE"
                            "a\0,\0\x0D\x54\n\0"
                            "1\0,\0"
                            "2\0",
                        16),
                { { "a", "名" }, { "1", "2" } } },
        { "Utf16BigEndian", std::string("\xFE\xFF\0a\0\t\x54\x0D", 8), { { "a", "名" } } },
        { "Gb18030", "\xC3\xFB\xB3\xC6|\x81\x30\x81\x30\n", { { "名称", "\xC2\x80" } } },
        { "Windows1252",
                "Montr\xE9"
                "al,Qu\xE9"
                "bec\nZ\xFCrich,M\xFCnchen\nFran\xE7ois,na\xEFve\n"
                "caf\xE9,r\xE9sum\xE9\n",
                { { "Montréal", "Québec" }, { "Zürich", "München" }, { "François", "naïve" },
                        { "café", "résumé" } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readRows("t.csv", c.bytes), c.rows);
    }
}

TEST(TextFileReader, BadInputGetsAReasonAndNoGiantAllocation)
{
    // Bytes run from 1 to 255 and are never 0, so the junk gets past the NUL check and has to be
    // caught by its control characters: i = 0 gives 1, i = 1 gives 15.
    std::string junk;
    for (int i = 0; i < 4096; ++i)
        junk.push_back(char(1 + (i * 7919) % 255));
    // The oversized fields are one byte over the limit. Closed or unquoted they are TooLarge, but
    // behind a quote that never closes the same length is Damaged. SheetColumns commas make
    // SheetColumns + 1 fields, one more than a sheet holds.
    const struct
    {
        const char *name;
        std::string bytes;
        ImportErrorKind kind;
        std::string detail;
    } cases[] = {
        { "NulFilled", std::string(4096, '\0'), ImportErrorKind::Damaged, "NUL" },
        { "NulLater", std::string("a,b\nc,d\ne\0f\n", 12), ImportErrorKind::Damaged, "line 3" },
        { "BinaryJunk", junk, ImportErrorKind::Damaged, "control characters" },
        { "OneHugeField", std::string(MaxTextFieldBytes + 1, 'x'), ImportErrorKind::TooLarge,
                "line 1" },
        { "HugeQuotedField", "a\n\"" + std::string(MaxTextFieldBytes + 1, 'x') + "\"\n",
                ImportErrorKind::TooLarge, "line 2" },
        { "NeverClosedQuote", "a,b\n1,\"" + std::string(MaxTextFieldBytes + 1, 'x'),
                ImportErrorKind::Damaged, "never closed" },
        { "TooManyColumns", std::string(ReadLimits::SheetColumns, ',') + "x\n",
                ImportErrorKind::TooLarge, "fields" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = readTextTable(testing::writeTempFile("bad.csv", c.bytes));
        ASSERT_TRUE(std::holds_alternative<ImportError>(result));
        const ImportError &error = std::get<ImportError>(result);
        EXPECT_EQ(error.kind, c.kind) << error.detail;
        EXPECT_NE(error.detail.find(c.detail), std::string::npos) << error.detail;
    }
    // A quote left open near the end takes the rest of the file, as a spreadsheet reads it.
    EXPECT_EQ(readRows("open.csv", "a,\"b\nc"), (Rows { { "a", "b\nc" } }));
}

TEST(TextFileReader, Errors)
{
    const ImportResult missing = readTextTable("/nonexistent/missing.csv");
    ASSERT_TRUE(std::holds_alternative<ImportError>(missing));
    EXPECT_EQ(std::get<ImportError>(missing).kind, ImportErrorKind::Missing);

    ReadLimits limits;
    // Two rows of three make six cells, over this limit of four.
    limits.maxCellsPerSheet = 4;
    const ImportResult large
            = readTextTable(testing::writeTempFile("large.csv", "1,2,3\n4,5,6\n"), limits);
    ASSERT_TRUE(std::holds_alternative<ImportError>(large));
    EXPECT_EQ(std::get<ImportError>(large).kind, ImportErrorKind::TooLarge);
}

}   // namespace
}   // namespace veltrana

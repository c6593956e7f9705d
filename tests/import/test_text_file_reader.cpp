#include "test_xlsx_fixtures.h"

#include "import/office/text_decoding.h"
#include "import/office/text_file_reader.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows readRows(const std::string &fileName, const std::string &bytes, std::string *sheetName = nullptr)
{
    ImportResult result = readTextTable(testing::writeTempFile(fileName, bytes));
    if (const ImportError *error = std::get_if<ImportError>(&result)) {
        ADD_FAILURE() << error->detail;
        return {};
    }
    const ImportedBook &book = std::get<ImportedBook>(result);
    EXPECT_EQ(book.sheets.size(), 1u);
    if (book.sheets.empty())
        return {};
    if (sheetName)
        *sheetName = book.sheets[0].name;
    return testing::rowsOf(book.sheets[0].table);
}

TEST(TextDecoding, PicksTheEncoding)
{
    const struct { const char *name; std::string bytes; std::string expected; } cases[] = {
        { "Utf8", "名称", "名称" },
        { "Utf8Bom", "\xEF\xBB\xBF名称", "名称" },
        { "Utf16LittleEndian", std::string("\xFF\xFE\x0D\x54\xF0\x79\x3D\xD8\x00\xDE", 10), "名称😀" },
        { "Utf16BigEndian", std::string("\xFE\xFF\x54\x0D\x79\xF0", 6), "名称" },
        { "Gbk", "\xC3\xFB\xB3\xC6", "名称" },
        { "Gb18030FourBytes", "\x81\x30\x81\x30", "\xC2\x80" },
        { "InvalidGbkByte", "a\xFF" "b", "a\xEF\xBF\xBD" "b" },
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
    const Rows rows = readRows("名单.csv",
            "编号,名称,备注\r\n"
            "1, 张三 ,\"北京, 朝阳\"\r\n"
            "2,\"李\"\"四\"\"\",\"两行\n文本\"\r\n", &name);
    EXPECT_EQ(name, "名单");
    EXPECT_EQ(rows, (Rows { { "编号", "名称", "备注" }, { "1", "张三", "北京, 朝阳" }, { "2", "李\"四\"", "两行\n文本" } }));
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

TEST(TextFileReader, ReadLikeAWorksheet)
{
    // Leading blank lines and columns do not count; ragged lines are padded; GBK decoded.
    EXPECT_EQ(readRows("gbk.csv", "\r\n,,\r\n,\xC3\xFB\xB3\xC6,x\r\n,1\r\n,,,\r\n"),
            (Rows { { "名称", "x" }, { "1", "" } }));
    EXPECT_EQ(readRows("blank.txt", "  \n\n"), Rows {});
    EXPECT_EQ(readRows("fullwidth.csv", "\xE3\x80\x80" "a\xE3\x80\x80 ,b"),
            (Rows { { "\xE3\x80\x80" "a\xE3\x80\x80", "b" } }));
}

TEST(TextFileReader, Errors)
{
    const ImportResult missing = readTextTable("/nonexistent/missing.csv");
    ASSERT_TRUE(std::holds_alternative<ImportError>(missing));
    EXPECT_EQ(std::get<ImportError>(missing).kind, ImportErrorKind::Missing);

    ReadLimits limits;
    limits.maxCellsPerSheet = 4;
    const ImportResult large = readTextTable(testing::writeTempFile("large.csv", "1,2,3\n4,5,6\n"), limits);
    ASSERT_TRUE(std::holds_alternative<ImportError>(large));
    EXPECT_EQ(std::get<ImportError>(large).kind, ImportErrorKind::TooLarge);
}

} // namespace
} // namespace veltrana

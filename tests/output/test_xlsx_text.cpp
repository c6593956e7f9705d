/*
 * Exercises the two conversions that make text fit for a workbook: toCellText for cell contents
 * and toNameText for names. The cell cases run as a table through one parameterised test, which
 * compares both the stored text and the flag telling whether text was cut. Names are checked by
 * direct calls, because there a control character becomes an underscore where a cell keeps it as
 * an escape.
 */
#include "output/xlsx_text.h"

#include <gtest/gtest.h>

using namespace veltrana;

namespace {

struct CellTextCase
{
    const char *name;
    // A std::string, so that the Nul case can carry a zero byte by giving its length of 3.
    std::string text;
    std::string stored;
    bool cut = false;
};

class CellTextTest : public ::testing::TestWithParam<CellTextCase>
{
};

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string out;
    for (std::size_t index = 0; index < times; ++index)
        out += piece;
    return out;
}

}   // namespace

TEST_P(CellTextTest, StoresWhatXmlCarriesAndEveryReaderReadsBack)
{
    std::string stored;
    EXPECT_EQ(toCellText(GetParam().text, stored), GetParam().cut);
    EXPECT_EQ(stored, GetParam().stored);
}

// The limit applies to the stored form: 32760 letters and one seven-character escape make exactly
// 32767, so the second escape is dropped whole. Likewise 16384 emoji would take 32768, and 16383
// are kept.
INSTANTIATE_TEST_SUITE_P(Xlsx, CellTextTest,
        ::testing::Values(CellTextCase { "PlainTextIsKept", "张三 0012\tA\nB", "张三 0012\tA\nB" },
                CellTextCase { "BrokenUtf8", "a\xFF\xE4\xBA", "a\uFFFD\uFFFD" },
                CellTextCase { "ControlCharacters", "a\x01z\x1F", "a_x0001_z_x001F_" },
                CellTextCase { "Nul", std::string("a\0b", 3), "a_x0000_b" },
                CellTextCase { "CarriageReturn", "a\r\nb", "a_x000D_\nb" },
                CellTextCase { "NonCharacters", "\uFFFE\uFFFF", "_xFFFE__xFFFF_" },
                CellTextCase { "TextThatReadsLikeAnEscape", "_x0041_ and _x00zz_",
                        "_x005F_x0041_ and _x00zz_" },
                CellTextCase { "LongestCell", std::string(32'767, 'a'), std::string(32'767, 'a') },
                CellTextCase {
                        "CutAtTheLimit", std::string(32'768, 'a'), std::string(32'767, 'a'), true },
                // Characters, not bytes: 20000 Chinese characters are 60000 bytes and fit.
                CellTextCase { "ChineseIsCountedInCharacters", repeated("甲", 20'000),
                        repeated("甲", 20'000) },
                CellTextCase { "CutBetweenChineseCharacters", repeated("甲", 40'000),
                        repeated("甲", 32'767), true },
                // Beyond U+FFFF a character takes two of the 32767.
                CellTextCase { "EmojiCountTwice", repeated("\U0001F600", 16'384),
                        repeated("\U0001F600", 16'383), true },
                CellTextCase { "EscapesCountAsStored", std::string(32'760, 'a') + "\x01\x01",
                        std::string(32'760, 'a') + "_x0001_", true }),
        [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(XlsxNames, NamesAreValidAndCarryNoControlCharacters)
{
    EXPECT_EQ(toNameText("人员\xFF名单"), "人员\uFFFD名单");
    EXPECT_EQ(toNameText("a\x01\r\nb\tc"), "a___b_c");
    EXPECT_EQ(toNameText("a/b[c]", "/[]"), "a_b_c_");
    // Names are not escaped, so text that looks like an escape needs no guard here.
    EXPECT_EQ(toNameText("_x0041_"), "_x0041_");
}

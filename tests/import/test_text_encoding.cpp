#include "import/office/text_decoding.h"
#include "import/office/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrana {
namespace {

struct CodePageCase
{
    const char *name;
    std::string bytes;
    CodePage expected;
};

class DetectCodePageTest : public ::testing::TestWithParam<CodePageCase>
{
};

TEST_P(DetectCodePageTest, TellsTheCodePageFromTheText)
{
    EXPECT_EQ(detectCodePage(GetParam().bytes), GetParam().expected);
}

// GBK 张三,北京,朝阳区建国路 / 李四,上海,浦东新区世纪大道.
const std::string ChineseList
        = "\xD5\xC5\xC8\xFD,\xB1\xB1\xBE\xA9,\xB3\xAF\xD1\xF4\xC7\xF8\xBD\xA8"
          "\xB9\xFA\xC2\xB7\n\xC0\xEE\xCB\xC4,\xC9\xCF\xBA\xA3,\xC6\xD6\xB6\xAB"
          "\xD0\xC2\xC7\xF8\xCA\xC0\xBC\xCD\xB4\xF3\xB5\xC0\n";
// Windows-1252 city names, most of whose accented letters pair up as rare Chinese characters.
const std::string WesternList = "Montr\xE9"
                                "al,Qu\xE9"
                                "bec\nZ\xFCrich,M\xFCnchen\nFran\xE7ois,na\xEFve\n"
                                "caf\xE9,r\xE9sum\xE9\nGen\xE8ve,Besan\xE7on\n";

INSTANTIATE_TEST_SUITE_P(Text, DetectCodePageTest,
        ::testing::Values(CodePageCase { "Ascii", "id,name\n1,Anna\n", CodePage::Gb18030 },
                CodePageCase { "Empty", "", CodePage::Gb18030 },
                CodePageCase { "Chinese", ChineseList, CodePage::Gb18030 },
                // The statistical guess takes short Chinese for Western; the pairs say Chinese.
                CodePageCase { "ShortChinese",
                        "\xB1\xED"
                        "1",
                        CodePage::Gb18030 },
                // 朱镕基: one rare character of three is still too little to leave Chinese.
                CodePageCase { "ChineseWithARareCharacter", "\xD6\xEC\xE9\x46\xBB\xF9",
                        CodePage::Gb18030 },
                CodePageCase { "Western", WesternList, CodePage::Windows1252 },
                // A lone accented letter that pairs up is too little to tell by.
                CodePageCase { "OneAccentedWord",
                        "Montr\xE9"
                        "al",
                        CodePage::Gb18030 },
                // 姓名,城市 / 張三,臺北 / 李四,高雄市 in Big5.
                CodePageCase { "Big5",
                        "\xA9m\xA6W,\xAB\xB0\xA5\xAB\n\xB1i\xA4T,\xBBO\xA5_\n\xA7\xF5\xA5|,"
                        "\xB0\xAA\xB6\xAF\xA5\xAB\n",
                        CodePage::Big5 },
                // Привет,мир / Москва,Санкт-Петербург
                CodePageCase { "Cyrillic",
                        "\xCF\xF0\xE8\xE2\xE5\xF2,\xEC\xE8\xF0\n\xCC\xEE\xF1\xEA\xE2\xE0,"
                        "\xD1\xE0\xED\xEA\xF2-"
                        "\xCF\xE5\xF2\xE5\xF0\xE1\xF3\xF0\xE3\n",
                        CodePage::Windows1251 },
                // Zażółć,gęślą / jaźń,Łódź
                CodePageCase { "CentralEuropean",
                        "Za\xBF\xF3\xB3\xE6,g\xEA\x9Cl\xB9\nja\x9F\xF1,\xA3\xF3\x64\x9F\n",
                        CodePage::Windows1250 }),
        [](const auto &parameter) { return std::string(parameter.param.name); });

TEST(DetectCodePage, LooksAtTheStartOfALongTextOnly)
{
    // A Chinese character cut by the end of the sample does not count against the text.
    std::string text(CodePageSampleBytes - 1, 'a');
    text += ChineseList;
    EXPECT_EQ(detectCodePage(text), CodePage::Gb18030);
    EXPECT_EQ(detectCodePage(WesternList + std::string(CodePageSampleBytes, 'a') + ChineseList),
            CodePage::Windows1252);
}

TEST(DecodeTextFile, DecodesTheDetectedCodePage)
{
    const auto start = [](const std::string &text, std::string_view expected) {
        return text.substr(0, expected.size());
    };
    EXPECT_EQ(start(decodeTextFile(WesternList), "Montréal,Québec\n"), "Montréal,Québec\n");
    EXPECT_EQ(start(decodeTextFile(ChineseList), "张三,北京,朝阳区"), "张三,北京,朝阳区");
    // Valid UTF-8 stays UTF-8, whatever its bytes would be in a code page.
    EXPECT_EQ(decodeTextFile("Montréal,Québec"), "Montréal,Québec");
}

}   // namespace
}   // namespace veltrana

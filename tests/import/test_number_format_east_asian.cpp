// Formats that Chinese and Japanese workbooks use: numerals ([DBNum1] .. [DBNum3]), weekdays,
// 上午/下午, the system date and time formats and the Japanese eras.
#include "import/office/native_numerals.h"
#include "import/office/number_format.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

// One row of a test table: a format code, the number given to it and the exact UTF-8 text it must
// produce.
struct FormatCase
{
    const char *code;
    double value;
    const char *expected;
};

// Each row starts with an empty string because appendNumber adds to what is already there.
// EXPECT_EQ does not stop the loop, so one wrong row does not hide the rows after it, and the
// trace names the code and value that failed.
void expectShown(const FormatCase *begin, const FormatCase *end)
{
    for (const FormatCase *c = begin; c != end; ++c) {
        SCOPED_TRACE(std::string(c->code) + " / " + std::to_string(c->value));
        std::string out;
        // The false selects the date system in which 45296 is 5 January 2024.
        // FollowTheWorkbooksDateSystem passes true for the other one.
        NumberFormat::fromCode(c->code).appendNumber(c->value, false, out);
        EXPECT_EQ(out, c->expected);
    }
}

// Takes the array by reference so that N comes from the table itself and a new row needs no count.
// A pointer would not match this overload; it needs the two-argument one.
template <std::size_t N>
void expectShown(const FormatCase (&cases)[N])
{
    expectShown(cases, cases + N);
}

// Serial day numbers of the dates below.
constexpr double Jan5th2024 = 45296;    // a Friday
// Sunday is where a weekday index wraps round: 41196 % 7 is 1, while the Friday above gives 6.
constexpr double Oct14th2012 = 41196;   // a Sunday
// The year 2020 has a zero inside and one at its end, and both must be written in a date, unlike
// the zeros at the end of a number.
constexpr double Dec31st2020 = 44196;
constexpr double Oct14th2024 = 45579;
constexpr double Dec20th2024 = 45646;
// Times are fractions of a day, so 13:30 is 13.5 / 24 = 0.5625.
constexpr double HalfPastOnePm = 13.5 / 24;

// Digits are read in groups of four, each with units of its own, and the group is followed by 万 or
// 亿. 123456789012 splits into 1234, 5678 and 9012. An empty group writes no unit: 100000001 has
// nothing in its 万 group and becomes 一亿○一, and 120000 ends after 一十二万.
TEST(ChineseNumerals, NumbersAreWrittenOutWithUnits)
{
    const FormatCase cases[] = {
        { "[DBNum1][$-804]General", 12323, "一万二千三百二十三" },
        { "[DBNum2][$-804]General", 12323, "壹万贰仟叁佰贰拾叁" },
        { "[DBNum3][$-804]General", 12323, "１万２千３百２十３" },
        { "[DBNum1]G/通用格式", 12323, "一万二千三百二十三" },
        { "[dbnum2]0", 12323, "壹万贰仟叁佰贰拾叁" },
        // A ten at the start keeps its 一 in numbers.
        { "[DBNum1]0", 10, "一十" },
        { "[DBNum1]0", 12, "一十二" },
        { "[DBNum2]0", 10, "壹拾" },
        { "[DBNum1]0", 110, "一百一十" },
        // A run of zeros inside the number is one zero; zeros at the end are not written.
        { "[DBNum1]0", 105, "一百○五" },
        { "[DBNum2]0", 105, "壹佰零伍" },
        { "[DBNum3]0", 105, "１百０５" },
        { "[DBNum1]0", 1010, "一千○一十" },
        { "[DBNum1]0", 10001, "一万○一" },
        { "[DBNum1]0", 10105, "一万○一百○五" },
        { "[DBNum1]0", 120000, "一十二万" },
        { "[DBNum1]0", 100000001, "一亿○一" },
        { "[DBNum1]0", 123456789012, "一千二百三十四亿五千六百七十八万九千○一十二" },
        { "[DBNum1]0", 0, "○" },
        { "[DBNum2]0", 0, "零" },
        // Traditional characters for Taiwan, Hong Kong and Macao.
        { "[DBNum1][$-404]General", 12323, "一萬二千三百二十三" },
        { "[DBNum2][$-404]General", 12323, "壹萬貳仟參佰貳拾參" },
        { "[DBNum2][$-C04]0", 100000001, "壹億零壹" },
    };
    expectShown(cases);
}

// Numerals replace the digits after the ordinary formatting has been worked out. 0.5 with a
// percent sign is first scaled to 50 and then written 五十%, and the thousands separator of #,##0
// disappears. Exponent digits keep their padding, so 04 becomes ○四. In a fraction the whole
// number, numerator and denominator are converted separately.
TEST(ChineseNumerals, SignsDecimalsAndLiteralTextStay)
{
    const FormatCase cases[] = {
        { "[DBNum1]0", -12, "-一十二" },
        { "[DBNum1]0;[DBNum1](0)", -12, "(一十二)" },
        { "[DBNum1]0;(0)", -12, "(12)" },   // each section has modifiers of its own
        // Decimals are shown digit by digit after the point.
        { "[DBNum1]0.0", 12.5, "一十二.五" },
        { "[DBNum2]General", 0.5, "零.伍" },
        { "[DBNum3]0.00", 3.14, "３.１４" },
        { "[DBNum1]0.00E+00", 12345, "一.二三E+○四" },
        { "[DBNum1]#,##0", 12323, "一万二千三百二十三" },
        { "[DBNum1]0%", 0.5, "五十%" },
        // The format's own text is not a number.
        { "[DBNum2]0\"元整\"", 12, "壹拾贰元整" },
        { "[DBNum2][$-804]G/通用格式\"元\"", 12, "壹拾贰元" },
        { "[DBNum1]0\"(2024)\"", 12, "一十二(2024)" },
        { "[DBNum1]\"第\"0\"3号\"", 12, "第一十二3号" },
        { "[DBNum1]0;-0;\"零\"", 0, "零" },
        { "[DBNum1]# ?/?", 1.25, "一 一/四" },
    };
    expectShown(cases);
}

// The leaving out of 一 applies to [DBNum1] and not to the last place or to 万: 1111 gives 千百十一 and
// 10105 gives 一万百五. [DBNum2] keeps its 壱 before 拾, and [DBNum3] gives plain full-width digits
// without units, where the Chinese locale writes units.
TEST(ChineseNumerals, OtherLocales)
{
    const FormatCase cases[] = {
        // Japanese numerals leave out 一 before 十, 百 and 千 and write no zeros.
        { "[DBNum1][$-411]General", 1111, "千百十一" },
        { "[DBNum1][$-411]General", 10105, "一万百五" },
        { "[DBNum2][$-411]General", 12, "壱拾弐" },
        { "[DBNum3][$-411]General", 10105, "１０１０５" },
        // Korean numerals are not written out: the digits stay.
        { "[DBNum1][$-412]0", 12, "12" },
        // Without a modifier nothing changes.
        { "[$-804]0", 12, "12" },
    };
    expectShown(cases);
}

// The same digits read differently here than in a number: 14 is 十四 and not 一十四, and the padding of
// mm or dd is dropped, so 01 becomes 一. With [DBNum3] the parts are full-width digits without
// units, so month 10 is １０. Minutes follow the same rule: 13:05 ends in 五分.
TEST(ChineseNumerals, DatesWriteTheYearDigitByDigitAndTheRestLikeNumbers)
{
    const FormatCase cases[] = {
        { "[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", Jan5th2024, "二○二四年一月五日" },
        { "[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", Oct14th2012, "二○一二年十月十四日" },
        { "[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", Dec31st2020, "二○二○年十二月三十一日" },
        { "[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", Dec20th2024, "二○二四年十二月二十日" },
        { "[DBNum1][$-804]m\"月\"d\"日\"", Oct14th2024, "十月十四日" },
        { "[DBNum1][$-804]yyyy\"年\"mm\"月\"dd\"日\"", Jan5th2024, "二○二四年一月五日" },
        { "[DBNum2][$-804]yyyy\"年\"m\"月\"d\"日\"", Oct14th2024, "贰零贰肆年拾月拾肆日" },
        { "[DBNum3][$-804]yyyy\"年\"m\"月\"d\"日\"", Oct14th2024, "２０２４年１０月１４日" },
        { "[DBNum1][$-804]上午/下午h\"时\"mm\"分\"", HalfPastOnePm, "下午一时三十分" },
        { "[DBNum1][$-804]h\"时\"mm\"分\"", 13.0 / 24 + 5.0 / 1440, "十三时五分" },
        { "[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\" aaaa", Jan5th2024, "二○二四年一月五日 星期五" },
    };
    expectShown(cases);
}

// The 12-hour clock has no hour 0: half past midnight is 上午12时30分, and exactly 0.5, noon, already
// counts as 下午. Without numerals mm keeps its padding, as in 05分. The weekday language follows the
// locale, with Chinese when the code names none.
TEST(ChineseDateParts, WeekdaysAndMorningOrAfternoon)
{
    const FormatCase cases[] = {
        { "aaa", Jan5th2024, "五" },
        { "aaaa", Jan5th2024, "星期五" },
        { "aaaa", Oct14th2012, "星期日" },
        { "yyyy\"年\"m\"月\"d\"日\" aaaa", Jan5th2024, "2024年1月5日 星期五" },
        { "[$-411]aaa", Jan5th2024, "金" },
        { "[$-411]aaaa", Oct14th2012, "日曜日" },
        { "上午/下午h\"时\"mm\"分\"", 9.0 / 24 + 5.0 / 1440, "上午9时05分" },
        { "上午/下午h\"时\"mm\"分\"", 0.5 / 24, "上午12时30分" },
        { "上午/下午h\"时\"mm\"分\"", 0.5, "下午12时00分" },
        { "上午/下午h\"时\"mm\"分\"", HalfPastOnePm, "下午1时30分" },
        { "[$-804]yyyy\"年\"m\"月\"d\"日\"", Jan5th2024, "2024年1月5日" },
        { "yyyy.m.d", Jan5th2024, "2024.1.5" },
    };
    expectShown(cases);
}

// The time row shows 13 although its code asks for AM/PM. A numeral modifier still applies to the
// system date, as the last row shows. Five seconds are 5 / 86400 of a day, which has no exact
// binary form, so cutting off instead of rounding could show 04.
TEST(SystemFormats, AreShownAsAChineseSystemShowsThem)
{
    const FormatCase cases[] = {
        // The code after the system locale is what the writing system used; it is not shown.
        { "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", Jan5th2024, "2024年1月5日" },
        { "[$-x-sysdate]dddd, mmmm dd, yyyy", Jan5th2024, "2024年1月5日" },
        { "[$-F400]h:mm:ss\\ AM/PM", HalfPastOnePm + 5.0 / 86400, "13:30:05" },
        { "[$-x-systime]h:mm:ss AM/PM", HalfPastOnePm, "13:30:00" },
        { "[DBNum1][$-F800]dddd, mmmm dd, yyyy", Jan5th2024, "二○二四年一月五日" },
    };
    expectShown(cases);
}

// The rows come in pairs of neighbouring serials, one on each side of a change. The era must be
// chosen by day, not by year: 7 and 8 January 1989 are 昭和64 and 平成1. The era year counts its first
// calendar year as 1, so 2019 - 1989 + 1 gives 平成31. One, two or three g give R, 令 or 令和, and ee
// pads the year to two digits.
TEST(JapaneseEras, ChangeOnTheirFirstDay)
{
    constexpr const char *Long = "[$-411]ggge\"年\"m\"月\"d\"日\"";
    const FormatCase cases[] = {
        { Long, 43586, "令和1年5月1日" },     // 2019-05-01
        { Long, 43585, "平成31年4月30日" },   // 2019-04-30
        { Long, 32516, "平成1年1月8日" },     // 1989-01-08
        { Long, 32515, "昭和64年1月7日" },    // 1989-01-07
        { Long, 9856, "昭和1年12月25日" },    // 1926-12-25
        { Long, 9855, "大正15年12月24日" },   // 1926-12-24
        { Long, 4595, "大正1年7月30日" },     // 1912-07-30
        { Long, 4594, "明治45年7月29日" },    // 1912-07-29
        { Long, 1, "明治33年1月1日" },        // 1900-01-01
        { "[$-411]gee.mm.dd", Jan5th2024, "R06.01.05" },
        { "[$-411]gge\"年\"", Jan5th2024, "令6年" },
        { "[$-411]yyyy\"年\"", Jan5th2024, "2024年" },
        { "[DBNum3][$-411]ggge\"年\"m\"月\"d\"日\"", Jan5th2024, "令和６年１月５日" },
        { "[DBNum1][$-411]ggge\"年\"m\"月\"d\"日\"", Dec20th2024, "令和六年十二月二十日" },
        // Outside Japanese the letters are shown as they are and e is the year.
        { "ggge\"年\"", Jan5th2024, "ggg2024年" },
        { "[$-804]ggg e", Jan5th2024, "ggg 2024" },
    };
    expectShown(cases);
}

TEST(JapaneseEras, FollowTheWorkbooksDateSystem)
{
    std::string out;
    // Day 0 of the 1904 system lies 1462 days later, so 42124 there is the same day as 43586 in
    // the table above.
    NumberFormat::fromCode("[$-411]ggge\"年\"m\"月\"d\"日\"").appendNumber(43586 - 1462, true, out);
    EXPECT_EQ(out, "令和1年5月1日");
}

// Calls the date routine directly, without a format code. Only a leading one is dropped, so 20
// keeps its 二, and 00 shrinks to a single ○ instead of vanishing.
TEST(NativeNumerals, DatePartsDropTheOneBeforeALeadingTen)
{
    const struct
    {
        // Passed as text because padding matters: 05 loses its zero in the Lower style and keeps
        // it in FullWidth.
        const char *digits;
        NumeralStyle style;
        const char *expected;
    } cases[] = {
        { "10", NumeralStyle::Lower, "十" },
        { "14", NumeralStyle::Lower, "十四" },
        { "20", NumeralStyle::Lower, "二十" },
        { "05", NumeralStyle::Lower, "五" },
        { "00", NumeralStyle::Lower, "○" },
        { "14", NumeralStyle::Upper, "拾肆" },
        { "05", NumeralStyle::FullWidth, "０５" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.digits);
        std::string out;
        appendNumeralDatePart(c.digits, c.style, NumeralScript::Simplified, out);
        EXPECT_EQ(out, c.expected);
    }
}

// Twelve digits still get units in the first test; these twenty-one do not, and each zero is then
// written, the one in the tenth place included. The digits are passed as text because a double
// could not hold them all exactly.
TEST(NativeNumerals, NumbersTooLongForTheUnitsAreShownDigitByDigit)
{
    std::string out;
    appendNumeralNumber(
            "123456789012345678901", NumeralStyle::Lower, NumeralScript::Simplified, out);
    EXPECT_EQ(out, "一二三四五六七八九○一二三四五六七八九○一");
}

}   // namespace
}   // namespace veltrana

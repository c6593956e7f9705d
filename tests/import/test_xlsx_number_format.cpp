/*
 * Checks the text a spreadsheet shows for a number or a string under a given format. The first
 * tests cover General alone, both from a double and from the digits as stored; the rest go through
 * NumberFormat, made from a format code or a built-in id. Most tests are tables of value and
 * expected text, run through two helpers that turn the append-style calls into returned strings.
 * The expected texts are in Chinese date and time style where the format leaves that to the
 * locale.
 */
#include "import/office/number_format.h"

#include <gtest/gtest.h>

#include <span>

namespace veltrana {
namespace {

std::string general(double value)
{
    std::string out;
    appendGeneralNumber(value, out);
    return out;
}

// The date system matters just for formats that show dates, so it defaults to the 1900 system and
// most callers leave it out.
std::string formatted(const NumberFormat &format, double value, bool date1904 = false)
{
    std::string out;
    format.appendNumber(value, date1904, out);
    return out;
}

struct CodeCase
{
    const char *code;
    double value;
    const char *expected;
};

// The trace names the code and value of a failing row. EXPECT rather than ASSERT lets the
// remaining rows run after a failure.
void expectFormatted(std::span<const CodeCase> cases)
{
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.value));
        EXPECT_EQ(formatted(NumberFormat::fromCode(c.code), c.value), c.expected);
    }
}

TEST(GeneralNumber, ShowsWhatTheSpreadsheetShows)
{
    // General has room for eleven digits: 12345678901 stays whole, while 123456789012 turns to an
    // exponent with six significant digits. The choice is made after rounding, so 99999999999.6
    // becomes 100000000000, one digit too long, and shows as 1E+11.
    const struct
    {
        double value;
        const char *expected;
    } cases[] = {
        { 0, "0" },
        { 42, "42" },
        { -42, "-42" },
        { 1234567, "1234567" },
        { 0.1 + 0.2, "0.3" },
        { 1.0 / 3.0, "0.333333333" },
        { 2.0 / 3.0, "0.666666667" },
        { 1234567.891234, "1234567.891" },
        { 12345678901.0, "12345678901" },
        { 123456789012.0, "1.23457E+11" },
        { 100000000000.0, "1E+11" },
        { 99999999999.6, "1E+11" },
        { -123456789012345.0, "-1.23457E+14" },
        { 0.0001, "0.0001" },
        { 1.5e-10, "1.5E-10" },
        { 19.99, "19.99" },
        { 1e300, "1E+300" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(general(c.value), c.expected);
    }
}

// A false result means that the caller must format the number itself, not that the text would
// differ: "0.5" is refused although General shows the same. Accepting a text such as "007" or
// "2.50" would be the real error.
TEST(GeneralNumber, StoredTextIsUsedOnlyWhenGeneralShowsItUnchanged)
{
    const struct
    {
        const char *stored;
        bool used;
    } cases[] = {
        { "12", true },
        { "-3.5", true },
        { "1234567.891", true },
        { "0.30000000000000004", false },
        { "1.5E-3", false },
        { "0.5", false },
        { "007", false },
        { "2.50", false },
        { "123456789012", false },
        { "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        std::string out;
        EXPECT_EQ(appendStoredGeneralNumber(c.stored, out), c.used);
        // A refused text must leave the output untouched, so that a caller can go on to append the
        // formatted number.
        EXPECT_EQ(out, c.used ? std::string(c.stored) : std::string());
    }
}

TEST(NumberFormat, BuiltInAndCustomCodes)
{
    // Some values worked out: 41039.999999 is 86399.91 seconds into its day, which rounds to 86400
    // and so carries into May 11. Serial 60 is February 29, 1900, a day that the 1900 system
    // counts although it never existed. The trailing comma in "#,##0," divides by a thousand, so
    // 1234567 gives 1234.567 and then 1,235. "[h]:mm" does not wrap at a day, so 2.25 days are 54
    // hours.
    const struct
    {
        // Null selects the built-in format by id; otherwise the id is ignored.
        const char *code;
        int id;
        double value;
        const char *expected;
    } cases[] = {
        { nullptr, 1, 3.6, "4" },
        { nullptr, 2, 3.14159, "3.14" },
        { nullptr, 3, 1234567.4, "1,234,567" },
        { nullptr, 4, -1234.5, "-1,234.50" },
        { nullptr, 9, 0.256, "26%" },
        { nullptr, 10, 0.256, "25.60%" },
        { nullptr, 11, 12345.678, "1.23E+04" },
        { nullptr, 14, 41039, "2012/5/10" },
        { nullptr, 22, 41039.5, "2012/5/10 12:00" },
        { nullptr, 20, 0.75, "18:00" },
        { nullptr, 21, 0.5 + 1.0 / 86400, "12:00:01" },
        { nullptr, 18, 0.75, "6:00 PM" },
        { nullptr, 31, 41039, "2012年5月10日" },
        { nullptr, 27, 41039, "2012年5月" },
        { nullptr, 28, 41039, "5月10日" },
        { nullptr, 32, 0.5625, "13时30分" },
        { nullptr, 34, 0.5625, "下午1时30分" },
        { nullptr, 15, 41039, "10-May-12" },
        { nullptr, 46, 1.5, "36:00:00" },
        { nullptr, 49, 12.5, "12.5" },
        { nullptr, 12, 1.25, "1 1/4" },
        { "yyyy\"年\"m\"月\"d\"日\"", 0, 41039, "2012年5月10日" },
        { "yyyy-mm-dd hh:mm:ss", 0, 41039.999999, "2012-05-11 00:00:00" },
        { "yyyy/mm/dd", 0, 60, "1900/02/29" },
        { "yyyy/mm/dd", 0, 61, "1900/03/01" },
        { "[$-F800]dddd, mmmm dd, yyyy", 0, 41039, "2012年5月10日" },
        { "aaaa", 0, 41039, "星期四" },
        { "0.000", 0, 2.0005, "2.001" },
        { "#,##0.00_);[Red](#,##0.00)", 0, -1234.5, "(1,234.50)" },
        { "0.00;-0.00;\"零\"", 0, 0, "零" },
        { "\"¥\"#,##0.00", 0, 1234.5, "¥1,234.50" },
        { "[$¥-804]#,##0", 0, 1234, "¥1,234" },
        { "000-0000", 0, 1234567, "123-4567" },
        { "00000", 0, 42, "00042" },
        { "#.##", 0, 0.5, ".5" },
        { "0.0%", 0, 0.1234, "12.3%" },
        { "#,##0,", 0, 1234567, "1,235" },
        { "@", 0, 7, "7" },
        { "[h]:mm", 0, 2.25, "54:00" },
        { "mm:ss.0", 0, 1.5 / 86400, "00:01.5" },
        { "General", 0, 0.1 + 0.2, "0.3" },
        { "[>=100]\"大\";\"小\"", 0, 150, "大" },
        { "[>=100]\"大\";\"小\"", 0, 50, "小" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code ? c.code : std::to_string(c.id));
        const NumberFormat format
                = c.code ? NumberFormat::fromCode(c.code) : NumberFormat::builtIn(c.id);
        EXPECT_EQ(formatted(format, c.value), c.expected);
    }
}

// A spreadsheet keeps fifteen significant digits and shows zeros past them, whatever the format:
// an ID number stored as a number shows as the texts that other lists were made from.
TEST(NumberFormat, AtMostFifteenSignificantDigits)
{
    // Rounding to fifteen digits comes before the format is applied: 1234567890123456 has sixteen,
    // so it becomes 123456789012346 followed by a zero. Digits count from the first nonzero one,
    // wherever the decimal point is, and leading zeros added by the format do not count.
    const CodeCase cases[] = {
        { "0", 440305197505032128.0, "440305197505032000" },
        { "0", -440305197505032128.0, "-440305197505032000" },
        { "#,##0", 440305197505032128.0, "440,305,197,505,032,000" },
        { "0", 110105194912310021.0, "110105194912310000" },
        { "0", 123456789012345.0, "123456789012345" },   // fifteen digits stay
        { "0", 1234567890123456.0, "1234567890123460" },
        { "0", 9999999999999999.0, "10000000000000000" },
        { "0.00", 1234567890123.456, "1234567890123.46" },
        { "0.000000000000000000", 0.1234567890123456789, "0.123456789012346000" },
        { "00000000000000000000", 12345678901234567.0, "00012345678901234600" },
        { "0", 1e20, "100000000000000000000" },
        { "# ?/?", 12345678901234567.0, "12345678901234600" },
    };
    expectFormatted(cases);
}

// Halfway digits round up, away from zero, as the spreadsheet rounds its fifteen digits, not as
// printf rounds the binary value just below or above them.
TEST(NumberFormat, HalfwayDigitsRoundAwayFromZero)
{
    // The double nearest 1.005 lies slightly below it, and printf would give 1.00; taken to
    // fifteen digits it is exactly 1.005 again and rounds to 1.01. 0.0049 guards the other side:
    // it must be rounded once, not first to 0.005 and then to 0.01.
    const CodeCase cases[] = {
        { "0.00", 0.125, "0.13" },
        { "0.00", 2.675, "2.68" },
        { "0.00", 1.005, "1.01" },
        { "0.00", -1.005, "-1.01" },
        { "0", 0.5, "1" },
        { "0", 2.5, "3" },
        { "0", -2.5, "-3" },
        { "0.00", 9.995, "10.00" },
        { "0.00", 0.005, "0.01" },
        { "0.00", 0.0049, "0.00" },
        { "0.000", 0.0005, "0.001" },
        { "0.0%", 0.0125, "1.3%" },
        { "0.0E+00", 1.25e-5, "1.3E-05" },
        { "#,##0.0", 1234.25, "1,234.3" },
        { "0.00", 0.12, "0.12" },
    };
    expectFormatted(cases);
}

TEST(NumberFormat, ANumberScaledPastTheLargestIsShownAsGeneral)
{
    // Every % multiplies by 100: 160 of them take 1 past the largest double.
    const std::string percents(160, '%');
    // One code with an exponent and one without: 100 to the power 160 is 1e320, past the limit of
    // about 1.8e308, and neither may print an infinity. The unscaled 1 is shown, with the percent
    // signs kept.
    for (const std::string &code : { "0.00E+00" + percents, "0" + percents }) {
        SCOPED_TRACE(code);
        EXPECT_EQ(formatted(NumberFormat::fromCode(code), 1), "1" + percents);
    }
}

TEST(NumberFormat, DateSystems)
{
    // The two systems lie 1462 days apart: 39577 here is the same day as 41039 in the 1900 system.
    // Day 0 is valid in the 1904 system, while the 1900 system begins its dates at 1.
    const NumberFormat format = NumberFormat::builtIn(14);
    EXPECT_EQ(formatted(format, 0, true), "1904/1/1");
    EXPECT_EQ(formatted(format, 39577, true), "2012/5/10");
    EXPECT_EQ(formatted(format, 1, false), "1900/1/1");
    // Out of the calendar's range the number is shown as it is.
    EXPECT_EQ(formatted(format, -1, false), "-1");
    // The last date, 9999/12/31, has serial 2958465, so three million lies past it.
    EXPECT_EQ(formatted(format, 3e6, false), "3000000");
}

// Text takes the fourth section of a code, where @ stands for the text itself. The three number
// sections before it must not be picked.
TEST(NumberFormat, TextSection)
{
    std::string out;
    NumberFormat::fromCode("0;-0;0;\"编号:\"@").appendText("A7", out);
    EXPECT_EQ(out, "编号:A7");
    // appendText adds to what is there, so the first result has to go before the second call.
    out.clear();
    NumberFormat::builtIn(49).appendText("A7", out);
    EXPECT_EQ(out, "A7");
}

}   // namespace
}   // namespace veltrana

#pragma once

// The compiled form of a number format, shared by the files that parse and apply it.

#include "import/office/native_numerals.h"
#include "import/office/number_format.h"

#include <memory>
#include <string>
#include <vector>

namespace veltrana {

enum class TokenKind {
    Literal,
    Digit,   // 0 # ?
    Point,
    Percent,
    Exponent,   // E+ / E-
    Slash,      // fraction bar
    At,
    General,
    Year,
    Month,
    Minute,
    Day,
    Hour,
    Second,
    SubSecond,   // .0 .00 .000 after seconds
    AmPm,
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds,
    Weekday,   // aaa / aaaa: Chinese day of the week
    Era,       // g / gg / ggg: Japanese era ([$-411])
    EraYear,   // e / ee: year of the Japanese era ([$-411])
};

struct NumberFormat::Token
{
    TokenKind kind = TokenKind::Literal;
    std::string text;   // literal text; AM/PM spelling
    char digit = 0;     // '0', '#', '?' for Digit; sign for Exponent
    int count = 0;      // letters of a date part, digits of SubSecond
};

struct NumberFormat::Section
{
    std::vector<Token> tokens;
    bool isDate = false;
    bool hasAmPm = false;
    bool thousands = false;
    int scaleThousands = 0;
    int percents = 0;
    bool hasCondition = false;
    char conditionOp[3] = { 0, 0, 0 };
    double conditionValue = 0;
    bool hasAt = false;
    bool hasDigits = false;
    bool hasGeneral = false;
    unsigned languageId = 0;                      // [$-804]: the Windows language id; 0 without one
    NumeralStyle numerals = NumeralStyle::None;   // [DBNum1] .. [DBNum3]
    NumeralScript script = NumeralScript::Simplified;
    // For sections with numerals whose literal text holds digits: the same section with those
    // digits masked, to tell them from the number's own (see appendNumeralText).
    std::shared_ptr<const Section> maskedLiterals;
};

constexpr long long MaxSerial = 2958465;   // 9999-12-31

// Appends value in decimal, with leading zeros up to minDigits digits.
void appendInt(long long value, int minDigits, std::string &out);
// Appends a date or time (value is a serial day number with the time as its fraction).
void appendDateSection(
        const NumberFormat::Section &section, double value, bool date1904, std::string &out);

}   // namespace veltrana

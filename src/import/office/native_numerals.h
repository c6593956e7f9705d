#pragma once

#include <string>
#include <string_view>

namespace veltrana {

// The [DBNum1], [DBNum2] and [DBNum3] modifiers of a number format: the digits a format puts out
// are shown in East Asian numerals.
enum class NumeralStyle : unsigned char {
    None,
    Lower,       // [DBNum1]: 一万二千三百二十三
    Upper,       // [DBNum2]: 壹万贰仟叁佰贰拾叁 (the characters of amounts on cheques)
    FullWidth,   // [DBNum3]: １万２千３百２十３
};

// Which characters the numerals take: the format's locale decides ([$-804], [$-404], [$-411]);
// without one the spreadsheet's own (Chinese, PRC) applies.
enum class NumeralScript : unsigned char { Simplified, Traditional, Japanese };

// The script for a Windows language id (the hexadecimal number of [$-804]); 0 for none.
NumeralScript numeralScriptOf(unsigned languageId);

// A whole number written out with units: "12323" gives 一万二千三百二十三. digits holds ASCII
// digits only, leading zeros allowed; a number too long for the units is shown digit by digit.
void appendNumeralNumber(
        std::string_view digits, NumeralStyle style, NumeralScript script, std::string &out);
// Every digit on its own: "2024" gives 二○二四 (years in dates).
void appendNumeralDigits(
        std::string_view digits, NumeralStyle style, NumeralScript script, std::string &out);
// A month, day, hour, minute or second: written out like a number, but without the 一 before
// 十 (十四日, not 一十四日); full-width digits under [DBNum3].
void appendNumeralDatePart(
        std::string_view digits, NumeralStyle style, NumeralScript script, std::string &out);

// The display text of a number under a numeral modifier. shown is the text in ASCII digits;
// mask is the same text with the digits that the format's literal text put there replaced by
// another character, so that only the number's own digits change (mask may be shown itself).
// The first run of digits (group separators inside it dropped) is the integer part and is
// written out with units; every later digit (decimals, exponent, fraction) is shown on its own.
void appendNumeralText(std::string_view shown, std::string_view mask, NumeralStyle style,
        NumeralScript script, std::string &out);

}   // namespace veltrana

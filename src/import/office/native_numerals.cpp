/*
 * Turns ASCII digits into Chinese or Japanese numerals and appends them to the caller's string.
 * The append functions pick a NumeralSet by script and style; its characters and flags then steer
 * two writers, appendDigits for digit by digit and appendWithUnits for numbers with units. Without
 * a set (style None) the input is appended unchanged. appendNumeralText cuts a display text into
 * runs of digits and chooses the writer for each run.
 */
#include "import/office/native_numerals.h"

#include <array>
#include <cstddef>

namespace veltrana {

namespace {

// The characters and rules of one script in one style.
struct NumeralSet
{
    // Indexed by the digit's value. Each entry is one character but several bytes of UTF-8, hence
    // string views and not chars.
    std::array<std::string_view, 10> digits;
    std::array<std::string_view, 3> smallUnits;   // 10, 100, 1000
    std::array<std::string_view, 4> groupUnits;   // 10^4, 10^8, 10^12, 10^16
    bool withUnits;                               // false: digits one by one, also in numbers
    bool omitOne;          // 十 for 10, 百 for 100, 千 for 1000 (not 一十, 一百, 一千)
    bool zeroInGaps;       // a run of zeros inside a number is written as one zero digit
    bool shortDateParts;   // 十四日: no 一 before a leading 十 in months, days and times
};

constexpr std::array<std::string_view, 10> FullWidthDigits { "０", "１", "２", "３", "４", "５",
    "６", "７", "８", "９" };

// Chinese lower-case numerals write zero as ○ (U+25CB, the circle of the GB 2312 character set),
// not as 〇 (U+3007), which is what the Japanese ones use.
constexpr NumeralSet SimplifiedLower { { "○", "一", "二", "三", "四", "五", "六", "七", "八",
                                               "九" },
    { "十", "百", "千" }, { "万", "亿", "兆", "京" }, true, false, true, true };
constexpr NumeralSet SimplifiedUpper { { "零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌",
                                               "玖" },
    { "拾", "佰", "仟" }, { "万", "亿", "兆", "京" }, true, false, true, true };
constexpr NumeralSet SimplifiedFullWidth { FullWidthDigits, { "十", "百", "千" },
    { "万", "亿", "兆", "京" }, true, false, true, true };
constexpr NumeralSet TraditionalLower { { "○", "一", "二", "三", "四", "五", "六", "七", "八",
                                                "九" },
    { "十", "百", "千" }, { "萬", "億", "兆", "京" }, true, false, true, true };
constexpr NumeralSet TraditionalUpper { { "零", "壹", "貳", "參", "肆", "伍", "陸", "柒", "捌",
                                                "玖" },
    { "拾", "佰", "仟" }, { "萬", "億", "兆", "京" }, true, false, true, true };
constexpr NumeralSet TraditionalFullWidth { FullWidthDigits, { "十", "百", "千" },
    { "萬", "億", "兆", "京" }, true, false, true, true };
// The one set with omitOne: 110 gives 百十 here, but 壱百壱拾 in JapaneseUpper.
constexpr NumeralSet JapaneseLower { { "〇", "一", "二", "三", "四", "五", "六", "七", "八", "九" },
    { "十", "百", "千" }, { "万", "億", "兆", "京" }, true, true, false, false };
constexpr NumeralSet JapaneseUpper { { "〇", "壱", "弐", "参", "四", "伍", "六", "七", "八", "九" },
    { "拾", "百", "阡" }, { "萬", "億", "兆", "京" }, true, false, false, false };
// The empty units are never written, because withUnits is false and appendWithUnits then falls
// back to single digits.
constexpr NumeralSet JapaneseFullWidth { FullWidthDigits, { "", "", "" }, { "", "", "", "" }, false,
    false, false, false };

// Indexed by script, then by style (Lower, Upper, FullWidth).
constexpr std::array<std::array<const NumeralSet *, 3>, 3> Sets { {
        { &SimplifiedLower, &SimplifiedUpper, &SimplifiedFullWidth },
        { &TraditionalLower, &TraditionalUpper, &TraditionalFullWidth },
        { &JapaneseLower, &JapaneseUpper, &JapaneseFullWidth },
} };

// None has no column in Sets, hence the minus 1: Lower, the first style after it, is column 0. A
// new style or script must take the same place in Sets as in its enum.
const NumeralSet *setFor(NumeralStyle style, NumeralScript script)
{
    if (style == NumeralStyle::None)
        return nullptr;
    return Sets[static_cast<std::size_t>(script)][static_cast<std::size_t>(style) - 1];
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// c must be an ASCII digit, or the index leaves the array. appendWithUnits does not check this and
// relies on receiving digits only.
std::string_view digitOf(const NumeralSet &set, char c)
{
    return set.digits[static_cast<std::size_t>(c - '0')];
}

void appendDigits(const NumeralSet &set, std::string_view digits, std::string &out)
{
    for (const char c : digits)
        out.append(isDigit(c) ? digitOf(set, c) : std::string_view(&c, 1));
}

// Writes the number out with units, four digits to a group: 一万二千三百二十三.
void appendWithUnits(
        const NumeralSet &set, std::string_view digits, bool shortForm, std::string &out)
{
    // The last digit stays, so "000" becomes "0" and is shown as the zero digit below instead of
    // vanishing.
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    // Four group units and the lowest group, which has none, make 5 * 4 = 20 digits. A longer
    // number is shown digit by digit, without its leading zeros.
    const std::size_t largest = 4 * (set.groupUnits.size() + 1);
    if (!set.withUnits || digits.size() > largest || digits == "0") {
        appendDigits(set, digits, out);
        return;
    }
    // out may already hold other text, so whether this number has begun is judged from here and
    // not from an empty string.
    const std::size_t start = out.size();
    bool pendingZero = false;
    bool groupHasDigit = false;
    for (std::size_t index = 0; index < digits.size(); ++index) {
        const char digit = digits[index];
        // power is the digit's exponent of ten, place its position within the group of four. The 1
        // of 12323 has power 4 and place 0: it takes no small unit but closes its group with 万.
        const std::size_t power = digits.size() - 1 - index;
        const std::size_t place = power % 4;
        if (digit == '0') {
            // A zero is only remembered and is written when another digit follows. So a run of
            // zeros gives one, and zeros at the end give none: 10010 is 一万○一十.
            pendingZero = out.size() > start;
        } else {
            if (pendingZero && set.zeroInGaps)
                out.append(set.digits[0]);
            pendingZero = false;
            // In the short form 14 gives 十四, but 114 keeps its 一 as 一百一十四, because something is
            // already written. A 1 in the ones place of a group is kept in either form.
            const bool leadingTen = shortForm && place == 1 && out.size() == start;
            if (digit != '1' || place == 0 || !(set.omitOne || leadingTen))
                out.append(digitOf(set, digit));
            if (place > 0)
                out.append(set.smallUnits[place - 1]);
            groupHasDigit = true;
        }
        // The unit follows the group's last place even when that digit is 0 (100000 is 一十万), but a
        // group of zeros gets none: 100000000 is 一亿, without 万.
        if (place == 0 && power > 0 && groupHasDigit) {
            out.append(set.groupUnits[power / 4 - 1]);
            groupHasDigit = false;
        }
    }
}

}   // namespace

NumeralScript numeralScriptOf(unsigned languageId)
{
    switch (languageId) {
    case 0x0404:   // Taiwan
    case 0x0C04:   // Hong Kong
    case 0x1404:   // Macao
    case 0x7C04:   // Chinese (Traditional)
        return NumeralScript::Traditional;
    case 0x0411: return NumeralScript::Japanese;
    // Ids not listed above, 0 for no locale among them, take the simplified characters.
    default: return NumeralScript::Simplified;
    }
}

void appendNumeralNumber(
        std::string_view digits, NumeralStyle style, NumeralScript script, std::string &out)
{
    const NumeralSet *set = setFor(style, script);
    if (!set) {
        out.append(digits);
        return;
    }
    // No short form here: 14 gives 一十四 in Chinese, where appendNumeralDatePart gives 十四.
    appendWithUnits(*set, digits, false, out);
}

void appendNumeralDigits(
        std::string_view digits, NumeralStyle style, NumeralScript script, std::string &out)
{
    const NumeralSet *set = setFor(style, script);
    if (!set) {
        out.append(digits);
        return;
    }
    appendDigits(*set, digits, out);
}

void appendNumeralDatePart(
        std::string_view digits, NumeralStyle style, NumeralScript script, std::string &out)
{
    const NumeralSet *set = setFor(style, script);
    if (!set) {
        out.append(digits);
        return;
    }
    // Full-width sets may have units, which date parts must not show: 12 gives １２, not １十２, and 05
    // keeps its zero.
    if (style == NumeralStyle::FullWidth) {
        appendDigits(*set, digits, out);
        return;
    }
    // Leading zeros go in the sets with units: 05 becomes 五, while 00 still shows one zero.
    appendWithUnits(*set, digits, set->shortDateParts, out);
}

void appendNumeralText(std::string_view shown, std::string_view mask, NumeralStyle style,
        NumeralScript script, std::string &out)
{
    const NumeralSet *set = setFor(style, script);
    // Both texts are read at the same positions, so with different lengths the text goes out
    // unconverted.
    if (!set || mask.size() != shown.size()) {
        out.append(shown);
        return;
    }
    bool integerDone = false;
    std::size_t at = 0;
    while (at < shown.size()) {
        // The mask decides and shown supplies the character, so a digit from literal text, masked
        // by something else, is copied as it is.
        if (!isDigit(mask[at])) {
            out.push_back(shown[at]);
            ++at;
            continue;
        }
        // A run of the number's digits; commas between digits group thousands.
        std::size_t end = at;
        std::string digits;
        // A comma belongs to the run only when a digit follows it in the mask: "1,234" is one run,
        // while a comma at the end stays in the text.
        while (end < shown.size()
                && (isDigit(mask[end])
                        || (mask[end] == ',' && end + 1 < shown.size()
                                && isDigit(mask[end + 1])))) {
            if (mask[end] != ',')
                digits.push_back(mask[end]);
            ++end;
        }
        // A text such as ".5" has no integer part, so its first run must not take units.
        // "1,234.05" gives 一千二百三十四.○五: the decimals keep their zeros.
        const bool afterPoint = at > 0 && mask[at - 1] == '.';
        if (!integerDone && !afterPoint)
            appendWithUnits(*set, digits, false, out);
        else
            appendDigits(*set, std::string_view(shown).substr(at, end - at), out);
        // Later runs are shown digit by digit, so the exponent of 1.5E+10 becomes 一○ and not 一十.
        integerDone = true;
        at = end;
    }
}

}   // namespace veltrana

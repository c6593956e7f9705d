/*
 * Writes a serial day number as date and time text by walking the tokens of one compiled format
 * section. The value is rounded once to a whole count of the smallest unit shown, and the calendar
 * date, clock time and elapsed totals all derive from that count, so they cannot disagree. Numeric
 * parts pass through one lambda, which writes plain digits or hands them to the native numeral
 * functions. Output is only ever appended.
 */
#include "import/office/number_format_sections.h"

#include "import/office/japanese_era.h"

#include <algorithm>
#include <cmath>

namespace veltrana {

namespace {

using Token = NumberFormat::Token;
using Section = NumberFormat::Section;

constexpr const char *MonthNames[12] = { "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December" };
// Index 0 is Sunday in all three day tables, matching the weekday computed in appendDateSection:
// serial 1 gives (1 % 7 + 6) % 7 = 0.
constexpr const char *DayNames[7]
        = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
constexpr const char *ChineseDays[7] = { "日", "一", "二", "三", "四", "五", "六" };
constexpr const char *JapaneseDays[7] = { "日", "月", "火", "水", "木", "金", "土" };

// How a numeric part of a date is written in numerals: a year digit by digit (二○二四), a month,
// day or time like a number without the 一 before 十 (十四), elapsed time as a number.
enum class PartForm { Digits, DatePart, Number };

}   // namespace

// Digits are collected from the lowest up and then written in reverse. The sign does not count
// towards minDigits, so -5 with minDigits 2 gives "-05".
void appendInt(long long value, int minDigits, std::string &out)
{
    char digits[24];
    int count = 0;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the most negative long long valid, whose magnitude
    // does not fit the signed type.
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    // A do loop, so that zero still yields one digit.
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && count < 24);
    if (negative)
        out.push_back('-');
    for (int pad = count; pad < minDigits; ++pad)
        out.push_back('0');
    while (count > 0)
        out.push_back(digits[--count]);
}

void appendDateSection(const Section &section, double value, bool date1904, std::string &out)
{
    // The longest sub-second token sets the precision for the whole section; without one, scale
    // stays 1 and the value rounds to whole seconds.
    int subDigits = 0;
    for (const Token &token : section.tokens) {
        if (token.kind == TokenKind::SubSecond)
            subDigits = std::max(subDigits, token.count);
    }
    long long scale = 1;
    for (int i = 0; i < subDigits; ++i)
        scale *= 10;
    // Round to the smallest unit shown, then split into day and time of day.
    const double units = std::round(value * 86400.0 * static_cast<double>(scale));
    // Rounding before the split lets a carry reach every part: 0.999999 is 86399.9136 seconds,
    // becomes 86400, and shows as 0:00:00 of serial 1 rather than 23:59:60.
    const long long totalUnits = static_cast<long long>(units);
    const long long unitsPerDay = 86400LL * scale;
    long long serial = totalUnits / unitsPerDay;
    long long dayUnits = totalUnits % unitsPerDay;
    // Division truncates towards zero, so a negative value needs its time of day moved back into
    // range: -0.25 gives -21600 seconds, which becomes 64800 (18:00) of serial -1.
    if (dayUnits < 0) {
        dayUnits += unitsPerDay;
        --serial;
    }
    CivilDate date;
    serialToDate(serial, date1904, date);
    const long long daySeconds = dayUnits / scale;
    const long long fraction = dayUnits % scale;
    const int hour = static_cast<int>(daySeconds / 3600);
    const int minute = static_cast<int>(daySeconds / 60 % 60);
    const int second = static_cast<int>(daySeconds % 60);
    // Taken from the total, not from the day's remainder, so elapsed parts include whole days: 1.5
    // gives 129600 seconds, or 36 hours.
    const long long totalSeconds = totalUnits / scale;
    // Day of the week: serial 1 (1900-01-01) was a Sunday in the spreadsheet's reckoning.
    int weekday = static_cast<int>(((serial + (date1904 ? 1462 : 0)) % 7 + 6) % 7);
    if (!date1904 && serial < 60)
        weekday = static_cast<int>((serial + 6) % 7);
    // A numeric part in digits, or in the numerals of [DBNum1] .. [DBNum3].
    std::string digits;
    auto part = [&](long long partValue, int minDigits, PartForm form) {
        if (section.numerals == NumeralStyle::None) {
            appendInt(partValue, minDigits, out);
            return;
        }
        // The native numeral functions work on decimal text, so the number goes into this scratch
        // string first; it must be emptied for each part.
        digits.clear();
        appendInt(partValue, minDigits, digits);
        if (form == PartForm::Digits)
            appendNumeralDigits(digits, section.numerals, section.script, out);
        else if (form == PartForm::DatePart)
            appendNumeralDatePart(digits, section.numerals, section.script, out);
        else
            appendNumeralNumber(digits, section.numerals, section.script, out);
    };
    for (const Token &token : section.tokens) {
        switch (token.kind) {
        case TokenKind::Literal: out.append(token.text); break;
        case TokenKind::Point:   // a full stop between date parts (2024.1.5)
            out.push_back('.');
            break;
        case TokenKind::Year:
            if (token.count <= 2)
                part(date.year % 100, 2, PartForm::DatePart);
            else
                part(date.year, 4, PartForm::Digits);
            break;
        case TokenKind::Era: {
            const JapaneseEra era = japaneseEraOf(date);
            out.append(token.count == 1 ? era.initial : token.count == 2 ? era.first : era.name);
            break;
        }
        case TokenKind::EraYear:
            part(japaneseEraOf(date).year, token.count == 1 ? 1 : 2, PartForm::DatePart);
            break;
        case TokenKind::Month:
            if (token.count <= 2) {
                // One or two letters double as the minimum digit count: May is 5 for m and 05 for
                // mm.
                part(date.month, token.count, PartForm::DatePart);
            } else if (date.month >= 1 && date.month <= 12) {
                // The range test above keeps this index inside the table; a month of 0, as in a
                // default CivilDate, writes nothing.
                const std::string_view name = MonthNames[date.month - 1];
                out.append(token.count == 3        ? name.substr(0, 3)
                                : token.count == 4 ? name
                                                   : name.substr(0, 1));
            }
            break;
        case TokenKind::Minute: part(minute, std::min(token.count, 2), PartForm::DatePart); break;
        case TokenKind::Day:
            if (token.count <= 2) {
                part(date.day, token.count, PartForm::DatePart);
            } else {
                const std::string_view name = DayNames[weekday];
                out.append(token.count == 3 ? name.substr(0, 3) : name);
            }
            break;
        case TokenKind::Weekday:
            if (section.script == NumeralScript::Japanese) {
                out.append(JapaneseDays[weekday]);
                if (token.count >= 4)
                    out.append("曜日");
                break;
            }
            if (token.count >= 4)
                out.append("星期");
            out.append(ChineseDays[weekday]);
            break;
        case TokenKind::Hour: {
            int shown = hour;
            if (section.hasAmPm) {
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                shown = hour % 12;
                if (shown == 0)
                    shown = 12;
            }
            part(shown, std::min(token.count, 2), PartForm::DatePart);
            break;
        }
        case TokenKind::Second: part(second, std::min(token.count, 2), PartForm::DatePart); break;
        case TokenKind::SubSecond: {
            out.push_back('.');
            // The fraction holds subDigits digits, so a shorter token drops the surplus by
            // division instead of rounding again: with .0 and .000 in one section, 125 shows as .1
            // and .125.
            long long shown = fraction;
            for (int i = token.count; i < subDigits; ++i)
                shown /= 10;
            part(shown, token.count, PartForm::Digits);
            break;
        }
        case TokenKind::AmPm:
            // The spelling in the format picks the output; five bytes means the AM/PM form, and
            // anything else falls to the single letter.
            if (token.text == "上午/下午")
                out.append(hour < 12 ? "上午" : "下午");
            else if (token.text.size() == 5)
                out.append(hour < 12 ? "AM" : "PM");
            else
                out.append(hour < 12 ? "A" : "P");
            break;
        case TokenKind::ElapsedHours:
            // The letter count is only a minimum width here, so 36 hours stay 36 and are not
            // wrapped at 24.
            part(totalSeconds / 3600, token.count, PartForm::Number);
            break;
        case TokenKind::ElapsedMinutes:
            part(totalSeconds / 60, token.count, PartForm::Number);
            break;
        case TokenKind::ElapsedSeconds: part(totalSeconds, token.count, PartForm::Number); break;
        default: break;
        }
    }
}

}   // namespace veltrana

#include "extraction/comparison_form.h"

#include "extraction/simplified_characters.h"
#include "workspace/utf8.h"

#include <array>
#include <cstring>

namespace veltrana {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t digitRun(std::string_view text, std::size_t from)
{
    std::size_t at = from;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at - from;
}

int numberOf(std::string_view digits)
{
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

namespace {

// Full-width ASCII forms U+FF01..U+FF5E are EF BC 81..EF BC BF and EF BD 80..EF BD 9E.
bool fullWidthAt(std::string_view text, std::size_t at, char &ascii)
{
    if (at + 2 >= text.size() || static_cast<unsigned char>(text[at]) != 0xEF)
        return false;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    unsigned codePoint = 0;
    if (second == 0xBC && third >= 0x81 && third <= 0xBF)
        codePoint = 0xFF00u + (third - 0x80u);
    else if (second == 0xBD && third >= 0x80 && third <= 0x9E)
        codePoint = 0xFF40u + (third - 0x80u);
    else
        return false;
    ascii = static_cast<char>(codePoint - 0xFEE0u);
    return true;
}

// Case and width folding. Returns false when nothing changes.
bool fold(std::string_view key, bool ignoreCase, bool foldWidth, std::string &out)
{
    std::size_t at = 0;
    const auto changesAt = [&](std::size_t i) {
        char ascii = 0;
        return (ignoreCase && key[i] >= 'A' && key[i] <= 'Z')
                || (foldWidth && fullWidthAt(key, i, ascii));
    };
    while (at < key.size() && !changesAt(at))
        ++at;
    if (at == key.size())
        return false;
    out.assign(key.substr(0, at));
    while (at < key.size()) {
        char c = key[at];
        if (foldWidth && fullWidthAt(key, at, c))
            at += 3;
        else
            ++at;
        if (ignoreCase && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        out.push_back(c);
    }
    return true;
}

// Characters nobody sees: C0 and C1 controls, zero-width characters, and the no-break space,
// which counts as a space and goes like the spaces already stripped.
bool invisible(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || (c >= 0x200B && c <= 0x200D) || c == 0x2060
            || c == 0xFEFF;
}

// Leaves out invisible characters and turns traditional characters into simplified ones, in one
// walk over the characters. A key made of invisible characters alone is left as it is, so that
// no key turns empty: empty keys are never searched. Bytes that are no character stay as they
// are. Returns false when nothing changes.
bool clean(std::string_view key, bool stripInvisible, bool simplified, std::string &out)
{
    out.clear();
    const SimplifiedCharacters *const table = simplified ? &SimplifiedCharacters::table() : nullptr;
    bool changed = false;
    bool visibleSeen = false;
    std::size_t copiedTo = 0;   // key[0, copiedTo) is in out when changed
    for (std::size_t at = 0; at < key.size();) {
        const auto byte = static_cast<unsigned char>(key[at]);
        char32_t codePoint = byte;
        std::size_t length = 1;
        bool valid = true;
        if (byte >= 0x20 && byte < 0x7F) {
            visibleSeen = true;   // printable ASCII, the common case, stays as it is
            ++at;
            continue;
        }
        const auto next
                = [&](std::size_t offset) { return static_cast<unsigned char>(key[at + offset]); };
        if (byte >= 0xE1 && byte <= 0xEC && at + 2 < key.size() && (next(1) & 0xC0) == 0x80
                && (next(2) & 0xC0) == 0x80) {
            // Three bytes, the common form of a Chinese character, with no overlong or surrogate
            // form possible for these lead bytes.
            codePoint = (char32_t(byte & 0x0F) << 12) | (char32_t(next(1) & 0x3F) << 6)
                    | char32_t(next(2) & 0x3F);
            length = 3;
        } else if (byte >= 0x80) {
            const Utf8Step step = nextUtf8(key, at);
            codePoint = step.codePoint;
            length = step.length;
            valid = step.valid;
        }
        const bool drop = stripInvisible && valid && invisible(codePoint);
        const char32_t replacement
                = table && valid && codePoint >= 0x80 ? table->formOf(codePoint) : codePoint;
        if (drop || replacement != codePoint) {
            if (!changed) {
                out.assign(key.substr(0, at));
                changed = true;
            } else {
                out.append(key.substr(copiedTo, at - copiedTo));
            }
            if (!drop)
                appendUtf8(out, replacement);
            copiedTo = at + length;
        }
        visibleSeen = visibleSeen || !drop;
        at += length;
    }
    if (!changed)
        return false;
    if (!visibleSeen)
        return false;
    out.append(key.substr(copiedTo));
    return true;
}

// How the quick pass left a key.
enum class Quick { Unchanged, Changed, Unsure };

// Nearly every key is printable ASCII and three-byte characters (where the Chinese characters
// stand), none of them invisible: for such a key only the case of A-Z and the traditional
// characters can change. A first pass tells whether the key is of that kind and whether anything
// changes; only then a second one writes the form. Both decide without branching on the
// characters' answers, which vary from character to character. Any other byte makes the key
// Unsure, and it takes the general way.
Quick quickForm(std::string_view key, bool ignoreCase, bool simplified, bool stripInvisible,
        std::string &out)
{
    const SimplifiedCharacters *const table = simplified ? &SimplifiedCharacters::table() : nullptr;
    const std::size_t size = key.size();
    const auto at3 = [&key](std::size_t at) {
        return (char32_t(static_cast<unsigned char>(key[at]) & 0x0F) << 12)
                | (char32_t(static_cast<unsigned char>(key[at + 1]) & 0x3F) << 6)
                | char32_t(static_cast<unsigned char>(key[at + 2]) & 0x3F);
    };
    const auto upper = [](unsigned char byte) { return static_cast<unsigned>(byte - 'A') < 26u; };
    bool changes = false;
    for (std::size_t at = 0; at < size;) {
        const auto byte = static_cast<unsigned char>(key[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            changes |= ignoreCase && upper(byte);
            ++at;
            continue;
        }
        if (byte < 0xE1 || byte > 0xEC || at + 2 >= size
                || (static_cast<unsigned char>(key[at + 1]) & 0xC0) != 0x80
                || (static_cast<unsigned char>(key[at + 2]) & 0xC0) != 0x80)
            return Quick::Unsure;
        const char32_t codePoint = at3(at);
        if (stripInvisible && invisible(codePoint))
            return Quick::Unsure;
        if (table)
            changes |= table->changesInPlane(codePoint);
        at += 3;
    }
    if (!changes)
        return Quick::Unchanged;
    // A three-byte character's simplified form takes at most four bytes.
    out.resize(size + size / 3 + 4);
    char *const begin = out.data();
    char *write = begin;
    for (std::size_t at = 0; at < size;) {
        const auto byte = static_cast<unsigned char>(key[at]);
        if (byte < 0x80) {
            *write++ = static_cast<char>(ignoreCase && upper(byte) ? byte - 'A' + 'a' : byte);
            ++at;
            continue;
        }
        const char32_t codePoint = at3(at);
        write = encodeUtf8(write, table ? table->formInPlane(codePoint) : codePoint);
        at += 3;
    }
    out.resize(static_cast<std::size_t>(write - begin));
    return Quick::Changed;
}

constexpr std::string_view Year = "年";
constexpr std::string_view Month = "月";
constexpr std::string_view Day = "日";

bool validDate(int year, int month, int day)
{
    static constexpr std::array<int, 12> Days { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= Days[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
}

char checkCharacterOf(std::string_view seventeenDigits)
{
    static constexpr std::array<int, 17> Weights { 7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4,
        2 };
    static constexpr std::string_view Checks = "10X98765432";
    int sum = 0;
    for (std::size_t at = 0; at < Weights.size(); ++at)
        sum += (seventeenDigits[at] - '0') * Weights[at];
    return Checks[static_cast<std::size_t>(sum % 11)];
}

// An 18-character ID with a lower-case x as its upper-case form; a 15-digit ID whose birth date
// is a real date as its 18-digit form ("19" before the year, the check character after).
bool idNumberForm(std::string_view text, std::string &out)
{
    if (text.size() == 18 && digitRun(text, 0) >= 17 && text[17] == 'x') {
        out.assign(text);
        out[17] = 'X';
        return true;
    }
    if (text.size() != 15 || digitRun(text, 0) != 15)
        return false;
    const int year = 1900 + numberOf(text.substr(6, 2));
    if (!validDate(year, numberOf(text.substr(8, 2)), numberOf(text.substr(10, 2))))
        return false;
    out.assign(text.substr(0, 6));
    out += "19";
    out += text.substr(6);
    out.push_back(checkCharacterOf(out));
    return true;
}

bool mobileNumber(std::string_view digits)
{
    return digits.size() == 11 && digitRun(digits, 0) == 11 && digits[0] == '1' && digits[1] >= '3'
            && digits[1] <= '9';
}

// A mainland mobile number, written with '-' between its groups or after +86, 0086 or 86, as its
// eleven digits. The spaces are gone already.
bool phoneNumberForm(std::string_view text, std::string &out)
{
    if (text.size() < 11 || text.size() > 24)
        return false;
    std::string digits;
    for (const char c : text)
        if (c != '-')
            digits.push_back(c);
    std::string_view number = digits;
    if (!mobileNumber(number)) {
        for (const std::string_view prefix : { "+86", "0086", "86" }) {
            if (number.substr(0, prefix.size()) == prefix) {
                number.remove_prefix(prefix.size());
                break;
            }
        }
        if (!mobileNumber(number))
            return false;
    }
    out.assign(number);
    return true;
}

// Midnight written after a date once spaces are gone: "0:00", "00:00", either with ":00".
bool midnightMinutes(std::string_view rest)
{
    return rest == ":00" || rest == ":00:00";
}

bool allZeros(std::string_view digits)
{
    return digits.find_first_not_of('0') == std::string_view::npos;
}

// 2024/1/5, 2024-01-05, 2024.1.5 or 2024年1月5日, perhaps followed by midnight, as "2024-01-05".
bool dateForm(std::string_view text, std::string &out)
{
    if (text.size() < 8 || digitRun(text, 0) != 4)
        return false;
    const int year = numberOf(text.substr(0, 4));
    std::size_t at = 4;
    const bool chinese = text.substr(at, Year.size()) == Year;
    const char separator = text[at];
    if (!chinese && separator != '/' && separator != '-' && separator != '.')
        return false;
    at += chinese ? Year.size() : 1;
    const std::size_t monthDigits = digitRun(text, at);
    if (monthDigits < 1 || monthDigits > 2)
        return false;
    const int month = numberOf(text.substr(at, monthDigits));
    at += monthDigits;
    if (chinese ? text.substr(at, Month.size()) != Month
                : (at >= text.size() || text[at] != separator))
        return false;
    at += chinese ? Month.size() : 1;
    const std::size_t run = digitRun(text, at);
    const std::string_view digits = text.substr(at, run);
    std::string_view rest = text.substr(at + run);
    int day = 0;
    if (chinese) {
        if (run < 1 || run > 2 || rest.substr(0, Day.size()) != Day)
            return false;
        day = numberOf(digits);
        rest.remove_prefix(Day.size());
        // A time after 日 begins with its own hour digits.
        const std::size_t hour = digitRun(rest, 0);
        if (!rest.empty()
                && (hour < 1 || hour > 2 || !allZeros(rest.substr(0, hour))
                        || !midnightMinutes(rest.substr(hour))))
            return false;
    } else if (rest.empty()) {
        if (run < 1 || run > 2)
            return false;
        day = numberOf(digits);
    } else {
        // The space between the day and the hour is gone, so "1/100:00" may be the 1st at 00:00
        // or the 10th at 0:00: such a key is left as it is rather than guessed.
        if (!midnightMinutes(rest))
            return false;
        int candidates = 0;
        for (std::size_t hour = 1; hour <= 2; ++hour) {
            if (run <= hour || run - hour > 2 || !allZeros(digits.substr(run - hour)))
                continue;
            const int candidate = numberOf(digits.substr(0, run - hour));
            if (validDate(year, month, candidate)) {
                day = candidate;
                ++candidates;
            }
        }
        if (candidates != 1)
            return false;
    }
    if (!validDate(year, month, day))
        return false;
    out.assign(text.substr(0, 4));
    out.push_back('-');
    out.push_back(static_cast<char>('0' + month / 10));
    out.push_back(static_cast<char>('0' + month % 10));
    out.push_back('-');
    out.push_back(static_cast<char>('0' + day / 10));
    out.push_back(static_cast<char>('0' + day % 10));
    return true;
}

// A decimal number (sign, digits perhaps grouped by three with commas, fraction) as its value:
// "-001,000.50" becomes "-1000.5", "0.0" becomes "0".
bool numberForm(std::string_view text, std::string &out)
{
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        ++at;
    const std::size_t integerStart = at;
    const std::size_t firstGroup = digitRun(text, at);
    if (firstGroup == 0)
        return false;
    at += firstGroup;
    bool grouped = false;
    if (at < text.size() && text[at] == ',') {
        if (firstGroup > 3)
            return false;
        while (at < text.size() && text[at] == ',') {
            if (digitRun(text, at + 1) != 3)
                return false;
            at += 4;
        }
        grouped = true;
    }
    const std::size_t integerEnd = at;
    std::string_view fraction;
    if (at < text.size() && text[at] == '.') {
        const std::size_t digits = digitRun(text, at + 1);
        if (digits == 0)
            return false;
        fraction = text.substr(at + 1, digits);
        at += 1 + digits;
    }
    if (at != text.size())
        return false;
    std::string integer;
    for (std::size_t i = integerStart; i < integerEnd; ++i)
        if (text[i] != ',' || !grouped)
            integer.push_back(text[i]);
    const std::size_t firstSignificant = integer.find_first_not_of('0');
    integer = firstSignificant == std::string::npos ? "0" : integer.substr(firstSignificant);
    const std::size_t lastSignificant = fraction.find_last_not_of('0');
    fraction = lastSignificant == std::string_view::npos ? std::string_view()
                                                         : fraction.substr(0, lastSignificant + 1);
    out.clear();
    if (negative && (integer != "0" || !fraction.empty()))
        out.push_back('-');
    out += integer;
    if (!fraction.empty()) {
        out.push_back('.');
        out += fraction;
    }
    return true;
}

bool leadingZerosForm(std::string_view text, std::string &out)
{
    if (text.size() < 2 || text[0] != '0' || digitRun(text, 0) != text.size())
        return false;
    const std::size_t first = text.find_first_not_of('0');
    out.assign(first == std::string_view::npos ? std::string_view("0") : text.substr(first));
    return true;
}

}   // namespace

bool isInvisibleCharacter(char32_t character)
{
    return invisible(character);
}

bool holdsInvisibleCharacters(std::string_view key)
{
    for (std::size_t at = 0; at < key.size();) {
        const auto byte = static_cast<unsigned char>(key[at]);
        if (byte < 0x80) {
            if (invisible(byte))
                return true;
            ++at;
            continue;
        }
        const Utf8Step step = nextUtf8(key, at);
        if (step.valid && invisible(step.codePoint))
            return true;
        at += step.length;
    }
    return false;
}

char idCheckCharacter(std::string_view seventeenDigits)
{
    return checkCharacterOf(seventeenDigits);
}

bool isCalendarDate(int year, int month, int day)
{
    return validDate(year, month, day);
}

bool formsDiffer(const ComparisonOptions &options, KeyUse use)
{
    return options.anyFolding()
            || (use == KeyUse::Whole
                    && (options.ignoreLeadingZeros || options.numbersByValue || options.datesByValue
                            || options.idNumbers || options.phoneNumbers));
}

bool comparisonForm(
        std::string_view key, const ComparisonOptions &options, KeyUse use, std::string &out)
{
    if (!formsDiffer(options, use))
        return false;
    bool changed = false;
    std::string_view text = key;
    thread_local std::string cleaned;
    thread_local std::string folded;
    const Quick quick = options.ignoreCase || options.simplified
            ? quickForm(
                    text, options.ignoreCase, options.simplified, options.stripInvisible, cleaned)
            : Quick::Unsure;
    if (quick == Quick::Changed) {
        changed = true;
        text = cleaned;
    } else if (quick == Quick::Unsure) {
        if ((options.stripInvisible || options.simplified)
                && clean(text, options.stripInvisible, options.simplified, cleaned)) {
            changed = true;
            text = cleaned;
        }
        if ((options.ignoreCase || options.foldWidth)
                && fold(text, options.ignoreCase, options.foldWidth, folded)) {
            changed = true;
            text = folded;
        }
    }
    if (use == KeyUse::Whole && !text.empty()) {
        // A number, a date, an ID, a phone number or a run of digits begins with a digit or a sign.
        const char first = text[0];
        if (isDigit(first) || first == '-' || first == '+') {
            if ((options.idNumbers && idNumberForm(text, out))
                    || (options.phoneNumbers && phoneNumberForm(text, out))
                    || (options.datesByValue && dateForm(text, out))
                    || (options.numbersByValue && numberForm(text, out))
                    || (options.ignoreLeadingZeros && leadingZerosForm(text, out)))
                return out != key;
        }
    }
    if (changed) {
        // The form is one of the two buffers: hand it over rather than copy it.
        if (text.data() == cleaned.data())
            out.swap(cleaned);
        else if (text.data() == folded.data())
            out.swap(folded);
        else
            out.assign(text);
    }
    return changed;
}

std::string comparisonFormOf(std::string_view key, const ComparisonOptions &options, KeyUse use)
{
    std::string form;
    if (!comparisonForm(key, options, use, form))
        form.assign(key);
    return form;
}

void toComparisonForms(
        std::vector<std::string> &values, const ComparisonOptions &options, KeyUse use)
{
    if (!formsDiffer(options, use))
        return;
    std::string form;
    for (std::string &value : values)
        if (comparisonForm(value, options, use, form))
            value.swap(form);
}

ValueForms::ValueForms(
        const std::vector<std::string> &values, const ComparisonOptions &options, KeyUse use)
    : m_forms(&values)
{
    if (!formsDiffer(options, use))
        return;
    m_own.reserve(values.size());
    for (const std::string &value : values)
        m_own.push_back(comparisonFormOf(value, options, use));
    m_forms = &m_own;
}

}   // namespace veltrana

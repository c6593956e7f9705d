/*
 * Turns spreadsheet number format codes into token lists and writes numbers and text through them.
 * fromCode splits a code at its semicolons and parseSection reads each part into one Section of
 * tokens and flags, after which applyLanguage settles what the locale changes. appendNumber picks
 * a section by its conditions or by the sign of the value, and appendSectionNumber sends the value
 * on to the General, date, fraction or placeholder output. Digits are worked out as decimal text
 * by fixedText, so rounding follows what the spreadsheet shows and not the binary value. The
 * functions that write add to the end of a string the caller owns, and parsing is finished before
 * a format is handed out.
 */
#include "import/office/number_format.h"

#include "import/office/nearest_fraction.h"
#include "import/office/number_format_sections.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace veltrana {

namespace {

using Token = NumberFormat::Token;
using Section = NumberFormat::Section;

// Locales that stand for the system's own long date and long time formats, whatever code
// follows them; they are shown as a Chinese (PRC) system shows them.
constexpr unsigned SystemLongDate = 0xF800;
constexpr unsigned SystemLongTime = 0xF400;
constexpr std::string_view SystemDateName = "x-sysdate";
constexpr std::string_view SystemTimeName = "x-systime";
constexpr std::string_view ChineseLongDate = "yyyy\"年\"m\"月\"d\"日\"";
constexpr std::string_view ChineseLongTime = "h:mm:ss";
constexpr unsigned JapaneseLanguage = 0x11;   // the primary language of [$-411]
constexpr unsigned KoreanLanguage = 0x12;
constexpr std::string_view ChineseGeneral = "G/通用格式";   // General as Chinese versions write it
constexpr char LiteralMask = 'x';   // stands for each byte of literal text in a masked section

// Changes ASCII letters alone, so the bytes of a multi-byte UTF-8 character pass through as they
// are and the result does not depend on the C locale.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    }
    return true;
}

// Literals in a row become one token: the 1 and the 6 of "?/16" arrive one at a time and end as
// the text "16", which appendFractionSection then reads as one denominator. Empty text still adds
// a token when the last token is not a literal.
void addLiteral(std::vector<Token> &tokens, std::string_view text)
{
    if (!tokens.empty() && tokens.back().kind == TokenKind::Literal) {
        tokens.back().text.append(text);
        return;
    }
    Token token;
    token.text = std::string(text);
    tokens.push_back(std::move(token));
}

void addLiteral(Section &section, std::string_view text)
{
    addLiteral(section.tokens, text);
}

// count is the length of a run of date letters or the number of decimals of a second. digit is the
// placeholder character of a Digit token and the sign character of an Exponent token.
void addToken(Section &section, TokenKind kind, int count = 0, char digit = 0)
{
    Token token;
    token.kind = kind;
    token.count = count;
    token.digit = digit;
    section.tokens.push_back(std::move(token));
}

// Length in bytes of the UTF-8 character starting at text[0].
std::size_t characterLength(std::string_view text)
{
    // The text must not be empty. The minimum below keeps a character that is cut off at the end
    // from reaching past the text: a lone 0xE5 gives 1, not 3.
    const unsigned char c = static_cast<unsigned char>(text[0]);
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return std::min(length, text.size());
}

// The language of a locale ([$-804], [$-F800], [$-x-sysdate]): the low 16 bits of its number.
unsigned parseLanguageId(std::string_view locale)
{
    // The two names have to be matched before the number is read, because they are not hexadecimal
    // and would give 0 below.
    if (locale.size() == SystemDateName.size() && startsWithNoCase(locale, SystemDateName))
        return SystemLongDate;
    if (locale.size() == SystemTimeName.size() && startsWithNoCase(locale, SystemTimeName))
        return SystemLongTime;
    unsigned value = 0;
    const char *end = locale.data() + locale.size();
    const auto parsed = std::from_chars(locale.data(), end, value, 16);
    // Empty text, more than eight digits, or anything left over after the number gives 0, which
    // matches no language tested in applyLanguage.
    if (locale.empty() || locale.size() > 8 || parsed.ec != std::errc() || parsed.ptr != end)
        return 0;
    return value & 0xFFFF;
}

// Handles the text between [ and ]. The first form that fits wins, in the order elapsed time,
// currency and locale, numeral style, condition; a content that fits none, such as a colour,
// leaves the section as it was.
void parseBracket(std::string_view content, Section &section)
{
    const std::string_view lowered = content;
    if (!content.empty()
            && (lower(content[0]) == 'h' || lower(content[0]) == 'm' || lower(content[0]) == 's')) {
        const char letter = lower(content[0]);
        // The whole content must repeat one letter: [hh] is elapsed hours with a count of 2, while
        // [Magenta] starts with m but fails here and ends up ignored.
        bool same = std::all_of(
                content.begin(), content.end(), [&](char c) { return lower(c) == letter; });
        if (same) {
            const TokenKind kind = letter == 'h' ? TokenKind::ElapsedHours
                    : letter == 'm'              ? TokenKind::ElapsedMinutes
                                                 : TokenKind::ElapsedSeconds;
            addToken(section, kind, static_cast<int>(content.size()));
            section.isDate = true;
            return;
        }
    }
    if (!lowered.empty() && lowered[0] == '$') {
        // [$¥-804]: a currency symbol (before the dash) and a locale.
        const std::size_t dash = content.find('-');
        // The first dash ends the symbol. For "$¥-804" this takes the bytes between $ and the
        // dash, for "$-804" it adds an empty literal, and for "$-x-sysdate" the rest after that
        // dash keeps the name whole.
        addLiteral(section,
                content.substr(
                        1, dash == std::string_view::npos ? std::string_view::npos : dash - 1));
        if (dash != std::string_view::npos)
            section.languageId = parseLanguageId(content.substr(dash + 1));
        return;
    }
    if (content.size() == 6 && startsWithNoCase(content, "dbnum") && content[5] >= '1'
            && content[5] <= '3') {
        // The digit is used directly as the value of the enumerator, so the three numeral styles
        // must keep the values 1 to 3.
        section.numerals = static_cast<NumeralStyle>(content[5] - '0');
        return;
    }
    if (!content.empty() && (content[0] == '<' || content[0] == '>' || content[0] == '=')) {
        // Counts the operator characters, two at most: ">=100" leaves it at 2 and the number
        // starts there.
        std::size_t at = 0;
        while (at < content.size() && at < 2
                && (content[at] == '<' || content[at] == '>' || content[at] == '='))
            ++at;
        double value = 0;
        const auto result
                = std::from_chars(content.data() + at, content.data() + content.size(), value);
        // A condition whose number cannot be read is dropped, and the section then counts as one
        // without a condition.
        if (result.ec == std::errc()) {
            section.hasCondition = true;
            section.conditionOp[0] = content[0];
            // A zero in the second place marks an operator of one character, which conditionHolds
            // relies on.
            section.conditionOp[1] = at > 1 ? content[1] : 0;
            section.conditionValue = value;
        }
    }
    // Colours and other modifiers do not change the text.
}

// Declared early because applyLanguage and parseSection call each other. The recursion stops after
// one step, since the system formats it parses contain no bracket and so no locale.
Section parseSection(std::string_view code);

// What the section's locale changes: the system's date and time formats stand in for the code,
// era letters are Japanese eras only in Japanese, and the locale picks the numerals.
void applyLanguage(Section &section)
{
    // Tokens parsed from the code itself are thrown away here, so whatever is written beside
    // [$-F800] has no effect on the output except through the flags that stay.
    if (section.languageId == SystemLongDate || section.languageId == SystemLongTime) {
        Section system = parseSection(
                section.languageId == SystemLongDate ? ChineseLongDate : ChineseLongTime);
        section.tokens = std::move(system.tokens);
        section.isDate = true;
        section.hasAmPm = system.hasAmPm;
    }
    // The low ten bits are the primary language: 0x411 gives 0x11, Japanese. The two system values
    // give 0 and so count as neither Japanese nor Korean.
    const unsigned primaryLanguage = section.languageId & 0x3FF;
    const bool japanese = primaryLanguage == JapaneseLanguage;
    // The list is rebuilt instead of edited in place, so that era letters turned into text can
    // merge with the literals on either side.
    std::vector<Token> tokens;
    tokens.reserve(section.tokens.size());
    for (Token &token : section.tokens) {
        if (token.kind == TokenKind::Era && !japanese) {
            // An Era token carries its letters as typed, which is what makes it possible to show
            // them again here.
            addLiteral(tokens, token.text);
            continue;
        }
        // parseSection leaves isDate alone at a g, because whether the letter is an era depends on
        // the locale, and the bracket with the locale may come later in the code.
        if (token.kind == TokenKind::Era || token.kind == TokenKind::EraYear)
            section.isDate = true;
        if (token.kind == TokenKind::EraYear && !japanese) {
            token.kind = TokenKind::Year;   // e is the year of the Gregorian calendar
            token.count = 4;
        }
        if (token.kind == TokenKind::Literal)
            addLiteral(tokens, token.text);
        else
            tokens.push_back(std::move(token));
    }
    section.tokens = std::move(tokens);
    section.script = numeralScriptOf(section.languageId);
    // With a Korean locale the numeral style is dropped, and appendNumber then writes the plain
    // digits.
    if (primaryLanguage == KoreanLanguage)
        section.numerals = NumeralStyle::None;
    // Only sections that go through appendNumeralText need the masked copy below, and appendNumber
    // sends dates and sections without a numeral style past it.
    if (section.numerals == NumeralStyle::None || section.isDate)
        return;
    // In a fraction the literal digits after the bar are its fixed denominator: part of the number.
    const bool fraction = std::any_of(section.tokens.begin(), section.tokens.end(),
            [](const Token &token) { return token.kind == TokenKind::Slash; });
    const bool literalText
            = std::any_of(section.tokens.begin(), section.tokens.end(), [](const Token &token) {
                  return token.kind == TokenKind::Literal && !token.text.empty();
              });
    if (literalText && !fraction) {
        // The copy is taken before maskedLiterals is set, so it holds no further copy. For
        // [DBNum1]0"F2" the value 5 gives "5F2" from the section and "5xx" from the copy, which
        // tells the number's own digit from the 2 in the text.
        auto masked = std::make_shared<Section>(section);
        for (Token &token : masked->tokens) {
            // Each byte is replaced by one byte, so both outputs have the same length and can be
            // compared position by position.
            if (token.kind == TokenKind::Literal)
                std::fill(token.text.begin(), token.text.end(), LiteralMask);
        }
        section.maskedLiterals = std::move(masked);
    }
}

// Reads the code from left to right. Each branch takes what it recognises, moves at past it and
// starts the loop again, so the order of the branches is their precedence: quoted, escaped and
// bracketed text come before the letters with a meaning, and what no branch takes is literal text.
// What a token means can still change at the end, once the locale and the neighbouring tokens are
// known.
Section parseSection(std::string_view code)
{
    Section section;
    std::size_t at = 0;
    bool afterPoint = false;
    bool inExponent = false;
    while (at < code.size()) {
        const char c = code[at];
        const char l = lower(c);
        if (c == '"') {
            const std::size_t end = code.find('"', at + 1);
            // A quote that is not closed runs to the end of the code. at then lands one past the
            // size, which still ends the loop.
            const std::size_t stop = end == std::string_view::npos ? code.size() : end;
            addLiteral(section, code.substr(at + 1, stop - at - 1));
            at = stop + 1;
            continue;
        }
        if (c == '\\') {
            if (at + 1 < code.size()) {
                const std::size_t length = characterLength(code.substr(at + 1));
                addLiteral(section, code.substr(at + 1, length));
                at += 1 + length;
            } else {
                // A backslash at the very end has nothing to escape and is dropped.
                ++at;
            }
            continue;
        }
        if (c == '_') {
            // The underscore stands for a gap as wide as the next character. Plain text shows one
            // space for it, and that next character is skipped.
            addLiteral(section, " ");
            at += at + 1 < code.size() ? 1 + characterLength(code.substr(at + 1)) : 1;
            continue;
        }
        if (c == '*') {
            // The star asks for the next character to be repeated to fill the cell. Text has no
            // width to fill, so both are skipped.
            at += at + 1 < code.size() ? 1 + characterLength(code.substr(at + 1)) : 1;
            continue;
        }
        if (c == '[') {
            const std::size_t end = code.find(']', at + 1);
            const std::size_t stop = end == std::string_view::npos ? code.size() : end;
            parseBracket(code.substr(at + 1, stop - at - 1), section);
            at = stop + 1;
            continue;
        }
        if (c == '0' || c == '#' || c == '?') {
            addToken(section, TokenKind::Digit, 0, c);
            section.hasDigits = true;
            ++at;
            continue;
        }
        if (c == '.') {
            // After seconds, .0 .00 .000 are fractions of a second.
            bool afterSeconds = false;
            // Looks back for the last token that is not a literal, so the point in ss"秒".0 still
            // counts as following the seconds.
            for (auto it = section.tokens.rbegin(); it != section.tokens.rend(); ++it) {
                if (it->kind == TokenKind::Literal)
                    continue;
                afterSeconds
                        = it->kind == TokenKind::Second || it->kind == TokenKind::ElapsedSeconds;
                break;
            }
            if (afterSeconds && at + 1 < code.size() && code[at + 1] == '0') {
                int zeros = 0;
                ++at;
                while (at < code.size() && code[at] == '0') {
                    ++zeros;
                    ++at;
                }
                // All zeros are consumed but at most three count, which is milliseconds: "ss.0"
                // gives 1 and "ss.00000" gives 3.
                addToken(section, TokenKind::SubSecond, std::min(zeros, 3));
                continue;
            }
            // A section has one decimal point; a second one, or one after the exponent, is shown
            // as text.
            if (!afterPoint && !inExponent) {
                addToken(section, TokenKind::Point);
                afterPoint = true;
            } else {
                addLiteral(section, ".");
            }
            ++at;
            continue;
        }
        if (c == ',') {
            // A separator between digit placeholders groups thousands; after the last one it
            // scales.
            const bool afterDigit
                    = !section.tokens.empty() && section.tokens.back().kind == TokenKind::Digit;
            const bool beforeDigit = at + 1 < code.size()
                    && (code[at + 1] == '0' || code[at + 1] == '#' || code[at + 1] == '?');
            // In "#,##0" the comma stands between two placeholders and turns grouping on for the
            // whole integer part. It adds no token, so the placeholders stay next to each other.
            if (afterDigit && beforeDigit && !afterPoint) {
                section.thousands = true;
            } else if (afterDigit) {
                // Each comma here divides by a thousand. In "0,," neither comma adds a token, so
                // the second still finds the digit as the last token and the value is divided by a
                // million.
                ++section.scaleThousands;
            } else {
                addLiteral(section, ",");
            }
            ++at;
            continue;
        }
        if (c == '%') {
            addToken(section, TokenKind::Percent);
            // The scaling and the signs written at the end go by this count; the token itself adds
            // nothing to a section with digits.
            ++section.percents;
            ++at;
            continue;
        }
        // An exponent needs a sign after the letter and a placeholder before it. Any other e falls
        // through to the date letters below and means a year.
        if ((c == 'E' || c == 'e') && at + 1 < code.size()
                && (code[at + 1] == '+' || code[at + 1] == '-') && section.hasDigits) {
            // The sign is kept because '+' asks for a plus on exponents that are not negative,
            // while '-' shows a sign on negative ones alone.
            addToken(section, TokenKind::Exponent, 0, code[at + 1]);
            inExponent = true;
            at += 2;
            continue;
        }
        // A slash is a fraction bar only after a placeholder and with no date letter before it. In
        // "yyyy/m/d" it reaches the end of the loop and becomes text.
        if (c == '/' && section.hasDigits && !section.isDate) {
            addToken(section, TokenKind::Slash);
            ++at;
            continue;
        }
        if (c == '@') {
            addToken(section, TokenKind::At);
            section.hasAt = true;
            ++at;
            continue;
        }
        // Has to come before the era and date letters, which would otherwise take the word apart,
        // starting with its g. The 7 below is the length of "general".
        if (startsWithNoCase(code.substr(at), "general")
                || code.substr(at).starts_with(ChineseGeneral)) {
            addToken(section, TokenKind::General);
            section.hasGeneral = true;
            at += code.substr(at).starts_with(ChineseGeneral) ? ChineseGeneral.size() : 7;
            continue;
        }
        if (l == 'g') {
            // Japanese era letters; other locales show them as they are.
            std::size_t end = at;
            while (end < code.size() && lower(code[end]) == 'g')
                ++end;
            Token token;
            token.kind = TokenKind::Era;
            token.count = static_cast<int>(end - at);
            // The letters are kept as typed because applyLanguage shows them as text when the
            // locale is not Japanese.
            token.text = std::string(code.substr(at, end - at));
            section.tokens.push_back(std::move(token));
            at = end;
            continue;
        }
        // Tested before the date letters, since the m in AM/PM would otherwise be read as a month.
        // The text keeps the spelling of the code.
        if (startsWithNoCase(code.substr(at), "am/pm")
                || startsWithNoCase(code.substr(at), "a/p")) {
            const std::size_t length = startsWithNoCase(code.substr(at), "am/pm") ? 5 : 3;
            Token token;
            token.kind = TokenKind::AmPm;
            token.text = std::string(code.substr(at, length));
            section.tokens.push_back(std::move(token));
            section.hasAmPm = true;
            section.isDate = true;
            at += length;
            continue;
        }
        if (code.substr(at).starts_with("上午/下午")) {
            Token token;
            token.kind = TokenKind::AmPm;
            token.text = "上午/下午";
            section.tokens.push_back(std::move(token));
            section.hasAmPm = true;
            section.isDate = true;
            at += std::strlen("上午/下午");
            continue;
        }
        // A run of the same letter in either case is one token, and its length is the count. The
        // letter a needs three in a row to be a weekday; shorter runs are text.
        if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's' || l == 'e'
                || (l == 'a' && at + 2 < code.size() && lower(code[at + 1]) == 'a'
                        && lower(code[at + 2]) == 'a')) {
            std::size_t end = at;
            while (end < code.size() && lower(code[end]) == l)
                ++end;
            const int count = static_cast<int>(end - at);
            TokenKind kind = TokenKind::Year;
            switch (l) {
            case 'y': kind = TokenKind::Year; break;
            case 'e': kind = TokenKind::EraYear; break;
            case 'm': kind = TokenKind::Month; break;
            case 'd': kind = TokenKind::Day; break;
            case 'h': kind = TokenKind::Hour; break;
            case 's': kind = TokenKind::Second; break;
            default: kind = TokenKind::Weekday; break;
            }
            addToken(section, kind, count);
            section.isDate = true;
            at = end;
            continue;
        }
        // Taken a whole character at a time, so that a later byte of a UTF-8 character is not
        // examined as a code letter.
        const std::size_t length = characterLength(code.substr(at));
        addLiteral(section, code.substr(at, length));
        at += length;
    }
    // Must come before the search for minutes, because it can replace the tokens and can turn the
    // section into a date.
    applyLanguage(section);
    if (section.isDate) {
        // m is minutes right after hours or right before seconds.
        for (std::size_t i = 0; i < section.tokens.size(); ++i) {
            if (section.tokens[i].kind != TokenKind::Month)
                continue;
            // Literal is used for "nothing found", since the loops below pass over literals and so
            // cannot find one.
            TokenKind before = TokenKind::Literal, after = TokenKind::Literal;
            for (std::size_t j = i; j-- > 0;) {
                if (section.tokens[j].kind != TokenKind::Literal) {
                    before = section.tokens[j].kind;
                    break;
                }
            }
            for (std::size_t j = i + 1; j < section.tokens.size(); ++j) {
                if (section.tokens[j].kind != TokenKind::Literal) {
                    after = section.tokens[j].kind;
                    break;
                }
            }
            // Three or more m are a month name and stay one. In "yyyy/m/d h:mm" the first m lies
            // between a year and a day and stays a month; the second has an hour before it and
            // becomes minutes, as does the mm in "mm:ss" through the seconds after it.
            if (section.tokens[i].count <= 2
                    && (before == TokenKind::Hour || before == TokenKind::ElapsedHours
                            || after == TokenKind::Second || after == TokenKind::ElapsedSeconds)) {
                section.tokens[i].kind = TokenKind::Minute;
            }
        }
    }
    return section;
}

// The operators of two characters are tested first, because the tests on the first character alone
// would take "<=" for "<". What is left, such as "=", compares for equality.
bool conditionHolds(const Section &section, double value)
{
    const double limit = section.conditionValue;
    const char a = section.conditionOp[0], b = section.conditionOp[1];
    if (a == '<' && b == '=')
        return value <= limit;
    if (a == '>' && b == '=')
        return value >= limit;
    if (a == '<' && b == '>')
        return value != limit;
    if (a == '<')
        return value < limit;
    if (a == '>')
        return value > limit;
    return value == limit;
}

// Fills the integer digits into the placeholders from the right; the leftmost takes the rest.
void appendIntegerPart(const std::vector<const Token *> &tokens, std::string digits, bool thousands,
        std::string &out)
{
    if (digits == "0")
        digits.clear();   // a zero integer part shows only where a '0' placeholder asks for it
    // Built from right to left, as the digits are dealt out from the units upward, and turned
    // round at the end. The tokens must hold at least one placeholder, or the digits would have
    // nowhere to go; the caller sees to that.
    std::string reversed;
    std::size_t taken = 0;
    int placeholdersLeft = 0;
    for (const Token *token : tokens) {
        if (token->kind == TokenKind::Digit)
            ++placeholdersLeft;
    }
    auto pushDigit = [&](char digit) {
        // The comma goes in just before the fourth, seventh and each further third digit. Zeros
        // from '0' placeholders count too, so 5 in "0,000" gives 0,005, but the spaces of '?' do
        // not.
        if (thousands && taken > 0 && taken % 3 == 0)
            reversed.push_back(',');
        reversed.push_back(digit);
        ++taken;
    };
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        const Token &token = **it;
        if (token.kind != TokenKind::Digit) {
            // Text is added backwards byte by byte, and the final reversal puts it right again,
            // multi-byte characters included.
            reversed.append(token.text.rbegin(), token.text.rend());
            continue;
        }
        --placeholdersLeft;
        // taken also counts padding zeros and can exceed the number of digits; the minimum keeps
        // the unsigned subtraction from wrapping round.
        const std::size_t remaining = digits.size() - std::min(digits.size(), taken);
        // The leftmost placeholder takes all digits that remain. For 12345 in "0-00" the right two
        // take 5 and 4, the dash follows, and the first takes 3, 2 and 1, giving 123-45.
        if (placeholdersLeft == 0) {
            for (std::size_t i = remaining; i-- > 0;)
                pushDigit(digits[i]);
            if (remaining == 0) {
                if (token.digit == '0')
                    pushDigit('0');
                else if (token.digit == '?')
                    reversed.push_back(' ');
            }
        } else if (remaining > 0) {
            pushDigit(digits[remaining - 1]);
        } else if (token.digit == '0') {
            pushDigit('0');
        } else if (token.digit == '?') {
            reversed.push_back(' ');
        }
    }
    out.append(reversed.rbegin(), reversed.rend());
}

// There must be no more digits than placeholders, since the loop that trims zeros looks up the
// placeholder of each digit. The caller keeps this by asking fixedText for no more decimals than
// there are placeholders.
void appendFractionDigits(
        const std::vector<const Token *> &tokens, std::string_view digits, std::string &out)
{
    // Trailing zeros disappear under '#' and become spaces under '?'.
    std::size_t significant = digits.size();
    std::size_t placeholderIndex = 0;
    std::vector<int> placeholderAt;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i]->kind == TokenKind::Digit)
            placeholderAt.push_back(static_cast<int>(i));
    }
    // Trimming stops at the first digit that is not zero or that stands under a '0'. In "0.0##"
    // the decimals 500 shrink to 5, and 000 shrinks to a single 0.
    while (significant > 0 && digits[significant - 1] == '0'
            && tokens[static_cast<std::size_t>(placeholderAt[significant - 1])]->digit != '0')
        --significant;
    for (const Token *token : tokens) {
        if (token->kind != TokenKind::Digit) {
            out.append(token->text);
            continue;
        }
        if (placeholderIndex < significant)
            out.push_back(digits[placeholderIndex]);
        else if (token->digit == '?')
            out.push_back(' ');
        ++placeholderIndex;
    }
}

// The spreadsheet keeps fifteen significant digits of a number and shows zeros past them.
constexpr int ShownSignificantDigits = 15;

// A magnitude with the given decimals as the spreadsheet shows it: its fifteen significant digits,
// rounded half up at the last decimal shown, with zeros past the fifteenth digit. 0.125 in "0.00"
// shows 0.13 and 2.675 shows 2.68 (printf would round the binary value and give 0.12 and 2.67);
// 440305197505032128 in "0" shows 440305197505032000.
std::string fixedText(double magnitude, int decimals)
{
    std::string shown;   // the number times 10^decimals, rounded, as decimal digits
    if (magnitude > 0) {
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.*e", ShownSignificantDigits - 1, magnitude);
        std::string digits(1, printed[0]);
        // The output has the form d.dd…de±xx, so the step of two passes over the decimal point and
        // leaves fifteen digits in a row.
        digits.append(printed + 2, ShownSignificantDigits - 1);
        const char *e = std::strchr(printed, 'e');
        const int exponent = e ? std::atoi(e + 1) : 0;
        // The digits stand for digits · 10^(exponent − 14); times 10^decimals that is a shift of
        // the decimal point by this many places.
        const int shift = exponent - (ShownSignificantDigits - 1) + decimals;
        if (shift >= 0) {
            // The last decimal wanted lies at or past the fifteenth digit, so there is nothing to
            // round and zeros fill the rest.
            shown = digits + std::string(static_cast<std::size_t>(shift), '0');
        } else {
            // How many of the fifteen digits remain. For 2.675 with two decimals the shift is 0 −
            // 14 + 2 = −12, so three remain: "267". The next digit is 5, which rounds up to "268"
            // and is shown as 2.68. Below zero the number is too small to reach the last place and
            // the text stays empty, which the padding turns into zeros.
            const int kept = ShownSignificantDigits + shift;
            if (kept >= 0) {
                shown = digits.substr(0, static_cast<std::size_t>(kept));
                if (digits[static_cast<std::size_t>(kept)] >= '5') {
                    std::size_t at = shown.size();
                    // Carries through nines: 9.995 with two decimals starts as "999", becomes
                    // "000" and then "1000", shown as 10.00. With no digit kept, a first digit of
                    // 5 or more gives a single "1", so 0.006 becomes 0.01.
                    while (at > 0 && shown[at - 1] == '9')
                        shown[--at] = '0';
                    if (at == 0)
                        shown.insert(shown.begin(), '1');
                    else
                        ++shown[at - 1];
                }
            }
        }
    }
    const auto places = static_cast<std::size_t>(std::max(decimals, 0));
    // Pads on the left so that at least one digit stands before the point: "1" with two decimals
    // becomes "001" and then 0.01.
    if (shown.size() < places + 1)
        shown.insert(0, places + 1 - shown.size(), '0');
    if (places == 0)
        return shown;
    return shown.substr(0, shown.size() - places) + "." + shown.substr(shown.size() - places);
}

// Up to fifteen digits are written exactly; larger whole numbers go through fixedText, so that
// they show zeros past the fifteenth digit like other numbers.
std::string wholeText(std::uint64_t whole)
{
    constexpr std::uint64_t FirstUnshown = 1'000'000'000'000'000;   // 10^15
    return whole < FirstUnshown ? std::to_string(whole) : fixedText(static_cast<double>(whole), 0);
}

// Fractions: "# ?/?" style. The digit groups give the whole part, the numerator and the
// denominator; the denominator is either fixed ("?/8") or at most as many digits as it has
// placeholders, and the fraction shown is the nearest one that fits.
void appendFractionSection(
        const Section &section, double value, double magnitude, bool minus, std::string &out)
{
    int denominatorDigits = 0;
    bool afterSlash = false;
    bool fixedDenominator = false;
    std::string denominatorText;
    int groups = 0;
    bool inGroup = false;
    for (const Token &token : section.tokens) {
        if (token.kind == TokenKind::Slash) {
            afterSlash = true;
            continue;
        }
        if (token.kind == TokenKind::Digit) {
            // Counts the runs of placeholders before the bar. "# ?/?" has two, a whole part and a
            // numerator; "?/?" has one and gets no whole part.
            if (!inGroup && !afterSlash)
                ++groups;
            inGroup = true;
            if (afterSlash && fixedDenominator && denominatorDigits == 0 && token.digit == '0')
                denominatorText.push_back(
                        '0');   // "?/10": the zero belongs to the fixed denominator
            else if (afterSlash)
                ++denominatorDigits;
        } else {
            inGroup = false;
            // A digit from 1 to 9 after the bar, with no placeholder in between, fixes the
            // denominator. The text may go on after the number, as the conversion below stops at
            // the first character that is not a digit.
            if (afterSlash && token.kind == TokenKind::Literal && !token.text.empty()
                    && token.text[0] >= '1' && token.text[0] <= '9' && denominatorDigits == 0
                    && !fixedDenominator) {
                fixedDenominator = true;
                denominatorText = token.text;
            }
        }
    }
    // Whole parts and numerators are shown from 64-bit integers; larger values have no fraction.
    constexpr double WholeLimit = 0x1p63;
    // Written as a negated comparison so that NaN is caught as well as large and infinite values.
    // The conversions to 64-bit integers below depend on it.
    if (!(magnitude < WholeLimit)) {
        appendGeneralNumber(value, out);
        return;
    }
    // At least one and at most eighteen digits, so the power of ten below fits in 64 bits. Three
    // placeholders give a largest denominator of 999.
    const int shownDigits = fixedDenominator
            ? MaxFractionDenominatorDigits
            : std::clamp(denominatorDigits, 1, MaxFractionDenominatorDigits);
    std::uint64_t largestDenominator = 1;
    for (int i = 0; i < shownDigits; ++i)
        largestDenominator *= 10;
    --largestDenominator;

    // With a whole part 2.5 is split into 2 and 1/2; without one the whole value goes into the
    // numerator, giving 5/2.
    const bool wholePart = groups >= 2;
    std::uint64_t whole = wholePart ? static_cast<std::uint64_t>(magnitude) : 0;
    const double rest = magnitude - static_cast<double>(whole);
    Fraction fraction;
    if (fixedDenominator) {
        std::uint64_t denominator = 0;
        const char *const textEnd = denominatorText.data() + denominatorText.size();
        const auto parsed = std::from_chars(denominatorText.data(), textEnd, denominator);
        // The text starts with a digit from 1 to 9, so the conversion can fail only because the
        // number is too large.
        if (parsed.ec != std::errc())
            denominator = largestDenominator;
        fraction.denominator = std::clamp<std::uint64_t>(denominator, 1, largestDenominator);
        // A fixed denominator is kept as it is and the fraction is not reduced: 0.5 in "?/8" shows
        // 4/8.
        const double numerator = std::round(rest * static_cast<double>(fraction.denominator));
        // Without a whole part, rest can be large and the product can pass the limit even though
        // the value itself did not, so it is tested again before the conversion.
        if (!(numerator < WholeLimit)) {
            appendGeneralNumber(value, out);
            return;
        }
        fraction.numerator = static_cast<std::uint64_t>(numerator);
    } else {
        fraction = nearestFraction(rest, largestDenominator);
    }
    // The fraction rounded up to one: 2.97 in "# ?/?" is nearest to 2 and 1/1, which has to be
    // shown as 3.
    if (wholePart && fraction.numerator == fraction.denominator) {
        ++whole;
        fraction.numerator = 0;
    }
    if (minus)
        out.push_back('-');
    if (wholePart) {
        // A zero whole part is left out, so 0.5 shows 1/2, and a zero fraction is left out, so 3
        // shows 3. When both are zero a single 0 is written.
        if (whole != 0)
            out.append(wholeText(whole));
        if (fraction.numerator != 0) {
            if (whole != 0)
                out.push_back(' ');
            out.append(std::to_string(fraction.numerator)).push_back('/');
            out.append(std::to_string(fraction.denominator));
        } else if (whole == 0) {
            out.push_back('0');
        }
    } else {
        out.append(std::to_string(fraction.numerator)).push_back('/');
        out.append(std::to_string(fraction.denominator));
    }
}

// Scales the value, sorts the tokens into integer, decimal and exponent parts, fixes the exponent,
// and then rounds once to text from which all digits are taken. The sign is decided after that
// rounding, and the percent signs are left to the caller.
void appendNumberSection(const Section &section, double value, bool showMinus, std::string &out)
{
    double scaled = value;
    for (int i = 0; i < section.percents; ++i)
        scaled *= 100.0;
    for (int i = 0; i < section.scaleThousands; ++i)
        scaled /= 1000.0;
    const bool negative = scaled < 0;
    double magnitude = std::fabs(scaled);

    // Split the tokens: integer part, fraction part, exponent digits, fraction-bar parts.
    std::vector<const Token *> integerTokens, fractionTokens, exponentTokens;
    const Token *exponent = nullptr;
    bool seenPoint = false;
    bool hasSlash = false;
    for (const Token &token : section.tokens) {
        if (token.kind == TokenKind::Slash)
            hasSlash = true;
    }
    if (hasSlash) {
        // The value goes along unscaled because the General fallback shows the number itself; the
        // fraction is worked out from the scaled magnitude.
        appendFractionSection(section, value, magnitude, negative && showMinus, out);
        return;
    }
    for (const Token &token : section.tokens) {
        if (token.kind == TokenKind::Exponent) {
            exponent = &token;
            continue;
        }
        if (token.kind == TokenKind::Point) {
            seenPoint = true;
            continue;
        }
        // Text goes with the part it stands in, so that it comes out between the same placeholders
        // as in the code.
        if (exponent) {
            exponentTokens.push_back(&token);
        } else if (seenPoint) {
            fractionTokens.push_back(&token);
        } else {
            integerTokens.push_back(&token);
        }
    }
    int fractionDigits = 0;
    for (const Token *token : fractionTokens)
        fractionDigits += token->kind == TokenKind::Digit;
    int integerPlaceholders = 0;
    for (const Token *token : integerTokens)
        integerPlaceholders += token->kind == TokenKind::Digit;

    if (!std::isfinite(magnitude)) {
        appendGeneralNumber(value, out);   // scaled past the largest number ("0E+0%%%%...")
        return;
    }
    int exponentValue = 0;
    // Zero has no logarithm and keeps the exponent 0.
    if (exponent && magnitude != 0) {
        exponentValue = static_cast<int>(std::floor(std::log10(magnitude)));
        // Several integer placeholders make the exponent a multiple of their number. In "##0.0E+0"
        // the step is 3: 12345 has the exponent 4, which goes down to 3, and shows 12.3E+3. The
        // division is done in floating point and floored so that negative exponents go down too:
        // −4 becomes −6.
        const int step = integerPlaceholders > 1 ? integerPlaceholders : 1;
        if (step > 1)
            exponentValue = static_cast<int>(std::floor(static_cast<double>(exponentValue) / step))
                    * step;
        magnitude /= std::pow(10.0, exponentValue);
        // Rounding may carry into the next power of ten.
        if (std::atof(fixedText(magnitude, std::min(fractionDigits, 30)).c_str())
                >= std::pow(10.0, step)) {
            // For 9.996 in "0.00E+00" the rounded text is 10.00, so the number becomes 0.9996 with
            // the exponent 1 and shows 1.00E+01.
            magnitude /= std::pow(10.0, step);
            exponentValue += step;
        }
    }
    if (magnitude > 1e300 || !std::isfinite(magnitude)) {
        appendGeneralNumber(value, out);
        return;
    }
    const std::string fixed = fixedText(magnitude, std::min(fractionDigits, 30));
    const std::string_view printed = fixed;
    const std::size_t point = printed.find('.');
    std::string integerDigits(printed.substr(0, point));
    const std::string_view fractionText
            = point == std::string_view::npos ? std::string_view() : printed.substr(point + 1);
    const bool roundedToZero = std::all_of(
            printed.begin(), printed.end(), [](char c) { return c == '0' || c == '.'; });
    // Looks at the rounded digits, so −0.001 in "0.00" shows 0.00 without a minus.
    if (negative && showMinus && !roundedToZero)
        out.push_back('-');
    if (integerPlaceholders == 0) {
        for (const Token *token : integerTokens)
            out.append(token->text);
    } else {
        appendIntegerPart(integerTokens, integerDigits, section.thousands, out);
    }
    // The point is written even when no decimals are left after it: 5 in "0.##" shows "5.".
    if (seenPoint)
        out.push_back('.');
    appendFractionDigits(fractionTokens, fractionText, out);
    if (exponent) {
        out.push_back('E');
        if (exponentValue < 0)
            out.push_back('-');
        else if (exponent->digit == '+')
            out.push_back('+');
        int exponentDigits = 0;
        for (const Token *token : exponentTokens)
            exponentDigits += token->kind == TokenKind::Digit;
        appendInt(std::abs(exponentValue), std::max(1, exponentDigits), out);
        // Text among or after the exponent's placeholders follows the whole exponent.
        for (const Token *token : exponentTokens) {
            if (token->kind == TokenKind::Literal)
                out.append(token->text);
        }
    }
}

// Appends the number as the chosen section shows it. onlySection: the format has no other.
void appendSectionNumber(const Section &section, double value, bool showMinus, bool date1904,
        bool onlySection, std::string &out)
{
    // A date letter beside General makes the section a date, which is handled further down.
    if (section.hasGeneral && !section.isDate) {
        for (const Token &token : section.tokens) {
            if (token.kind == TokenKind::General)
                appendGeneralNumber(showMinus ? value : std::fabs(value), out);
            else if (token.kind == TokenKind::Literal)
                out.append(token.text);
        }
        return;
    }
    if (section.isDate) {
        // The limit is one past the last serial, so the hours of the last day still count as a
        // date. Values outside the calendar are shown as plain numbers.
        if (value < 0 || value >= static_cast<double>(MaxSerial + 1)) {
            appendGeneralNumber(value, out);
            return;
        }
        appendDateSection(section, value, date1904, out);
        return;
    }
    if (!section.hasDigits) {
        // A text-only or literal-only section: the number itself is not shown, except "@".
        if (section.hasAt) {
            appendGeneralNumber(value, out);
            return;
        }
        for (const Token &token : section.tokens) {
            if (token.kind == TokenKind::Literal)
                out.append(token.text);
            else if (token.kind == TokenKind::Percent)
                out.push_back('%');
        }
        // A code that leaves no tokens, such as "[Red]" alone, shows the number as General. Where
        // there are other sections an empty one hides the number, as the second of "0;;" does for
        // negative values.
        if (section.tokens.empty() && onlySection)
            appendGeneralNumber(value, out);
        return;
    }
    std::string number;
    appendNumberSection(section, value, showMinus, number);
    // The percent sign is written after the number (formats put it there).
    for (int i = 0; i < section.percents; ++i)
        number.push_back('%');
    out.append(number);
}

}   // namespace

// Counts days from 1 January 1970 in the Gregorian calendar. Years are taken to start in March, so
// that a leap day is the last day of its year and does not move the months before it. For
// 1970-01-01 the year is 1969, era 4 and year 369 of the era; day 135080 of that era plus 4 ·
// 146097 is 719468, and the result is 0.
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    // Division truncates toward zero, so the 399 makes negative years round down and keeps the
    // year of the era within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of daysFromCivil: it moves the origin to 1 March of year 0 and takes off eras of 400
// years (146097 days), then years, then months.
CivilDate civilFromDays(long long z)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Corrects for leap days before dividing by 365. The last day of an era, 146096, gives 145999
    // / 365 = 399 and so stays in its own era; without the last term it would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and each five in a row from there have 153 days, which lets
    // one division find the month.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year that began in the calendar year before,
    // so one is added for them.
    return { static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d) };
}

// In the 1900 system serial 1 is 1 January 1900 and serial 60 is 29 February 1900, a day the real
// calendar does not have. In the 1904 system serial 0 is 1 January 1904 and no day is made up. A
// serial out of range resets the date and returns false.
bool serialToDate(long long serial, bool date1904, CivilDate &date)
{
    if (serial < 0 || serial > MaxSerial) {
        date = {};
        return false;
    }
    static const long long Epoch1900 = daysFromCivil(1899, 12, 31);
    static const long long Epoch1904 = daysFromCivil(1904, 1, 1);
    if (date1904) {
        date = civilFromDays(Epoch1904 + serial);
        return true;
    }
    if (serial == 0) {
        // Serial 0 has the day number 0, which civilFromDays cannot produce, so the date is
        // written out.
        date = { 1900, 1, 0 };
    } else if (serial == 60) {
        date = { 1900, 2, 29 };
    } else if (serial < 60) {
        date = civilFromDays(Epoch1900 + serial);
    } else {
        // Past the made-up day the serials run one ahead of the calendar: 61 is 60 days after 31
        // December 1899, which is 1 March 1900.
        date = civilFromDays(Epoch1900 + serial - 1);
    }
    return true;
}

NumberFormat::NumberFormat() = default;

// Says that the id is reserved, not that it has a code of its own: an id in the range without a
// case in builtIn, such as 23, gives General.
bool NumberFormat::isBuiltInId(int id)
{
    return id >= 0 && id <= 163;
}

NumberFormat NumberFormat::builtIn(int id)
{
    // The display a Chinese (PRC) spreadsheet gives to the reserved ids.
    switch (id) {
    case 1: return fromCode("0");
    case 2: return fromCode("0.00");
    case 3: return fromCode("#,##0");
    case 4: return fromCode("#,##0.00");
    // The second section writes its own minus, because appendNumber passes it the value without a
    // sign.
    case 5: return fromCode("\"¥\"#,##0;\"¥\"\\-#,##0");
    case 6: return fromCode("\"¥\"#,##0;[Red]\"¥\"\\-#,##0");
    case 7: return fromCode("\"¥\"#,##0.00;\"¥\"\\-#,##0.00");
    case 8: return fromCode("\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00");
    case 9: return fromCode("0%");
    case 10: return fromCode("0.00%");
    case 11: return fromCode("0.00E+00");
    case 12: return fromCode("# ?/?");
    case 13: return fromCode("# ?\?/?\?");
    case 14: return fromCode("yyyy/m/d");
    case 15: return fromCode("d-mmm-yy");
    case 16: return fromCode("d-mmm");
    case 17: return fromCode("mmm-yy");
    case 18: return fromCode("h:mm AM/PM");
    case 19: return fromCode("h:mm:ss AM/PM");
    case 20: return fromCode("h:mm");
    case 21: return fromCode("h:mm:ss");
    case 22: return fromCode("yyyy/m/d h:mm");
    case 27:
    case 36:
    case 50:
    case 52:
    case 57: return fromCode("yyyy\"年\"m\"月\"");
    case 28:
    case 29:
    case 51:
    case 53:
    case 54:
    case 58: return fromCode("m\"月\"d\"日\"");
    case 30: return fromCode("m-d-yy");
    case 31: return fromCode("yyyy\"年\"m\"月\"d\"日\"");
    case 32: return fromCode("h\"时\"mm\"分\"");
    case 33: return fromCode("h\"时\"mm\"分\"ss\"秒\"");
    case 34:
    case 55: return fromCode("上午/下午h\"时\"mm\"分\"");
    case 35:
    case 56: return fromCode("上午/下午h\"时\"mm\"分\"ss\"秒\"");
    case 37: return fromCode("#,##0 ;(#,##0)");
    case 38: return fromCode("#,##0 ;[Red](#,##0)");
    case 39: return fromCode("#,##0.00;(#,##0.00)");
    case 40: return fromCode("#,##0.00;[Red](#,##0.00)");
    // The four sections are positive, negative in brackets, zero as a dash, and text. The zero
    // section has no placeholders, so its text alone is shown.
    case 41: return fromCode("_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)");
    case 42: return fromCode("_(\"¥\"* #,##0_);_(\"¥\"* \\(#,##0\\);_(\"¥\"* \"-\"_);_(@_)");
    case 43: return fromCode("_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"?\?_);_(@_)");
    case 44:
        return fromCode("_(\"¥\"* #,##0.00_);_(\"¥\"* \\(#,##0.00\\);_(\"¥\"* \"-\"?\?_);_(@_)");
    case 45: return fromCode("mm:ss");
    case 46: return fromCode("[h]:mm:ss");
    case 47: return fromCode("mm:ss.0");
    case 48: return fromCode("##0.0E+0");
    case 49: return fromCode("@");
    default: return NumberFormat();
    }
}

NumberFormat NumberFormat::fromCode(std::string_view code)
{
    NumberFormat format;
    // General has to be the whole code to take this way out; General with other text around it is
    // parsed into sections like any other code.
    if (code.empty() || (startsWithNoCase(code, "general") && code.size() == 7)
            || code == ChineseGeneral)
        return format;
    // Split at semicolons outside quotes and brackets.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    bool quoted = false, bracket = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        // Outside quotes a backslash protects the next character, so an escaped semicolon does not
        // split and an escaped quote does not open a quotation. Inside quotes it is ordinary text,
        // the same rule parseSection follows.
        if (c == '\\' && !quoted) {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '[') {
            bracket = true;
        } else if (!quoted && c == ']') {
            bracket = false;
        } else if (!quoted && !bracket && c == ';') {
            parts.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    // The rest after the last semicolon is a section even when it is empty, so "0;" has two
    // sections.
    parts.push_back(code.substr(start));
    if (parts.size() > 4)
        parts.resize(4);
    auto sections = std::make_shared<std::vector<Section>>();
    for (std::string_view part : parts)
        sections->push_back(parseSection(part));
    format.m_sections = std::move(sections);
    format.m_general = false;
    return format;
}

// A General format has no section list; the shared empty one lets callers loop and test without
// looking at the pointer.
const std::vector<NumberFormat::Section> &NumberFormat::sections() const
{
    static const std::vector<Section> none;
    return m_sections ? *m_sections : none;
}

// The first section decides for the whole format, whichever section a given value would use.
bool NumberFormat::isDate() const
{
    return !m_general && !sections().empty() && sections().front().isDate;
}

// Picks the section for the value, then writes it there, with or without numerals. Infinite values
// and NaN leave through General first, so the comparisons below see finite numbers.
void NumberFormat::appendNumber(double value, bool date1904, std::string &out) const
{
    const std::vector<Section> &sectionList = sections();
    if (m_general || sectionList.empty() || !std::isfinite(value)) {
        appendGeneralNumber(value, out);
        return;
    }
    // Pick the section: conditions when given, else positive; negative; zero.
    const std::size_t count = sectionList.size();
    const Section *section = &sectionList[0];
    bool showMinus = true;
    // A last section with @ and no digits is for text and does not count for numbers. "0;@"
    // therefore has one number section, and −5 goes to it and shows −5.
    const bool textOnlyLast
            = count >= 2 && sectionList.back().hasAt && !sectionList.back().hasDigits;
    const std::size_t numberSections = textOnlyLast ? count - 1 : count;
    if (sectionList[0].hasCondition) {
        if (conditionHolds(sectionList[0], value)) {
            section = &sectionList[0];
        } else if (numberSections >= 2 && sectionList[1].hasCondition) {
            // When neither condition holds, the third section takes the value; with no third
            // number section, General does.
            section = conditionHolds(sectionList[1], value) ? &sectionList[1]
                    : numberSections >= 3                   ? &sectionList[2]
                                                            : nullptr;
        } else if (numberSections >= 2) {
            section = &sectionList[1];
        } else {
            section = nullptr;
        }
        if (!section) {
            appendGeneralNumber(value, out);
            return;
        }
        showMinus = section == &sectionList[0] || section->tokens.empty();
    } else if (value < 0 && numberSections >= 2) {
        // The section for negative numbers says for itself how they look: −5 in "0;(0)" is passed
        // on as 5 without a minus and shows (5).
        section = &sectionList[1];
        showMinus = false;
        value = -value;
    } else if (value == 0 && numberSections >= 3) {
        // With fewer than three number sections zero stays with the first.
        section = &sectionList[2];
    }
    if (section->numerals == NumeralStyle::None || section->isDate) {
        appendSectionNumber(*section, value, showMinus, date1904, count == 1, out);
        return;
    }
    // Numerals change the number's own digits; the format's literal text stays as it is.
    std::string shown;
    appendSectionNumber(*section, value, showMinus, date1904, count == 1, shown);
    // The same number is written a second time through the masked copy, with the same arguments,
    // so that it lines up with shown byte for byte. Without literal text there is no copy and
    // shown serves as its own mask.
    std::string mask;
    if (section->maskedLiterals)
        appendSectionNumber(*section->maskedLiterals, value, showMinus, date1904, count == 1, mask);
    appendNumeralText(
            shown, section->maskedLiterals ? mask : shown, section->numerals, section->script, out);
}

// The fourth section is for text; with fewer, the last one is, provided it holds an @. With
// neither, the text comes out unchanged.
void NumberFormat::appendText(std::string_view text, std::string &out) const
{
    const std::vector<Section> &sectionList = sections();
    const Section *section = nullptr;
    if (!m_general) {
        if (sectionList.size() >= 4)
            section = &sectionList[3];
        else if (!sectionList.empty() && sectionList.back().hasAt)
            section = &sectionList.back();
    }
    if (!section) {
        out.append(text);
        return;
    }
    // The text appears where the section has an @. A fourth section without one replaces the text
    // by its own literals, and an empty one, as in ";;;", hides it.
    for (const Token &token : section->tokens) {
        if (token.kind == TokenKind::At)
            out.append(text);
        else if (token.kind == TokenKind::Literal)
            out.append(token.text);
    }
}

void appendGeneralNumber(double value, std::string &out)
{
    if (!std::isfinite(value)) {
        out.append("#NUM!");
        return;
    }
    // Covers negative zero as well, which would otherwise get a minus.
    if (value == 0) {
        out.push_back('0');
        return;
    }
    const double magnitude = std::fabs(value);
    char buffer[64];
    // The decimal exponent after rounding to eleven significant digits.
    std::snprintf(buffer, sizeof buffer, "%.10e", magnitude);
    // Taken from the rounded text because rounding can add a digit: 99999999999.9 becomes
    // 1.0000000000e+11 and so belongs with the numbers in scientific form.
    const char *e = std::strchr(buffer, 'e');
    const int exponent = e ? std::atoi(e + 1) : 0;
    if (exponent >= 11 || exponent < -9) {
        std::snprintf(buffer, sizeof buffer, "%.5E", magnitude);
        std::string_view text = buffer;
        const std::size_t ePos = text.find('E');
        std::string_view mantissa = text.substr(0, ePos);
        // Trailing zeros go before the exponent is put back: 1.00000E+12 shows as 1E+12.
        while (mantissa.ends_with('0'))
            mantissa.remove_suffix(1);
        if (mantissa.ends_with('.'))
            mantissa.remove_suffix(1);
        if (value < 0)
            out.push_back('-');
        out.append(mantissa);
        out.append(text.substr(ePos));
        return;
    }
    // Eleven characters at most: digits before the point, the point, digits after it.
    const int integerDigits = exponent >= 0 ? exponent + 1 : 1;
    // The point takes one of the eleven places. 1234.56789012 has four digits before it and so
    // gets six decimals, 1234.567890, which is then trimmed to 1234.56789. Eleven integer digits
    // leave no decimals.
    const int decimals = std::max(0, 10 - integerDigits);
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, magnitude);
    std::string_view text = buffer;
    // Zeros are trimmed only behind a point; otherwise 12345678900 would lose its last two digits.
    if (text.find('.') != std::string_view::npos) {
        while (text.ends_with('0'))
            text.remove_suffix(1);
        if (text.ends_with('.'))
            text.remove_suffix(1);
    }
    if (text == "0") {
        out.push_back('0');
        return;
    }
    if (value < 0)
        out.push_back('-');
    out.append(text);
}

// Takes the digits straight from the stored text when they already have the form General would
// show, without a conversion to double. Otherwise it returns false with out untouched, and the
// caller has to format the value.
bool appendStoredGeneralNumber(std::string_view stored, std::string &out)
{
    std::string_view digits = stored;
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative)
        digits.remove_prefix(1);
    const std::size_t point = digits.find('.');
    const std::string_view integerPart = digits.substr(0, point);
    const std::string_view fractionPart
            = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    auto allDigits = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Eleven characters at most, not counting the sign, with no leading zero and no trailing zero
    // after the point. "12.5" passes; "0.5", "5.", "1.50" and "1E5" do not.
    const bool plain = !integerPart.empty() && integerPart[0] != '0' && allDigits(integerPart)
            && allDigits(fractionPart) && (point == std::string_view::npos || !fractionPart.empty())
            && !fractionPart.ends_with('0')
            && integerPart.size() + (fractionPart.empty() ? 0 : 1 + fractionPart.size()) <= 11;
    if (!plain)
        return false;
    if (negative)
        out.push_back('-');
    out.append(integerPart);
    if (!fractionPart.empty())
        out.append(".").append(fractionPart);
    return true;
}

}   // namespace veltrana

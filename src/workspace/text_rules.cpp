/*
 * Holds the text rules for keys, lines, sort order and numbers, all working on UTF-8 bytes.
 * Characters beyond ASCII go through decodeUtf8, which consumes at least one byte on each call, so
 * the loops built on it always end. Comparing and converting to GB18030 then look the character up
 * in one shared table, while number reading narrows full-width forms first and scans plain ASCII
 * afterwards.
 */
#include "workspace/text_rules.h"

#include <algorithm>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <vector>

namespace veltrana {

namespace {

constexpr std::string_view FullWidthSpace = "\u3000";

// Decodes one UTF-8 character at text[pos]; an invalid byte is returned as 0x110000 + byte and
// counts one byte.
char32_t decodeUtf8(std::string_view text, std::size_t &pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        ++pos;
        return 0x110000 + lead;
    }
    // A sequence cut off by the end of the text gives up only its lead byte; the bytes after it
    // are decoded afresh. E4 B8 at the end yields 0x1100E4 and then 0x1100B8.
    if (pos + static_cast<std::size_t>(length) > text.size()) {
        ++pos;
        return 0x110000 + lead;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return 0x110000 + lead;
        }
        // Each continuation byte adds six bits: E4 BD A0 goes from 0x4 through 0x13D to U+4F60.
        value = (value << 6) | (next & 0x3F);
    }
    pos += static_cast<std::size_t>(length);
    return value;
}

// GB18030 code of every BMP character, packed big-endian and left-aligned into 32 bits, so
// that comparing the packed codes of two characters compares their byte strings (the encoding is
// prefix-free). Built once with iconv.
class Gb18030Table
{
public:
    Gb18030Table() : m_codes(0x10000)
    {
        iconv_t converter = iconv_open("GB18030", "UTF-32LE");
        for (std::uint32_t cp = 0; cp < 0x10000; ++cp) {
            std::uint32_t code = 0;
            // ASCII is filled in without iconv, so it keeps its codes even when the converter
            // could not be opened. Surrogates are no characters and are not offered to iconv.
            if (cp < 0x80) {
                code = cp << 24;
            } else if (converter != reinterpret_cast<iconv_t>(-1) && (cp < 0xD800 || cp > 0xDFFF)) {
                char in[4] = { static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF), 0,
                    0 };
                unsigned char out[8] = {};
                char *inPtr = in;
                char *outPtr = reinterpret_cast<char *>(out);
                std::size_t inLeft = 4, outLeft = sizeof(out);
                // Puts the converter back into its initial state, so that a failed conversion
                // cannot affect the next character.
                iconv(converter, nullptr, nullptr, nullptr, nullptr);
                if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft)
                        != static_cast<std::size_t>(-1)) {
                    const std::size_t length = sizeof(out) - outLeft;
                    // Shorter codes are padded with zero bytes on the right: D6 D0 is stored as
                    // 0xD6D00000.
                    for (std::size_t i = 0; i < 4; ++i)
                        code = (code << 8) | (i < length ? out[i] : 0);
                }
            }
            // Zero stands for a failed conversion here, except for U+0000, whose code really is
            // zero.
            if (code == 0 && cp != 0)
                code = 0xFFFFFF00u | (cp & 0xFF);   // unmappable: after everything mappable
            m_codes[cp] = code;
        }
        if (converter != reinterpret_cast<iconv_t>(-1))
            iconv_close(converter);
    }

    std::uint32_t code(char32_t cp) const
    {
        if (cp < 0x10000)
            return m_codes[cp];
        if (cp < 0x110000) {
            // Supplementary planes run linearly from 0x90308130.
            std::uint32_t linear = static_cast<std::uint32_t>(cp - 0x10000);
            // The four bytes are digits of a mixed-radix number with bases 10, 126 and 10, lowest
            // first. U+1F600 gives linear 62976, whose digits 6, 123, 9 and 4 make the bytes 94 39
            // FC 36.
            const std::uint32_t b4 = 0x30 + linear % 10;
            linear /= 10;
            const std::uint32_t b3 = 0x81 + linear % 126;
            linear /= 126;
            const std::uint32_t b2 = 0x30 + linear % 10;
            const std::uint32_t b1 = 0x90 + linear / 10;
            return (b1 << 24) | (b2 << 16) | (b3 << 8) | b4;
        }
        // An invalid UTF-8 byte keeps its own value.
        return static_cast<std::uint32_t>(cp - 0x110000) << 24;
    }

    static const Gb18030Table &instance()
    {
        // Built on the first call, which pays for converting the whole BMP; the language lets
        // concurrent first callers wait for it. Afterwards the table is only read.
        static const Gb18030Table table;
        return table;
    }

private:
    std::vector<std::uint32_t> m_codes;
};

void appendCode(std::string &out, std::uint32_t code)
{
    // The first byte is written even when it is zero, so U+0000 yields one byte. After it, a zero
    // byte can only be padding and ends the code.
    out += static_cast<char>(code >> 24);
    for (int shift = 16; shift >= 0; shift -= 8) {
        const char byte = static_cast<char>((code >> shift) & 0xFF);
        if (byte == 0)
            break;
        out += byte;
    }
}

}   // namespace

std::string stripSpaces(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            // The search may go byte by byte: in valid UTF-8 the three bytes of the full-width
            // space cannot match in the middle of another character.
            ++i;
        } else if (text.compare(i, FullWidthSpace.size(), FullWidthSpace) == 0) {
            i += FullWidthSpace.size();
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

bool isBlankAfterStripping(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ')
            ++i;
        else if (text.compare(i, FullWidthSpace.size(), FullWidthSpace) == 0)
            i += FullWidthSpace.size();
        else
            return false;
    }
    return true;
}

void appendLines(std::vector<std::string> &values, std::string_view joined)
{
    constexpr std::string_view lineBreak = "\r\n";
    std::size_t start = 0;
    // Empty pieces between two breaks are kept, so "a", CR LF, CR LF, "b" gives "a", an empty text
    // and "b". An empty input appends nothing, and a lone CR or LF stays inside its piece.
    while (start < joined.size()) {
        const std::size_t end = joined.find(lineBreak, start);
        if (end == std::string_view::npos) {
            values.emplace_back(joined.substr(start));
            return;
        }
        values.emplace_back(joined.substr(start, end - start));
        start = end + lineBreak.size();
    }
}

std::optional<std::string_view> nextLine(std::string_view text, std::size_t &pos)
{
    if (pos >= text.size())
        return std::nullopt;
    const std::size_t start = pos;
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
        pos = text.size();
        return text.substr(start);
    }
    pos = end + 1;
    // CR LF is stepped over as one line end; otherwise its LF would produce an extra empty line.
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
        ++pos;
    return text.substr(start, end - start);
}

long long countLines(std::string_view text)
{
    long long lines = 0;
    for (std::size_t pos = 0; nextLine(text, pos);)
        ++lines;
    return lines;
}

std::size_t legacyByteLength(std::string_view utf8)
{
    std::size_t length = 0;
    // An invalid byte decodes to 0x110000 or more and so counts two as well.
    for (std::size_t pos = 0; pos < utf8.size();)
        length += decodeUtf8(utf8, pos) < 0x80 ? 1 : 2;
    return length;
}

int compareGb18030(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    // ASCII is the same in both encodings and below every multi-byte lead byte.
    while (i < a.size() && i < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        // Everything before i is equal ASCII, so i is a character boundary in both texts and
        // decoding can start there. Texts that differ within their ASCII start never touch the
        // table.
        if (ca >= 0x80 || cb >= 0x80)
            break;
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
    }
    const Gb18030Table &table = Gb18030Table::instance();
    std::size_t pa = i, pb = i;
    while (pa < a.size() && pb < b.size()) {
        const std::uint32_t ca = table.code(decodeUtf8(a, pa));
        const std::uint32_t cb = table.code(decodeUtf8(b, pb));
        // Equal codes move both positions on, each by the length of its own character.
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // One text is a prefix of the other here, and the one with characters left sorts later.
    if (pa < a.size())
        return 1;
    if (pb < b.size())
        return -1;
    return 0;
}

std::string toGb18030(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    appendGb18030(out, utf8);
    return out;
}

void appendGb18030(std::string &out, std::string_view utf8)
{
    const Gb18030Table &table = Gb18030Table::instance();
    for (std::size_t pos = 0; pos < utf8.size();) {
        // ASCII is the same in both.
        const std::size_t start = pos;
        // A run of ASCII is copied in one piece, then the single character that ended it is
        // converted. The text already in out stays in front.
        while (pos < utf8.size() && static_cast<unsigned char>(utf8[pos]) < 0x80)
            ++pos;
        out.append(utf8.substr(start, pos - start));
        if (pos < utf8.size())
            appendCode(out, table.code(decodeUtf8(utf8, pos)));
    }
}

std::string narrowFullWidth(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        const char32_t cp = decodeUtf8(utf8, pos);
        // The two ranges run in parallel: U+FF11 becomes 0x31, the digit 1. Other characters are
        // copied as their source bytes, so invalid bytes survive unchanged.
        if (cp >= 0xFF01 && cp <= 0xFF5E)
            out += static_cast<char>(cp - 0xFF01 + 0x21);
        else if (cp == 0x3000)
            out += ' ';
        else
            out.append(utf8.substr(start, pos - start));
    }
    return out;
}

double leadingNumber(std::string_view text)
{
    // A sign, digits, at most one decimal point, an exponent: what strtod takes from the front,
    // without hexadecimal, infinity or NaN forms.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '-' || text[end] == '+'))
        ++end;
    const std::size_t digitsStart = end;
    bool digits = false;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
        digits = true;
    }
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
            digits = true;
        }
    }
    // At least one digit is needed on either side of the point: ".5" and "5." are numbers, while
    // "-" and "." give 0.
    if (!digits || end == digitsStart)
        return 0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        // The exponent is taken only when a digit follows it, so "3e" and "3e+" both read as 3.
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+'))
            ++exponent;
        if (exponent < text.size() && text[exponent] >= '0' && text[exponent] <= '9') {
            end = exponent;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
        }
    }
    // The copy gives strtod the terminating zero that a view lacks, and holds it to the characters
    // accepted above: "0x10" is passed as "0".
    const std::string number(text.substr(0, end));
    const double value = std::strtod(number.c_str(), nullptr);
    // A number too large for a double, such as "1e999", comes back infinite and is read as 0.
    return std::isfinite(value) ? value : 0;
}

double leadingNumberOfText(std::string_view utf8)
{
    // Only texts with characters beyond ASCII can hold full-width forms.
    if (std::all_of(utf8.begin(), utf8.end(),
                [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return leadingNumber(utf8);
    // Narrowing makes a copy, which the ASCII test above spares plain texts.
    return leadingNumber(narrowFullWidth(utf8));
}

}   // namespace veltrana

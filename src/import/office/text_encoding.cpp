#include "import/office/text_encoding.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <strings.h>

namespace veltrana {

namespace {

// How the high bytes of a text pair up when it is read as GB18030.
struct ChineseShape
{
    bool valid = true;          // every high byte starts a well-formed character
    std::size_t common = 0;     // characters of GB2312, where everyday Chinese text lives
    std::size_t uncommon = 0;   // GBK extensions and four-byte characters
};

bool inRange(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

// A character cut off by the end of a sample is not held against the text; at the real end of
// the text it is.
ChineseShape chineseShape(std::string_view text, bool cutShort)
{
    ChineseShape shape;
    const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size && shape.valid) {
        const unsigned char lead = byteAt(at);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        if (lead == 0x80 || lead == 0xFF) {
            shape.valid = false;
            break;
        }
        if (at + 1 >= size) {
            shape.valid = cutShort;
            break;
        }
        const unsigned char trail = byteAt(at + 1);
        if (inRange(trail, 0x30, 0x39)) {
            if (at + 3 >= size) {
                shape.valid = cutShort;
                break;
            }
            shape.valid
                    = inRange(byteAt(at + 2), 0x81, 0xFE) && inRange(byteAt(at + 3), 0x30, 0x39);
            ++shape.uncommon;
            at += 4;
            continue;
        }
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) {
            shape.valid = false;
            break;
        }
        // GB2312: symbols and punctuation in rows A1-A9, characters in rows B0-F7.
        const bool gb2312 = (inRange(lead, 0xA1, 0xA9) || inRange(lead, 0xB0, 0xF7))
                && inRange(trail, 0xA1, 0xFE);
        ++(gb2312 ? shape.common : shape.uncommon);
        at += 2;
    }
    return shape;
}

struct DetectorDeleter
{
    void operator()(uchardet *detector) const { uchardet_delete(detector); }
};

// The statistical detector's answer, when it names one of our code pages. Its ISO names stand for
// the Windows code page that holds the same letters in the same places.
std::optional<CodePage> statisticalGuess(std::string_view text)
{
    const std::unique_ptr<uchardet, DetectorDeleter> detector(uchardet_new());
    if (!detector || uchardet_handle_data(detector.get(), text.data(), text.size()) != 0)
        return std::nullopt;
    uchardet_data_end(detector.get());
    const char *charset = uchardet_get_charset(detector.get());
    if (!charset)
        return std::nullopt;
    struct Name
    {
        const char *charset;
        CodePage page;
    };
    static constexpr std::array<Name, 15> Names { {
            { "GB18030", CodePage::Gb18030 },
            { "BIG5", CodePage::Big5 },
            { "WINDOWS-1250", CodePage::Windows1250 },
            { "WINDOWS-1251", CodePage::Windows1251 },
            { "WINDOWS-1252", CodePage::Windows1252 },
            { "WINDOWS-1253", CodePage::Windows1253 },
            { "WINDOWS-1254", CodePage::Windows1254 },
            { "WINDOWS-1255", CodePage::Windows1255 },
            { "WINDOWS-1256", CodePage::Windows1256 },
            { "WINDOWS-1257", CodePage::Windows1257 },
            { "WINDOWS-1258", CodePage::Windows1258 },
            { "ISO-8859-1", CodePage::Windows1252 },
            { "ISO-8859-15", CodePage::Windows1252 },
            { "ISO-8859-7", CodePage::Windows1253 },
            { "ISO-8859-9", CodePage::Windows1254 },
    } };
    for (const Name &name : Names) {
        if (::strcasecmp(charset, name.charset) == 0)
            return name.page;
    }
    return std::nullopt;
}

}   // namespace

const char *iconvName(CodePage page)
{
    switch (page) {
    case CodePage::Gb18030: return "GB18030";
    case CodePage::Big5: return "CP950";
    case CodePage::Windows1250: return "CP1250";
    case CodePage::Windows1251: return "CP1251";
    case CodePage::Windows1252: return "CP1252";
    case CodePage::Windows1253: return "CP1253";
    case CodePage::Windows1254: return "CP1254";
    case CodePage::Windows1255: return "CP1255";
    case CodePage::Windows1256: return "CP1256";
    case CodePage::Windows1257: return "CP1257";
    case CodePage::Windows1258: return "CP1258";
    }
    return "GB18030";
}

CodePage detectCodePage(std::string_view text)
{
    const bool cutShort = text.size() > CodePageSampleBytes;
    const std::string_view sample = text.substr(0, CodePageSampleBytes);
    const ChineseShape shape = chineseShape(sample, cutShort);
    const std::size_t characters = shape.common + shape.uncommon;
    // Pure ASCII reads alike in every code page, and a stray byte tells nothing. Bytes that pair
    // up as Chinese need more: a few such characters are too few to tell by.
    const auto high = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    const auto highBytes
            = static_cast<std::size_t>(std::count_if(sample.begin(), sample.end(), high));
    constexpr std::size_t FewestToTell = 8;
    if (highBytes < 2 || (shape.valid && characters < FewestToTell))
        return CodePage::Gb18030;
    const std::optional<CodePage> guess = statisticalGuess(sample);
    if (!guess)
        return CodePage::Gb18030;
    if (!shape.valid)
        return *guess;   // not Chinese at all: the bytes do not pair up
    // Bytes that pair up as Chinese characters stay Chinese unless most of those characters are
    // ones that Chinese text seldom uses (a Western "é" before a letter reads as a rare one).
    constexpr std::size_t CommonPercent = 80;
    if (shape.common * 100 >= characters * CommonPercent)
        return CodePage::Gb18030;
    return *guess;
}

}   // namespace veltrana

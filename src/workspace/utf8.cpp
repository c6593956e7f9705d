/*
 * Decodes, checks and repairs UTF-8 text. nextUtf8 holds the rules for one character and reports
 * how far to move on; the validity check calls it only where its quick paths do not apply, and the
 * repair calls it for every character. Encoding goes through the header's encodeUtf8.
 */
#include "workspace/utf8.h"

#include <cstdint>
#include <cstring>

namespace veltrana {

Utf8Step nextUtf8(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return { lead, 1, true };
    std::size_t length = 0;
    char32_t value = 0;
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms, so they fall through to the invalid case with the
    // stray continuation bytes and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    for (std::size_t index = 1; index < length; ++index) {
        if (at + index >= text.size())
            return { ReplacementCharacter, index, false };
        const unsigned char next = byte(at + index);
        // The offending byte is not counted, so it starts the next step: E4 B8 41 gives a broken
        // step of length 2 and then a plain "A".
        if (next < low || next > high)
            return { ReplacementCharacter, index, false };
        // Each byte adds six bits: E4 B8 AD goes from 4 to 0x138 to 0x4E2D.
        value = (value << 6) | (next & 0x3Fu);
        // The narrowed range holds for the second byte only.
        low = 0x80;
        high = 0xBF;
    }
    return { value, length, true };
}

bool isValidUtf8(std::string_view text)
{
    // Every cell of every import is looked at: runs of ASCII go eight bytes at a time, and the
    // three-byte forms of Chinese text (leads E1 to EC and EE to EF, whose second byte may be any
    // continuation byte) without decoding them.
    const auto *data = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    const auto continuation = [](unsigned char c) { return (c & 0xC0u) == 0x80u; };
    std::size_t at = 0;
    while (at < size) {
        while (at + 8 <= size) {
            std::uint64_t word = 0;
            // Copying allows any alignment, and byte order does not matter, as the mask tests the
            // top bit of all eight bytes.
            std::memcpy(&word, data + at, sizeof word);
            if (word & 0x8080808080808080ull)
                break;
            at += 8;
        }
        if (at >= size)
            break;
        const unsigned char lead = data[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && at + 2 < size
                && continuation(data[at + 1]) && continuation(data[at + 2])) {
            at += 3;
            continue;
        }
        // Two-byte and four-byte forms, the lead bytes E0 and ED, and anything broken or cut off
        // get the full check.
        const Utf8Step step = nextUtf8(text, at);
        if (!step.valid)
            return false;
        at += step.length;
    }
    return true;
}

std::string validUtf8(std::string_view text)
{
    std::string out;
    // Only a first guess: a single broken byte grows to the three bytes of U+FFFD.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = nextUtf8(text, at);
        if (step.valid)
            out.append(text.substr(at, step.length));
        else
            out.append(ReplacementText);
        // The length is at least 1 even for a broken step, so the loop ends.
        at += step.length;
    }
    return out;
}

void appendUtf8(std::string &out, char32_t codePoint)
{
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(encodeUtf8(bytes, codePoint) - bytes));
}

}   // namespace veltrana

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrana {

inline constexpr char32_t ReplacementCharacter = 0xFFFD;
inline constexpr std::string_view ReplacementText = "\xEF\xBF\xBD";   // U+FFFD in UTF-8

// One character of a UTF-8 text. A broken sequence (a stray byte, a cut or overlong sequence, a
// surrogate, a value past U+10FFFF) is not valid; its length is that of its longest start that
// could have begun a character (at least one byte), so that one U+FFFD stands for it.
struct Utf8Step
{
    char32_t codePoint = ReplacementCharacter;
    std::size_t length = 1;
    bool valid = false;
};

// The character that starts at byte `at` (below text.size()).
Utf8Step nextUtf8(std::string_view text, std::size_t at);

bool isValidUtf8(std::string_view text);

// Writes the character in UTF-8 at out (at most four bytes) and returns the end; a surrogate or a
// value past U+10FFFF is written as U+FFFD.
inline char *encodeUtf8(char *out, char32_t codePoint)
{
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = ReplacementCharacter;
    if (codePoint < 0x80) {
        *out++ = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

void appendUtf8(std::string &out, char32_t codePoint);

// The text with every broken sequence replaced by U+FFFD; valid text comes back unchanged.
std::string validUtf8(std::string_view text);

}   // namespace veltrana

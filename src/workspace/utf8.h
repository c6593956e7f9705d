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

// The text with every broken sequence replaced by U+FFFD; valid text comes back unchanged.
std::string validUtf8(std::string_view text);

}   // namespace veltrana

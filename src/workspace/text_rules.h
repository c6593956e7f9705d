#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// The text without white space at either end: spaces, tabs, line breaks (CR and LF), vertical
// tabs and form feeds. Pasted fields, imported cells and names typed into boxes are trimmed so.
// Inline: readers call it on every cell.
inline std::string_view trimWhiteSpace(std::string_view text)
{
    const auto white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && white(text[first]))
        ++first;
    while (last > first && white(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// A Latin capital letter A-Z as its small letter; every other byte as it is.
inline char lowerLatin(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Two bytes alike when Latin letters are taken without case.
inline bool sameIgnoringLatinCase(char a, char b)
{
    return lowerLatin(a) == lowerLatin(b);
}

// Removes every ASCII space and every full-width space (U+3000); tabs, line breaks and all other
// characters stay. Every comparison of keys is made between such forms.
std::string stripSpaces(std::string_view text);
// True when stripSpaces(text) would be empty.
bool isBlankAfterStripping(std::string_view text);

// Cuts a text at every CR LF and appends the pieces; a final empty piece is dropped.
void appendLines(std::vector<std::string> &values, std::string_view joined);

// The line of a text that starts at pos, where LF, CR LF and a lone CR all end a line; pos moves
// past the line's end. Nothing when no line is left: a final empty piece is no line.
std::optional<std::string_view> nextLine(std::string_view text, std::size_t &pos);
// The number of lines nextLine finds in a text.
long long countLines(std::string_view text);

// Length of a text in the legacy Chinese code page: one for an ASCII character, two for any other.
std::size_t legacyByteLength(std::string_view utf8);

// Orders two UTF-8 texts as their GB18030 byte strings compare (unsigned bytes, a prefix before
// the longer text), so Chinese names sort in the order of the legacy Chinese code page.
int compareGb18030(std::string_view a, std::string_view b);

// The GB18030 bytes of a UTF-8 text; invalid UTF-8 bytes are kept as they are.
std::string toGb18030(std::string_view utf8);
// The same, appended to out.
void appendGb18030(std::string &out, std::string_view utf8);

// Replaces the full-width forms of ASCII characters (U+FF01..U+FF5E) and the full-width space
// by their ASCII counterparts.
std::string narrowFullWidth(std::string_view utf8);

// The leading decimal number of a text (0 when it starts with none), as number columns read it:
// a sign, digits, at most one decimal point and an exponent, after spaces and tabs.
double leadingNumber(std::string_view text);

// The leading decimal number of a text after narrowing full-width forms, 0 when none.
double leadingNumberOfText(std::string_view utf8);

}   // namespace veltrana

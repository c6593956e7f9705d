#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrana {

// A workbook cell holds at most this many characters.
inline constexpr std::size_t MaxCellCharacters = 32'767;

// Makes a cell text into what a workbook can carry and gives it back in out; returns true when
// the text had to be cut. Broken UTF-8 becomes U+FFFD. Characters that XML cannot carry (control
// characters other than tab and line feed, U+FFFE, U+FFFF) and the carriage return (which XML
// readers turn into a line feed) are written as the workbook's _xHHHH_ escape, and a text that
// itself reads like such an escape gets its underscore escaped, so that every program reads back
// the text as it was. The text is cut at a character boundary once it would exceed
// MaxCellCharacters, counted as stored: an escape counts its seven characters, a character beyond
// U+FFFF two (spreadsheet programs count UTF-16 units).
bool toCellText(std::string_view text, std::string &out);

// A name (a worksheet name) made of valid UTF-8, each control character (tabs and line breaks
// too), U+FFFE, U+FFFF and each of the given ASCII characters replaced by '_'.
std::string toNameText(std::string_view text, std::string_view alsoReplaced = {});

}   // namespace veltrana

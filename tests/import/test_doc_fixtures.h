#pragma once

#include "import/office/import_result.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrana::testing {

using Bytes = std::vector<std::uint8_t>;

std::filesystem::path sample(const std::string &relative);
Bytes readBytes(const std::filesystem::path &path);

// A compound (OLE2) file holding the given root streams.
Bytes compoundFile(const std::vector<std::pair<std::string, Bytes>> &streams);
// A .docx package whose document body is the given WordprocessingML.
Bytes docxPackage(const std::string &bodyXml);

// A piece of the main text of a hand-made .doc: its first character position and where its bytes
// start, counted from the start of the text area; a compressed piece holds 8-bit characters.
struct DocPiece
{
    std::uint32_t cpStart = 0;
    std::uint32_t byteOffset = 0;
    bool compressed = false;
};
// The streams of a Word 97 document: WordDocument (file information block, then the text area)
// and 1Table (the piece table).
struct WordStreams
{
    Bytes document;
    Bytes table;
};
// A document whose text area holds textBytes, read as textLength characters through the pieces.
WordStreams wordStreams(const Bytes &textBytes, std::uint32_t textLength,
        const std::vector<DocPiece> &pieces, std::uint16_t flags = 0);
// A document of one UTF-16 piece.
WordStreams wordStreams(const std::u16string &text, std::uint16_t flags = 0);
// A document of one compressed piece of 8-bit characters, for long texts.
WordStreams compressedWordStreams(const std::string &text);
// The .doc file holding the streams.
Bytes wordFile(const WordStreams &streams);

// BIFF8 records for hand-made workbooks.
void appendRecord(Bytes &stream, std::uint16_t id, const Bytes &payload);
Bytes u16(std::uint16_t value);
Bytes u32(std::uint32_t value);
Bytes f64(double value);
Bytes operator+(Bytes a, const Bytes &b);
// An XLUnicodeString of UTF-8 text (basic plane only), with a 16- or 8-bit count.
Bytes biffString(const std::string &utf8, bool shortCount = false);

const ImportedBook &book(const ImportResult &result);
ImportError error(const ImportResult &result);
// The cells of a table as rows of strings.
std::vector<std::vector<std::string>> cells(const Table &table);
// The cells of the only sheet of a book; none (and a failure) for an error or another sheet count.
std::vector<std::vector<std::string>> onlySheetCells(const ImportResult &result);

// The piece count times over, for long hostile inputs.
std::string repeated(std::string_view piece, std::size_t count);

}   // namespace veltrana::testing

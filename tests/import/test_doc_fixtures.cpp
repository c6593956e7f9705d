#include "test_doc_fixtures.h"
#include "test_xlsx_fixtures.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <fstream>
#include <random>

namespace veltrana::testing {

std::filesystem::path sample(const std::string &relative)
{
    return std::filesystem::path(VELTRANA_TEST_DATA_DIR) / relative;
}

Bytes readBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes compoundFile(const std::vector<std::pair<std::string, Bytes>> &streams)
{
    gsf_init();
    GsfOutput *memory = gsf_output_memory_new();
    GsfOutfile *outfile = gsf_outfile_msole_new(memory);
    for (const auto &[name, bytes] : streams) {
        GsfOutput *child = gsf_outfile_new_child(outfile, name.c_str(), FALSE);
        gsf_output_write(child, bytes.size(), bytes.data());
        gsf_output_close(child);
        g_object_unref(child);
    }
    gsf_output_close(GSF_OUTPUT(outfile));
    g_object_unref(outfile);
    const guint8 *data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
    Bytes result(data, data + gsf_output_size(memory));
    g_object_unref(memory);
    return result;
}

Bytes docxPackage(const std::string &bodyXml)
{
    const std::string document
            = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
              "<w:document "
              "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
              "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
              "<w:body>"
            + bodyXml + "</w:body></w:document>";
    const std::string zip = makeZip({
            { "[Content_Types].xml",
                    "<?xml version=\"1.0\"?><Types "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>" },
            { "word/document.xml", document },
    });
    return Bytes(zip.begin(), zip.end());
}

WordStreams wordStreams(const Bytes &textBytes, std::uint32_t textLength,
        const std::vector<DocPiece> &pieces, std::uint16_t flags)
{
    Bytes fib = u16(0xA5EC) + u16(0x00C1) + u16(0) + u16(0) + u16(0) + u16(flags | 0x0200);
    fib.resize(0x20, 0);
    fib = fib + u16(0);                                                // no 16-bit words
    fib = fib + u16(4) + u32(0) + u32(0) + u32(0) + u32(textLength);   // ccpText
    fib = fib + u16(34);
    const std::size_t pairsAt = fib.size();
    fib = fib + Bytes(34 * 8, 0);
    const auto textAt = std::uint32_t(fib.size());

    Bytes plc;
    for (const DocPiece &piece : pieces)
        plc = plc + u32(piece.cpStart);
    plc = plc + u32(textLength);
    for (const DocPiece &piece : pieces) {
        const std::uint32_t at = textAt + piece.byteOffset;
        plc = plc + u16(0) + u32(piece.compressed ? (at * 2) | 0x40000000u : at) + u16(0);
    }
    WordStreams streams { fib + textBytes, Bytes { 0x02 } + u32(std::uint32_t(plc.size())) + plc };
    const Bytes clx = u32(0) + u32(std::uint32_t(streams.table.size()));   // fcClx, lcbClx
    std::copy(clx.begin(), clx.end(), streams.document.begin() + std::ptrdiff_t(pairsAt + 33 * 8));
    return streams;
}

WordStreams wordStreams(const std::u16string &text, std::uint16_t flags)
{
    Bytes bytes;
    for (const char16_t c : text) {
        bytes.push_back(std::uint8_t(c));
        bytes.push_back(std::uint8_t(c >> 8));
    }
    return wordStreams(bytes, std::uint32_t(text.size()), { { 0, 0, false } }, flags);
}

WordStreams compressedWordStreams(const std::string &text)
{
    return wordStreams(
            Bytes(text.begin(), text.end()), std::uint32_t(text.size()), { { 0, 0, true } });
}

Bytes wordFile(const WordStreams &streams)
{
    return compoundFile({ { "WordDocument", streams.document }, { "1Table", streams.table } });
}

void appendRecord(Bytes &stream, std::uint16_t id, const Bytes &payload)
{
    const Bytes header = u16(id) + u16(std::uint16_t(payload.size()));
    stream.insert(stream.end(), header.begin(), header.end());
    stream.insert(stream.end(), payload.begin(), payload.end());
}

Bytes u16(std::uint16_t value)
{
    return { std::uint8_t(value), std::uint8_t(value >> 8) };
}
Bytes u32(std::uint32_t value)
{
    return u16(std::uint16_t(value)) + u16(std::uint16_t(value >> 16));
}
Bytes f64(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return u32(std::uint32_t(bits)) + u32(std::uint32_t(bits >> 32));
}
Bytes operator+(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes biffString(const std::string &utf8, bool shortCount)
{
    // ASCII is stored compressed (one byte a character), anything else as UTF-16.
    std::u16string units;
    bool ascii = true;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        char32_t point = c;
        std::size_t length = 1;
        if (c >= 0xF0) {
            point = c & 0x07;
            length = 4;
        } else if (c >= 0xE0) {
            point = c & 0x0F;
            length = 3;
        } else if (c >= 0xC0) {
            point = c & 0x1F;
            length = 2;
        }
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        ascii = ascii && point < 0x80;
        units += char16_t(point);
    }
    Bytes out
            = shortCount ? Bytes { std::uint8_t(units.size()) } : u16(std::uint16_t(units.size()));
    out.push_back(ascii ? 0 : 1);
    for (const char16_t unit : units) {
        out.push_back(std::uint8_t(unit));
        if (!ascii)
            out.push_back(std::uint8_t(unit >> 8));
    }
    return out;
}

const ImportedBook &book(const ImportResult &result)
{
    if (const auto *failure = std::get_if<ImportError>(&result))
        ADD_FAILURE() << "unexpected error: " << failure->detail;
    static const ImportedBook empty;
    const auto *value = std::get_if<ImportedBook>(&result);
    return value ? *value : empty;
}

ImportError error(const ImportResult &result)
{
    static const ImportError none { ImportErrorKind::Damaged, "", "<no error>" };
    const auto *value = std::get_if<ImportError>(&result);
    if (!value)
        ADD_FAILURE() << "expected an error";
    return value ? *value : none;
}

std::vector<std::vector<std::string>> cells(const Table &table)
{
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        rows.emplace_back();
        for (int column = 0; column < table.columnCount(); ++column)
            rows.back().emplace_back(table.cellText(row, column));
    }
    return rows;
}

std::vector<std::vector<std::string>> onlySheetCells(const ImportResult &result)
{
    const ImportedBook &read = book(result);
    EXPECT_EQ(read.sheets.size(), 1u);
    return read.sheets.size() == 1 ? cells(read.sheets[0].table)
                                   : std::vector<std::vector<std::string>> {};
}

std::string repeated(std::string_view piece, std::size_t count)
{
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

}   // namespace veltrana::testing

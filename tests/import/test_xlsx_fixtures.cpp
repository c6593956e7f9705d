/*
 * Builds .xlsx packages in memory, writes them to temporary files and runs the reader on them,
 * turning an unexpected outcome into a test failure. workbookMembers renders a FixtureWorkbook as
 * XML parts, makeZip packs such parts into an archive, and makeWorkbook joins the two steps; tests
 * that need a broken package step in between them or alter the bytes afterwards. Files go into one
 * folder per process, created on first use and removed at exit. Names, strings and format codes
 * are escaped, but sheet data and ready-made string XML go in as given, so a test can supply
 * malformed markup.
 */
#include "test_xlsx_fixtures.h"

#include "import/office/xlsx_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>

namespace veltrana::testing {

namespace {

// Zip fields are little-endian, so the low byte goes first; bits above the lowest 16 are dropped.
void put16(std::string &out, unsigned value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Low half first, so 0x04034b50 comes out as the bytes 50 4B 03 04, which begin with "PK".
void put32(std::string &out, unsigned long value)
{
    put16(out, static_cast<unsigned>(value & 0xFFFF));
    put16(out, static_cast<unsigned>((value >> 16) & 0xFFFF));
}

std::string deflateRaw(const std::string &data)
{
    z_stream stream {};
    // Negative window bits ask zlib for a raw deflate stream without its own header and checksum,
    // the form zip members use.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for this stream's settings, so it has to follow the
    // init, and a single deflate call with Z_FINISH has room for all the output. The surplus is
    // cut off below.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Quotes are escaped as well because the result is also used inside attribute values. Bytes of
// multi-byte UTF-8 characters never equal these ASCII characters, so Chinese text passes through
// unchanged.
std::string escape(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::filesystem::path tempFolder()
{
    // A function-local static runs the lambda once, on the first call; later calls return the same
    // folder.
    static const std::filesystem::path folder = [] {
        std::string pattern
                = (std::filesystem::temp_directory_path() / "veltrana-import-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer it is given, which is why pattern is a mutable
        // string.
        const char *made = mkdtemp(pattern.data());
        // Deliberately never deleted, so the string still exists when the exit handler runs. It is
        // static because atexit takes a plain function, and so the handler's lambda cannot capture
        // anything.
        static const std::string *removeAtExit = new std::string(made ? made : pattern);
        std::atexit([] {
            // With an error_code, remove_all reports a failure instead of throwing; an exception
            // leaving an exit handler would end the process.
            std::error_code ignored;
            std::filesystem::remove_all(*removeAtExit, ignored);
        });
        return std::filesystem::path(*removeAtExit);
    }();
    return folder;
}

}   // namespace

// Writes local headers and data to out while collecting the matching central entries in directory,
// which is appended at the end. Names are neither checked nor made unique, so any member list can
// be packed.
std::string makeZip(const std::vector<ZipMember> &members)
{
    std::string out;
    std::string directory;
    for (const ZipMember &member : members) {
        const std::string data = member.deflate ? deflateRaw(member.data) : member.data;
        // The checksum covers the original data, not the deflated bytes, as the zip format
        // requires.
        const unsigned long crc = crc32(0, reinterpret_cast<const Bytef *>(member.data.data()),
                static_cast<uInt>(member.data.size()));
        // Taken before the local header is written, since the directory entry must point at the
        // start of that header.
        const unsigned long offset = out.size();
        const unsigned method = member.deflate ? 8 : 0;
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, method);
        put32(out, 0);
        put32(out, crc);
        put32(out, data.size());
        put32(out, member.data.size());
        put16(out, static_cast<unsigned>(member.name.size()));
        put16(out, 0);
        out += member.name;
        out += data;

        // A central entry is 46 fixed bytes followed by the name. Tests patch the flags at offset
        // 8 and the uncompressed size at 24 and read the name length at 28, so the order and width
        // of these fields matter to them.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, data.size());
        put32(directory, member.data.size());
        put16(directory, static_cast<unsigned>(member.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += member.name;
    }
    // Must be read before the directory is appended, or it would point past the directory.
    const unsigned long directoryOffset = out.size();
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The count appears twice, for this disk and for the whole archive; they are equal in a
    // single-file archive.
    put16(out, static_cast<unsigned>(members.size()));
    put16(out, static_cast<unsigned>(members.size()));
    put32(out, directory.size());
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

std::vector<ZipMember> workbookMembers(const FixtureWorkbook &workbook)
{
    std::vector<ZipMember> members;
    members.push_back({ "[Content_Types].xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>" });
    members.push_back({ "_rels/.rels",
            "<?xml version=\"1.0\"?><Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>" });
    std::string book
            = "<?xml version=\"1.0\"?><workbook "
              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    if (workbook.date1904)
        book += "<workbookPr date1904=\"1\"/>";
    book += "<sheets>";
    std::string rels = "<?xml version=\"1.0\"?><Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const FixtureSheet &sheet = workbook.sheets[i];
        // Ties the sheet element to its relationship. The second sheet, i = 1, gets rId11, sheetId
        // 2 and the part sheet2.xml.
        const std::string id = "rId" + std::to_string(i + 10);
        book += "<sheet name=\"" + escape(sheet.name) + "\" sheetId=\"" + std::to_string(i + 1)
                + "\"";
        if (!sheet.state.empty())
            book += " state=\"" + sheet.state + "\"";
        book += " r:id=\"" + id + "\"/>";
        // Chart sheets and worksheets share one numbering, so a chart in second place leaves
        // worksheets/sheet1.xml followed by worksheets/sheet3.xml.
        if (sheet.chart) {
            rels += "<Relationship Id=\"" + id
                    + "\" "
                      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                      "chartsheet\" Target=\"chartsheets/sheet"
                    + std::to_string(i + 1) + ".xml\"/>";
            members.push_back(
                    { "xl/chartsheets/sheet" + std::to_string(i + 1) + ".xml", "<chartsheet/>" });
        } else {
            rels += "<Relationship Id=\"" + id
                    + "\" "
                      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                      "worksheet\" Target=\"worksheets/sheet"
                    + std::to_string(i + 1) + ".xml\"/>";
            members.push_back({ "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                    "<?xml version=\"1.0\"?><worksheet "
                    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                    "main\"><sheetData>"
                            + sheet.sheetData + "</sheetData></worksheet>" });
        }
    }
    book += "</sheets></workbook>";
    rels += "<Relationship Id=\"rIdS\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "sharedStrings\" Target=\"sharedStrings.xml\"/>"
            "<Relationship Id=\"rIdT\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/>"
            "</Relationships>";
    members.push_back({ "xl/workbook.xml", book });
    members.push_back({ "xl/_rels/workbook.xml.rels", rels });
    // Ready-made XML replaces the whole part, and the sharedStrings list is then ignored.
    std::string strings = workbook.sharedStringsXml;
    if (strings.empty()) {
        strings = "<?xml version=\"1.0\"?><sst "
                  "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        // The preserve attribute keeps leading and trailing spaces significant, which matters for
        // a string that is only a space.
        for (const std::string &text : workbook.sharedStrings)
            strings += "<si><t xml:space=\"preserve\">" + escape(text) + "</t></si>";
        strings += "</sst>";
    }
    members.push_back({ "xl/sharedStrings.xml", strings });
    std::string styles
            = "<?xml version=\"1.0\"?><styleSheet "
              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>";
    for (const auto &[id, code] : workbook.numberFormats)
        styles += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + escape(code)
                + "\"/>";
    // One more than cellFormats, for the plain format written first. A cell with style s="1"
    // therefore uses cellFormats[0].
    styles += "</numFmts><cellXfs count=\"" + std::to_string(workbook.cellFormats.size() + 1)
            + "\"><xf numFmtId=\"0\"/>";
    for (const int id : workbook.cellFormats)
        styles += "<xf numFmtId=\"" + std::to_string(id) + "\" applyNumberFormat=\"1\"/>";
    styles += "</cellXfs></styleSheet>";
    members.push_back({ "xl/styles.xml", styles });
    return members;
}

std::string makeWorkbook(const FixtureWorkbook &workbook)
{
    return makeZip(workbookMembers(workbook));
}

std::filesystem::path writeTempFile(const std::string &name, const std::string &bytes)
{
    const std::filesystem::path path = tempFolder() / name;
    // Truncating lets a loop reuse one file name without leftovers from a longer earlier file. The
    // stream is closed on return, so the caller finds the complete file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// ADD_FAILURE records the failure without leaving the function, since the ASSERT macros cannot be
// used where a value is returned. The caller goes on with an empty book, so it should assert the
// sheet count before indexing.
ImportedBook readBook(const std::filesystem::path &path, const ReadLimits &limits)
{
    ImportResult result = readXlsx(path, limits);
    if (const ImportError *error = std::get_if<ImportError>(&result)) {
        ADD_FAILURE() << path << ": " << static_cast<int>(error->kind) << " " << error->detail;
        return {};
    }
    return std::get<ImportedBook>(std::move(result));
}

// The reverse of readBook: a successful read is the failure. The caller then gets a
// value-initialized error, and its own checks on kind or detail still run.
ImportError readError(const std::filesystem::path &path, const ReadLimits &limits)
{
    ImportResult result = readXlsx(path, limits);
    if (!std::holds_alternative<ImportError>(result)) {
        ADD_FAILURE() << path << " was read without an error";
        return {};
    }
    return std::get<ImportError>(result);
}

// Copies the table into nested strings, row by row, so a test can compare it with a literal in one
// step. A table without rows gives an empty vector.
std::vector<std::vector<std::string>> rowsOf(const Table &table)
{
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        std::vector<std::string> texts;
        for (int column = 0; column < table.columnCount(); ++column)
            texts.emplace_back(table.cellText(row, column));
        rows.push_back(std::move(texts));
    }
    return rows;
}

}   // namespace veltrana::testing

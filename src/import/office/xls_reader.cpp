/*
 * Reads the BIFF8 stream of an OLE2 workbook and gives its cells as the text they show.
 * readXlsData fetches the stream; XlsReader then reads the globals at its start and after them
 * each worksheet at its recorded offset. The globals have to come first, because cells refer to
 * shared strings and formats by index. RecordCursor cuts the stream into records, and
 * ContinuedData joins payloads that go on in further records. Both only point into the stream, so
 * its buffer must outlive them. Formulas are not computed: the result stored with them is used.
 */
#include "import/office/xls_reader.h"

#include "import/office/number_format.h"
#include "import/office/ole2_storage.h"
#include "import/office/reader_support.h"
#include "import/office/stop_check.h"
#include "import/office/used_range.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

namespace veltrana {

namespace {

// Record numbers of BIFF8.
enum RecordId : std::uint16_t {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecFilePass = 0x002F,
    RecContinue = 0x003C,
    RecBoundSheet = 0x0085,
    RecMulRk = 0x00BD,
    RecRString = 0x00D6,
    RecXf = 0x00E0,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecNumber = 0x0203,
    RecLabel = 0x0204,
    RecBoolErr = 0x0205,
    // The text result of a formula, held in a record of its own after it.
    RecString = 0x0207,
    RecRk = 0x027E,
    RecFormat = 0x041E,
    RecBof = 0x0809,
};

// A record's header fields and its payload. The data points into the stream after the 4-byte
// header and is not owned.
struct Record
{
    std::uint16_t id = 0;
    std::uint16_t size = 0;
    const std::uint8_t *data = nullptr;
};

// Walks the records of a workbook stream; every length is checked against the stream.
class RecordCursor
{
public:
    RecordCursor(std::span<const std::uint8_t> stream, std::size_t offset)
        : m_stream(stream),
          m_offset(offset)
    {
    }
    bool next(Record &record)
    {
        // A sheet's offset comes from the file and may lie past the end; without the first test
        // the subtraction would wrap around to a huge size.
        if (m_offset > m_stream.size() || m_stream.size() - m_offset < 4)
            return false;
        const std::uint8_t *header = m_stream.data() + m_offset;
        record.id = readU16(header);
        record.size = readU16(header + 2);
        // The cursor stays where it is when the payload would run past the end, although id and
        // size have been overwritten by then.
        if (m_stream.size() - m_offset - 4 < record.size)
            return false;
        record.data = header + 4;
        // A record at offset 100 with 8 bytes of payload is followed by one at 112.
        m_offset += 4 + std::size_t(record.size);
        return true;
    }
    // The next record without moving past it.
    bool peek(Record &record) const
    {
        // A copy is only a span and an offset, so reading ahead on it costs little and leaves this
        // cursor alone.
        RecordCursor copy = *this;
        return copy.next(record);
    }

private:
    std::span<const std::uint8_t> m_stream;
    std::size_t m_offset;
};

// The payload of a record and its CONTINUE records, read as one, with the BIFF8 rule that a
// string's characters resume after a record boundary with a fresh option byte.
class ContinuedData
{
public:
    void addSegment(const std::uint8_t *data, std::size_t size)
    {
        if (size > 0)
            m_segments.push_back({ data, size });
    }
    bool atEnd()
    {
        // Bytes left mean bytes in any later segment, so a used-up segment is stepped over before
        // the test.
        settle();
        return m_segment >= m_segments.size();
    }
    bool readByte(std::uint8_t &value)
    {
        settle();
        if (m_segment >= m_segments.size())
            return false;
        // settle() has made sure that m_position lies inside the segment.
        value = m_segments[m_segment][m_position++];
        return true;
    }
    bool readU16(std::uint16_t &value)
    {
        std::uint8_t low = 0, high = 0;
        if (!readByte(low) || !readByte(high))
            return false;
        // The low byte comes first. Each byte is read by itself, so the two may lie in different
        // segments.
        value = std::uint16_t(low | (high << 8));
        return true;
    }
    bool readU32(std::uint32_t &value)
    {
        std::uint16_t low = 0, high = 0;
        if (!readU16(low) || !readU16(high))
            return false;
        value = std::uint32_t(low) | (std::uint32_t(high) << 16);
        return true;
    }
    bool skip(std::uint64_t count)
    {
        // Crosses segment boundaries without expecting an option byte, which only characters have.
        // Running out of data is a failure, but ending exactly at the last byte is not.
        while (count > 0) {
            settle();
            if (m_segment >= m_segments.size())
                return false;
            const std::size_t step = std::size_t(
                    std::min<std::uint64_t>(count, m_segments[m_segment].size() - m_position));
            m_position += step;
            count -= step;
        }
        return true;
    }
    // An XLUnicodeString (count of 16 bits) or ShortXLUnicodeString (8 bits), as UTF-8.
    bool readUnicodeString(std::string &out, bool shortCount)
    {
        // Counts UTF-16 units, not bytes.
        std::uint16_t count = 0;
        if (shortCount) {
            std::uint8_t shortValue = 0;
            if (!readByte(shortValue))
                return false;
            count = shortValue;
        } else if (!readU16(count)) {
            return false;
        }
        std::uint8_t flags = 0;
        if (!readByte(flags))
            return false;
        // The number of formatting runs and the size of the extension stand before the characters,
        // but their data follows them. Both must be read here and skipped at the end, or the next
        // string of the shared table would start at the wrong byte.
        std::uint16_t runs = 0;
        std::uint32_t extSize = 0;
        if ((flags & 0x08) && !readU16(runs))
            return false;
        if ((flags & 0x04) && !readU32(extSize))
            return false;
        if (!readCharacters(count, (flags & 0x01) != 0, out))
            return false;
        // Each run takes 4 bytes. The sum is formed in 64 bits, since extSize alone may fill 32.
        return skip(std::uint64_t(runs) * 4 + extSize);
    }

private:
    // Moves on to the next unread byte when a segment is used up, and notes the crossing for
    // readCharacters(). After it, either m_position is valid or no segment is left.
    void settle()
    {
        while (m_segment < m_segments.size() && m_position >= m_segments[m_segment].size()) {
            ++m_segment;
            m_position = 0;
            m_segmentStarted = true;
        }
    }
    bool readCharacters(std::uint32_t count, bool wide, std::string &out)
    {
        out.clear();
        std::vector<std::uint8_t> units;
        units.reserve(std::min<std::uint32_t>(count, 4096) * 2);
        // A crossing while the string's header was read must not count; only one met from here on
        // brings a new option byte.
        m_segmentStarted = false;
        while (count > 0) {
            settle();
            if (m_segment >= m_segments.size())
                return false;
            if (m_segmentStarted) {
                // Characters continue in a new record: its first byte says their width.
                wide = (m_segments[m_segment][m_position++] & 0x01) != 0;
                m_segmentStarted = false;
                // Starts over, because the option byte may have been the only byte of its segment.
                continue;
            }
            const std::span<const std::uint8_t> segment = m_segments[m_segment];
            const std::size_t available = segment.size() - m_position;
            // With 10 wide characters to go and 7 bytes left in the segment, 3 are taken; the odd
            // byte then makes the next turn fail.
            std::size_t take = wide ? std::min<std::size_t>(count, available / 2)
                                    : std::min<std::size_t>(count, available);
            if (take == 0) {
                if (wide && available == 1)
                    return false;   // a character split across records
                continue;
            }
            for (std::size_t i = 0; i < take; ++i) {
                if (wide) {
                    units.push_back(segment[m_position + 2 * i]);
                    units.push_back(segment[m_position + 2 * i + 1]);
                } else {
                    // A narrow character is the low byte of a UTF-16 unit whose high byte is zero:
                    // 0x41 becomes 41 00.
                    units.push_back(segment[m_position + i]);
                    units.push_back(0);
                }
            }
            m_position += wide ? take * 2 : take;
            count -= std::uint32_t(take);
        }
        // Converted only when all units are together, so a surrogate pair divided between two
        // records still gives one character.
        out = utf16LeToUtf8(units.data(), units.size() / 2);
        return true;
    }

    std::vector<std::span<const std::uint8_t>> m_segments;
    std::size_t m_segment = 0;
    std::size_t m_position = 0;
    // True when settle() has entered another segment since this was last cleared.
    bool m_segmentStarted = false;
};

// A sheet as the globals list it. The offset counts from the start of the workbook stream and is
// not checked until the sheet is read; entries that are no worksheet are passed over.
struct SheetEntry
{
    std::string name;
    std::uint32_t offset = 0;
    bool worksheet = true;
};

// What readGlobals() collects for the sheets. Cells refer to strings and xfFormats by position, so
// both must keep the order of the stream.
struct Globals
{
    std::vector<std::string> strings;
    std::map<int, std::string> formats;     // custom number formats by id
    std::vector<std::uint16_t> xfFormats;   // format id of each XF
    std::vector<SheetEntry> sheets;
    bool date1904 = false;
};

// Unpacks a number stored in 30 bits: bit 1 marks an integer and bit 0 a value to be divided by
// 100. 0x134B has both set and holds 1234, which gives 12.34.
double rkValue(std::uint32_t rk)
{
    double value;
    if (rk & 0x02) {
        // The shift is done on a signed value to keep the sign: 0xFFFFFFFE gives -1.
        value = double(std::int32_t(rk) >> 2);
    } else {
        // The 30 bits are the top of a double whose other bits are zero: 0x3FF00000 gives 1.0.
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

// Puts eight little-endian bytes together from the last to the first, whatever the machine's byte
// order or the pointer's alignment. The caller checks that eight bytes are there.
double doubleAt(const std::uint8_t *p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Maps a BIFF error code to the text the cell shows; a code not listed shows as #N/A.
std::string errorText(std::uint8_t code)
{
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    default: return "#N/A";
    }
}

// Reads one workbook stream. It keeps a view of the stream and references to the path and limits,
// so it must not outlive them. read() is meant to run once per object, as the globals are appended
// to.
class XlsReader
{
public:
    XlsReader(std::span<const std::uint8_t> stream, const std::filesystem::path &path,
            const ReadLimits &limits)
        : m_stream(stream),
          m_path(path),
          m_limits(limits)
    {
    }

    ImportResult read()
    {
        if (auto error = readGlobals())
            return *error;
        ImportedBook book;
        for (const SheetEntry &sheet : m_globals.sheets) {
            if (m_limits.stopRequested())
                return stoppedError(m_path);
            if (!sheet.worksheet)
                continue;
            // Charts and other sheets have been passed over by now, so only worksheets count
            // towards the limit.
            if (int(book.sheets.size()) >= m_limits.maxSheets) {
                book.skippedSheets.push_back(sheet.name);
                continue;
            }
            ImportedSheet imported;
            imported.name = sheet.name;
            // A sheet that fails ends the whole import; the sheets read before it are dropped.
            if (auto error = readSheet(sheet, imported.table))
                return *error;
            book.sheets.push_back(std::move(imported));
        }
        return book;
    }

private:
    ImportError damaged(std::string detail) const
    {
        return makeError(ImportErrorKind::Damaged, m_path, std::move(detail));
    }

    std::optional<ImportError> readGlobals()
    {
        RecordCursor cursor(m_stream, 0);
        Record record;
        // Four bytes hold the version and the kind of the substream; only the version is looked
        // at.
        if (!cursor.next(record) || record.id != RecBof || record.size < 4)
            return damaged("workbook stream does not start with a BOF record");
        const std::uint16_t version = readU16(record.data);
        if (version != 0x0600)
            return makeError(ImportErrorKind::UnknownKind, m_path,
                    "Excel 5.0/95 and older workbooks are not read; save as Excel 97-2003 or "
                    ".xlsx");
        StopCheck stop(m_limits);
        while (cursor.next(record)) {
            if (stop.requested())
                return stoppedError(m_path);
            switch (record.id) {
            case RecEof: return std::nullopt;
            // The contents of the records after this one are encrypted, so reading ends here.
            case RecFilePass:
                return makeError(
                        ImportErrorKind::PasswordProtected, m_path, "the workbook is encrypted");
            // Tells whether day numbers count from 1904 instead of 1900; addNumber() passes it on
            // with each value.
            case RecDateMode:
                if (record.size >= 2)
                    m_globals.date1904 = readU16(record.data) != 0;
                break;
            case RecXf:
                // The format id follows the 2-byte font index.
                if (record.size >= 4)
                    m_globals.xfFormats.push_back(readU16(record.data + 2));
                break;
            case RecFormat: {
                if (record.size < 2)
                    break;
                ContinuedData data;
                data.addSegment(record.data + 2, record.size - 2u);
                std::string code;
                // A format that cannot be read is left out, and its cells fall back to the
                // built-in or general format.
                if (data.readUnicodeString(code, false))
                    m_globals.formats[readU16(record.data)] = code;
                break;
            }
            case RecBoundSheet: {
                // Eight bytes are the offset (4), the visibility (1), the kind (1), and the name's
                // length and option byte (1 each).
                if (record.size < 8)
                    return damaged("short BOUNDSHEET record");
                SheetEntry sheet;
                sheet.offset = readU32(record.data);
                // The visibility in byte 4 is not looked at, so hidden worksheets are read like
                // the others.
                sheet.worksheet = record.data[5] == 0x00;
                ContinuedData data;
                data.addSegment(record.data + 6, record.size - 6u);
                if (!data.readUnicodeString(sheet.name, true))
                    return damaged("bad sheet name");
                m_globals.sheets.push_back(std::move(sheet));
                break;
            }
            case RecSst: {
                ContinuedData data;
                data.addSegment(record.data, record.size);
                Record next;
                // Looks ahead before moving, so that the first record that is no CONTINUE is left
                // for the outer loop.
                while (cursor.peek(next) && next.id == RecContinue) {
                    cursor.next(next);
                    data.addSegment(next.data, next.size);
                }
                // The total counts the uses in cells and is read only to get past it; unique is
                // the number of strings stored.
                std::uint32_t total = 0, unique = 0;
                if (!data.readU32(total) || !data.readU32(unique))
                    return damaged("short SST record");
                // A table that ends between two strings is accepted with those it holds; one that
                // ends inside a string is damaged. No memory is set aside by the stated number,
                // which may be far too high.
                for (std::uint32_t i = 0; i < unique && !data.atEnd(); ++i) {
                    if (stop.requested())
                        return stoppedError(m_path);
                    std::string text;
                    if (!data.readUnicodeString(text, false))
                        return damaged("shared string " + std::to_string(i) + " is cut short");
                    m_globals.strings.push_back(std::move(text));
                }
                break;
            }
            default: break;
            }
        }
        // Reached when the stream ends, or a record runs past its end, before the EOF record.
        return damaged("workbook globals end without an EOF record");
    }

    // The number format of an XF, compiled on first use.
    const NumberFormat &formatOf(std::uint16_t xf)
    {
        // Stands in for an XF index outside the table. It is static because a reference to it is
        // returned.
        static const NumberFormat General;
        if (xf >= m_globals.xfFormats.size())
            return General;
        // References into a std::map stay valid when others are inserted, so the format returned
        // may be used while the cache grows.
        auto cached = m_formatCache.find(xf);
        if (cached != m_formatCache.end())
            return cached->second;
        const int id = m_globals.xfFormats[xf];
        const auto custom = m_globals.formats.find(id);
        // A format defined in the file goes before the built-in one of the same id; an id that is
        // neither gets the default format.
        NumberFormat format = custom != m_globals.formats.end()
                ? NumberFormat::fromCode(custom->second)
                : NumberFormat::isBuiltInId(id) ? NumberFormat::builtIn(id)
                                                : NumberFormat();
        return m_formatCache.emplace(xf, std::move(format)).first->second;
    }

    // A cell holding a value, shown as the text (trimmed). A value that shows as nothing (spaces
    // alone, a number its format hides) still stretches the used range; only an empty string is
    // no value.
    static void addValue(std::vector<PlacedText> &cells, std::uint32_t row, std::uint32_t column,
            std::string_view shown)
    {
        cells.push_back({ row, column, Text(trimWhiteSpace(shown)) });
    }
    static void addText(std::vector<PlacedText> &cells, std::uint32_t row, std::uint32_t column,
            std::string_view text)
    {
        // Only an empty string is left out; one of spaces alone passes and is stored with empty
        // text.
        if (!text.empty())
            addValue(cells, row, column, text);
    }
    void addNumber(std::vector<PlacedText> &cells, std::uint32_t row, std::uint32_t column,
            std::uint16_t xf, double value)
    {
        std::string text;
        formatOf(xf).appendNumber(value, m_globals.date1904, text);
        addValue(cells, row, column, text);
    }

    // Collects the sheet's cells, has their range checked and only then builds the grid. The table
    // is filled when nothing is returned.
    std::optional<ImportError> readSheet(const SheetEntry &sheet, Table &table)
    {
        RecordCursor cursor(m_stream, sheet.offset);
        Record record;
        if (!cursor.next(record) || record.id != RecBof)
            return damaged("sheet \"" + sheet.name + "\" does not start with a BOF record");
        std::vector<PlacedText> cells;
        // Counts the BOF records not yet closed, starting with the sheet's own. Its EOF brings the
        // count to 0 and ends the loop; a stream that stops earlier keeps the cells read so far.
        int depth = 1;
        // The cell of a formula whose text result is still to come.
        std::optional<std::pair<std::uint32_t, std::uint32_t>> pendingString;
        StopCheck stop(m_limits);
        while (depth > 0 && cursor.next(record)) {
            if (stop.requested())
                return stoppedError(m_path);
            if (record.id == RecBof) {
                ++depth;   // an embedded chart: not cells of this sheet
                continue;
            }
            if (record.id == RecEof) {
                --depth;
                continue;
            }
            if (depth > 1)
                continue;
            const std::uint8_t *data = record.data;
            const std::uint16_t size = record.size;
            // Handled before the size test, because it has no row and column and may be shorter
            // than six bytes: "ab" takes 2 + 1 + 2 = 5.
            if (record.id == RecString) {
                // Taken and cleared in one step, so a second STRING record cannot write to the
                // same cell again.
                const auto formulaCell = std::exchange(pendingString, std::nullopt);
                ContinuedData text;
                text.addSegment(data, size);
                std::string value;
                if (formulaCell && text.readUnicodeString(value, false))
                    addText(cells, formulaCell->first, formulaCell->second, value);
                continue;
            }
            // The cell records handled below begin with row, column and XF index, 2 bytes each.
            if (size < 6)
                continue;
            const std::uint32_t row = readU16(data);
            const std::uint32_t column = readU16(data + 2);
            const std::uint16_t xf = readU16(data + 4);
            switch (record.id) {
            case RecLabelSst:
                if (size >= 10) {
                    const std::uint32_t index = readU32(data + 6);
                    // An index outside the shared table leaves the cell out instead of failing the
                    // sheet.
                    if (index < m_globals.strings.size())
                        addText(cells, row, column, m_globals.strings[index]);
                }
                break;
            case RecLabel:
            case RecRString: {
                ContinuedData text;
                text.addSegment(data + 6, size - 6u);
                std::string value;
                if (text.readUnicodeString(value, false))
                    addText(cells, row, column, value);
                break;
            }
            case RecNumber:
                if (size >= 14)
                    addNumber(cells, row, column, xf, doubleAt(data + 6));
                break;
            case RecRk:
                if (size >= 10)
                    addNumber(cells, row, column, xf, rkValue(readU32(data + 6)));
                break;
            case RecMulRk: {
                // row, first column, (xf, rk) pairs, last column
                const std::size_t pairs = (size - 6u) / 6u;
                for (std::size_t i = 0; i < pairs; ++i) {
                    const std::uint8_t *pair = data + 4 + 6 * i;
                    addNumber(cells, row, column + std::uint32_t(i), readU16(pair),
                            rkValue(readU32(pair + 2)));
                }
                break;
            }
            case RecBoolErr:
                if (size >= 8) {
                    // Byte 7 tells an error from a truth value, and byte 6 holds the code or the
                    // value.
                    if (data[7] == 0)
                        addText(cells, row, column, data[6] ? "TRUE" : "FALSE");
                    else
                        addText(cells, row, column, errorText(data[6]));
                }
                break;
            case RecFormula:
                if (size >= 14) {
                    const std::uint8_t *value = data + 6;
                    // A result whose last two bytes are 0xFF is no number: byte 0 then gives its
                    // kind and byte 2 the truth value or error code. Other kinds add no cell.
                    if (value[6] == 0xFF && value[7] == 0xFF) {
                        switch (value[0]) {
                        // The text is not here but in a STRING record, so the cell is remembered
                        // until that comes.
                        case 0: pendingString = std::make_pair(row, column); break;
                        case 1: addText(cells, row, column, value[2] ? "TRUE" : "FALSE"); break;
                        case 2: addText(cells, row, column, errorText(value[2])); break;
                        default: break;
                        }
                    } else {
                        addNumber(cells, row, column, xf, doubleAt(value));
                    }
                }
                break;
            default: break;
            }
        }
        // The range is taken from the cells found, including those whose text is empty. A sheet
        // without any cell has an empty range of 0 cells, which is not refused.
        UsedRange range;
        for (const PlacedText &cell : cells)
            range.include(cell.row, cell.column);
        // Has to come before the table is built, since two cells far apart would otherwise ask for
        // a huge grid.
        if (const std::optional<std::string> refusal
                = usedRangeRefusal(range, cells.size(), m_limits))
            return makeError(
                    ImportErrorKind::TooLarge, m_path, "工作表“" + sheet.name + "”的" + *refusal);
        return tableFromPlacedTexts(cells, sheet.name, m_path, m_limits, table);
    }

    std::span<const std::uint8_t> m_stream;
    const std::filesystem::path &m_path;
    const ReadLimits &m_limits;
    Globals m_globals;
    // Compiled formats by XF index, so that a format code is not parsed again for each cell.
    std::map<std::uint16_t, NumberFormat> m_formatCache;
};

}   // namespace

ImportResult readXlsData(std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        const ReadLimits &limits)
{
    if (limits.stopRequested())
        return stoppedError(path);
    // Holds either the opened storage or the error saying why there is none.
    auto opened = openCompoundDocument(bytes, path, "the workbook");
    if (const auto *error = std::get_if<ImportError>(&opened))
        return *error;
    const auto &storage = std::get<std::unique_ptr<Ole2Storage>>(opened);
    std::vector<std::uint8_t> stream;
    // The limit bounds the memory the copied stream may take.
    auto status = storage->readStream("Workbook", limits.maxInflatedBytes, stream, limits.stop);
    using StreamStatus = Ole2Storage::StreamStatus;
    // Older versions name their stream "Book". It is looked for only when "Workbook" is missing,
    // so a file holding both is read.
    if (status == StreamStatus::Missing && storage->hasStream("Book"))
        return makeError(ImportErrorKind::UnknownKind, path,
                "Excel 5.0/95 and older workbooks are not read; save as Excel 97-2003 or .xlsx");
    if (status != StreamStatus::Ok) {
        const char *detail = status == StreamStatus::Missing ? "no Workbook stream"
                : status == StreamStatus::TooLarge           ? "workbook stream too large"
                                                             : "cannot read the Workbook stream";
        return toImportError(status, path, detail);
    }
    // The reader only points into the local stream; it finishes before the stream is freed.
    return XlsReader(stream, path, limits).read();
}

ImportResult readXls(const std::filesystem::path &path, const ReadLimits &limits)
{
    // Passes the file's bytes to the same function that serves workbooks already in memory.
    return readFileWith(path, limits,
            [&](std::span<const std::uint8_t> bytes) { return readXlsData(bytes, path, limits); });
}

}   // namespace veltrana

/*
 * Reads the user tables of an Access database held in memory through libmdb and hands them to a
 * sink, record by record. readMdbTables opens the database, sets its text decoders, then walks the
 * catalog; for a table it reads, it binds buffers to the columns and calls sink.table, sink.row
 * for the records and sink.tableEnd. For Jet 3, jet3CodePage first opens the same bytes under a
 * handle of its own and samples raw text to choose the decoder. The cells are views of buffers
 * reused for the next record, so a sink must copy what it keeps. On a failure, earlier tables and
 * rows have already reached the sink.
 */
#include "import/office/mdb_tables.h"

#include <mdbtools.h>

#include "import/office/text_encoding.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

namespace veltrana {

namespace {

constexpr std::size_t ValueBufferSize = 16384;   // libmdb's default bind size

struct HandleCloser
{
    void operator()(MdbHandle *handle) const { mdb_close(handle); }
};
// The pointers using this are declared inside the catalog loops, after the handle, so a table
// definition is freed before the database it came from is closed.
struct TableFreer
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

// Makes libmdb read text in the given encoding. Jet 4 and later store UTF-16, read here with
// surrogate pairs (libmdb's UCS-2 turns characters beyond the basic plane, such as emoji, into
// question marks); Jet 3 stores the code page of the machine that wrote the database.
bool useTextDecoders(MdbHandle *mdb, const char *encoding)
{
    // iconv_open takes the target encoding first: in turns stored text into UTF-8, out goes the
    // other way.
    iconv_t in = iconv_open("UTF-8", encoding);
    iconv_t out = iconv_open(encoding, "UTF-8");
    // iconv_open reports failure as -1, not null. If just one of the two opened, it is closed
    // here, and the handle keeps the decoders it had.
    if (in == iconv_t(-1) || out == iconv_t(-1)) {
        if (in != iconv_t(-1))
            iconv_close(in);
        if (out != iconv_t(-1))
            iconv_close(out);
        return false;
    }
    // The old descriptors go only once both new ones exist. From here on the handle owns the new
    // pair, and mdb_close releases it.
    mdb_iconv_close(mdb);
    mdb->iconv_in = in;
    mdb->iconv_out = out;
    return true;
}

// The handle reads from the caller's bytes, which therefore have to outlive it. The result is null
// when libmdb cannot open them.
std::unique_ptr<MdbHandle, HandleCloser> openDatabase(std::span<std::uint8_t> database)
{
    return std::unique_ptr<MdbHandle, HandleCloser>(
            mdb_open_buffer(database.data(), database.size(), MDB_NOFLAGS));
}

bool isUserTable(MdbCatalogEntry *entry)
{
    return entry && entry->object_type == MDB_TABLE && mdb_is_user_table(entry);
}

std::string entryName(const MdbCatalogEntry *entry)
{
    // strnlen stops at the end of the array, so a name that fills it without a closing zero is
    // still read within bounds.
    return std::string(entry->object_name, strnlen(entry->object_name, sizeof entry->object_name));
}

// Text that libmdb decoded as Latin-1 back to the bytes stored in the database.
void appendLatin1Bytes(std::string_view utf8, std::string &bytes)
{
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        // U+0080 to U+00FF take two bytes in UTF-8, led by C2 or C3. The stored byte D6 arrives as
        // C3 96: (C3 & 03) << 6 is C0, and with 96 & 3F = 16 it is D6 again.
        if ((lead == 0xC2 || lead == 0xC3) && at + 1 < utf8.size()) {
            const auto trail = static_cast<unsigned char>(utf8[at + 1]);
            bytes.push_back(char(((lead & 0x03) << 6) | (trail & 0x3F)));
            ++at;
        } else {
            bytes.push_back(char(lead));
        }
    }
    // The line break keeps the last byte of one text and the first byte of the next from being
    // taken for one double-byte character.
    bytes.push_back('\n');
}

bool holdsHighBytes(std::string_view text)
{
    return std::any_of(
            text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Jet 3 names no trustworthy code page (Chinese databases claim Western ones too): the text tells.
// The table names and the texts of the first records of each table, as stored, go to the
// detector.
CodePage jet3CodePage(std::span<std::uint8_t> database, const ReadLimits &limits)
{
    constexpr std::uint64_t SampleRowsPerTable = 2000;
    const auto mdb = openDatabase(database);
    // Latin-1 gives every byte a character of its own, so this decoding loses nothing and
    // appendLatin1Bytes can undo it.
    if (!mdb || !useTextDecoders(mdb.get(), "ISO-8859-1"))
        return CodePage::Gb18030;
    GPtrArray *catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog)
        return CodePage::Gb18030;
    std::string sample;
    int tablesSeen = 0;
    for (guint entryIndex = 0; entryIndex < catalog->len && sample.size() < CodePageSampleBytes;
            ++entryIndex) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, entryIndex));
        if (!isUserTable(entry))
            continue;
        appendLatin1Bytes(entryName(entry), sample);
        // Names beyond the sheet limit still join the sample, because readMdbTables reports them
        // as skipped; their records do not. The counter also rises for tables that turn out
        // unreadable below.
        if (tablesSeen++ >= limits.maxSheets)
            continue;
        std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
        // An unreadable table merely adds nothing to the sample here; readMdbTables is where it
        // becomes an error.
        if (!table || !mdb_read_columns(table.get()) || !table->columns
                || table->columns->len < table->num_cols
                || table->num_cols > unsigned(ReadLimits::SheetColumns))
            continue;
        std::vector<std::vector<char>> values;
        std::vector<int> lengths(table->num_cols, 0);
        for (unsigned column = 0; column < table->num_cols; ++column) {
            auto *col = static_cast<::MdbColumn *>(g_ptr_array_index(table->columns, column));
            if (col->col_type != MDB_TEXT && col->col_type != MDB_MEMO)
                continue;
            // libmdb keeps the address of each buffer. When values grows, the inner vectors are
            // moved and their storage stays in place, so earlier bindings hold; lengths has its
            // full size from the start for the same reason.
            values.emplace_back(ValueBufferSize + 1);
            mdb_bind_column(table.get(), int(column) + 1, values.back().data(), &lengths[column]);
        }
        if (values.empty())
            continue;
        mdb_rewind_table(table.get());
        for (std::uint64_t row = 0; row < SampleRowsPerTable && sample.size() < CodePageSampleBytes
                && mdb_fetch_row(table.get());
                ++row) {
            for (const std::vector<char> &value : values) {
                const std::string_view text(value.data(), strnlen(value.data(), ValueBufferSize));
                // Plain ASCII says nothing about the code page, so leaving it out keeps room in
                // the sample for texts that do.
                if (holdsHighBytes(text))
                    appendLatin1Bytes(text, sample);
            }
        }
    }
    return detectCodePage(sample);
}

// A date's stored value: days since 1899-12-30 and the fraction of a day, passed on as the
// shortest text that gives the same double. The reader shows it as a date.
std::string storedDate(MdbHandle *mdb, const ::MdbColumn *col)
{
    constexpr int DateSize = 8;
    // A null date has no eight-byte value and gives an empty text. The start must leave eight
    // bytes within the page: with pages of 4096 bytes, 4088 is the last one accepted.
    if (col->cur_value_len != DateSize || col->cur_value_start < 0
            || col->cur_value_start > mdb->fmt->pg_size - DateSize)
        return {};
    const double value = mdb_get_double(mdb->pg_buf, col->cur_value_start);
    char text[32];
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    // Noon on 2012/5/10 comes out as 41039.5.
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}

MdbFieldKind kindOf(int type)
{
    // Types not listed, whole numbers and memos among them, count as Text.
    switch (type) {
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_MONEY:
    case MDB_NUMERIC: return MdbFieldKind::Number;
    case MDB_DATETIME: return MdbFieldKind::DateTime;
    default: return MdbFieldKind::Text;
    }
}

// Dates are read from the stored value, which libmdb formats only between 1900 and about 2700.
bool boundAsText(int type)
{
    return type != MDB_OLE && type != MDB_BINARY && type != MDB_DATETIME;
}

MdbTableFailure failure(ImportErrorKind kind, std::string detail)
{
    return MdbTableFailure { kind, std::move(detail) };
}

}   // namespace

std::optional<MdbTableFailure> readMdbTables(
        std::span<std::uint8_t> database, const ReadLimits &limits, MdbTableSink &sink)
{
    const auto mdb = openDatabase(database);
    if (!mdb)
        return failure(ImportErrorKind::Damaged, "cannot open the database");
    // The decoders have to be in place before the catalog is read, since table names are decoded
    // too.
    if (IS_JET3(mdb))
        useTextDecoders(mdb.get(), iconvName(jet3CodePage(database, limits)));
    else
        useTextDecoders(mdb.get(), "UTF-16LE");
    mdb_set_date_fmt(mdb.get(), "%Y/%-m/%-d %-H:%M:%S");
    mdb_set_shortdate_fmt(mdb.get(), "%Y/%-m/%-d");
    // libmdb fills bound buffers up to this size, so it must stay in step with the buffers
    // allocated below. jet3CodePage does not set it and relies on the default being the same.
    mdb_set_bind_size(mdb.get(), ValueBufferSize);

    // Every sound database lists at least its own system tables; a list without them is damaged.
    GPtrArray *catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog || catalog->len == 0)
        return failure(ImportErrorKind::Damaged, "cannot read the table list");

    int tablesRead = 0;
    for (guint entryIndex = 0; entryIndex < catalog->len; ++entryIndex) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, entryIndex));
        if (!isUserTable(entry))
            continue;
        const std::string name = entryName(entry);
        // Tested before the table is opened, so damage in a table beyond the limit does not fail
        // the whole database.
        if (tablesRead >= limits.maxSheets) {
            sink.skipped(name);
            continue;
        }
        std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get()))
            return failure(ImportErrorKind::Damaged, "cannot read table \"" + name + "\"");
        const unsigned columnCount = table->num_cols;
        // g_ptr_array_index checks no bounds, so the array must hold as many columns as the table
        // claims. The upper limit also bounds the memory taken below, over 16 KB for each column.
        if (columnCount > unsigned(ReadLimits::SheetColumns) || !table->columns
                || table->columns->len < columnCount)
            return failure(ImportErrorKind::Damaged, "bad columns in table \"" + name + "\"");

        // Buffers and lengths get their final size before binding, because libmdb writes through
        // their addresses at every fetch; neither may be resized while the table is read.
        std::vector<std::vector<char>> values(columnCount, std::vector<char>(ValueBufferSize + 1));
        std::vector<int> lengths(columnCount, 0);
        std::vector<bool> bound(columnCount, false);
        std::vector<MdbField> columns(columnCount);
        std::vector<const ::MdbColumn *> dateColumns(columnCount, nullptr);
        std::vector<std::string> dates(columnCount);
        for (unsigned column = 0; column < columnCount; ++column) {
            auto *col = static_cast<::MdbColumn *>(g_ptr_array_index(table->columns, column));
            if (col->col_type == MDB_DATETIME)
                dateColumns[column] = col;
            columns[column].name.assign(col->name, strnlen(col->name, sizeof col->name));
            columns[column].kind = kindOf(col->col_type);
            bound[column] = boundAsText(col->col_type);
            if (bound[column])
                mdb_bind_column(
                        table.get(), int(column) + 1, values[column].data(), &lengths[column]);
        }
        mdb_rewind_table(table.get());

        sink.table(name, columns);
        std::vector<std::string_view> cells(columnCount);
        std::uint64_t rowCount = 1;   // the field names
        while (mdb_fetch_row(table.get())) {
            // The 1 added stands for the record just fetched. With 3 columns and a limit of 9
            // cells, the names and two records fit; the third gives (3 + 1) * 3 = 12 and fails. A
            // table without columns counts one cell per row, so the limit still ends it.
            if ((rowCount + 1) * std::max(1u, columnCount) > limits.maxCellsPerSheet
                    || rowCount >= std::uint64_t(ReadLimits::SheetRows))
                return failure(ImportErrorKind::TooLarge,
                        "table \"" + name + "\" has more rows than a sheet can hold");
            for (unsigned column = 0; column < columnCount; ++column) {
                if (dateColumns[column]) {
                    // The value is taken from the page libmdb holds for the current record, so it
                    // must be read before the next fetch. dates owns the text that the cell points
                    // to.
                    dates[column] = storedDate(mdb.get(), dateColumns[column]);
                    cells[column] = dates[column];
                    continue;
                }
                // The clamp keeps the view inside the buffer whatever length was reported; unbound
                // columns give empty cells.
                const int length
                        = bound[column] ? std::clamp(lengths[column], 0, int(ValueBufferSize)) : 0;
                cells[column] = std::string_view(values[column].data(), std::size_t(length));
                // A field that the next fetch leaves untouched then reads as empty instead of
                // repeating this record's text.
                lengths[column] = 0;
            }
            if (!sink.row(cells))
                return failure(ImportErrorKind::TooLarge,
                        "a record of table \"" + name + "\" is too large");
            ++rowCount;
        }
        // Reached only when all records went through: a table broken off by a failure gets no
        // tableEnd.
        sink.tableEnd();
        ++tablesRead;
    }
    return std::nullopt;
}

}   // namespace veltrana

#include "import/office/mdb_tables.h"

#include <mdbtools.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace veltrana::office {

namespace {

constexpr std::size_t ValueBufferSize = 16384;   // libmdb's default bind size

struct HandleCloser
{
    void operator()(MdbHandle *handle) const { mdb_close(handle); }
};
struct TableFreer
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

// Jet 3 stores text in the code page of the machine that wrote it: read it as Chinese (GB18030
// holds GBK). Later versions store UTF-16, read with surrogate pairs (libmdb's UCS-2 turns
// characters beyond the basic plane, such as emoji, into question marks).
void useTextDecoders(MdbHandle *mdb)
{
    const char *encoding = IS_JET3(mdb) ? "GB18030" : "UTF-16LE";
    iconv_t in = iconv_open("UTF-8", encoding);
    iconv_t out = iconv_open(encoding, "UTF-8");
    if (in == iconv_t(-1) || out == iconv_t(-1)) {
        if (in != iconv_t(-1))
            iconv_close(in);
        if (out != iconv_t(-1))
            iconv_close(out);
        return;
    }
    mdb_iconv_close(mdb);
    mdb->iconv_in = in;
    mdb->iconv_out = out;
}

MdbFieldKind kindOf(int type)
{
    switch (type) {
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_MONEY:
    case MDB_NUMERIC:
        return MdbFieldKind::Number;
    case MDB_DATETIME:
        return MdbFieldKind::DateTime;
    default:
        return MdbFieldKind::Text;
    }
}

bool boundAsText(int type)
{
    return type != MDB_OLE && type != MDB_BINARY;
}

MdbTableFailure failure(ImportErrorKind kind, std::string detail)
{
    return MdbTableFailure { kind, std::move(detail) };
}

} // namespace

std::optional<MdbTableFailure> readMdbTables(
        std::span<std::uint8_t> database, const ReadLimits &limits, MdbTableSink &sink)
{
    std::unique_ptr<MdbHandle, HandleCloser> mdb(
            mdb_open_buffer(database.data(), database.size(), MDB_NOFLAGS));
    if (!mdb)
        return failure(ImportErrorKind::Damaged, "cannot open the database");
    useTextDecoders(mdb.get());
    mdb_set_date_fmt(mdb.get(), "%Y/%-m/%-d %-H:%M:%S");
    mdb_set_shortdate_fmt(mdb.get(), "%Y/%-m/%-d");
    mdb_set_bind_size(mdb.get(), ValueBufferSize);

    GPtrArray *catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog)
        return failure(ImportErrorKind::Damaged, "cannot read the table list");

    int tablesRead = 0;
    for (guint entryIndex = 0; entryIndex < catalog->len; ++entryIndex) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, entryIndex));
        if (!entry || entry->object_type != MDB_TABLE || !mdb_is_user_table(entry))
            continue;
        const std::string name(
                entry->object_name, strnlen(entry->object_name, sizeof entry->object_name));
        if (tablesRead >= limits.maxSheets) {
            sink.skipped(name);
            continue;
        }
        std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get()))
            return failure(ImportErrorKind::Damaged, "cannot read table \"" + name + "\"");
        const unsigned columnCount = table->num_cols;
        if (columnCount > unsigned(ReadLimits::SheetColumns) || !table->columns
                || table->columns->len < columnCount)
            return failure(ImportErrorKind::Damaged, "bad columns in table \"" + name + "\"");

        std::vector<std::vector<char>> values(columnCount, std::vector<char>(ValueBufferSize + 1));
        std::vector<int> lengths(columnCount, 0);
        std::vector<bool> bound(columnCount, false);
        std::vector<MdbField> columns(columnCount);
        for (unsigned column = 0; column < columnCount; ++column) {
            auto *col = static_cast<::MdbColumn *>(g_ptr_array_index(table->columns, column));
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
            if ((rowCount + 1) * std::max(1u, columnCount) > limits.maxCellsPerSheet
                    || rowCount >= std::uint64_t(ReadLimits::SheetRows))
                return failure(ImportErrorKind::TooLarge,
                        "table \"" + name + "\" has more rows than a sheet can hold");
            for (unsigned column = 0; column < columnCount; ++column) {
                const int length =
                        bound[column] ? std::clamp(lengths[column], 0, int(ValueBufferSize)) : 0;
                cells[column] = std::string_view(values[column].data(), std::size_t(length));
                lengths[column] = 0;
            }
            if (!sink.row(cells))
                return failure(ImportErrorKind::TooLarge,
                        "a record of table \"" + name + "\" is too large");
            ++rowCount;
        }
        sink.tableEnd();
        ++tablesRead;
    }
    return std::nullopt;
}

} // namespace veltrana::office

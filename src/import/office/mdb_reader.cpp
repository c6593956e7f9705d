#include "import/office/mdb_reader.h"

#include "import/office/doc_text.h"
#include "import/office/number_format.h"

#include <mdbtools.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>

namespace veltrana {

using namespace office;

namespace {

constexpr std::size_t JetPageSize3 = 2048;
constexpr std::size_t JetPageSize4 = 4096;
constexpr std::size_t ValueBufferSize = 16384;   // libmdb's default bind size

struct HandleCloser
{
    void operator()(MdbHandle *handle) const { mdb_close(handle); }
};
struct TableFreer
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

// The header every Jet and ACE database starts with; libmdb is only given files that carry it
// and whose size is a whole number of pages.
bool checkHeader(std::span<const std::uint8_t> bytes, std::string &detail)
{
    static constexpr char Jet[] = "Standard Jet DB";
    static constexpr char Ace[] = "Standard ACE DB";
    if (bytes.size() < JetPageSize3 + 4 || bytes[0] != 0 || bytes[1] != 1 || bytes[2] != 0
            || bytes[3] != 0
            || (std::memcmp(bytes.data() + 4, Jet, 15) != 0
                    && std::memcmp(bytes.data() + 4, Ace, 15) != 0)) {
        detail = "not an Access database";
        return false;
    }
    const std::uint32_t version = readU32(bytes.data() + 0x14);
    const std::size_t pageSize = version == 0 ? JetPageSize3 : JetPageSize4;
    if (version > 0x05 && version != 0x0103) {
        detail = "unknown database version " + std::to_string(version);
        return false;
    }
    if (bytes.size() % pageSize != 0 || bytes.size() < 3 * pageSize) {
        detail = "the database is cut short";
        return false;
    }
    return true;
}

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

std::string numberText(std::string_view stored)
{
    std::string normal(stored);
    if (normal.find('.') == std::string::npos)
        std::replace(normal.begin(), normal.end(), ',', '.');
    double value = 0;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (error != std::errc() || end != normal.data() + normal.size())
        return std::string(stored);
    std::string out;
    appendGeneralNumber(value, out);
    return out;
}

std::string cellText(int type, std::string_view stored)
{
    switch (type) {
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_MONEY:
    case MDB_NUMERIC:
        return numberText(trimAscii(stored));
    case MDB_DATETIME: {
        std::string text(trimAscii(stored));
        constexpr std::string_view Midnight = " 0:00:00";
        if (text.size() > Midnight.size()
                && std::string_view(text).substr(text.size() - Midnight.size()) == Midnight)
            text.resize(text.size() - Midnight.size());
        return text;
    }
    default:
        return std::string(trimAscii(stored));
    }
}

// libmdb keeps no global state of its own beyond what it allocates per handle, but its date
// formatting goes through the C library; one database at a time keeps it simple.
std::mutex &libraryMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

ImportResult readMdbData(std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        const ReadLimits &limits)
{
    if (bytes.empty())
        return makeError(ImportErrorKind::Damaged, path, "the file is empty");
    std::string detail;
    if (!checkHeader(bytes, detail))
        return makeError(ImportErrorKind::Damaged, path, detail);

    std::lock_guard lock(libraryMutex());
    std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());   // libmdb wants a mutable buffer
    std::unique_ptr<MdbHandle, HandleCloser> mdb(
            mdb_open_buffer(buffer.data(), buffer.size(), MDB_NOFLAGS));
    if (!mdb)
        return makeError(ImportErrorKind::Damaged, path, "cannot open the database");
    useTextDecoders(mdb.get());
    mdb_set_date_fmt(mdb.get(), "%Y/%-m/%-d %-H:%M:%S");
    mdb_set_shortdate_fmt(mdb.get(), "%Y/%-m/%-d");
    mdb_set_bind_size(mdb.get(), ValueBufferSize);

    GPtrArray *catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog)
        return makeError(ImportErrorKind::Damaged, path, "cannot read the table list");

    ImportedBook book;
    for (guint entryIndex = 0; entryIndex < catalog->len; ++entryIndex) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, entryIndex));
        if (!entry || entry->object_type != MDB_TABLE || !mdb_is_user_table(entry))
            continue;
        const std::string name(entry->object_name,
                strnlen(entry->object_name, sizeof entry->object_name));
        if (int(book.sheets.size()) >= limits.maxSheets) {
            book.skippedSheets.push_back(name);
            continue;
        }
        std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get()))
            return makeError(ImportErrorKind::Damaged, path, "cannot read table \"" + name + "\"");
        const unsigned columnCount = table->num_cols;
        if (columnCount > unsigned(ReadLimits::SheetColumns) || !table->columns
                || table->columns->len < columnCount)
            return makeError(ImportErrorKind::Damaged, path, "bad columns in table \"" + name + "\"");

        std::vector<std::vector<char>> values(columnCount, std::vector<char>(ValueBufferSize + 1));
        std::vector<int> lengths(columnCount, 0);
        std::vector<int> types(columnCount, 0);
        std::vector<Text> header;
        for (unsigned column = 0; column < columnCount; ++column) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, column));
            types[column] = col->col_type;
            header.emplace_back(trimAscii(std::string_view(col->name, strnlen(col->name, sizeof col->name))));
            if (col->col_type != MDB_OLE && col->col_type != MDB_BINARY)
                mdb_bind_column(table.get(), int(column) + 1, values[column].data(), &lengths[column]);
        }
        mdb_rewind_table(table.get());

        std::vector<std::vector<Text>> rows;
        rows.push_back(std::move(header));
        while (mdb_fetch_row(table.get())) {
            if (std::uint64_t(rows.size() + 1) * std::max(1u, columnCount) > limits.maxCellsPerSheet
                    || rows.size() >= std::size_t(ReadLimits::SheetRows))
                return makeError(ImportErrorKind::TooLarge, path,
                        "table \"" + name + "\" has more rows than a sheet can hold");
            std::vector<Text> row;
            row.reserve(columnCount);
            for (unsigned column = 0; column < columnCount; ++column) {
                if (types[column] == MDB_OLE || types[column] == MDB_BINARY) {
                    row.emplace_back();
                    continue;
                }
                const int length = std::clamp(lengths[column], 0, int(ValueBufferSize));
                row.emplace_back(cellText(types[column],
                        std::string_view(values[column].data(), std::size_t(length))));
                lengths[column] = 0;
            }
            rows.push_back(std::move(row));
        }
        ImportedSheet sheet;
        sheet.name = name;
        sheet.table = tableFromRows(std::move(rows));
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}

ImportResult readMdb(const std::filesystem::path &path, const ReadLimits &limits)
{
    std::vector<std::uint8_t> bytes;
    std::string detail;
    switch (readWholeFile(path, limits.maxInflatedBytes, bytes, detail)) {
    case FileReadStatus::Missing: return makeError(ImportErrorKind::Missing, path, detail);
    case FileReadStatus::TooLarge: return makeError(ImportErrorKind::TooLarge, path, detail);
    case FileReadStatus::Ok: break;
    }
    return readMdbData(bytes, path, limits);
}

} // namespace veltrana

#pragma once

#include "import/office/import_result.h"
#include "import/office/mdb_messages.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The part of the Access reader that runs libmdb: only the helper program veltrana-mdb-reader
// (and fuzzing) call it, never a process that must survive a damaged database.
namespace veltrana {

// Where the tables go as they are read.
class MdbTableSink
{
public:
    virtual ~MdbTableSink() = default;
    virtual void table(std::string_view name, std::span<const MdbField> columns) = 0;
    // False when the record is too large to pass on.
    virtual bool row(std::span<const std::string_view> cells) = 0;
    virtual void tableEnd() = 0;
    virtual void skipped(std::string_view name) = 0;
};

struct MdbTableFailure
{
    ImportErrorKind kind = ImportErrorKind::Damaged;
    std::string detail;
};

// Reads the user tables of a database (its whole file, which libmdb may write to) in the order
// the catalog lists them: the first limits.maxSheets are read, the names of the others are
// skipped. Fields are bound as text (OLE objects and binary fields as empty texts); dates come as
// their stored number (days since 1899-12-30, see mdbDateText). Jet 3 text is read in the code
// page its text shows (detectCodePage), later versions as UTF-16. A database whose table list
// cannot be read is Damaged.
std::optional<MdbTableFailure> readMdbTables(
        std::span<std::uint8_t> database, const ReadLimits &limits, MdbTableSink &sink);

}   // namespace veltrana

#pragma once

#include "import/office/import_result.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>

namespace veltrana {

// Access databases (.mdb Jet 3/4, .accdb): the user tables in the order the catalog lists them
// (no system tables, no queries), each with its field names in row 0 and one record per row
// from row 1. Values are texts as a spreadsheet shows them: dates 2012/5/10 (with the time when
// there is one), numbers without trailing zeros. Jet 3 text is read in the code page its text
// shows, Chinese when in doubt. A database whose table list cannot be read is Damaged, and so is
// one over which libmdb pours out warnings; what libmdb writes never reaches standard error.
//
// libmdb, which reads the file, runs in the helper program veltrana-mdb-reader, started for each
// database (never by forking: the caller may have threads). A helper that dies, runs away or
// stays silent too long means a damaged database; a missing helper gives Missing. When the stop
// flag rises, the helper is ended and the result is Stopped.
ImportResult readMdb(const std::filesystem::path &path, const ReadLimits &limits = {});
// The same for a file already in memory; path only names it in errors.
ImportResult readMdbData(std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        const ReadLimits &limits = {});

// The helper program and how long it may stay silent before it is taken for hung.
struct MdbHelper
{
    static constexpr const char *ProgramName = "veltrana-mdb-reader";

    std::filesystem::path program;
    std::chrono::milliseconds silenceLimit { 30'000 };
};

// Where the helper program is: beside the running program, in ../libexec/veltrana from its
// folder (as installed), or where the build put it. Empty when none of these holds it.
std::filesystem::path findMdbHelper();

// The same readers with a helper program of the caller's choice.
ImportResult readMdb(
        const std::filesystem::path &path, const ReadLimits &limits, const MdbHelper &helper);
ImportResult readMdbData(std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        const ReadLimits &limits, const MdbHelper &helper);

}   // namespace veltrana

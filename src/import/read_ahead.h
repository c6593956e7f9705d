#pragma once

#include "import/import_driver.h"

#include <atomic>
#include <filesystem>
#include <future>
#include <memory>

namespace veltrana {

// Reads a document on a thread of its own from the moment it is made, so that a second file can
// be read while the first is imported: two workbooks take the time of the larger one on two
// cores. The import of that file then takes what was read instead of reading it again, through
// the reader it is given (ImportOptions::reader); every other file is read as usual.
//
// A stop the import hears is passed on to the read; a read ahead that is never taken is stopped
// and waited for when this is destroyed.
class ReadAhead
{
public:
    ReadAhead(const std::filesystem::path &path, const ReadLimits &limits);
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // For ImportOptions::reader: the read of this file, once; a second call, or another file,
    // reads as readDocument does.
    ImportResult take(const std::filesystem::path &path, const ReadLimits &limits);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::filesystem::path m_path;
    std::future<ImportResult> m_reading;
};

}   // namespace veltrana

#pragma once

#include <string>

namespace veltrana {

// Files and folders that exist only while a command writes (the private folder a workbook is
// written in). A signal that ends the program removes them before it goes, so that an export cut
// short leaves nothing behind. The list is kept in fixed storage that a signal handler may read.
class TemporaryPath
{
public:
    // Registers the path until this object goes. A path that does not fit (too long, or all
    // places taken) is not registered; it is still removed by its owner on every other way out.
    explicit TemporaryPath(const std::string &path) noexcept;
    ~TemporaryPath();
    TemporaryPath(const TemporaryPath &) = delete;
    TemporaryPath &operator=(const TemporaryPath &) = delete;

private:
    int m_place = -1;
};

// Removes every registered path: files first, then the folders that held them. Safe to call
// from a signal handler.
void removeTemporaryPaths() noexcept;

// From now on SIGINT and SIGTERM remove the registered paths and then end the program as the
// signal would have.
void removeTemporaryPathsOnSignals();

}   // namespace veltrana

#include "import/read_ahead.h"

#include "import/office/read_document.h"

#include <chrono>
#include <system_error>

namespace veltrana {

// What the reading thread needs beyond this object's lifetime guarantees: its own stop flag,
// raised when the read is given up or when the import that takes it is stopped.
struct ReadAhead::Shared
{
    std::atomic<bool> stop { false };
    ReadLimits limits;
};

ReadAhead::ReadAhead(const std::filesystem::path &path, const ReadLimits &limits)
    : m_shared(std::make_shared<Shared>()),
      m_path(path)
{
    m_shared->limits = limits;
    m_shared->limits.stop = &m_shared->stop;
    try {
        m_reading = std::async(std::launch::async,
                [shared = m_shared, path] { return readDocument(path, shared->limits); });
    } catch (const std::system_error &) {
        // No thread to read on: the file is read when it is imported, as any other.
    }
}

ReadAhead::~ReadAhead()
{
    if (m_reading.valid()) {
        m_shared->stop = true;
        m_reading.wait();
    }
}

ImportResult ReadAhead::take(const std::filesystem::path &path, const ReadLimits &limits)
{
    if (!m_reading.valid() || path != m_path)
        return readDocument(path, limits);
    // The import's own stop flag is watched while the read goes on.
    constexpr auto Look = std::chrono::milliseconds(10);
    while (m_reading.wait_for(Look) != std::future_status::ready)
        if (limits.stopRequested())
            m_shared->stop = true;
    // A read that was stopped here answers Stopped, as the import's own read would have.
    return m_reading.get();
}

}   // namespace veltrana

#pragma once

#include "import/office/import_result.h"

#include <atomic>
#include <cstdint>

namespace veltrana {

// Looks at a stop flag at the first call and then at every interval-th call, so that a loop over
// rows, records or tokens may ask at every step for next to nothing.
class StopCheck
{
public:
    static constexpr std::uint32_t DefaultInterval = 4096;

    explicit StopCheck(const std::atomic<bool> *stop, std::uint32_t interval = DefaultInterval)
        : m_stop(stop),
          m_interval(interval)
    {
    }
    explicit StopCheck(const ReadLimits &limits, std::uint32_t interval = DefaultInterval)
        : StopCheck(limits.stop, interval)
    {
    }

    bool requested()
    {
        if (!m_stop || --m_countdown != 0)
            return false;
        m_countdown = m_interval;
        return m_stop->load(std::memory_order_relaxed);
    }

private:
    const std::atomic<bool> *m_stop;
    std::uint32_t m_interval;
    std::uint32_t m_countdown = 1;
};

}   // namespace veltrana

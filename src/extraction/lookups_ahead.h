#pragma once

#include "extraction/run_context.h"
#include "workspace/parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace veltrana {

// The answers of lookups that may each take a while (相似匹配 among many long keys), made ahead
// in batches on every core while the window breathes, so that the window never waits on a lookup
// of its own. The run asks for the answers in order; a batch starts at the first answer not made
// yet and grows while batches go quickly. A stop the person asks for is heard after the lookups
// under way, and the answer asked for is then still given.
//
// The lookup is called from several threads at once, and must only read what the run holds.
template <typename Answer>
class LookupsAhead
{
public:
    using Lookup = std::function<Answer(std::size_t position)>;

    LookupsAhead(RunContext &context, std::size_t count, Lookup lookup)
        : m_context(context),
          m_lookup(std::move(lookup)),
          m_count(count)
    {
    }

    // The answer for the position (below the count); positions are asked for in ascending order.
    // The caller may move it out: each is asked for once.
    Answer &at(std::size_t position)
    {
        if (position < m_first || position >= m_first + m_answers.size())
            makeFrom(position);
        return m_answers[position - m_first];
    }

private:
    static constexpr std::size_t FirstBatch = 16;
    static constexpr std::size_t LargestBatch = 4096;
    static constexpr auto QuickBatch = std::chrono::milliseconds(10);

    // Makes the batch that begins at the position; only it is kept, the answers before it have
    // been asked for. A stop asked for meanwhile ends every part of the batch after the lookup it
    // is making; the answers made without a gap from the position on are kept (the first always).
    void makeFrom(std::size_t position)
    {
        // After a stop only the answer asked for is made.
        const int size
                = m_context.stopped() ? 1 : static_cast<int>(std::min(m_count - position, m_batch));
        const int parts = std::clamp(size, 1, usableCores());
        std::vector<Answer> answers(static_cast<std::size_t>(size));
        std::vector<std::pair<int, int>> made(static_cast<std::size_t>(parts));   // end, part's end
        std::atomic<bool> stopAsked = false;
        const bool stoppedBefore = m_context.stopped();
        const auto started = std::chrono::steady_clock::now();
        whileDoing(
                [&] {
                    inParts(0, size, parts, [&](int part, int from, int to) {
                        int at = from;
                        for (; at < to; ++at) {
                            if (stopAsked && at > 0)
                                break;
                            answers[static_cast<std::size_t>(at)]
                                    = m_lookup(position + static_cast<std::size_t>(at));
                        }
                        made[static_cast<std::size_t>(part)] = { at, to };
                    });
                    return true;
                },
                [&] {
                    if (!stoppedBefore
                            && !m_context.ui.pump({ std::string(texts::StatusSearching), 0, 0 }))
                        stopAsked = true;
                });
        std::size_t kept = 0;
        for (const auto &[end, partEnd] : made) {
            kept = static_cast<std::size_t>(end);
            if (end < partEnd)
                break;
        }
        answers.resize(kept);
        if (stopAsked)
            m_context.stop();
        m_answers = std::move(answers);
        m_first = position;
        if (std::chrono::steady_clock::now() - started < QuickBatch)
            m_batch = std::min(m_batch * 2, LargestBatch);
    }

    RunContext &m_context;
    Lookup m_lookup;
    std::size_t m_count;
    std::vector<Answer> m_answers;   // the answers of the batch that begins at m_first
    std::size_t m_first = 0;
    std::size_t m_batch = FirstBatch;
};

}   // namespace veltrana

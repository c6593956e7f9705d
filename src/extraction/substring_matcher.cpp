#include "extraction/substring_matcher.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace veltrana {

SubstringMatcher::SubstringMatcher(const std::vector<std::string_view> &patterns, bool foldCase)
    : m_foldCase(foldCase)
{
    // Build the trie with a hash of (state, byte) → state, then lay the edges out per state.
    std::unordered_map<std::uint64_t, int> children;
    std::vector<std::vector<Edge>> edges(1);
    m_pattern.assign(1, -1);
    for (std::size_t id = 0; id < patterns.size(); ++id) {
        const std::string_view pattern = patterns[id];
        if (pattern.empty())
            continue;
        int state = 0;
        for (const char c : pattern) {
            const unsigned char byte = fold(static_cast<unsigned char>(c));
            const std::uint64_t key = (static_cast<std::uint64_t>(state) << 8) | byte;
            const auto found = children.find(key);
            if (found != children.end()) {
                state = found->second;
                continue;
            }
            const int next = static_cast<int>(m_pattern.size());
            children.emplace(key, next);
            edges[static_cast<std::size_t>(state)].push_back({ byte, next });
            edges.emplace_back();
            m_pattern.push_back(-1);
            state = next;
        }
        if (m_pattern[static_cast<std::size_t>(state)] < 0) {
            m_pattern[static_cast<std::size_t>(state)] = static_cast<int>(id);
            ++m_patternCount;
        }
    }
    const std::size_t states = m_pattern.size();
    m_edgeStart.assign(states + 1, 0);
    for (std::size_t state = 0; state < states; ++state) {
        auto &list = edges[state];
        std::sort(list.begin(), list.end(),
                [](const Edge &a, const Edge &b) { return a.byte < b.byte; });
        m_edgeStart[state + 1] = m_edgeStart[state] + static_cast<int>(list.size());
    }
    m_edges.reserve(static_cast<std::size_t>(m_edgeStart[states]));
    for (auto &list : edges)
        m_edges.insert(m_edges.end(), list.begin(), list.end());

    m_rootNext.assign(256, 0);
    for (const Edge &edge : edges[0])
        m_rootNext[edge.byte] = edge.target;

    // Failure links breadth first; m_output points to the nearest proper suffix state that ends
    // a pattern.
    m_fail.assign(states, 0);
    m_output.assign(states, 0);
    std::deque<int> queue;
    for (const Edge &edge : edges[0])
        queue.push_back(edge.target);
    while (!queue.empty()) {
        const int state = queue.front();
        queue.pop_front();
        for (const Edge &edge : edges[static_cast<std::size_t>(state)]) {
            const int child = edge.target;
            const int fail = step(m_fail[static_cast<std::size_t>(state)], edge.byte);
            m_fail[static_cast<std::size_t>(child)] = fail;
            m_output[static_cast<std::size_t>(child)] = m_pattern[static_cast<std::size_t>(fail)] >= 0
                    ? fail
                    : m_output[static_cast<std::size_t>(fail)];
            queue.push_back(child);
        }
    }
    m_seen.assign(patterns.size(), 0u);
}

bool SubstringMatcher::containsAny(std::string_view text) const
{
    if (m_patternCount == 0)
        return false;
    int state = 0;
    for (const char c : text) {
        state = step(state, fold(static_cast<unsigned char>(c)));
        if (m_pattern[static_cast<std::size_t>(state)] >= 0 || m_output[static_cast<std::size_t>(state)] > 0)
            return true;
    }
    return false;
}

} // namespace veltrana

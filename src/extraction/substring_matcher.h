#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// Finds which of many patterns occur in a text in one pass over the text (an Aho-Corasick
// automaton over bytes). UTF-8 keeps a match from starting inside a character. With foldCase
// the Latin letters A-Z match a-z; every other byte matches only itself.
class SubstringMatcher
{
public:
    // Empty patterns are ignored; equal patterns share one id (the id of the first).
    SubstringMatcher(const std::vector<std::string_view> &patterns, bool foldCase);

    // The id (position in the pattern list) of each distinct pattern that occurs in the text,
    // once each, in no particular order.
    template<typename Visit>
    void forEachPattern(std::string_view text, Visit visit) const;
    bool containsAny(std::string_view text) const;
    bool empty() const { return m_patternCount == 0; }

private:
    struct Edge
    {
        unsigned char byte;
        int target;
    };
    int step(int state, unsigned char byte) const;
    unsigned char fold(unsigned char byte) const
    {
        return m_foldCase && byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + 32)
                                                        : byte;
    }

    bool m_foldCase = false;
    int m_patternCount = 0;
    std::vector<int> m_rootNext;        // 256 transitions of the root
    std::vector<int> m_edgeStart;       // state → first edge, plus an end
    std::vector<Edge> m_edges;          // sorted by byte within a state
    std::vector<int> m_fail;
    std::vector<int> m_pattern;         // state → pattern id ending here, -1 when none
    std::vector<int> m_output;          // state → nearest state down the fail chain with a pattern
    mutable std::vector<std::uint32_t> m_seen;   // pattern id → stamp of the last text
    mutable std::uint32_t m_stamp = 0;
};

inline int SubstringMatcher::step(int state, unsigned char byte) const
{
    while (state != 0) {
        const int begin = m_edgeStart[static_cast<std::size_t>(state)];
        const int end = m_edgeStart[static_cast<std::size_t>(state) + 1];
        for (int edge = begin; edge < end; ++edge) {
            const Edge &e = m_edges[static_cast<std::size_t>(edge)];
            if (e.byte == byte)
                return e.target;
            if (e.byte > byte)
                break;
        }
        state = m_fail[static_cast<std::size_t>(state)];
    }
    return m_rootNext[byte];
}

template<typename Visit>
void SubstringMatcher::forEachPattern(std::string_view text, Visit visit) const
{
    if (m_patternCount == 0)
        return;
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0u);
        m_stamp = 1;
    }
    int state = 0;
    for (const char c : text) {
        state = step(state, fold(static_cast<unsigned char>(c)));
        for (int at = m_pattern[static_cast<std::size_t>(state)] >= 0
                        ? state
                        : m_output[static_cast<std::size_t>(state)];
                at > 0; at = m_output[static_cast<std::size_t>(at)]) {
            const int id = m_pattern[static_cast<std::size_t>(at)];
            if (m_seen[static_cast<std::size_t>(id)] == m_stamp)
                continue;
            m_seen[static_cast<std::size_t>(id)] = m_stamp;
            visit(id);
        }
    }
}

} // namespace veltrana

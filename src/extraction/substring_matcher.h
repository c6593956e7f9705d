#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// Finds which of many patterns occur in a text in one pass over the text (an Aho-Corasick
// automaton over bytes). UTF-8 keeps a match from starting inside a character. With foldCase
// the Latin letters A-Z match a-z; every other byte matches only itself.
//
// Bytes are first mapped to classes (every byte that occurs in a pattern has its own class, all
// other bytes share class 0, and with foldCase A-Z share the class of a-z), so the transitions
// of a state fit in a short row. States are numbered breadth first, and the shallow states, where
// the search spends nearly all its time, get a complete row of transitions each (failure links
// already followed); only the deep states of very large pattern sets keep their sparse edges.
//
// Before the automaton reads a text, a sieve looks at every run of as many bytes as the shortest
// pattern has (up to eight): a text in which no such run begins some pattern holds none, and
// most texts that hold none are turned away by the sieve alone.
class SubstringMatcher
{
public:
    // Dense rows for at most this many transitions in all (16 MB); deeper states stay sparse.
    static constexpr std::size_t DenseTransitions = std::size_t(1) << 22;

    // Empty patterns are ignored; equal patterns share one id (the id of the first).
    // denseTransitions bounds the memory of the dense rows (the root always has one).
    SubstringMatcher(const std::vector<std::string_view> &patterns, bool foldCase,
            std::size_t denseTransitions = DenseTransitions);

    // The id (position in the pattern list) of each distinct pattern that occurs in the text,
    // once each, in no particular order.
    template <typename Visit>
    void forEachPattern(std::string_view text, Visit visit) const;
    // Safe to call from several threads at once (forEachPattern is not: it marks what it saw).
    bool containsAny(std::string_view text) const;
    bool empty() const { return m_patternCount == 0; }

private:
    struct Edge
    {
        std::uint16_t byteClass;
        std::uint32_t target;
    };
    // The state after the byte class, and whether some pattern ends there.
    std::uint32_t step(std::uint32_t state, unsigned char byte, bool &matched) const
    {
        const std::uint32_t byteClass = m_classOf[byte];
        if (state < m_denseStates) {
            const std::uint32_t entry = m_next[state * m_classCount + byteClass];
            matched = (entry & 1u) != 0;
            return entry >> 1;
        }
        const std::uint32_t next = stepSparse(state, byteClass);
        matched = m_matches[next] != 0;
        return next;
    }
    std::uint32_t stepSparse(std::uint32_t state, std::uint32_t byteClass) const;
    // The sieve: false when no pattern can occur in the text. Runs that begin inside a UTF-8
    // character are skipped unless some pattern begins that way.
    bool mayContain(std::string_view text) const
    {
        const std::size_t length = m_sieveLength;
        if (text.size() < length)
            return false;
        const unsigned dropped = 8 * (8 - static_cast<unsigned>(length));
        std::uint64_t window = 0;
        for (std::size_t at = 0; at + 1 < length; ++at)
            window = (window >> 8)
                    | (std::uint64_t(m_folded[static_cast<unsigned char>(text[at])]) << 56);
        for (std::size_t at = length - 1; at < text.size(); ++at) {
            window = (window >> 8)
                    | (std::uint64_t(m_folded[static_cast<unsigned char>(text[at])]) << 56);
            const std::uint64_t start = window >> dropped;
            if ((m_startsInside || (start & 0xC0) != 0x80) && sieveHas(start))
                return true;
        }
        return false;
    }
    // Two bits of the sieve for each start, so that few starts of a text find both set by chance.
    static constexpr unsigned SieveBits = 18;
    static std::uint64_t sieveHash(std::uint64_t start) { return start * 0x9E3779B97F4A7C15ull; }
    bool sieveHas(std::uint64_t start) const
    {
        const std::uint64_t hash = sieveHash(start);
        const auto first = static_cast<std::uint32_t>(hash >> (64 - SieveBits));
        const auto second = static_cast<std::uint32_t>(hash >> (64 - 2 * SieveBits))
                & ((1u << SieveBits) - 1);
        return ((m_sieve[first >> 6] >> (first & 63)) & (m_sieve[second >> 6] >> (second & 63))
                       & 1u)
                != 0;
    }
    std::uint32_t gotoTarget(std::uint32_t state, std::uint32_t byteClass) const;

    int m_patternCount = 0;
    std::array<std::uint16_t, 256> m_classOf {};
    std::array<std::uint8_t, 256> m_folded {};   // byte → itself, or its small letter with foldCase
    std::size_t m_sieveLength = 0;        // bytes the sieve reads: the shortest pattern, at most 8
    std::vector<std::uint64_t> m_sieve;   // bits set for the hashed starts of the patterns
    bool m_startsInside = false;          // some pattern begins with a UTF-8 continuation byte
    std::uint32_t m_classCount = 1;
    std::uint32_t m_denseStates = 0;
    std::vector<std::uint32_t> m_next;        // dense rows: (target << 1) | target ends a pattern
    std::vector<std::uint32_t> m_edgeStart;   // state → first edge, plus an end
    std::vector<Edge> m_edges;                // trie edges, sorted by class within a state
    std::vector<std::uint32_t> m_fail;
    std::vector<std::uint8_t> m_matches;   // state → some pattern ends here or down its fail chain
    std::vector<int> m_pattern;            // state → pattern id ending here, -1 when none
    std::vector<std::uint32_t>
            m_output;   // state → nearest state down the fail chain with a pattern
    mutable std::vector<std::uint32_t> m_seen;   // pattern id → stamp of the last text
    mutable std::uint32_t m_stamp = 0;
};

template <typename Visit>
void SubstringMatcher::forEachPattern(std::string_view text, Visit visit) const
{
    if (m_patternCount == 0 || !mayContain(text))
        return;
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0u);
        m_stamp = 1;
    }
    std::uint32_t state = 0;
    for (const char c : text) {
        bool matched = false;
        state = step(state, static_cast<unsigned char>(c), matched);
        if (!matched)
            continue;
        for (std::uint32_t at = m_pattern[state] >= 0 ? state : m_output[state]; at > 0;
                at = m_output[at]) {
            const int id = m_pattern[at];
            if (m_seen[static_cast<std::size_t>(id)] == m_stamp)
                continue;
            m_seen[static_cast<std::size_t>(id)] = m_stamp;
            visit(id);
        }
    }
}

}   // namespace veltrana

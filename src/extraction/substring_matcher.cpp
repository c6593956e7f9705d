/*
 * Builds an Aho-Corasick automaton and a sieve of pattern starts, then runs texts through them.
 * The constructor's stages depend on their order: the trie is keyed by byte classes, and the
 * failure links rely on the breadth-first numbers. A text meets the sieve first; if let through,
 * it is stepped byte by byte from the root, by one row lookup in dense states and by edges and
 * failure links in deeper ones.
 */
#include "extraction/substring_matcher.h"

#include <algorithm>
#include <unordered_map>

namespace veltrana {

namespace {

constexpr std::uint32_t NoState = 0xffffffffu;

unsigned char folded(unsigned char byte, bool foldCase)
{
    return foldCase && byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + 32) : byte;
}

}   // namespace

SubstringMatcher::SubstringMatcher(
        const std::vector<std::string_view> &patterns, bool foldCase, std::size_t denseTransitions)
{
    // Byte classes: one per byte that occurs in a pattern, class 0 for the rest.
    std::array<bool, 256> used {};
    for (const std::string_view pattern : patterns)
        for (const char c : pattern)
            used[folded(static_cast<unsigned char>(c), foldCase)] = true;
    // Numbering starts at 1, since m_classCount does, leaving class 0 to unused bytes. If all 256
    // bytes occur, the last class is 256, which no longer fits in a byte.
    for (int byte = 0; byte < 256; ++byte)
        if (used[static_cast<std::size_t>(byte)])
            m_classOf[static_cast<std::size_t>(byte)] = static_cast<std::uint16_t>(m_classCount++);
    // Folding marked only the small letters as used, so the capitals take over their classes here.
    // The trie below can then look up pattern bytes unfolded.
    if (foldCase)
        for (int byte = 'A'; byte <= 'Z'; ++byte)
            m_classOf[static_cast<std::size_t>(byte)]
                    = m_classOf[static_cast<std::size_t>(byte + 32)];

    // The trie, states numbered as they are made.
    std::unordered_map<std::uint64_t, std::uint32_t> children;
    std::vector<std::vector<Edge>> trie(1);
    std::vector<int> patternOf(1, -1);
    for (std::size_t id = 0; id < patterns.size(); ++id) {
        const std::string_view pattern = patterns[id];
        // An empty pattern would end at the root, which the walk in forEachPattern treats as the
        // end of the chain.
        if (pattern.empty())
            continue;
        std::uint32_t state = 0;
        for (const char c : pattern) {
            const std::uint16_t byteClass = m_classOf[static_cast<unsigned char>(c)];
            // State and class share one key: a class needs at most 9 bits, so the low 16 never run
            // into the state.
            const std::uint64_t key = (static_cast<std::uint64_t>(state) << 16) | byteClass;
            const auto found = children.find(key);
            if (found != children.end()) {
                state = found->second;
                continue;
            }
            const auto next = static_cast<std::uint32_t>(patternOf.size());
            children.emplace(key, next);
            trie[state].push_back({ byteClass, next });
            trie.emplace_back();
            patternOf.push_back(-1);
            state = next;
        }
        // The first of equal patterns keeps the state; with foldCase, "AB" and "ab" are equal too.
        if (patternOf[state] < 0) {
            patternOf[state] = static_cast<int>(id);
            ++m_patternCount;
        }
    }
    children.clear();

    // Renumber breadth first, children in class order, so that a state's fail target and parent
    // come before it and the shallow states come first.
    const std::size_t states = trie.size();
    std::vector<std::uint32_t> order;   // new id → old id
    order.reserve(states);
    order.push_back(0);
    std::vector<std::uint32_t> newId(states, 0);
    // The list is its own queue: children are appended while it is being walked, so the size must
    // be read anew on each round.
    for (std::size_t at = 0; at < order.size(); ++at) {
        auto &list = trie[order[at]];
        std::sort(list.begin(), list.end(),
                [](const Edge &a, const Edge &b) { return a.byteClass < b.byteClass; });
        for (const Edge &edge : list) {
            newId[edge.target] = static_cast<std::uint32_t>(order.size());
            order.push_back(edge.target);
        }
    }
    m_pattern.resize(states);
    m_edgeStart.assign(states + 1, 0);
    // Each state except the root is entered by exactly one trie edge.
    m_edges.reserve(states - 1);
    for (std::size_t state = 0; state < states; ++state) {
        const std::uint32_t old = order[state];
        m_pattern[state] = patternOf[old];
        for (const Edge &edge : trie[old])
            m_edges.push_back({ edge.byteClass, newId[edge.target] });
        m_edgeStart[state + 1] = static_cast<std::uint32_t>(m_edges.size());
    }
    trie.clear();

    // Failure links, match marks and dense rows, state by state in breadth-first order: a
    // state's children get their links before its row is written, and every row a state copies
    // from (its fail target's) is complete by then.
    m_denseStates = static_cast<std::uint32_t>(
            std::min(states, std::max<std::size_t>(1, denseTransitions / m_classCount)));
    // A zero entry means "to the root, no match", which is what the root's row needs for classes
    // without an edge.
    m_next.assign(static_cast<std::size_t>(m_denseStates) * m_classCount, 0);
    m_fail.assign(states, 0);
    m_output.assign(states, 0);
    m_matches.assign(states, 0);
    for (std::uint32_t state = 0; state < states; ++state) {
        for (std::uint32_t edge = m_edgeStart[state]; edge < m_edgeStart[state + 1]; ++edge) {
            const std::uint32_t child = m_edges[edge].target;
            const std::uint32_t fail
                    = state == 0 ? 0 : stepSparse(m_fail[state], m_edges[edge].byteClass);
            m_fail[child] = fail;
            // With the patterns "he" and "she", the state of "she" fails to that of "he", so its
            // output link leads there and both patterns are reported.
            m_output[child] = m_pattern[fail] >= 0 ? fail : m_output[fail];
            m_matches[child] = m_pattern[child] >= 0 || m_matches[fail] != 0 ? 1 : 0;
        }
        if (state >= m_denseStates)
            continue;
        std::uint32_t *row = m_next.data() + static_cast<std::size_t>(state) * m_classCount;
        if (state != 0) {
            const std::uint32_t *failRow
                    = m_next.data() + static_cast<std::size_t>(m_fail[state]) * m_classCount;
            // The fail row already holds the answer for every class; the state's own edges then
            // overwrite theirs.
            std::copy(failRow, failRow + m_classCount, row);
        }
        for (std::uint32_t edge = m_edgeStart[state]; edge < m_edgeStart[state + 1]; ++edge) {
            const std::uint32_t child = m_edges[edge].target;
            // The mark sits in the low bit, so state 5 ending a pattern is stored as 11. The loop
            // above must have set the child's mark already.
            row[m_edges[edge].byteClass] = (child << 1) | m_matches[child];
        }
    }
    // Stamp 0 means not seen yet, as forEachPattern never runs with a current stamp of 0.
    m_seen.assign(patterns.size(), 0u);

    // The sieve over the first bytes of every pattern, folded like the texts will be.
    for (int byte = 0; byte < 256; ++byte)
        m_folded[static_cast<std::size_t>(byte)]
                = folded(static_cast<unsigned char>(byte), foldCase);
    // Eight bytes fill the 64-bit window of mayContain. One shorter pattern shortens the run for
    // all, since a single length is tested.
    m_sieveLength = 8;
    for (const std::string_view pattern : patterns)
        if (!pattern.empty())
            m_sieveLength = std::min(m_sieveLength, pattern.size());
    m_sieve.assign((std::size_t(1) << SieveBits) / 64, 0);
    for (const std::string_view pattern : patterns) {
        if (pattern.empty())
            continue;
        // A single pattern starting with a continuation byte makes mayContain test the runs inside
        // characters as well.
        m_startsInside = m_startsInside || (static_cast<unsigned char>(pattern[0]) & 0xC0) == 0x80;
        std::uint64_t start = 0;
        // The first byte goes lowest, matching the shifted window in mayContain: "ab" becomes
        // 0x6261. A different byte order would make the sieve turn away texts that hold a pattern.
        for (std::size_t at = 0; at < m_sieveLength; ++at)
            start |= std::uint64_t(m_folded[static_cast<unsigned char>(pattern[at])]) << (8 * at);
        const std::uint64_t hash = sieveHash(start);
        // The top 18 bits of the hash and the 18 below them choose the two bits; sieveHas must
        // derive them in the same way.
        for (const auto bit : { static_cast<std::uint32_t>(hash >> (64 - SieveBits)),
                     static_cast<std::uint32_t>(hash >> (64 - 2 * SieveBits))
                             & ((1u << SieveBits) - 1) })
            m_sieve[bit >> 6] |= std::uint64_t(1) << (bit & 63);
    }
}

std::uint32_t SubstringMatcher::gotoTarget(std::uint32_t state, std::uint32_t byteClass) const
{
    // Edges are sorted by class, so the scan can stop at the first larger one.
    for (std::uint32_t edge = m_edgeStart[state]; edge < m_edgeStart[state + 1]; ++edge) {
        if (m_edges[edge].byteClass == byteClass)
            return m_edges[edge].target;
        if (m_edges[edge].byteClass > byteClass)
            break;
    }
    return NoState;
}

// Follows failure links until an edge fits or a dense state is reached, whose row has those links
// worked in. This ends because each link leads to a shallower state and the root is always dense.
std::uint32_t SubstringMatcher::stepSparse(std::uint32_t state, std::uint32_t byteClass) const
{
    while (state >= m_denseStates) {
        const std::uint32_t target = gotoTarget(state, byteClass);
        if (target != NoState)
            return target;
        state = m_fail[state];
    }
    return m_next[static_cast<std::size_t>(state) * m_classCount + byteClass] >> 1;
}

// One marked state is enough, as the mark also covers shorter patterns ending down the fail chain.
// Neither m_seen nor m_stamp is touched, unlike in forEachPattern.
bool SubstringMatcher::containsAny(std::string_view text) const
{
    if (m_patternCount == 0 || !mayContain(text))
        return false;
    std::uint32_t state = 0;
    for (const char c : text) {
        bool matched = false;
        state = step(state, static_cast<unsigned char>(c), matched);
        if (matched)
            return true;
    }
    return false;
}

}   // namespace veltrana

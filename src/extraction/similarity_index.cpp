#include "extraction/similarity_index.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace veltrana {

namespace {

// Bytes that begin no well-formed character stand for themselves above the last code point.
constexpr char32_t LooseByteBase = 0x110000;

bool isContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return byte >= low && byte <= high;
}

// The longest distance two keys of these lengths may have and still be similar.
int allowedBetween(int length, int otherLength, int thresholdPercent)
{
    return allowedDistance(std::max(length, otherLength), thresholdPercent);
}

// The lengths a key of this length can be similar to: threshold·max ≤ 100·min.
int shortestPartner(int length, int thresholdPercent)
{
    return static_cast<int>((static_cast<std::int64_t>(thresholdPercent) * length + 99) / 100);
}

int longestPartner(int length, int thresholdPercent)
{
    return static_cast<int>(static_cast<std::int64_t>(100) * length / thresholdPercent);
}

// The most distance any key of this length may have to a key it can be similar to.
int widestDistance(int length, int thresholdPercent)
{
    return allowedDistance(longestPartner(length, thresholdPercent), thresholdPercent);
}

// More work than any lookup is counted in (the product of lengths and counts can be larger).
constexpr std::size_t MostWork = std::size_t(1) << 62;

// Piece `index` of a key of `length` code points cut into `count` pieces: the first pieces one
// shorter than the last when the length does not divide.
struct Piece
{
    int start;
    int length;
};

Piece pieceOf(int length, int count, int index)
{
    const int base = length / count;
    const int longer = length % count;
    const int shorter = count - longer;
    return { index * base + std::max(0, index - shorter), base + (index >= shorter ? 1 : 0) };
}

std::uint64_t mix(std::uint64_t hash, std::uint64_t value)
{
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash * 0xBF58476D1CE4E5B9ull;
}

std::uint64_t pairHash(char32_t first, char32_t second)
{
    const std::uint64_t hash = mix(mix(0x5851F42D4C957F2Dull, first), second);
    return hash ^ (hash >> 31);
}

std::uint64_t pieceHash(int keyLength, int index, const char32_t *codePoints, int length)
{
    std::uint64_t hash
            = mix(static_cast<std::uint64_t>(keyLength) << 32, static_cast<std::uint64_t>(index));
    for (int at = 0; at < length; ++at)
        hash = mix(hash, codePoints[at]);
    return hash ^ (hash >> 31);
}

// The key looked for as bit masks, 64 code points per word: for every code point of the key, the
// positions where it stands. Code points that are not in the key have no masks.
class KeyMasks
{
public:
    explicit KeyMasks(std::span<const char32_t> key)
        : m_length(static_cast<int>(key.size())),
          m_words((m_length + 63) / 64)
    {
        const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(8, key.size() * 2));
        m_mask = capacity - 1;
        m_codePoints.assign(capacity, Free);
        m_slotOf.assign(capacity, 0);
        for (int position = 0; position < m_length; ++position) {
            const char32_t codePoint = key[static_cast<std::size_t>(position)];
            std::size_t slot = hashSlot(codePoint);
            while (m_codePoints[slot] != Free && m_codePoints[slot] != codePoint)
                slot = (slot + 1) & m_mask;
            if (m_codePoints[slot] == Free) {
                m_codePoints[slot] = codePoint;
                m_slotOf[slot] = static_cast<std::uint32_t>(m_bits.size() / m_words);
                m_bits.resize(m_bits.size() + static_cast<std::size_t>(m_words), 0);
            }
            m_bits[m_slotOf[slot] * static_cast<std::size_t>(m_words)
                    + static_cast<std::size_t>(position / 64)]
                    |= std::uint64_t(1) << (position % 64);
        }
    }

    int length() const { return m_length; }

    // The Levenshtein distance to the text, or limit + 1 once it is known to exceed the limit.
    int distance(std::span<const char32_t> text, int limit) const
    {
        return m_words == 1 ? distanceInOneWord(text, limit) : distanceInWords(text, limit);
    }

private:
    static constexpr char32_t Free = 0xFFFFFFFF;

    std::size_t hashSlot(char32_t codePoint) const
    {
        return static_cast<std::size_t>((std::uint64_t(codePoint) * 0x9E3779B97F4A7C15ull) >> 40)
                & m_mask;
    }

    const std::uint64_t *bitsOf(char32_t codePoint) const
    {
        std::size_t slot = hashSlot(codePoint);
        while (m_codePoints[slot] != Free) {
            if (m_codePoints[slot] == codePoint)
                return m_bits.data() + m_slotOf[slot] * static_cast<std::size_t>(m_words);
            slot = (slot + 1) & m_mask;
        }
        return nullptr;
    }

    // Myers' bit-vector algorithm over the columns of the text; the score is the last row. The
    // last row changes by at most one per column, so once it cannot come back within the limit
    // in the columns left, the answer is known.
    int distanceInOneWord(std::span<const char32_t> text, int limit) const
    {
        const std::uint64_t last = std::uint64_t(1) << (m_length - 1);
        std::uint64_t positive = ~std::uint64_t(0);
        std::uint64_t negative = 0;
        int score = m_length;
        int left = static_cast<int>(text.size());
        for (const char32_t codePoint : text) {
            const std::uint64_t *bits = bitsOf(codePoint);
            const std::uint64_t equal = bits != nullptr ? *bits : 0;
            const std::uint64_t vertical = equal | negative;
            const std::uint64_t horizontal = (((equal & positive) + positive) ^ positive) | equal;
            std::uint64_t up = negative | ~(horizontal | positive);
            std::uint64_t down = positive & horizontal;
            if ((up & last) != 0)
                ++score;
            else if ((down & last) != 0)
                --score;
            up = (up << 1) | 1;
            down <<= 1;
            positive = down | ~(vertical | up);
            negative = up & vertical;
            if (score - --left > limit)
                return limit + 1;
        }
        return score <= limit ? score : limit + 1;
    }

    // The same over several words, each word's carry passed to the next one below it. Every 64
    // columns the rows at the foot of each word tell more: the path to the last cell crosses this
    // column at some row i and still needs at least |(rows below i) − (columns left)| edits,
    // and within a word no row is more than 63 below its foot, in score or in position.
    int distanceInWords(std::span<const char32_t> text, int limit) const
    {
        const auto words = static_cast<std::size_t>(m_words);
        std::vector<std::uint64_t> positive(words, ~std::uint64_t(0));
        std::vector<std::uint64_t> negative(words, 0);
        std::vector<int> foot(words);   // the score of each word's last row
        for (std::size_t word = 0; word < words; ++word)
            foot[word] = static_cast<int>(word + 1) * 64;
        const std::uint64_t last = std::uint64_t(1) << ((m_length - 1) % 64);
        const std::uint64_t high = std::uint64_t(1) << 63;
        int score = m_length;
        int left = static_cast<int>(text.size());
        int column = 0;
        for (const char32_t codePoint : text) {
            const std::uint64_t *bits = bitsOf(codePoint);
            int carry = 1;   // the first row grows by one per column
            for (std::size_t word = 0; word < words; ++word) {
                std::uint64_t equal = bits != nullptr ? bits[word] : 0;
                const std::uint64_t vertical = equal | negative[word];
                if (carry < 0)
                    equal |= 1;
                const std::uint64_t horizontal
                        = (((equal & positive[word]) + positive[word]) ^ positive[word]) | equal;
                std::uint64_t up = negative[word] | ~(horizontal | positive[word]);
                std::uint64_t down = positive[word] & horizontal;
                if (word + 1 == words) {
                    if ((up & last) != 0)
                        ++score;
                    else if ((down & last) != 0)
                        --score;
                }
                const int out = (up & high) != 0 ? 1 : ((down & high) != 0 ? -1 : 0);
                foot[word] += out;
                up <<= 1;
                down <<= 1;
                if (carry < 0)
                    down |= 1;
                else if (carry > 0)
                    up |= 1;
                positive[word] = down | ~(vertical | up);
                negative[word] = up & vertical;
                carry = out;
            }
            ++column;
            if (score - --left > limit)
                return limit + 1;
            if (column % 64 == 0) {
                int least = column + std::abs(m_length - left);   // through the first row
                for (std::size_t word = 0; word + 1 < words; ++word) {
                    const int below = m_length - static_cast<int>(word + 1) * 64;
                    least = std::min(least, foot[word] + std::abs(below - left) - 2 * 63);
                }
                least = std::min(least, score + left - 2 * 63);
                if (least > limit)
                    return limit + 1;
            }
        }
        return score <= limit ? score : limit + 1;
    }

    int m_length;
    int m_words;
    std::size_t m_mask = 0;
    std::vector<char32_t> m_codePoints;
    std::vector<std::uint32_t> m_slotOf;
    std::vector<std::uint64_t> m_bits;
};

}   // namespace

void decodeCodePoints(std::string_view key, std::vector<char32_t> &out)
{
    out.clear();
    const auto *bytes = reinterpret_cast<const unsigned char *>(key.data());
    const std::size_t size = key.size();
    std::size_t at = 0;
    while (at < size) {
        const unsigned char lead = bytes[at];
        const std::size_t left = size - at - 1;
        char32_t codePoint = 0;
        std::size_t length = 0;
        if (lead < 0x80) {
            codePoint = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            if (left >= 1 && isContinuation(bytes[at + 1])) {
                codePoint = (char32_t(lead & 0x1F) << 6) | (bytes[at + 1] & 0x3F);
                length = 2;
            }
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
            if (left >= 2 && isContinuation(bytes[at + 1], low, high)
                    && isContinuation(bytes[at + 2])) {
                codePoint = (char32_t(lead & 0x0F) << 12) | (char32_t(bytes[at + 1] & 0x3F) << 6)
                        | (bytes[at + 2] & 0x3F);
                length = 3;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
            if (left >= 3 && isContinuation(bytes[at + 1], low, high)
                    && isContinuation(bytes[at + 2]) && isContinuation(bytes[at + 3])) {
                codePoint = (char32_t(lead & 0x07) << 18) | (char32_t(bytes[at + 1] & 0x3F) << 12)
                        | (char32_t(bytes[at + 2] & 0x3F) << 6) | (bytes[at + 3] & 0x3F);
                length = 4;
            }
        }
        if (length == 0) {
            codePoint = LooseByteBase + lead;
            length = 1;
        }
        out.push_back(codePoint);
        at += length;
    }
}

// Keys by the hashes of what they hold (a piece, a pair of code points): each key once per hash,
// ascending, so that the keys of one length are a run found by binary search. A hash that two
// things share only brings more keys to compare.
struct SimilarityIndex::Postings
{
    std::vector<std::uint64_t> slots;   // open addressing: a hash, 0 = free
    std::vector<int> groupOfSlot;
    std::vector<int> groupStart;   // group → first position in ids, plus an end
    std::vector<int> ids;
    std::size_t mask = 0;

    static std::uint64_t stored(std::uint64_t hash) { return hash == 0 ? 1 : hash; }

    // From (hash, id) entries in any order.
    explicit Postings(std::vector<std::pair<std::uint64_t, int>> entries)
    {
        for (auto &entry : entries)
            entry.first = stored(entry.first);
        std::sort(entries.begin(), entries.end());
        const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, entries.size() * 2));
        slots.assign(capacity, 0);
        groupOfSlot.assign(capacity, 0);
        mask = capacity - 1;
        ids.reserve(entries.size());
        for (std::size_t at = 0; at < entries.size(); ++at) {
            if (at == 0 || entries[at].first != entries[at - 1].first) {
                std::size_t place = entries[at].first & mask;
                while (slots[place] != 0)
                    place = (place + 1) & mask;
                slots[place] = entries[at].first;
                groupOfSlot[place] = static_cast<int>(groupStart.size());
                groupStart.push_back(static_cast<int>(ids.size()));
            } else if (ids.back() == entries[at].second) {
                continue;
            }
            ids.push_back(entries[at].second);
        }
        groupStart.push_back(static_cast<int>(ids.size()));
    }

    std::span<const int> keysHolding(std::uint64_t hash) const
    {
        hash = stored(hash);
        std::size_t slot = hash & mask;
        while (slots[slot] != 0) {
            if (slots[slot] == hash) {
                const auto group = static_cast<std::size_t>(groupOfSlot[slot]);
                return { ids.data() + groupStart[group],
                    static_cast<std::size_t>(groupStart[group + 1] - groupStart[group]) };
            }
            slot = (slot + 1) & mask;
        }
        return {};
    }
};

// The pieces of every key for one threshold, and the lengths whose keys are cut into pieces.
struct SimilarityIndex::Pieces
{
    std::vector<std::uint8_t> cut;   // position in m_lengths → its keys are cut into pieces
    Postings postings;
};

SimilarityIndex::SimilarityIndex(std::span<const std::string_view> keys)
{
    // Distinct keys in the order they first occur, with their rows.
    std::vector<int> idOfRow(keys.size(), -1);
    std::vector<int> firstRow;
    m_idOfKey.reserve(keys.size());
    for (std::size_t row = 0; row < keys.size(); ++row) {
        if (keys[row].empty())
            continue;
        const auto [found, added] = m_idOfKey.try_emplace(keys[row], int(firstRow.size()));
        if (added)
            firstRow.push_back(static_cast<int>(row));
        idOfRow[row] = found->second;
    }
    const std::size_t distinct = firstRow.size();
    std::vector<std::vector<char32_t>> decoded(distinct);
    for (std::size_t id = 0; id < distinct; ++id)
        decodeCodePoints(keys[static_cast<std::size_t>(firstRow[id])], decoded[id]);

    // Renumber by (length, first row), so that each length is a run of ids.
    std::vector<int> order(distinct);
    for (std::size_t id = 0; id < distinct; ++id)
        order[id] = static_cast<int>(id);
    std::stable_sort(order.begin(), order.end(), [&](int left, int right) {
        return decoded[static_cast<std::size_t>(left)].size()
                < decoded[static_cast<std::size_t>(right)].size();
    });
    std::vector<int> newId(distinct);
    for (std::size_t position = 0; position < distinct; ++position)
        newId[static_cast<std::size_t>(order[position])] = static_cast<int>(position);
    for (auto &entry : m_idOfKey)
        entry.second = newId[static_cast<std::size_t>(entry.second)];

    m_start.reserve(distinct + 1);
    m_start.push_back(0);
    for (const int old : order) {
        const auto &points = decoded[static_cast<std::size_t>(old)];
        const int length = static_cast<int>(points.size());
        if (m_lengths.empty() || m_lengths.back() != length) {
            m_lengths.push_back(length);
            m_lengthStart.push_back(static_cast<int>(m_start.size() - 1));
        }
        m_codePoints.insert(m_codePoints.end(), points.begin(), points.end());
        m_start.push_back(m_codePoints.size());
        std::vector<char32_t>().swap(decoded[static_cast<std::size_t>(old)]);
    }
    m_lengthStart.push_back(static_cast<int>(distinct));

    // The rows of each key, ascending.
    m_rowStart.assign(distinct + 1, 0);
    for (std::size_t row = 0; row < keys.size(); ++row)
        if (idOfRow[row] >= 0)
            ++m_rowStart[static_cast<std::size_t>(newId[static_cast<std::size_t>(idOfRow[row])])
                    + 1];
    for (std::size_t id = 0; id < distinct; ++id)
        m_rowStart[id + 1] += m_rowStart[id];
    m_rows.resize(static_cast<std::size_t>(m_rowStart[distinct]));
    std::vector<int> filled(m_rowStart.begin(), m_rowStart.end() - 1);
    for (std::size_t row = 0; row < keys.size(); ++row)
        if (idOfRow[row] >= 0) {
            const auto id = static_cast<std::size_t>(newId[static_cast<std::size_t>(idOfRow[row])]);
            m_rows[static_cast<std::size_t>(filled[id]++)] = static_cast<int>(row);
        }

    std::vector<std::pair<std::uint64_t, int>> pairs;
    pairs.reserve(m_codePoints.size());
    for (std::size_t id = 0; id < distinct; ++id) {
        const auto points = codePoints(static_cast<int>(id));
        for (std::size_t at = 0; at + 1 < points.size(); ++at)
            pairs.emplace_back(pairHash(points[at], points[at + 1]), static_cast<int>(id));
    }
    m_pairs = std::make_unique<Postings>(std::move(pairs));
}

SimilarityIndex::~SimilarityIndex() = default;

const SimilarityIndex::Pieces &SimilarityIndex::piecesFor(int thresholdPercent) const
{
    const auto slot = static_cast<std::size_t>(thresholdPercent - MinSimilarityPercent);
    std::call_once(m_piecesMade[slot], [&] {
        std::vector<std::uint8_t> cut(m_lengths.size(), 0);
        std::vector<std::pair<std::uint64_t, int>> entries;
        for (std::size_t lengthAt = 0; lengthAt < m_lengths.size(); ++lengthAt) {
            const int length = m_lengths[lengthAt];
            const int count = widestDistance(length, thresholdPercent) + 1;
            if (count > length)
                continue;   // some piece would be empty: no piece is sure to be shared
            cut[lengthAt] = 1;
            for (int id = m_lengthStart[lengthAt]; id < m_lengthStart[lengthAt + 1]; ++id) {
                const char32_t *points = codePoints(id).data();
                for (int index = 0; index < count; ++index) {
                    const Piece piece = pieceOf(length, count, index);
                    entries.emplace_back(
                            pieceHash(length, index, points + piece.start, piece.length), id);
                }
            }
        }
        m_pieces[slot]
                = std::make_unique<Pieces>(Pieces { std::move(cut), Postings(std::move(entries)) });
    });
    return *m_pieces[slot];
}

std::vector<SimilarityIndex::Candidate> SimilarityIndex::similarKeys(
        std::string_view key, int thresholdPercent) const
{
    std::vector<Candidate> similar;
    if (key.empty() || m_lengths.empty())
        return similar;
    thresholdPercent = std::clamp(thresholdPercent, MinSimilarityPercent, MaxSimilarityPercent);
    std::vector<char32_t> points;
    decodeCodePoints(key, points);
    const int length = static_cast<int>(points.size());
    const KeyMasks masks(points);
    const Pieces &pieces = piecesFor(thresholdPercent);
    const int shortest = shortestPartner(length, thresholdPercent);
    const int longest = longestPartner(length, thresholdPercent);

    std::vector<std::span<const int>> pairHolders;   // position → the keys holding its pair
    for (std::size_t at = 0; at + 1 < points.size(); ++at)
        pairHolders.push_back(m_pairs->keysHolding(pairHash(points[at], points[at + 1])));

    std::vector<std::span<const int>> runs;     // the keys of one length holding each pair
    std::vector<std::span<const int>> chosen;   // the runs whose keys are compared
    std::vector<int> candidates;
    std::vector<std::uint64_t> seen;   // the keys of one length found so far
    auto lengthAt = static_cast<std::size_t>(
            std::lower_bound(m_lengths.begin(), m_lengths.end(), shortest) - m_lengths.begin());
    for (; lengthAt < m_lengths.size() && m_lengths[lengthAt] <= longest; ++lengthAt) {
        const int otherLength = m_lengths[lengthAt];
        const int limit = allowedBetween(length, otherLength, thresholdPercent);
        const int first = m_lengthStart[lengthAt];
        const int end = m_lengthStart[lengthAt + 1];
        if (std::abs(length - otherLength) > limit)
            continue;

        // Of the ways to find the keys of this length that may be similar, the one that reads the
        // fewest entries, as long as reading them costs less than comparing every key of the
        // length; each key found is compared once, so a lookup never costs much more than
        // comparing every key would.
        const auto count = static_cast<std::size_t>(end - first);
        const std::size_t comparison = static_cast<std::size_t>((length + 63) / 64)
                * static_cast<std::size_t>(otherLength);
        std::size_t budget = count > MostWork / comparison ? MostWork : count * comparison;
        bool every = true;
        chosen.clear();

        // `limit` edits touch at most 2·limit of the key's pairs of neighbouring code points, so a
        // similar key holds one of any 2·limit + 1 of them: those held by the fewest keys.
        const auto needed = static_cast<std::size_t>(2 * limit + 1);
        if (needed <= pairHolders.size()) {
            runs.clear();
            for (const auto holders : pairHolders) {
                const auto from = std::lower_bound(holders.begin(), holders.end(), first);
                const auto to = std::lower_bound(from, holders.end(), end);
                runs.emplace_back(from, to);
            }
            std::partial_sort(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(needed),
                    runs.end(), [](const auto &left, const auto &right) {
                        return left.size() != right.size() ? left.size() < right.size()
                                                           : left.data() < right.data();
                    });
            std::size_t entries = pairHolders.size();
            for (std::size_t at = 0; at < needed; ++at)
                if (at == 0 || runs[at].data() != runs[at - 1].data())
                    entries += runs[at].size();
            if (entries < budget) {
                budget = entries;
                every = false;
                for (std::size_t at = 0; at < needed; ++at)
                    if (at == 0 || runs[at].data() != runs[at - 1].data())
                        chosen.push_back(runs[at]);
            }
        }

        // A key within `limit` leaves one of its pieces untouched, shifted by the insertions less
        // the deletions before it; those with the ones after it (which make up the difference of
        // the lengths) are at most the limit: |shift| + |difference − shift| ≤ limit.
        if (pieces.cut[lengthAt] != 0) {
            const int difference = length - otherLength;
            const int lowestShift = -((limit - difference) / 2);
            const int highestShift = (limit + difference) / 2;
            const int pieceCount = widestDistance(otherLength, thresholdPercent) + 1;
            std::size_t entries = static_cast<std::size_t>(pieceCount)
                    * static_cast<std::size_t>(highestShift - lowestShift + 1);
            if (entries < budget) {
                runs.clear();
                for (int index = 0; index < pieceCount && entries < budget; ++index) {
                    const Piece piece = pieceOf(otherLength, pieceCount, index);
                    const int from = std::max(0, piece.start + lowestShift);
                    const int to = std::min(length - piece.length, piece.start + highestShift);
                    for (int at = from; at <= to; ++at) {
                        runs.push_back(pieces.postings.keysHolding(
                                pieceHash(otherLength, index, points.data() + at, piece.length)));
                        entries += runs.back().size();
                    }
                }
                if (entries < budget) {
                    budget = entries;
                    every = false;
                    chosen.swap(runs);
                }
            }
        }

        candidates.clear();
        if (every) {
            for (int id = first; id < end; ++id)
                candidates.push_back(id);
        } else {
            std::size_t entries = 0;
            for (const auto run : chosen)
                entries += run.size();
            if (entries * 8 < count) {
                for (const auto run : chosen)
                    candidates.insert(candidates.end(), run.begin(), run.end());
                std::sort(candidates.begin(), candidates.end());
                candidates.erase(
                        std::unique(candidates.begin(), candidates.end()), candidates.end());
            } else {
                seen.assign((count + 63) / 64, 0);
                for (const auto run : chosen)
                    for (const int id : run) {
                        const auto at = static_cast<std::size_t>(id - first);
                        seen[at / 64] |= std::uint64_t(1) << (at % 64);
                    }
                for (std::size_t word = 0; word < seen.size(); ++word)
                    for (std::uint64_t bits = seen[word]; bits != 0; bits &= bits - 1)
                        candidates.push_back(first
                                + static_cast<int>(word * 64
                                        + static_cast<std::size_t>(std::countr_zero(bits))));
            }
        }
        const int longer = std::max(length, otherLength);
        for (const int id : candidates) {
            const int distance = masks.distance(codePoints(id), limit);
            if (distance <= limit)
                similar.push_back({ id, distance, longer });
        }
    }
    return similar;
}

std::optional<SimilarRow> SimilarityIndex::mostSimilar(
        std::string_view key, int thresholdPercent) const
{
    // An equal key is as similar as any can be, and its first row the earliest of them.
    if (const auto equal = m_idOfKey.find(key); equal != m_idOfKey.end() && !key.empty()) {
        const auto id = static_cast<std::size_t>(equal->second);
        return SimilarRow { m_rows[static_cast<std::size_t>(m_rowStart[id])], 0,
            static_cast<int>(m_start[id + 1] - m_start[id]) };
    }
    std::optional<SimilarRow> best;
    for (const Candidate &candidate : similarKeys(key, thresholdPercent)) {
        const SimilarRow row {
            m_rows[static_cast<std::size_t>(m_rowStart[static_cast<std::size_t>(candidate.id)])],
            candidate.distance, candidate.length
        };
        if (!best || row.moreSimilarThan(*best)
                || (!best->moreSimilarThan(row) && row.row < best->row))
            best = row;
    }
    return best;
}

std::vector<SimilarRow> SimilarityIndex::allSimilar(
        std::string_view key, int thresholdPercent) const
{
    std::vector<SimilarRow> rows;
    for (const Candidate &candidate : similarKeys(key, thresholdPercent)) {
        const auto id = static_cast<std::size_t>(candidate.id);
        for (int at = m_rowStart[id]; at < m_rowStart[id + 1]; ++at)
            rows.push_back(
                    { m_rows[static_cast<std::size_t>(at)], candidate.distance, candidate.length });
    }
    std::sort(rows.begin(), rows.end(),
            [](const SimilarRow &left, const SimilarRow &right) { return left.row < right.row; });
    return rows;
}

}   // namespace veltrana

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace veltrana {

// The similarity of two keys is 1 − d / L, where d is the Levenshtein distance (insert, delete,
// substitute, each 1) between their Unicode code points and L the length of the longer key in
// code points. A threshold is given in hundredths (85 for 0.85), so that the test is exact in
// integers: two keys are similar when L > 0 and 100·d ≤ (100 − threshold)·L. The largest distance
// two keys may have is therefore floor((100 − threshold)·L / 100); no floating point is involved.
// Two empty keys are never similar, and an empty key is similar to nothing.
//
// UTF-8 is decoded strictly (no overlong forms, no surrogates, nothing above U+10FFFF); every
// byte that does not begin a well-formed character counts as one code point of its own, distinct
// from every character, and decoding goes on at the next byte.
inline constexpr int MinSimilarityPercent = 50;
inline constexpr int MaxSimilarityPercent = 99;
inline constexpr int DefaultSimilarityPercent = 85;

// The code points of a key, as the similarity counts them.
void decodeCodePoints(std::string_view key, std::vector<char32_t> &out);

// The largest distance at which keys whose longer one has `length` code points are still similar.
inline int allowedDistance(int length, int thresholdPercent)
{
    return static_cast<int>(static_cast<std::int64_t>(100 - thresholdPercent) * length / 100);
}

// A source row similar to the key looked for: its distance and the longer key's length, so that
// the score 1 − distance / length can be shown or compared exactly.
struct SimilarRow
{
    int row = -1;
    int distance = 0;
    int length = 0;

    double similarity() const { return 1.0 - static_cast<double>(distance) / length; }
    // Strictly more similar than the other (cross-multiplied, so ties are exact).
    bool moreSimilarThan(const SimilarRow &other) const
    {
        return static_cast<std::int64_t>(distance) * other.length
                < static_cast<std::int64_t>(other.distance) * length;
    }
};

// The keys of a source table, row by row, indexed for similarity lookups. Built once; every
// lookup returns exactly what comparing the key with every row by the definition above returns.
//
// Equal keys are kept once with their rows, and keys are grouped by length in code points: a key
// of length n can only be similar to lengths m with threshold·max(n, m) ≤ 100·min(n, m), and to
// those only within the allowed distance d of the two. For each such length, the keys to compare
// come from whichever of these brings the fewest:
// - pairs of neighbouring code points: d edits touch at most 2d of the key's pairs, so a similar
//   key holds one of any 2d + 1 of them, and the rarest are chosen (common parts such as
//   有限公司 cost nothing);
// - pieces: every key of the length is cut into (largest d for that length) + 1 pieces, of which a
//   similar key leaves one untouched near where it stands (a table of pieces per threshold, made on
//   first use; best where few characters make up the keys, as in ID numbers);
// - every key of the length, where neither can help (very low thresholds, very short keys).
// Comparing is bit-parallel (64 code points of the key looked for per machine word) and gives up
// as soon as the distance cannot come back within the allowed one.
//
// Work: building reads every key once and holds each code point a few times over; a threshold's
// pieces hold each key's code points once more. A lookup compares at most the keys of the lengths
// it may match, each once, and a comparison of keys of n and m code points costs at most
// ceil(n / 64)·m word steps.
//
// The key texts must outlive the index. Lookups may be made from several threads at once.
class SimilarityIndex
{
public:
    explicit SimilarityIndex(std::span<const std::string_view> keys);
    ~SimilarityIndex();
    SimilarityIndex(const SimilarityIndex &) = delete;
    SimilarityIndex &operator=(const SimilarityIndex &) = delete;

    // A threshold outside MinSimilarityPercent..MaxSimilarityPercent counts as the nearest one.
    // The most similar row at or above the threshold, the earliest of equally similar ones.
    std::optional<SimilarRow> mostSimilar(std::string_view key, int thresholdPercent) const;
    // Every row at or above the threshold, in row order.
    std::vector<SimilarRow> allSimilar(std::string_view key, int thresholdPercent) const;

private:
    struct Postings;
    struct Pieces;
    struct Candidate
    {
        int id;
        int distance;
        int length;
    };

    // Every distinct key similar to the key looked for, in no particular order.
    std::vector<Candidate> similarKeys(std::string_view key, int thresholdPercent) const;
    const Pieces &piecesFor(int thresholdPercent) const;
    std::span<const char32_t> codePoints(int id) const
    {
        const auto at = static_cast<std::size_t>(id);
        return { m_codePoints.data() + m_start[at], m_start[at + 1] - m_start[at] };
    }

    // Distinct non-empty keys, numbered by (length, first row).
    std::vector<char32_t> m_codePoints;
    std::vector<std::size_t> m_start;   // id → first code point, plus an end
    std::vector<int> m_rowStart;        // id → first position in m_rows, plus an end
    std::vector<int> m_rows;            // the rows of each key, ascending
    std::vector<int> m_lengths;         // the lengths that occur, ascending
    std::vector<int> m_lengthStart;     // position in m_lengths → first id, plus an end
    std::unordered_map<std::string_view, int> m_idOfKey;
    std::unique_ptr<Postings> m_pairs;   // keys by the pairs of neighbouring code points they hold

    static constexpr int ThresholdCount = MaxSimilarityPercent - MinSimilarityPercent + 1;
    mutable std::array<std::once_flag, ThresholdCount> m_piecesMade;
    mutable std::array<std::unique_ptr<Pieces>, ThresholdCount> m_pieces;
};

}   // namespace veltrana

/*
 * Checks SimilarityIndex against a plain reference that compares the key with each source row in
 * turn. plainAllSimilar keeps the rows that reach the threshold, plainMostSimilar chooses the best
 * of them, and expectSameAsPlain asks the index both questions and compares row, distance and
 * length. Random tables from KeyMaker and a list of edge cases go through that comparison, the
 * edge cases also against answers written out by hand. The last two tests use only written
 * answers, for exact scores and for very large tables.
 */
#include "extraction/similarity_index.h"
#include "plain_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace veltrana {
namespace {

using testing::plainDistance;
using testing::plainUnits;

// One row of the reference's answer. The row is the zero-based position in the source; distance
// and length both count units as plainUnits splits them, not bytes, so their quotient is the
// differing share.
struct PlainMatch
{
    int row;
    int distance;
    int length;
};

// Matches come out in ascending row order because the rows are walked once from the front. Both
// the position by position comparison in expectSameAsPlain and the tie rule of plainMostSimilar
// rest on that order.
std::vector<PlainMatch> plainAllSimilar(
        const std::vector<std::string> &source, std::string_view key, int threshold)
{
    std::vector<PlainMatch> matches;
    const std::size_t keyLength = plainUnits(key).size();
    for (std::size_t row = 0; row < source.size(); ++row) {
        // The longer of the two keys is the denominator, so a short key inside a long one scores
        // low: one unit against two has length 2 and distance 1, a half.
        const int length = static_cast<int>(std::max(keyLength, plainUnits(source[row]).size()));
        const int distance = plainDistance(key, source[row]);
        // Whole numbers keep the limit exact where a floating quotient might fall just beside it.
        // Distance 3 of length 20 passes at 85, as 300 <= 15 * 20, and fails at 86, as 300 > 14 *
        // 20. Two empty keys would pass with 0 <= 0, so length 0 is shut out first.
        if (length > 0 && 100 * distance <= (100 - threshold) * length)
            matches.push_back({ static_cast<int>(row), distance, length });
    }
    return matches;
}

// Cross-multiplying compares the fractions distance/length without dividing. The strict comparison
// keeps the earlier row on a tie: with 6/12 held and 4/8 offered, 4 * 12 < 6 * 8 is false, so the
// first stays. No matches give an empty optional.
std::optional<PlainMatch> plainMostSimilar(const std::vector<PlainMatch> &matches)
{
    std::optional<PlainMatch> best;
    for (const PlainMatch &match : matches)
        if (!best || match.distance * best->length < best->distance * match.length)
            best = match;
    return best;
}

// The views borrow the characters of the given strings, so that vector has to stay alive and
// unchanged for as long as a view is read.
std::vector<std::string_view> viewsOf(const std::vector<std::string> &keys)
{
    return { keys.begin(), keys.end() };
}

void expectSameAsPlain(const SimilarityIndex &index, const std::vector<std::string> &source,
        const std::string &key, int threshold)
{
    SCOPED_TRACE("key \"" + key + "\" at " + std::to_string(threshold));
    const auto expected = plainAllSimilar(source, key, threshold);
    const auto found = index.allSimilar(key, threshold);
    // The loop below indexes both lists by one counter, so a difference in size has to end the
    // helper here.
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t at = 0; at < found.size(); ++at) {
        EXPECT_EQ(found[at].row, expected[at].row);
        EXPECT_EQ(found[at].distance, expected[at].distance);
        EXPECT_EQ(found[at].length, expected[at].length);
    }
    const auto best = index.mostSimilar(key, threshold);
    const auto expectedBest = plainMostSimilar(expected);
    // Once both are known to be present or both absent, testing best alone is enough to
    // dereference expectedBest too.
    ASSERT_EQ(best.has_value(), expectedBest.has_value());
    if (best) {
        EXPECT_EQ(best->row, expectedBest->row);
        EXPECT_EQ(best->distance, expectedBest->distance);
        EXPECT_EQ(best->length, expectedBest->length);
    }
}

// Keys of a small alphabet of Chinese characters, Latin letters and digits, now and then a
// character of four bytes or a stray byte, and copies of them with typos.
class KeyMaker
{
public:
    // A fixed seed makes the same build draw the same keys again, so a failing key and threshold
    // can be reproduced.
    explicit KeyMaker(unsigned seed) : m_random(seed) { }

    // The length counts units, each of one to four bytes, so the string is often longer in bytes.
    // Length 0 gives an empty key.
    std::string key(int length, bool digitsOnly)
    {
        std::string out;
        for (int at = 0; at < length; ++at)
            out += unit(digitsOnly);
        return out;
    }

    // The key with a few characters inserted, deleted or replaced.
    std::string typo(const std::string &key, int edits, bool digitsOnly)
    {
        // Editing whole units keeps a typo from cutting a character of several bytes in two.
        std::vector<std::string> units = split(key);
        // The edit count is an upper bound on the distance to the original: a replacement may draw
        // the unit already there, and a later edit may undo an earlier one.
        for (int edit = 0; edit < edits; ++edit) {
            const int kind = pick(3);
            // pick needs a count of at least one, so an empty key takes position 0 without asking.
            // Such a key can only grow, which is why the insert branch below also catches it for
            // the other two kinds.
            const std::size_t at = units.empty()
                    ? 0
                    : static_cast<std::size_t>(pick(static_cast<int>(units.size())));
            if (kind == 0 || units.empty())
                units.insert(units.begin() + static_cast<std::ptrdiff_t>(at), unit(digitsOnly));
            else if (kind == 1)
                units.erase(units.begin() + static_cast<std::ptrdiff_t>(at));
            else
                units[at] = unit(digitsOnly);
        }
        std::string out;
        for (const std::string &part : units)
            out += part;
        return out;
    }

    // Both bounds of the distribution are inclusive, hence count - 1: pick(3) gives 0, 1 or 2, and
    // pick(1) always gives 0. The count must be at least 1.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

private:
    // No unit begins with a continuation byte. Neighbouring units therefore never merge into
    // another character, and split can find their borders again.
    std::string unit(bool digitsOnly)
    {
        static const std::vector<std::string> chinese { "北", "京", "市", "海", "淀", "区", "科",
            "技", "有", "限", "公", "司", "华", "为", "中", "国", "银", "行", "张", "三" };
        if (digitsOnly)
            return std::string(1, static_cast<char>('0' + pick(10)));
        // The cut-offs are cumulative percentages: 55 in 100 Chinese characters, 20 letters from A
        // to F, 20 digits, 3 four-byte characters and one each of the two stray bytes.
        const int kind = pick(100);
        if (kind < 55)
            return chinese[static_cast<std::size_t>(pick(static_cast<int>(chinese.size())))];
        if (kind < 75)
            return std::string(1, static_cast<char>('A' + pick(6)));
        if (kind < 95)
            return std::string(1, static_cast<char>('0' + pick(10)));
        if (kind < 98)
            return "\xF0\x9F\x98\x80";                                            // U+1F600
        return std::string(1, static_cast<char>(kind == 98 ? '\xFF' : '\xE4'));   // stray bytes
    }

    // Units as they were appended: a first byte and the continuation bytes after it.
    static std::vector<std::string> split(const std::string &key)
    {
        std::vector<std::string> units;
        for (const char byte : key) {
            // Continuation bytes have the form 10xxxxxx, which the mask 0xC0 reduces to 0x80. Any
            // other byte opens a new unit, so the lone \xFF and \xE4 from unit become units of
            // their own.
            if (units.empty() || (static_cast<unsigned char>(byte) & 0xC0) != 0x80)
                units.emplace_back();
            units.back() += byte;
        }
        return units;
    }

    std::mt19937 m_random;
};

// The bounds shortest and longest are inclusive and hold for the base keys; an inserted or deleted
// unit can take a row or query just outside them.
struct RandomShape
{
    const char *name;
    int sourceRows;
    int queries;
    int shortest;
    int longest;
    bool digitsOnly;
};

// Random tables against the plain definition, first match and all matches. The shapes reach the
// ways of the index: many keys of few lengths (found by their pairs of characters or by pieces),
// few keys of many lengths (compared one by one), keys longer than one machine word, and ID-like
// digits, whose pairs are all common.
TEST(SimilarityIndex, EqualsThePlainDefinitionOnRandomTables)
{
    const RandomShape shapes[] {
        { "NamesOfFewLengths", 3000, 120, 8, 12, false },
        { "IdNumbers", 3000, 120, 18, 18, true },
        { "ShortKeysOfManyLengths", 300, 120, 0, 6, false },
        { "LongKeys", 150, 40, 60, 140, false },
    };
    unsigned seed = 1;
    for (const RandomShape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        // Each shape gets its own seed, so a shape added at the end of the list leaves the data of
        // the earlier ones unchanged.
        KeyMaker maker(seed++);
        std::vector<std::string> bases;
        // About three rows share each base, 1001 bases for 3000 rows. Keys drawn independently
        // would seldom be similar, and the comparison would mostly see empty answers.
        for (int at = 0; at < shape.sourceRows / 3 + 1; ++at)
            bases.push_back(
                    maker.key(shape.shortest + maker.pick(shape.longest - shape.shortest + 1),
                            shape.digitsOnly));
        const auto aBase = [&] {
            return bases[static_cast<std::size_t>(maker.pick(static_cast<int>(bases.size())))];
        };
        // pick(editRange) stays below the range: keys up to 12 units get at most one edit, 18
        // units at most two, 140 units at most 22. The floor of 2 lets short keys be edited at
        // all.
        const int editRange = std::max(2, shape.longest / 6);
        std::vector<std::string> source;
        for (int row = 0; row < shape.sourceRows; ++row) {
            // One row in ten is empty, two are unchanged bases, one repeats an earlier row and six
            // are typos. The repeats create ties, which test that the earliest row wins. The first
            // row has nothing to repeat, so it falls back to a base.
            const int kind = maker.pick(10);
            if (kind == 0)
                source.emplace_back();
            else if (kind < 3 || source.empty())
                source.push_back(aBase());
            else if (kind < 4)
                source.push_back(source[static_cast<std::size_t>(
                        maker.pick(static_cast<int>(source.size())))]);
            else
                source.push_back(maker.typo(aBase(), maker.pick(editRange), shape.digitsOnly));
        }
        const SimilarityIndex index(viewsOf(source));
        // The last threshold is drawn once per table and lies between 50 and 99.
        for (const int threshold : { 50, 85, 99, 50 + maker.pick(50) }) {
            for (int query = 0; query < shape.queries; ++query) {
                const int kind = maker.pick(10);
                const std::string key = kind == 0 ? std::string()
                        : kind < 3                ? aBase()
                                   : maker.typo(aBase(), maker.pick(editRange), shape.digitsOnly);
                expectSameAsPlain(index, source, key, threshold);
                // A failed ASSERT in expectSameAsPlain leaves only that helper, so the test has to
                // look for the failure itself and stop at the first bad query.
                if (HasFailure())
                    return;
            }
        }
    }
}

// The expected rows are zero-based and ascending, as allSimilar must return them.
struct EdgeCase
{
    const char *name;
    std::vector<std::string> source;
    std::string key;
    int threshold;
    int mostSimilarRow;   // -1 when none
    std::vector<int> similarRows;
};

std::string repeated(std::string_view unit, int times)
{
    std::string out;
    for (int at = 0; at < times; ++at)
        out += unit;
    return out;
}

TEST(SimilarityIndex, AnswersEdgeCasesByTheDefinition)
{
    const std::string twenty = repeated("华", 20);
    const std::string twentyThreeOff = repeated("中", 3) + repeated("华", 17);
    const std::string long200 = repeated("北京", 100);
    std::string long200ThirtyOff = long200;
    // Each character here takes three bytes, so a step of 18 bytes replaces every sixth character,
    // from 0 to 174. Thirty of 200 is the limit at 85: 3000 <= 15 * 200.
    for (int at = 0; at < 30; ++at)   // thirty of the characters replaced
        long200ThirtyOff.replace(static_cast<std::size_t>(at) * 18, 3, "海");
    std::string long200ThirtyOneOff = long200ThirtyOff;
    // Byte 597 begins the last character, which the loop did not touch. It is the 31st difference,
    // and 3100 exceeds 3000.
    long200ThirtyOneOff.replace(597, 3, "海");
    // Several cases come in pairs on either side of a limit. One difference in ten passes at 90,
    // as 100 <= 10 * 10, and fails at 91, as 100 > 9 * 10.
    const EdgeCase cases[] {
        { "EmptyKeyMatchesNothing", { "", "a" }, "", 50, -1, {} },
        { "EmptySourceKeysMatchNothing", { "", "" }, "a", 50, -1, {} },
        { "OneCharacterReplacedIsNotSimilar", { "甲" }, "乙", 50, -1, {} },
        { "HalfSimilarAtFifty", { "甲乙" }, "甲", 50, 0, { 0 } },
        { "HalfIsBelowFiftyOne", { "甲乙" }, "甲", 51, -1, {} },
        { "EqualKeysAllMatchFirstIsMostSimilar", { "甲", "乙乙", "甲", "甲" }, "甲", 99, 0,
                { 0, 2, 3 } },
        { "NineTenthsAtNinety", { "abcdefghiX" }, "abcdefghij", 90, 0, { 0 } },
        { "NineTenthsBelowNinetyOne", { "abcdefghiX" }, "abcdefghij", 91, -1, {} },
        { "ThreeOfTwentyAtEightyFive", { twentyThreeOff }, twenty, 85, 0, { 0 } },
        { "ThreeOfTwentyBelowEightySix", { twentyThreeOff }, twenty, 86, -1, {} },
        { "TwoThirdsAtSixtySix", { "ab" }, "ab张", 66, 0, { 0 } },
        { "TwoThirdsBelowSixtySeven", { "ab" }, "ab张", 67, -1, {} },
        // One character of two differs: 0.5 by code points, 0.83 by bytes.
        { "CountsCodePointsNotBytes", { "甲丙" }, "甲乙", 80, -1, {} },
        { "LatinLettersAreCaseSensitive", { "Abc" }, "abc", 67, -1, {} },
        { "MoreSimilarBeatsEarlier", { "abcdefghXX", "abcdefghiX" }, "abcdefghij", 80, 1,
                { 0, 1 } },
        // 6/12 and 4/8 are equally similar: the earlier row wins though its distance is larger.
        { "EqualScoresGoToTheEarlierRow", { "abcdefQRSTUV", "abcdWXYZ", "abcdWXYZZZ" }, "abcdefgh",
                50, 0, { 0, 1 } },
        { "LongKeyAtTheLimit", { long200ThirtyOneOff, long200ThirtyOff }, long200, 85, 1, { 1 } },
        // A cut character is two stray bytes, not one character of its own.
        { "StrayBytesCountOneEach", { "ab\xE4" }, "ab\xE4\xB8", 75, 0, { 0 } },
        { "StrayBytesDifferFromCharacters", { "\xE4\xB8" }, "中", 50, -1, {} },
        { "OverlongFormIsTwoStrayBytes", { "\xC0\xAF" }, "/", 50, -1, {} },
        { "NoCharacterBeginsWithF8", { "\xF8\x90\x80\x80" }, "\xF0\x90\x80\x80", 50, -1, {} },
        // Taken as characters, the two would differ in all of one: 0.
        { "SurrogatesAreStrayBytes", { "\xED\xA0\x80" }, "\xED\xA0\x81", 66, 0, { 0 } },
    };
    for (const EdgeCase &edge : cases) {
        SCOPED_TRACE(edge.name);
        const SimilarityIndex index(viewsOf(edge.source));
        const auto best = index.mostSimilar(edge.key, edge.threshold);
        EXPECT_EQ(best ? best->row : -1, edge.mostSimilarRow);
        std::vector<int> rows;
        for (const SimilarRow &row : index.allSimilar(edge.key, edge.threshold))
            rows.push_back(row.row);
        EXPECT_EQ(rows, edge.similarRows);
        // Running the reference on the same case also holds it to the handwritten answer, so a
        // mistake shared by index and reference would still show.
        expectSameAsPlain(index, edge.source, edge.key, edge.threshold);
    }
}

TEST(SimilarityIndex, ScoresAreExactFractions)
{
    const std::vector<std::string> source { "北京华为科技有限公司", "北京华为科技公司" };
    const SimilarityIndex index(viewsOf(source));
    // The second name lacks two of ten characters, which sits exactly on the limit: 200 <= 20 *
    // 10.
    const auto rows = index.allSimilar("北京华为科技有限公司", 80);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].similarity(), 1.0);
    EXPECT_EQ(rows[1].distance, 2);
    EXPECT_EQ(rows[1].length, 10);
    // 0.8 has no exact binary form, so this comparison allows a few units of rounding, while 1.0
    // above is compared exactly.
    EXPECT_DOUBLE_EQ(rows[1].similarity(), 0.8);
}

// Tables built to be expensive: one key on every row, many empty rows, keys as long as a cell
// may be. The answers still follow the definition.
TEST(SimilarityIndex, HostileTablesStayExact)
{
    std::vector<std::string> source(60'000, "上海浦东发展银行");
    source.resize(120'000);   // as many empty keys
    // The halved count is rounded down to 16383 pairs, and the extra character brings the key to
    // 32767 characters.
    const std::string huge = repeated("中华", 32'767 / 2) + "中";
    std::string hugeTypo = huge;
    // Character 16,000 begins at three times that offset in bytes, so exactly one whole character
    // is exchanged.
    hugeTypo.replace(3 * 16'000, 3, "国");
    source.push_back(huge);
    source.push_back(hugeTypo);
    const SimilarityIndex index(viewsOf(source));

    // Rows 60,000 to 119,999 are empty and must not appear, so the last match is row 59,999.
    const auto same = index.allSimilar("上海浦东发展银行", 85);
    ASSERT_EQ(same.size(), 60'000u);
    EXPECT_EQ(same.back().row, 59'999);
    const auto oneOfEight = index.mostSimilar("上海浦东发展銀行", 85);   // 0.875
    ASSERT_TRUE(oneOfEight.has_value());
    EXPECT_EQ(oneOfEight->row, 0);
    EXPECT_EQ(oneOfEight->distance, 1);
    // One difference in eight passes at 85, as 100 <= 15 * 8, but not at 88, where 12 * 8 is only
    // 96. The appended X below makes the length 9, and 12 * 9 = 108 lets it pass.
    EXPECT_FALSE(index.mostSimilar("上海浦东发展銀行", 88).has_value());
    EXPECT_EQ(index.allSimilar("上海浦东发展银行X", 88).size(), 60'000u);   // 8/9

    // The two long keys follow the 120,000 short and empty rows, so they are rows 120,000 and
    // 120,001. The query equals the second, hence distance 1 and then 0.
    const auto longOnes = index.allSimilar(hugeTypo, 99);
    ASSERT_EQ(longOnes.size(), 2u);
    EXPECT_EQ(longOnes[0].row, 120'000);
    EXPECT_EQ(longOnes[0].distance, 1);
    EXPECT_EQ(longOnes[1].distance, 0);
    EXPECT_TRUE(index.allSimilar("", 50).empty());
}

}   // namespace
}   // namespace veltrana

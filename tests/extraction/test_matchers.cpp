/*
 * Checks the text search and the key lookup of the extraction, on small hand-worked cases and
 * against slow, plain versions of the same work. The matcher tests build a SubstringMatcher from a
 * list of patterns and compare the ids it reports with the positions of those patterns. The
 * large-input tests build thousands of texts or rows and demand the same rows, in the same order,
 * as a simple loop gives. The key tests then look at what makes two keys equal or different:
 * length, spaces, zero bytes and the place where two parts are joined.
 */
#include "extraction/key_index.h"
#include "extraction/repeated_texts.h"
#include "extraction/result_procedures.h"
#include "extraction/row_scan.h"
#include "extraction/substring_matcher.h"
#include "support/table_builder.h"
#include "workspace/text_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <unordered_set>

namespace veltrana {
namespace {

// The set drops the order and any repetition of the reports, so the tests see which patterns were
// found, not how often.
std::set<int> patternsIn(const SubstringMatcher &matcher, std::string_view text)
{
    std::set<int> found;
    matcher.forEachPattern(text, [&](int id) { found.insert(id); });
    return found;
}

TEST(SubstringMatcher, FindsOverlappingAndNestedPatternsOnce)
{
    // A pattern's id is its position: the empty text at 4 is not reported, and the second "he" at
    // 5 comes back under id 0.
    const std::vector<std::string_view> patterns { "he", "she", "his", "hers", "", "he", "张三",
        "三" };
    const SubstringMatcher matcher(patterns, false);
    // "she" begins at byte 1, "he" and "hers" both at byte 2, so three matches overlap; "his" does
    // not occur.
    EXPECT_EQ(patternsIn(matcher, "ushers"), (std::set<int> { 0, 1, 3 }));
    EXPECT_EQ(patternsIn(matcher, "hehehe"), (std::set<int> { 0 }));
    EXPECT_EQ(patternsIn(matcher, "李张三"), (std::set<int> { 6, 7 }));
    EXPECT_EQ(patternsIn(matcher, ""), (std::set<int> {}));
    EXPECT_EQ(patternsIn(matcher, "HE"), (std::set<int> {}));
    EXPECT_TRUE(matcher.containsAny("this"));
    // 张 is only the beginning of pattern 6, and a begun pattern is no match.
    EXPECT_FALSE(matcher.containsAny("张"));
}

TEST(SubstringMatcher, FoldsOnlyLatinLetters)
{
    const std::vector<std::string_view> patterns { "ab", "Ä" };
    const SubstringMatcher matcher(patterns, true);
    EXPECT_TRUE(matcher.containsAny("XAB9"));
    EXPECT_TRUE(matcher.containsAny("xaB"));
    EXPECT_FALSE(matcher.containsAny("ä"));   // not a Latin letter of ASCII
    EXPECT_FALSE(matcher.containsAny("a b"));
}

// Long patterns are looked for through their first eight bytes, which may begin anywhere: inside
// a character, at the very start or end of the text, in either case.
TEST(SubstringMatcher, FindsPatternsWhereverTheyBegin)
{
    // Dropping the first byte leaves the last two of the three UTF-8 bytes of 张. Both strings are
    // named variables because the cases below hold only views of them.
    const std::string tail = std::string("张").substr(1);   // a pattern cut from inside a character
    const std::string tailThenMore = tail + "三";
    const struct
    {
        std::vector<std::string_view> patterns;
        bool foldCase;
        std::string_view text;
        bool found;
    } cases[] = {
        { { "ORDER-2024-0001" }, true, "no.order-2024-0001", true },
        { { "ORDER-2024-0001" }, false, "no.order-2024-0001", false },
        { { "ORDER-2024-0001" }, true, "ORDER-2024-000", false },
        { { "北京市朝阳区" }, false, "北京市朝阳区", true },
        { { "北京市朝阳区" }, false, "北京市朝阳", false },
        { { "北京市朝阳区", "朝阳" }, false, "天津市朝阳路", true },
        { { tail }, false, "李张三", true },
        { { tail, "市朝阳区" }, false, "北京市朝阳区", true },
        { { tailThenMore }, false, "张三", true },
    };
    // The order number without its last digit has the right first eight bytes and must still fail,
    // as must 北京市朝阳, so the rest of a pattern has to be compared too. The eight bytes that open
    // 北京市朝阳区 stop inside 市. Both ways of asking must give the same yes or no.
    for (const auto &test : cases) {
        const SubstringMatcher matcher(test.patterns, test.foldCase);
        EXPECT_EQ(matcher.containsAny(test.text), test.found) << test.text;
        EXPECT_EQ(!patternsIn(matcher, test.text).empty(), test.found) << test.text;
    }
}

// The automaton agrees with a plain find over many short random texts, also when only the root
// or the first few states have dense rows and the deeper ones follow their sparse edges.
TEST(SubstringMatcher, AgreesWithPlainSearch)
{
    // The fixed seed repeats the same texts on every run with the same standard library, so a
    // failure can be brought back.
    std::mt19937 random(3);
    // "a" and "A" differ only until they are folded, and the two Chinese characters bring patterns
    // of several bytes each.
    const std::string alphabet[] = { "a", "b", "A", "张", "三", "1" };
    auto text = [&](int most) {
        std::string out;
        const int length = std::uniform_int_distribution<int>(0, most)(random);
        for (int i = 0; i < length; ++i)
            out += alphabet[std::uniform_int_distribution<int>(0, 5)(random)];
        return out;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> owned;
        // With at most three characters from so small an alphabet, empty and repeated patterns
        // turn up often among the six.
        for (int i = 0; i < 6; ++i)
            owned.push_back(text(3));
        // These are views into owned, which must stay unchanged while a matcher built from them is
        // in use.
        const std::vector<std::string_view> patterns(owned.begin(), owned.end());
        for (const auto &[fold, dense] : { std::pair { false, SubstringMatcher::DenseTransitions },
                     std::pair { true, SubstringMatcher::DenseTransitions },
                     std::pair { false, std::size_t(0) }, std::pair { true, std::size_t(0) },
                     std::pair { true, std::size_t(20) } }) {
            const SubstringMatcher matcher(patterns, fold, dense);
            for (int probe = 0; probe < 20; ++probe) {
                const std::string haystack = text(8);
                // Only A to Z are moved, by 32; the bytes of a Chinese character lie outside that
                // range and stay as they are. Without folding the text comes back unchanged.
                auto lower = [&](std::string s) {
                    if (fold)
                        std::transform(s.begin(), s.end(), s.begin(),
                                [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
                    return s;
                };
                std::set<int> expected;
                for (std::size_t id = 0; id < owned.size(); ++id) {
                    // A plain find would see an empty pattern in every text, so it is left out
                    // here to agree with the matcher.
                    if (owned[id].empty()
                            || lower(haystack).find(lower(owned[id])) == std::string::npos)
                        continue;
                    const auto first
                            = std::find(owned.begin(), owned.end(), owned[id]) - owned.begin();
                    // Patterns equal after folding are reported under one of their ids.
                    (void)first;
                    expected.insert(static_cast<int>(id));
                }
                // Texts are compared instead of ids. If "A" is pattern 2 and "a" pattern 4,
                // folding makes them one text, and it does not matter which of the two ids the
                // matcher names.
                std::set<std::string> expectedTexts;
                for (int id : expected)
                    expectedTexts.insert(lower(owned[static_cast<std::size_t>(id)]));
                std::set<std::string> foundTexts;
                for (int id : patternsIn(matcher, haystack))
                    foundTexts.insert(lower(owned[static_cast<std::size_t>(id)]));
                EXPECT_EQ(foundTexts, expectedTexts) << haystack;
                EXPECT_EQ(matcher.containsAny(haystack), !expected.empty());
            }
        }
    }
}

// Large enough to be cut into many parts (and scanned on every core).
TEST(LargeInputs, RepeatsAndPassingRowsAgreeWithPlainLoops)
{
    std::mt19937 random(11);
    // The small counts try no text, one text and a handful; values drawn from 0 to count make
    // repeats common in the large ones.
    for (const int count : { 0, 1, 5, 3000, 200'000 }) {
        std::vector<Text> texts;
        texts.reserve(static_cast<std::size_t>(count));
        for (int position = 0; position < count; ++position) {
            const int value = std::uniform_int_distribution<int>(0, count)(random);
            // Short texts live in the handle, long ones in a block: the same number both ways.
            texts.emplace_back(position % 3 == 0 ? "A" + std::to_string(value)
                                                 : "长的编号" + std::to_string(value));
        }
        // Pointers are taken only once texts is full: growing it afterwards could move the texts
        // and leave these pointers, and the views kept in seen below, dangling.
        std::vector<const Text *> pointers;
        for (const Text &text : texts)
            pointers.push_back(&text);
        // Holds each position whose text already stood at an earlier one: B, A, B, B gives 2 and
        // 3, and the first B is not listed.
        std::vector<int> expected;
        std::unordered_set<std::string_view> seen;
        for (int position = 0; position < count; ++position)
            if (!seen.insert(texts[static_cast<std::size_t>(position)].view()).second)
                expected.push_back(position);
        EXPECT_EQ(laterRepeats(pointers), expected) << count;

        const auto passes = [&](int row) {
            return texts[static_cast<std::size_t>(row)].view().size() % 2 == 0;
        };
        std::vector<int> passing;
        // Beginning at row 2 tries a range that does not start at zero; for counts 0 and 1 its end
        // lies before its start, and no row may come back.
        for (int row = 2; row < count; ++row)
            if (passes(row))
                passing.push_back(row);
        int ticks = 0;
        EXPECT_EQ(rowsPassing(2, count, passes, [&] { ++ticks; }), passing) << count;
        // The callback must run at least once when there are rows to scan, as with count 5 and its
        // rows 2, 3 and 4, and not at all for an empty range.
        EXPECT_EQ(ticks > 0, count > 2);
    }
}

TEST(LargeInputs, KeyColumnStripsSpacesOfEveryRow)
{
    std::vector<std::vector<std::string>> rows;
    // Every seventh row, row 0 included, holds a plain space and a full-width one. Column 0 is
    // filler, so reading the wrong column would show.
    for (int row = 0; row < 70'000; ++row)
        rows.push_back({ "x",
                row % 7 == 0 ? "编 号\u3000" + std::to_string(row)
                             : "编号" + std::to_string(row) });
    const Table table = testing::tableFromRows(rows);
    const KeyColumn keys(table, 1);
    // An assertion, since the loop below asks keys for every row of the table.
    ASSERT_EQ(keys.rowCount(), table.rowCount());
    for (int row = 0; row < table.rowCount(); ++row)
        ASSERT_EQ(keys.key(row), stripSpaces(table.cellText(row, 1))) << row;
}

TEST(KeyIndex, ListsEveryRowOfAKeyInOrder)
{
    const std::vector<std::string_view> keys { "A", "", "B", "A", "", "A" };
    const KeyIndex index(keys);
    // "A" stands at 0, 3 and 5, and the rows must come in that order. The empty text is a key like
    // the others, and an unknown key or an empty index answers -1.
    EXPECT_EQ(std::vector<int>(index.rows("A").begin(), index.rows("A").end()),
            (std::vector<int> { 0, 3, 5 }));
    EXPECT_EQ(index.firstRow(""), 1);
    EXPECT_EQ(index.firstRow("B"), 2);
    EXPECT_EQ(index.firstRow("C"), -1);
    EXPECT_EQ(KeyIndex().firstRow("A"), -1);
}

// Keys are told apart by their first eight bytes and length first: keys that agree there must
// still be told apart, and equal ones found.
TEST(KeyIndex, TellsApartKeysThatShareTheirHead)
{
    // The two long keys have the same length and differ only in their last byte, so nothing short
    // of a full comparison separates them.
    const std::string longA(300, 'a');
    const std::string longB = std::string(299, 'a') + "b";
    // The explicit length keeps the zero byte; read as a C string this would be plain "A".
    const std::string withZero("A\0", 2);
    const std::vector<std::string> owned { "12345678", "123456789", "123456780", "A", withZero, "",
        longA, longB, "身份证号码11010519", "身份证号码11010518" };
    const std::vector<std::string_view> keys(owned.begin(), owned.end());
    const KeyIndex index(keys);
    for (std::size_t row = 0; row < owned.size(); ++row)
        EXPECT_EQ(index.firstRow(owned[row]), static_cast<int>(row)) << row;
    // Each of these but "B" is a stored key with a character too few or too many.
    for (const std::string_view missing : { "1234567", "1234567890", "B", "身份证号码1101051" })
        EXPECT_EQ(index.firstRow(missing), -1) << missing;
    EXPECT_EQ(index.firstRow(std::string(299, 'a') + "c"), -1);
}

TEST(CompositeKeys, DifferentSplitsNeverCollide)
{
    // Joined without a mark both pairs would read "abc", and the pairs below "x", so the composed
    // key has to tell where the first part ends.
    EXPECT_NE(CompositeKeys::compose("ab", "c"), CompositeKeys::compose("a", "bc"));
    EXPECT_NE(CompositeKeys::compose("", "x"), CompositeKeys::compose("x", ""));
}

TEST(StrippedEquality, SpacesOfBothWidthsAreIgnored)
{
    EXPECT_TRUE(strippedEquals("编 号", "编号"));
    EXPECT_TRUE(strippedEquals("\u3000编号 ", "编号"));
    // A tab is not among the spaces that are ignored. A text of spaces alone equals the empty
    // text, and 编号 does not equal the longer 编号码 that begins with it.
    EXPECT_FALSE(strippedEquals("编\t号", "编号"));
    EXPECT_TRUE(strippedEquals("  ", ""));
    EXPECT_FALSE(strippedEquals("编号", "编号码"));
}

}   // namespace
}   // namespace veltrana

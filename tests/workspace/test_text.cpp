/*
 * Checks the text value type and the free functions that work on UTF-8 text: stripping and
 * trimming spaces, comparing and measuring in a legacy Chinese encoding, reading leading numbers,
 * cutting lines and repairing broken sequences. Most tests run a table of inputs with expected
 * results, and several check two related functions against the same row so that they can't drift
 * apart.
 */
#include "workspace/text.h"
#include "workspace/text_rules.h"
#include "workspace/utf8.h"

#include <gtest/gtest.h>

using namespace veltrana;

// A copy must point at the same characters as its source exactly when the text is longer than
// InlineCapacity. The empty text is left out of that pointer check. "a\0b" is built with an
// explicit length, because otherwise it would end at the NUL.
TEST(Text, KeepsShortAndLongTextsAndSharesLongOnes)
{
    for (std::string value :
            { std::string(), std::string("a"), std::string("1234567"), std::string("12345678"),
                    std::string("张三丰"), std::string(1000, 'x'), std::string("a\0b", 3) }) {
        SCOPED_TRACE(value);
        const Text text(value);
        EXPECT_EQ(text.view(), value);
        const Text copy = text;
        EXPECT_EQ(copy.view(), value);
        if (!value.empty()) {
            EXPECT_EQ(
                    copy.view().data() == text.view().data(), value.size() > Text::InlineCapacity);
        }
    }
}

TEST(Text, SurvivesCopiesMovesAndSelfAssignment)
{
    Text a(std::string(50, 'q'));
    Text b = a;
    Text c = std::move(a);
    // At this point b and c hold the same fifty characters. Assigning b to itself and then giving
    // c another text must both leave b's characters intact.
    b = b;
    c = Text("short");
    EXPECT_EQ(b.view(), std::string(50, 'q'));
    EXPECT_EQ(c.view(), "short");
    EXPECT_TRUE(a.empty());   // NOLINT: moved-from texts are empty
}

struct StripCase
{
    const char *name;
    std::string input;
    std::string expected;
};

class StripSpacesTest : public ::testing::TestWithParam<StripCase>
{
};

TEST_P(StripSpacesTest, RemovesOnlyAsciiAndIdeographicSpaces)
{
    EXPECT_EQ(stripSpaces(GetParam().input), GetParam().expected);
    // The blank check must agree with the stripped result: true for "Empty" and "OnlySpaces",
    // false for the rest.
    EXPECT_EQ(isBlankAfterStripping(GetParam().input), GetParam().expected.empty());
}

// The last argument turns each case name into a test name, so names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Text, StripSpacesTest,
        ::testing::Values(StripCase { "AsciiSpace", "a b", "ab" },
                StripCase { "IdeographicSpace", "甲\u3000乙", "甲乙" },
                StripCase { "TabAndLineBreakStay", "a\tb\r\n", "a\tb\r\n" },
                StripCase { "OnlySpaces", " \u3000 ", "" },
                StripCase { "NoBreakSpaceStays", "a\u00a0b", "a\u00a0b" },
                StripCase { "Empty", "", "" }),
        [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(TextRules, ComparesInLegacyChineseOrder)
{
    // In the legacy code page 阿 (B0A2) < 张 (D5C5) < 赵 (D5D4), while their Unicode order is
    // 张 (5F20) < 赵 (8D75) < 阿 (963F).
    EXPECT_LT(compareGb18030("阿", "张"), 0);
    EXPECT_LT(compareGb18030("张", "赵"), 0);
    EXPECT_LT(compareGb18030("Z", "阿"), 0);
    EXPECT_LT(compareGb18030("", "a"), 0);
    EXPECT_LT(compareGb18030("张", "张三"), 0);
    EXPECT_EQ(compareGb18030("张三", "张三"), 0);
    // The first differing byte decides, so the longer text with a Chinese character after its "a"
    // still sorts first.
    EXPECT_GT(compareGb18030("b", "a张"), 0);
    EXPECT_EQ(toGb18030("阿"), "\xB0\xA2");
    EXPECT_EQ(toGb18030("a张"), "a\xD5\xC5");
}

TEST(TextRules, CountsLegacyBytesAndReadsFullWidthNumbers)
{
    // One byte for each ASCII letter and two for each Chinese character: 1 + 1 + 2 + 2 = 6, where
    // UTF-8 would take 8.
    EXPECT_EQ(legacyByteLength("ab张三"), 6u);
    EXPECT_EQ(leadingNumberOfText("１２３abc"), 123);
    EXPECT_EQ(leadingNumberOfText("－５"), -5);
    // No leading number gives 0, the same result as for an empty text, so callers can't tell
    // either from a real zero.
    EXPECT_EQ(leadingNumberOfText("x1"), 0);
    EXPECT_EQ(leadingNumberOfText(""), 0);
    EXPECT_EQ(leadingNumberOfText("12.5kg"), 12.5);
}

TEST(TextRules, TrimsWhiteSpaceAtBothEndsOnly)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        { "  a b \t\r\n", "a b" },
        { "\v\fx\f", "x" },
        { "\u3000甲\u3000", "\u3000甲\u3000" },   // the full-width space is text here
        { " \t\r\n ", "" },
        { "", "" },
    };
    for (const auto &[text, trimmed] : cases)
        EXPECT_EQ(trimWhiteSpace(text), trimmed) << text;
}

TEST(TextRules, CutsLinesAtLfCrLfOrCr)
{
    const std::pair<std::string_view, std::vector<std::string_view>> cases[] = {
        { "a\nb\r\nc\rd", { "a", "b", "c", "d" } },
        { "a\n", { "a" } },           // a final empty piece is no line
        { "\r\n\r\n", { "", "" } },   // CR LF is one line end
        { "\n\r", { "", "" } },       // LF then CR is two
        { "", {} },
    };
    for (const auto &[text, lines] : cases) {
        std::vector<std::string_view> found;
        // The loop has no step of its own: nextLine moves pos forward and returns an empty result
        // once no line is left.
        for (std::size_t pos = 0; const auto line = nextLine(text, pos);)
            found.push_back(*line);
        EXPECT_EQ(found, lines) << text;
        // Counting must follow the same rules as cutting, so "a\n" is one line for both.
        EXPECT_EQ(countLines(text), static_cast<long long>(lines.size())) << text;
    }
}

// A sequence that starts correctly but is cut short is replaced as a whole, so E4 BA gives one
// replacement. Where the second byte is not allowed after the first, each byte is replaced on its
// own, so ED A0 80 gives three.
TEST(Utf8, EachBrokenSequenceBecomesOneReplacementCharacter)
{
    const std::string_view R = "\uFFFD";
    // Some literals are split before a "b" because a hex escape takes in every hex digit that
    // follows it.
    const std::pair<std::string, std::string> cases[] = {
        { "人员 abc", "人员 abc" },                   // valid text is kept
        { "\U0001F600", "\U0001F600" },               // four bytes, the top plane
        { "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF" },   // U+10FFFF
        { "a\xFF"
          "b",
                "a" + std::string(R) + "b" },   // a byte that never starts one
        { "a\x80\x80"
          "b",
                "a" + std::string(R) + std::string(R) + "b" },   // stray continuation bytes
        { "\xE4\xBA", std::string(R) },                          // cut at the end
        { "\xE4\xBAx", std::string(R) + "x" },                   // cut before another char
        { "\xC0\xAF", std::string(R) + std::string(R) },         // overlong '/'
        { "\xE0\x80\xAF", std::string(R) + std::string(R) + std::string(R) },   // overlong
        { "\xED\xA0\x80", std::string(R) + std::string(R) + std::string(R) },   // a surrogate
        { "\xF4\x90\x80\x80", std::string(R) + std::string(R) + std::string(R) + std::string(R) },
        { "\xF0\x9F\x98", std::string(R) },                   // emoji cut short
        { std::string("a\0b", 3), std::string("a\0b", 3) },   // NUL is a character
        // Past a run of ASCII and of Chinese text, each broken form is still seen.
        { "abcdefghijk\xFF", "abcdefghijk" + std::string(R) },
        { "abcdefgh人员名单\xED\xA0\x80",
                "abcdefgh人员名单" + std::string(R) + std::string(R) + std::string(R) },
        { "人员名单abcdefgh\xE4\xBA", "人员名单abcdefgh" + std::string(R) },
        { "人员名单\xE4\xBA\xE4\xBA\xBA", "人员名单" + std::string(R) + "人" },
    };
    for (const auto &[text, valid] : cases) {
        // Printed in escaped form, since the inputs hold broken bytes and a NUL.
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(validUtf8(text), valid);
        // A text counts as valid exactly when the repair leaves it unchanged.
        EXPECT_EQ(isValidUtf8(text), text == valid);
    }
}

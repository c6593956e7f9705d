/*
 * Checks how operators and conjunctions translate to their label texts and back, and which
 * extraction mode a condition leads to. Reading a text gives an optional, which is empty unless
 * the text is exactly a label. The mode table covers the sixteen combinations of operator 1,
 * second key and all-equal box, each tried with 等同 and with 包含 as operator 2.
 */
#include "extraction/condition_model.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

struct OperatorCase
{
    MatchOperator op;
    const char *text;
    bool negated;
};

TEST(ConditionModel, OperatorsReadAsTheirLabelTexts)
{
    const OperatorCase cases[] = {
        { MatchOperator::Equals, "等同", false },
        { MatchOperator::Contains, "包含", false },
        { MatchOperator::NotEquals, "不等", true },
        { MatchOperator::NotContains, "不含", true },
    };
    for (const OperatorCase &entry : cases) {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(operatorText(entry.op), entry.text);
        // The comparison with the optional also fails when it is empty, so no separate has_value
        // check is needed.
        EXPECT_EQ(operatorFromText(entry.text), entry.op);
        EXPECT_EQ(isNegated(entry.op), entry.negated);
    }
    EXPECT_EQ(conjunctionText(Conjunction::And), "and");
    EXPECT_EQ(conjunctionText(Conjunction::Or), "or");
    EXPECT_EQ(conjunctionFromText("and"), Conjunction::And);
    EXPECT_EQ(conjunctionFromText("or"), Conjunction::Or);
}

TEST(ConditionModel, OtherTextsStandForNothing)
{
    // The match is exact: spaces before, after or inside a label are not trimmed away. "and" is a
    // valid text, but only for a conjunction, and each reader must reject the labels of the other.
    for (const char *text : { "", "大于", "等同 ", " 包含", "不 含", "and", "AND" })
        EXPECT_FALSE(operatorFromText(text).has_value()) << text;
    // Case counts as well: "and" is read, "And" is not.
    for (const char *text : { "", "And", "OR", "and ", "且", "等同" })
        EXPECT_FALSE(conjunctionFromText(text).has_value()) << text;
}

// Operator 1, whether a second key header is given and whether `选择框所有` is checked decide
// the mode; operator 2 only splits the two-condition modes.
struct ModeCase
{
    MatchOperator first;
    bool secondKey;
    bool allEqual;
    // The mode expected when operator 2 is 等同; the next field is for 包含. They differ in one row
    // only: 等同 with a second key and the box unchecked gives FirstPairMatch here and
    // AllPairMatches there.
    ExtractionMode withSecondEquals;
    ExtractionMode withSecondContains;
};

TEST(ConditionModel, ModeFollowsTheCondition)
{
    using enum ExtractionMode;
    using Op = MatchOperator;
    // The box matters only under 等同: without a second key it turns FirstEqualRow into
    // AllEqualRows. 包含 looks only at the second key, and 不等 and 不含 give NonMatchingRows whatever
    // the other inputs are.
    const ModeCase cases[] = {
        { Op::Equals, false, false, FirstEqualRow, FirstEqualRow },
        { Op::Equals, false, true, AllEqualRows, AllEqualRows },
        { Op::Equals, true, false, FirstPairMatch, AllPairMatches },
        { Op::Equals, true, true, AllPairMatches, AllPairMatches },
        { Op::Contains, false, false, ContainingRows, ContainingRows },
        { Op::Contains, false, true, ContainingRows, ContainingRows },
        { Op::Contains, true, false, AllPairMatches, AllPairMatches },
        { Op::Contains, true, true, AllPairMatches, AllPairMatches },
        { Op::NotEquals, false, false, NonMatchingRows, NonMatchingRows },
        { Op::NotEquals, false, true, NonMatchingRows, NonMatchingRows },
        { Op::NotEquals, true, false, NonMatchingRows, NonMatchingRows },
        { Op::NotEquals, true, true, NonMatchingRows, NonMatchingRows },
        { Op::NotContains, false, false, NonMatchingRows, NonMatchingRows },
        { Op::NotContains, false, true, NonMatchingRows, NonMatchingRows },
        { Op::NotContains, true, false, NonMatchingRows, NonMatchingRows },
        { Op::NotContains, true, true, NonMatchingRows, NonMatchingRows },
    };
    for (const ModeCase &entry : cases) {
        SCOPED_TRACE(::testing::Message() << operatorText(entry.first) << " second key "
                                          << entry.secondKey << " all " << entry.allEqual);
        // Operator 2 is passed even when there is no second key, and the rows without one expect
        // the same mode for both of its values.
        EXPECT_EQ(chooseExtractionMode(
                          entry.first, MatchOperator::Equals, entry.secondKey, entry.allEqual),
                entry.withSecondEquals);
        EXPECT_EQ(chooseExtractionMode(
                          entry.first, MatchOperator::Contains, entry.secondKey, entry.allEqual),
                entry.withSecondContains);
    }
}

}   // namespace
}   // namespace veltrana

/*
 * Checks how single command line options for the match condition are turned into operators, a
 * conjunction or a similarity threshold. The helper take passes one option and its value to
 * takeConditionArgument and returns the filled condition with the problem text. Accepted values
 * must leave that text empty and set only their own field, while refused ones must give the exact
 * message. The cases sit in tables, so a new spelling needs just one more row.
 */
#include "cli/condition_arguments.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

struct Taken
{
    ConditionArguments condition;
    std::string problem;
};

Taken take(const std::string &option, const std::string &value)
{
    const std::vector<std::string> args { option, value };
    Taken taken;
    std::size_t index = 0;
    // True is expected for bad values as well: it says the option was recognised, while problem
    // tells whether its value was usable.
    EXPECT_TRUE(takeConditionArgument(args, index, taken.condition, taken.problem));
    // The index must end on the value, at 1, and not one past it.
    EXPECT_EQ(index, 1u);
    return taken;
}

struct AcceptedCase
{
    const char *option;
    const char *value;
    // An empty optional in a row means the field must stay unset, so each case also proves that
    // the option leaves the other fields alone.
    std::optional<MatchOperator> op1;
    std::optional<MatchOperator> op2;
    std::optional<Conjunction> conjunction;
};

TEST(ConditionArguments, OperatorsAndConjunctionsAreTakenByTheirLabelTexts)
{
    const AcceptedCase cases[] = {
        { "--op1", "等同", MatchOperator::Equals, {}, {} },
        { "--op1", "包含", MatchOperator::Contains, {}, {} },
        { "--op1", "不含", MatchOperator::NotContains, {}, {} },
        { "--op1", "不等", MatchOperator::NotEquals, {}, {} },
        { "--op2", "等同", {}, MatchOperator::Equals, {} },
        { "--op2", "包含", {}, MatchOperator::Contains, {} },
        { "--conj", "and", {}, {}, Conjunction::And },
        { "--conj", "or", {}, {}, Conjunction::Or },
    };
    for (const AcceptedCase &entry : cases) {
        SCOPED_TRACE(std::string(entry.option) + " " + entry.value);
        const Taken taken = take(entry.option, entry.value);
        EXPECT_EQ(taken.problem, "");
        EXPECT_EQ(taken.condition.op1, entry.op1);
        EXPECT_EQ(taken.condition.op2, entry.op2);
        EXPECT_EQ(taken.condition.conjunction, entry.conjunction);
    }
}

TEST(ConditionArguments, OtherValuesAreCommandLineProblems)
{
    // --op2 takes only two of the four operators, so 不含 and 不等 are refused there although --op1
    // accepts them. The conjunction is case-sensitive: and passes, AND does not.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        { { "--op1", "大于" }, "--op1 needs 等同, 包含, 不含 or 不等, not \"大于\"" },
        { { "--op1", "and" }, "--op1 needs 等同, 包含, 不含 or 不等, not \"and\"" },
        { { "--op2", "不含" }, "--op2 needs 等同 or 包含, not \"不含\"" },
        { { "--op2", "不等" }, "--op2 needs 等同 or 包含, not \"不等\"" },
        { { "--op2", "" }, "--op2 needs 等同 or 包含, not \"\"" },
        { { "--conj", "AND" }, "--conj needs and or or, not \"AND\"" },
        { { "--conj", "等同" }, "--conj needs and or or, not \"等同\"" },
    };
    for (const auto &[args, expected] : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        EXPECT_EQ(take(args[0], args[1]).problem, expected);
    }
}

// --similar takes a threshold of two decimals at most from 0.50 to 0.99, in hundredths.
TEST(ConditionArguments, SimilarTakesAThresholdFromHalfTo099)
{
    // One decimal counts as tenths: 0.5 and 0.50 both give 50.
    const std::pair<const char *, int> accepted[] = { { "0.85", 85 }, { "0.5", 50 }, { "0.50", 50 },
        { "0.99", 99 }, { "0.70", 70 }, { "0.7", 70 } };
    for (const auto &[text, percent] : accepted) {
        SCOPED_TRACE(text);
        const Taken taken = take("--similar", text);
        EXPECT_EQ(taken.problem, "");
        EXPECT_EQ(taken.condition.comparison.similarPercent, percent);
    }
    // Besides values out of range, these cover a third decimal, a missing or doubled leading
    // digit, a comma, a sign, surrounding spaces and trailing characters.
    const char *refused[] = { "0.49", "1.00", "1", "0.855", "85", ".85", "0.8x", "", "0,85",
        "-0.85", "0.", "00.85", " 0.85", "0.85 " };
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        const Taken taken = take("--similar", text);
        EXPECT_EQ(taken.problem,
                "--similar needs a threshold from 0.50 to 0.99, not \"" + std::string(text) + "\"");
        // A refused threshold must leave the value at 0 and not half set.
        EXPECT_EQ(taken.condition.comparison.similarPercent, 0);
    }
}

}   // namespace
}   // namespace veltrana

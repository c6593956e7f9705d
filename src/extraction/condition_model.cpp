/*
 * Translates operators and conjunctions to label texts and back, and picks the extraction mode for
 * a condition. Both directions search the same constant tables, so a text and its value cannot
 * drift apart. Nothing here keeps state; results depend on the arguments alone.
 */
#include "extraction/condition_model.h"

#include "extraction/extraction_texts.h"

#include <array>
#include <utility>

namespace veltrana {

namespace {

// A new operator needs a row here, or operatorText returns an empty view for it and
// operatorFromText never yields it.
constexpr std::array<std::pair<MatchOperator, std::string_view>, 4> OperatorTexts { {
        { MatchOperator::Equals, texts::OpEquals },
        { MatchOperator::Contains, texts::OpContains },
        { MatchOperator::NotEquals, texts::OpNotEquals },
        { MatchOperator::NotContains, texts::OpNotContains },
} };

constexpr std::array<std::pair<Conjunction, std::string_view>, 2> ConjunctionTexts { {
        { Conjunction::And, texts::ConjAnd },
        { Conjunction::Or, texts::ConjOr },
} };

template <typename Value, std::size_t Count>
std::string_view textOf(
        const std::array<std::pair<Value, std::string_view>, Count> &texts, Value value)
{
    for (const auto &[candidate, text] : texts)
        if (candidate == value)
            return text;
    return {};
}

// The text must match exactly; a label with an extra space gives nullopt.
template <typename Value, std::size_t Count>
std::optional<Value> valueOf(
        const std::array<std::pair<Value, std::string_view>, Count> &texts, std::string_view text)
{
    for (const auto &[value, candidate] : texts)
        if (candidate == text)
            return value;
    return std::nullopt;
}

}   // namespace

std::string_view operatorText(MatchOperator op)
{
    return textOf(OperatorTexts, op);
}

std::string_view conjunctionText(Conjunction conjunction)
{
    return textOf(ConjunctionTexts, conjunction);
}

std::optional<MatchOperator> operatorFromText(std::string_view text)
{
    return valueOf(OperatorTexts, text);
}

std::optional<Conjunction> conjunctionFromText(std::string_view text)
{
    return valueOf(ConjunctionTexts, text);
}

bool isNegated(MatchOperator op)
{
    return op == MatchOperator::NotEquals || op == MatchOperator::NotContains;
}

// The order of the tests decides. A negated first operator wins over everything else, and the
// second operator counts only when a second key is given. Equals with Equals and an unticked box
// gives FirstPairMatch; ticking the box, or Contains on either side, gives AllPairMatches.
ExtractionMode chooseExtractionMode(
        MatchOperator first, MatchOperator second, bool secondKeyGiven, bool allEqualChecked)
{
    if (isNegated(first))
        return ExtractionMode::NonMatchingRows;
    if (secondKeyGiven) {
        const bool bothEqual = first == MatchOperator::Equals && second == MatchOperator::Equals;
        return bothEqual && !allEqualChecked ? ExtractionMode::FirstPairMatch
                                             : ExtractionMode::AllPairMatches;
    }
    // The box has no say for a single Contains; it only separates the two Equals modes below.
    if (first == MatchOperator::Contains)
        return ExtractionMode::ContainingRows;
    return allEqualChecked ? ExtractionMode::AllEqualRows : ExtractionMode::FirstEqualRow;
}

}   // namespace veltrana

#pragma once

#include "workspace/workspace.h"

#include <optional>
#include <string_view>

namespace veltrana {

// What the condition labels say: "等同", "包含", "不等", "不含" and "and", "or".
std::string_view operatorText(MatchOperator op);
std::string_view conjunctionText(Conjunction conjunction);
// The value a label text stands for; none for any other text.
std::optional<MatchOperator> operatorFromText(std::string_view text);
std::optional<Conjunction> conjunctionFromText(std::string_view text);

// 不等 and 不含: the run keeps the source rows that match none of the lookup values.
bool isNegated(MatchOperator op);

// The way a run fills its result tables.
enum class ExtractionMode {
    FirstEqualRow,     // each lookup value answered in its own row by the first equal key, or red
    AllEqualRows,      // every row whose key equals a lookup value
    ContainingRows,    // every row whose key contains a lookup value, each row once
    FirstPairMatch,    // two key columns, each value pair answered by its first match
    AllPairMatches,    // two key columns, every row that satisfies the pair
    NonMatchingRows,   // every row whose key matches no lookup value
};

// The mode for the first and second operator, whether a second key header is given (non-empty
// after stripping spaces) and whether `选择框所有` is checked.
ExtractionMode chooseExtractionMode(
        MatchOperator first, MatchOperator second, bool secondKeyGiven, bool allEqualChecked);

}   // namespace veltrana

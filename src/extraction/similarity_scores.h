#pragma once

#include "extraction/similarity_index.h"
#include "workspace/table.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

inline constexpr std::string_view SimilarityTitle = "相似度";

// The score 1 − distance / length in hundredths, rounded half up in integers, so that a row at or
// above a threshold never shows less than the threshold.
int similarityHundredths(int distance, int length);
// "0.86", "1.00".
std::string similarityScoreText(int distance, int length);

// The score of each result row of a 相似匹配 run, by result row; rows without a match have none.
class SimilarityScores
{
public:
    void set(int resultRow, const SimilarRow &match);
    // Appends the column "相似度" at the end, each matched row's score in it.
    void appendColumn(Table &result, const std::function<void()> &breathe = {}) const;

private:
    std::vector<SimilarRow> m_byRow;   // length 0: no match
};

}   // namespace veltrana

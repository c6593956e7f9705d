/*
 * Turns a match's distance and length into a two-decimal score in integer arithmetic, keeps the
 * matches by result row, and writes their scores into a new last column of the table.
 */
#include "extraction/similarity_scores.h"

#include <algorithm>
#include <cstdint>

namespace veltrana {

int similarityHundredths(int distance, int length)
{
    if (length <= 0)
        return 0;
    const std::int64_t kept = static_cast<std::int64_t>(length) - distance;
    // Adding length before dividing by twice the length rounds half up: distance 1 of length 7
    // gives (1200 + 7) / 14 = 86.
    return static_cast<int>((200 * kept + length) / (2 * static_cast<std::int64_t>(length)));
}

std::string similarityScoreText(int distance, int length)
{
    const int hundredths = similarityHundredths(distance, length);
    std::string text = std::to_string(hundredths / 100) + ".";
    text += static_cast<char>('0' + hundredths / 10 % 10);
    text += static_cast<char>('0' + hundredths % 10);
    return text;
}

void SimilarityScores::set(int resultRow, const SimilarRow &match)
{
    if (resultRow < 0)
        return;
    const auto at = static_cast<std::size_t>(resultRow);
    // Rows passed over by the resize keep length 0, which appendColumn leaves blank.
    if (at >= m_byRow.size())
        m_byRow.resize(at + 1);
    m_byRow[at] = match;
}

void SimilarityScores::appendColumn(Table &result, const std::function<void()> &breathe) const
{
    result.insertColumn(SimilarityTitle);
    const int column = result.columnCount() - 1;
    const int rows = std::min(result.rowCount(), static_cast<int>(m_byRow.size()));
    // Starts at 1, so a match set for row 0 is never written.
    for (int row = 1; row < rows; ++row) {
        const SimilarRow &match = m_byRow[static_cast<std::size_t>(row)];
        if (match.length > 0)
            result.setCell(row, column, Text(similarityScoreText(match.distance, match.length)));
        if (breathe)
            breathe();
    }
}

}   // namespace veltrana

#pragma once

#include "extraction/extraction_texts.h"
#include "extraction/mode_steps.h"
#include "extraction/run_context.h"
#include "extraction/similarity_scores.h"

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltrana {

// Collects the rows a plain-list mode extracts, in order, group by group (one group is what one
// lookup value found in one source table), then writes them into rows 1.. of the result table.
// The rows of a group of two or more are highlighted blue on cyan.
class ListFiller
{
public:
    enum class Growth {
        ResizeToRows,   // the table ends with the header and the extracted rows
        AppendRows,     // every extracted row appends one row to the table
    };
    ListFiller(Table &result, Growth growth) : m_result(result), m_growth(growth) { }

    void addGroup(const Table &source, std::span<const int> rows)
    {
        if (!rows.empty())
            m_groups.push_back({ &source, rows });
    }
    void addGroup(const Table &source, std::vector<int> rows)
    {
        if (rows.empty())
            return;
        m_owned.push_back(std::move(rows));
        m_groups.push_back({ &source, m_owned.back() });
    }
    // Writes the rows; returns how many.
    long long fill(RunContext &context)
    {
        long long total = 0;
        for (const Group &group : m_groups)
            total += static_cast<long long>(group.rows.size());
        if (total == 0)
            return 0;
        const int target = m_growth == Growth::ResizeToRows
                ? static_cast<int>(total) + 1
                : m_result.rowCount() + static_cast<int>(total);
        m_result.setRowCount(target);
        const int lastColumn = m_result.columnCount() - 1;
        int row = 1;
        for (const Group &group : m_groups) {
            const int first = row;
            for (const int sourceRow : group.rows) {
                // What was found is written whole even after a stop.
                context.tick(texts::StatusSearching);
                m_result.copyRowTexts(*group.source, sourceRow, row++);
            }
            if (group.rows.size() >= 2)
                m_result.setRangeFormat(first, 0, row - 1, lastColumn, HighlightFormat);
        }
        return total;
    }

private:
    struct Group
    {
        const Table *source;
        std::span<const int> rows;
    };
    Table &m_result;
    Growth m_growth;
    std::vector<Group> m_groups;
    std::deque<std::vector<int>> m_owned;
};

// With 相似匹配, the similar rows one lookup found in each visited table, as groups of the list,
// and their scores by the result rows they will take from nextRow on.
inline void addSimilarGroups(ListFiller &filler, const std::vector<SourceVisit> &sources,
        const std::vector<std::vector<SimilarRow>> &found, SimilarityScores &scores, int &nextRow)
{
    for (std::size_t visit = 0; visit < found.size(); ++visit) {
        std::vector<int> rows;
        for (const SimilarRow &match : found[visit]) {
            rows.push_back(match.row);
            scores.set(nextRow++, match);
        }
        filler.addGroup(*sources[visit].table, std::move(rows));
    }
}

// The visits of the plain-list modes: every value visits every participating source table, so
// a table without a key header stops the run while the first value is searched.
struct ListVisits
{
    std::vector<SourceVisit> sources;   // those with the headers
    bool missingHeader = false;
};

ListVisits listVisits(RunContext &context, bool twoKeys);

// Writes the collected rows of a mode that extracts every match, then trims the result, fits it
// and numbers its rows; the status line gets the run's total, or "nothing found". scores, when
// given (相似匹配), become the column "相似度" in front of the row numbers.
void finishAllMatches(RunContext &context, Table &result, ListFiller &filler,
        const SimilarityScores *scores = nullptr);

// Sets the column count, copies the header row as the visits would and, when a source table
// lacks a header, stops the run. Returns the number of values searched: all of them, or only the
// first when a header is missing.
std::size_t searchedValues(
        RunContext &context, const ListVisits &visits, std::size_t valueCount, Table &result);

}   // namespace veltrana

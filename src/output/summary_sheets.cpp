/*
 * Turns a run summary into tables for the workbook writer. Rows of text are gathered first and
 * sheetTable then makes each set into a table, since the width is known only once all rows are
 * there. The second sheet is built only when at least one query table lists its unmatched rows.
 */
#include "output/summary_sheets.h"

#include <algorithm>

namespace veltrana {

namespace {

Table sheetTable(std::vector<std::vector<Text>> rows)
{
    // The widest row sets the width, so rows of 3 and 5 cells give 5 columns; it is at least 1
    // even without rows.
    std::size_t columns = 1;
    for (const auto &row : rows)
        columns = std::max(columns, row.size());
    Table table(TableRole::Result);
    table.setColumnCount(static_cast<int>(columns));
    // Drops whatever rows a new table starts with, so that the first appended row is row 0.
    table.deleteRows(0, table.rowCount());
    table.reserveRows(static_cast<int>(rows.size()));
    for (auto &row : rows)
        table.appendRow(std::move(row));
    return table;
}

Text number(long long value)
{
    return Text(std::to_string(value));
}

}   // namespace

std::vector<SummarySheet> summarySheets(const RunSummary &summary)
{
    std::vector<SummarySheet> sheets;
    std::vector<std::vector<Text>> lines;
    lines.emplace_back(std::begin(SummaryTexts::Columns), std::end(SummaryTexts::Columns));
    bool anyListed = false;
    for (const QueryTableSummary &table : summary.tables) {
        // The last cell stays empty when unmatched rows are not listed, which keeps "not listed"
        // apart from a count of 0.
        lines.push_back({ Text(table.caption), number(table.queryKeys), number(table.found),
                number(table.notFound), number(table.foundMoreThanOnce),
                table.unmatchedListed ? number(table.unmatchedSourceRows) : Text() });
        anyListed = anyListed || table.unmatchedListed;
    }
    sheets.push_back({ std::string(SummaryTexts::SummarySheet), sheetTable(std::move(lines)) });
    if (!anyListed)
        return sheets;

    std::vector<std::vector<Text>> rows;
    for (const UnmatchedSourceRows &block : summary.unmatched) {
        // Blocks are matched to captions by slot, not by position; without a match the first cell
        // is left empty.
        const auto caption = std::find_if(summary.tables.begin(), summary.tables.end(),
                [&](const QueryTableSummary &table) { return table.slotIndex == block.querySlot; });
        const Text name = caption != summary.tables.end() ? Text(caption->caption) : Text();
        std::vector<Text> header { Text(SummaryTexts::QueryTableColumn) };
        header.insert(header.end(), block.header.begin(), block.header.end());
        rows.push_back(std::move(header));
        for (const auto &row : block.rows) {
            std::vector<Text> line { name };
            line.insert(line.end(), row.begin(), row.end());
            rows.push_back(std::move(line));
        }
    }
    // Listing was asked for but gave no blocks: the sheet still appears, with one heading cell.
    if (rows.empty())
        rows.push_back({ Text(SummaryTexts::QueryTableColumn) });
    sheets.push_back({ std::string(SummaryTexts::UnmatchedSheet), sheetTable(std::move(rows)) });
    return sheets;
}

}   // namespace veltrana

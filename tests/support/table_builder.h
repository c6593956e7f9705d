/*
 * Converts between plain vectors of strings and tables, so that tests can write their input and
 * expected content as literals. tableFromRows() builds the table that fillTable() moves into an
 * existing one; the other two functions copy the texts back out.
 */
#pragma once

#include "workspace/table.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace veltrana::testing {

// A table holding exactly the given rows (padded to the longest row).
inline Table tableFromRows(
        const std::vector<std::vector<std::string>> &rows, TableRole role = TableRole::Query)
{
    Table table(role);
    // Starts at one, so that no rows, or only empty ones, still give a table with one column.
    std::size_t columns = 1;
    for (const auto &row : rows)
        columns = std::max(columns, row.size());
    table.setColumnCount(static_cast<int>(columns));
    // Drops the rows a new table starts with; otherwise they would stand before the given ones.
    table.deleteRows(0, table.rowCount());
    for (const auto &row : rows) {
        std::vector<Text> texts(row.begin(), row.end());
        table.appendRow(std::move(texts));
    }
    return table;
}

// Fills an existing table (of a bank) with the rows, keeping its settings.
inline void fillTable(Table &table, const std::vector<std::vector<std::string>> &rows)
{
    Table filled = tableFromRows(rows, TableRole::Query);
    table.replaceCells(std::move(filled));
}

inline std::vector<std::vector<std::string>> rowsOf(const Table &table)
{
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        std::vector<std::string> line;
        for (const Text &text : table.rowTexts(row))
            line.push_back(text.str());
        rows.push_back(std::move(line));
    }
    return rows;
}

// Returns copies, which stay valid when the table changes afterwards.
inline std::vector<std::string> columnOf(const Table &table, int column)
{
    std::vector<std::string> texts;
    for (int row = 0; row < table.rowCount(); ++row)
        texts.emplace_back(table.cellText(row, column));
    return texts;
}

}   // namespace veltrana::testing

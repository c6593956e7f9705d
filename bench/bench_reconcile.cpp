// 核对差异 on two generated versions of a table already in memory: the diff alone (rows paired by
// the key, every paired cell compared), then the result table filled from it. The versions are
// generated the same way in peers/reconcile_pandas.py: a tenth of a per cent of the rows removed,
// as many added, the rest in another order, and about 1 % of the data cells changed.
// Prints one line per run: "engine <what> <rows> <seconds> <changed cells>".

#include "reconcile/diff_result_table.h"
#include "reconcile/table_diff.h"
#include "workspace/workspace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace veltrana;

namespace {

constexpr int DataColumns = 9;   // besides the key: 10 columns in all

std::string cellText(long long row, int column)
{
    if (column == 1)
        return "名" + std::to_string(row % 5000);
    return "v" + std::to_string((row * column) % 1000) + "." + std::to_string(column);
}

bool changed(long long row, int column)
{
    return (row * 31 + column * 17) % 100 == 0;
}

std::vector<Text> headerRow()
{
    std::vector<Text> header { Text("身份证号"), Text("姓名") };
    for (int column = 2; column <= DataColumns; ++column)
        header.emplace_back("c" + std::to_string(column));
    return header;
}

Table tableOf(std::vector<std::vector<Text>> rows)
{
    Table table(TableRole::Source);
    table.setColumnCount(static_cast<int>(rows.front().size()));
    table.deleteRows(0, table.rowCount());
    table.reserveRows(static_cast<int>(rows.size()));
    for (auto &row : rows)
        table.appendRow(std::move(row));
    return table;
}

Table oldVersion(long long rows)
{
    std::vector<std::vector<Text>> texts { headerRow() };
    texts.reserve(static_cast<std::size_t>(rows) + 1);
    for (long long row = 0; row < rows; ++row) {
        std::vector<Text> line { Text("K" + std::to_string(row)) };
        for (int column = 1; column <= DataColumns; ++column)
            line.emplace_back(cellText(row, column));
        texts.push_back(std::move(line));
    }
    return tableOf(std::move(texts));
}

// The new version carries the row tags a source table gets on import.
Table newVersion(long long rows)
{
    std::vector<Text> header = headerRow();
    header.insert(header.begin(), Text("临时序号"));
    std::vector<std::vector<Text>> texts { std::move(header) };
    texts.reserve(static_cast<std::size_t>(rows) + 1);
    const auto add = [&](long long row) {
        std::vector<Text> line { Text("A" + std::to_string(texts.size())),
            Text("K" + std::to_string(row)) };
        for (int column = 1; column <= DataColumns; ++column)
            line.emplace_back(cellText(row, column) + (changed(row, column) ? "x" : ""));
        texts.push_back(std::move(line));
    };
    for (long long at = 0; at < rows; ++at) {
        const long long row = (at * 7919) % rows;
        if (row % 1000 != 999)
            add(row);
    }
    for (long long row = rows; row < rows + rows / 1000; ++row)
        add(row);
    return tableOf(std::move(texts));
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}   // namespace

int main(int argc, char **argv)
{
    std::vector<long long> sizes;
    for (int index = 1; index < argc; ++index)
        sizes.push_back(std::atoll(argv[index]));
    if (sizes.empty())
        sizes = { 1'000'000 };
    for (const long long rows : sizes) {
        const Table oldTable = oldVersion(rows);
        const Table newTable = newVersion(rows);
        const DiffSide oldSide { &oldTable, false };
        const DiffSide newSide { &newTable, true };
        double best = 0;
        TableDiff diff;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            diff = diffTables(oldSide, newSide, { "身份证号", "" }, {});
            const double elapsed = seconds(start);
            best = run == 0 ? elapsed : std::min(best, elapsed);
        }
        std::printf("engine reconcile %lld %.4f %lld\n", rows, best, diff.counts.changedCells);
        const auto start = std::chrono::steady_clock::now();
        Table result(TableRole::Result);
        fillDiffResult(result, oldSide, newSide, diff, FixedTextMeasurer());
        std::printf("engine reconcile+table %lld %.4f %lld\n", rows, seconds(start),
                diff.counts.changedCells);
        std::fflush(stdout);
    }
    return 0;
}

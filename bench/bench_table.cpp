// Fills a 1,000,000-row x 10-column table of short texts and sorts it by one column, beside the
// same texts held as plain std::vector<std::string> rows sorted with std::stable_sort.
// Prints the time of each step and the memory per cell.

#include "workspace/sorting.h"
#include "workspace/table.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

using namespace veltrana;

namespace {

constexpr int Columns = 10;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Short office texts: codes, names, cities, numbers, dates.
std::vector<std::string> makeRow(std::mt19937 &random, int row)
{
    static const char *surnames[] = { "张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴" };
    static const char *given[] = { "伟", "芳", "娜", "敏", "静", "磊", "洋", "勇", "艳", "杰" };
    static const char *cities[]
            = { "北京", "上海", "广州", "深圳", "成都", "杭州", "武汉", "西安" };
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<int> number(0, 999999);
    char code[16];
    std::snprintf(code, sizeof code, "SKU-%07d", number(random));
    char date[32];
    std::snprintf(date, sizeof date, "2024/%d/%d", pick(random) + 1, pick(random) + 10);
    return { code, std::string(surnames[pick(random)]) + given[pick(random)],
        cities[pick(random) % 8], std::to_string(number(random)), date, std::to_string(row),
        std::string("A") + std::to_string(row), given[pick(random)],
        std::to_string(pick(random) * 10), "是" };
}

}   // namespace

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const int sortColumn = 1;   // Chinese names: many equal keys, legacy code-page order
    std::mt19937 random(42);
    std::vector<std::vector<std::string>> source;
    source.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
        source.push_back(makeRow(random, row));

    // The Table.
    {
        malloc_trim(0);
        const std::size_t before = heapInUse();
        const auto start = std::chrono::steady_clock::now();
        Table table(TableRole::Result);
        table.setColumnCount(Columns);
        table.deleteRows(0, table.rowCount());
        table.reserveRows(rows + 1);
        table.appendRow({});
        for (const auto &row : source)
            table.appendRow(std::vector<Text>(row.begin(), row.end()));
        table.setFixedRowCount(1);
        const double fill = seconds(start);
        const std::size_t bytes = heapInUse() - before;
        const auto sortStart = std::chrono::steady_clock::now();
        sortResultTable(table, sortColumn, SortDirection::Ascending, false);
        const double sort = seconds(sortStart);
        std::printf("table:  fill %.3f s  sort %.3f s  %.1f bytes/cell\n", fill, sort,
                static_cast<double>(bytes) / (static_cast<double>(rows) * Columns));
    }

    // The plain peer: rows of std::string, std::stable_sort by byte order.
    {
        malloc_trim(0);
        const std::size_t before = heapInUse();
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::vector<std::string>> plain;
        plain.reserve(static_cast<std::size_t>(rows));
        for (const auto &row : source)
            plain.push_back(row);
        const double fill = seconds(start);
        const std::size_t bytes = heapInUse() - before;
        const auto sortStart = std::chrono::steady_clock::now();
        std::stable_sort(plain.begin(), plain.end(),
                [&](const auto &a, const auto &b) { return a[sortColumn] < b[sortColumn]; });
        const double sort = seconds(sortStart);
        std::printf("plain:  fill %.3f s  sort %.3f s  %.1f bytes/cell\n", fill, sort,
                static_cast<double>(bytes) / (static_cast<double>(rows) * Columns));
    }
    return 0;
}

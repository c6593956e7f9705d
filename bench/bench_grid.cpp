// The grid over a result table of a million rows: how long it takes to open, to scroll to the last
// row, to sort by a column and to fit the column widths, each until the grid has painted; and
// how much memory the grid adds to the table's own. The peer of the sort is the engine's sort of
// the same table with no grid watching.
#include "shell/grid_view.h"
#include "workspace/sorting.h"
#include "workspace/table.h"
#include "workspace/workspace.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace veltrana;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Resident memory of the process, in bytes.
long long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A result table as a run leaves it: a fixed header row, the row tag, four columns of person
// data and the row number.
void fill(Table &table, int rows)
{
    table.setFixedRowCount(0);
    table.setRowCount(1);
    table.setColumnCount(6);
    const char *titles[] = { "临时序号", "姓名", "身份证号", "住址", "联系电话", "备注序号" };
    for (int column = 0; column < 6; ++column)
        table.setCellText(0, column, titles[column]);
    table.reserveRows(rows + 1);
    for (int row = 1; row <= rows; ++row) {
        const int scrambled = static_cast<int>((static_cast<long long>(row) * 7919) % rows);
        table.appendRow({ Text("A" + std::to_string(row)), Text("人" + std::to_string(scrambled)),
                Text("1101051990" + std::to_string(10000000 + scrambled)),
                Text("北京市海淀区某路" + std::to_string(row % 977) + "号"),
                Text("138" + std::to_string(10000000 + row)), Text(std::to_string(row)) });
    }
    table.setFixedRowCount(1);
}

template <typename Step>
double timed(QWidget &view, Step step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    view.repaint();
    QCoreApplication::processEvents();
    return secondsSince(start);
}

}   // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::stoi(argv[1]) : 1000000;

    Table peer(TableRole::Result, 1);
    fill(peer, rows);
    auto start = std::chrono::steady_clock::now();
    sortResultTable(peer, 2, SortDirection::Descending, false);
    const double engineSort = secondsSince(start);

    Table table(TableRole::Result, 1);
    fill(table, rows);
    const std::size_t tableBytes = table.memoryUsage();
    {
        // Fonts, styles and the drawing surface are loaded once for the first grid of a program.
        Table small(TableRole::Result, 1);
        GridView first(small);
        first.resize(740, 400);
        first.show();
        first.repaint();
        QCoreApplication::processEvents();
    }
    const long long before = residentBytes();

    GridView *view = nullptr;
    const auto openStart = std::chrono::steady_clock::now();
    view = new GridView(table);
    view->resize(740, 400);
    view->show();
    view->repaint();
    QCoreApplication::processEvents();
    const double open = secondsSince(openStart);
    const double scroll = timed(*view, [&] { view->scrollToBottom(); });
    // What the grid holds on top of the table once it shows it; the sort's working copies come
    // and go after this.
    const long long viewBytes = residentBytes() - before;
    const double sort
            = timed(*view, [&] { sortResultTable(table, 2, SortDirection::Descending, false); });
    const double fit = timed(*view, [&] { fitColumnWidths(table, view->measurer()); });

    std::printf("rows %d\n", rows);
    std::printf("grid open %.4f s\n", open);
    std::printf("grid scroll-to-end %.4f s\n", scroll);
    std::printf("grid sort %.4f s (engine alone %.4f s, ratio %.2f)\n", sort, engineSort,
            sort / engineSort);
    std::printf("grid fit-widths %.4f s\n", fit);
    std::printf("table memory %.1f MB, grid adds %.1f MB (%.2f %%)\n", tableBytes / 1e6,
            viewBytes / 1e6,
            100.0 * static_cast<double>(viewBytes) / static_cast<double>(tableBytes));
    delete view;
    return 0;
}

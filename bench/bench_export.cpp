// Exports a result bank of ROWS x 10 distinct office texts to .xlsx the way "导出" does, and
// writes the same cells as tab-separated text for the peers to load (bench/peers/).
//
//     bench_export ROWS OUT.xlsx [PEER.tsv]
// Prints the export time and the peak memory above the filled table.

#include "office_rows.h"
#include "output/export_results.h"
#include "workspace/ui_port.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>

using namespace veltrana;

namespace {

// Reads the status file word by word and takes the number after "VmRSS:", which Linux gives in
// kilobytes. The result is 0 if the file cannot be opened or the entry is not found.
long currentRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        // Skips the rest of the line, so that the next word read is again a key and not a value or
        // a unit.
        status.ignore(4096, '\n');
    }
    return 0;
}

// The highest resident size the process has reached so far, which never falls again. Linux reports
// it in kilobytes like VmRSS, so main can subtract one from the other.
long peakRssKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Answers the save dialog with the path from the command line, so the export can run with no user
// present.
class SavePathPort : public SilentUiPort
{
public:
    explicit SavePathPort(std::filesystem::path path) : m_path(std::move(path)) { }
    std::optional<std::filesystem::path> chooseSavePath(const FileDialogRequest &) override
    {
        return m_path;
    }

private:
    std::filesystem::path m_path;
};

}   // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_export ROWS OUT.xlsx [PEER.tsv]\n");
        return 2;
    }
    const int rows = std::atoi(argv[1]);
    const std::filesystem::path out = argv[2];
    std::mt19937 random(7);

    Workspace workspace;
    Table &table = workspace.resultTable(0);
    table.setColumnCount(12);
    // Removes the rows the table starts with, so the header lands in row 0.
    table.deleteRows(0, table.rowCount());
    table.reserveRows(rows + 1);
    std::vector<Text> header { "临时序号", "编号", "姓名", "城市", "地址", "类别", "数量", "单价",
        "日期", "邮箱", "备注", "备注序号" };
    table.appendRow(header);
    std::ofstream peer;
    if (argc > 3)
        peer.open(argv[3]);
    for (int row = 1; row <= rows; ++row) {
        const std::vector<std::string> cells = veltrana::bench::officeRow(random, row);
        std::vector<Text> texts;
        texts.reserve(12);
        // Row 1 becomes "A1", the office texts and "1", in the order of the header.
        texts.emplace_back("A" + std::to_string(row));
        for (const std::string &cell : cells)
            texts.emplace_back(cell);
        texts.emplace_back(std::to_string(row));
        table.appendRow(std::move(texts));
        // A stream that was never opened still tests true for the first row. Writing to it sets
        // its error state, so later rows skip this block.
        if (peer) {
            for (std::size_t i = 0; i < cells.size(); ++i)
                peer << (i ? "\t" : "") << cells[i];
            peer << '\n';
        }
    }
    peer.close();
    table.setFixedRowCount(1);
    workspace.querySlotLimit = 1;

    // Taken after filling and before the export, because this value is the base subtracted from
    // the peak below.
    const long tableKb = currentRssKb();
    SavePathPort ui(out);
    const auto start = std::chrono::steady_clock::now();
    const ExportOutcome outcome = exportResults(workspace, ui);
    const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!outcome.written) {
        std::fprintf(stderr, "export failed\n");
        return 1;
    }
    // Both sizes are in kilobytes, so dividing by 1024 gives megabytes: 524288 prints as 512.
    std::printf("veltrana export: %d rows x 10 columns in %.2f s, peak %.0f MB above the table "
                "(table %.0f MB)\n",
            rows, seconds, (peakRssKb() - tableKb) / 1024.0, tableKb / 1024.0);
    return 0;
}

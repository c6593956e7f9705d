// The extraction engine on generated tables already in memory: equality, 不等, containment and
// 不含 of the whole run (result tables filled, trimmed and numbered), for each source size given.
// Each mode runs once with the comparison switches off and once with all of them on
// ("<mode>+options"): the switches must cost little, since every key then has a form of its own.
// Prints one line per run: "engine <mode> <source rows> <seconds> <result rows>".

#include "bench_extraction_data.h"
#include "extraction/condition_controls.h"
#include "extraction/extraction_run.h"
#include "workspace/ui_port.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace veltrana;
using namespace veltrana::bench;

namespace {

// Builds the rows in a table of its own and hands them over in one replaceCells call. The rows
// come by value so that their texts can be moved instead of copied.
void fill(Table &table, std::vector<std::vector<Text>> rows, int columns)
{
    Table filled(TableRole::Query);
    filled.setColumnCount(columns);
    filled.deleteRows(0, filled.rowCount());
    filled.reserveRows(static_cast<int>(rows.size()));
    for (auto &row : rows)
        filled.appendRow(std::move(row));
    table.replaceCells(std::move(filled));
}

// Makes a one-column query table with the header in row 0 and one value in each row below. The
// header has to be the one main puts in keyHeader1, so both are taken from the same Mode.
void putQuery(Workspace &workspace, const char *header, const std::vector<std::string> &values)
{
    std::vector<std::vector<Text>> rows;
    rows.push_back({ Text(header) });
    for (const std::string &value : values)
        rows.push_back({ Text(value) });
    fill(workspace.queryTable(0), std::move(rows), 1);
    workspace.queryBank().boxes[0] = { true, true };
}

// Writes a header row and one line per key. Columns 0 to 2 hold the row tag, the key and the
// address, and the rest are filler. data.addresses must be at least as long as data.keys, since
// both are read with the same index.
void putSource(Workspace &workspace, const SourceData &data)
{
    std::vector<std::vector<Text>> rows;
    rows.reserve(data.keys.size() + 1);
    std::vector<Text> header { "临时序号", "编号", "地址" };
    // The filler columns are named by their index, from "列3" to "列9".
    for (int column = 3; column < SourceColumns; ++column)
        header.emplace_back(tagged("列", column));
    rows.push_back(std::move(header));
    for (std::size_t row = 0; row < data.keys.size(); ++row) {
        std::vector<Text> line { Text(tagged("A", static_cast<long long>(row) + 1)),
            Text(data.keys[row]), Text(data.addresses[row]) };
        // Filler texts repeat every 1000 rows: row 1234 in column 3 gives "v234.3".
        for (int column = 3; column < SourceColumns; ++column)
            line.emplace_back(
                    tagged(tagged("v", static_cast<long long>(row % 1000)) + ".", column));
        rows.push_back(std::move(line));
    }
    fill(workspace.sourceTable(0), std::move(rows), SourceColumns);
    workspace.sourceBank().boxes[0] = { true, true };
}

// One comparison to time. The header names the column being compared, and containmentValues picks
// the address pieces as query values instead of the keys.
struct Mode
{
    const char *name;
    const char *header;
    MatchOperator operator1;
    bool containmentValues;
};

}   // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes;
    for (int index = 1; index < argc; ++index)
        sizes.push_back(std::atoi(argv[index]));
    if (sizes.empty())
        sizes = { 200'000, 1'000'000 };
    const Mode modes[] = {
        { "equality", "编号", MatchOperator::Equals, false },
        { "not-equal", "编号", MatchOperator::NotEquals, false },
        { "containment", "地址", MatchOperator::Contains, true },
        { "not-contains", "地址", MatchOperator::NotContains, true },
    };
    SilentUiPort ui;
    const FixedTextMeasurer measurer;
    // Limits the run to one mode by its plain name: "equality" runs that mode with the switches
    // off and then on, while a name not in the list runs nothing.
    const char *only = std::getenv("BENCH_MODE");
    for (const int size : sizes) {
        const SourceData data = makeSource(size);
        const std::vector<std::string> equalityValues = makeEqualityValues(size);
        const std::vector<std::string> containmentValues = makeContainmentValues(data);
        // One workspace serves all modes of a size. The source table is filled once, and whatever
        // differs between modes has to be set again in the loops below.
        Workspace workspace;
        putSource(workspace, data);
        for (const Mode &mode : modes)
            for (const bool switchesOn : { false, true }) {
                if (only && std::string(only) != mode.name)
                    continue;
                // The pointers lead to the switches themselves, so this changes the condition that
                // runExtraction gets through the workspace. Both values are written out, because
                // the pass before left its own setting behind.
                for (bool *option : workspace.condition.comparison.switches())
                    *option = switchesOn;
                putQuery(workspace, mode.header,
                        mode.containmentValues ? containmentValues : equalityValues);
                workspace.condition.keyHeader1.text = mode.header;
                workspace.condition.operator1.value = mode.operator1;
                workspace.condition.allEqual.checked = false;
                // Starts far above a realistic time, so the first repeat replaces it. The smallest
                // of the five is printed: 0.42, 0.40, 0.45, 0.41 and 0.43 give 0.4000.
                double best = 1e9;
                int resultRows = 0;
                for (int repeat = 0; repeat < 5; ++repeat) {
                    // The results of the run before are cleared beforehand, as a fresh window has
                    // none.
                    workspace.clearResultBank(ui);
                    // The clock starts after the clearing, which keeps that work out of the
                    // measured time.
                    const auto start = std::chrono::steady_clock::now();
                    runExtraction(workspace, ui, measurer);
                    const double elapsed = std::chrono::duration<double>(
                            std::chrono::steady_clock::now() - start)
                                                   .count();
                    best = std::min(best, elapsed);
                    // Every repeat overwrites the count, so the printed one comes from the last
                    // run, while the time comes from the fastest.
                    resultRows = workspace.resultTable(0).rowCount();
                }
                std::printf("engine %s%s %d %.4f %d\n", mode.name, switchesOn ? "+options" : "",
                        size, best, resultRows);
                // Output to a pipe or file is buffered in blocks; flushing shows each line as soon
                // as its mode is done.
                std::fflush(stdout);
            }
    }
    return 0;
}

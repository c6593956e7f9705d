/*
 * Supplies test data and a fixed series of commands for tests that compare the state of a
 * workspace after each stage. The commands build on each other: sorting and deep extraction need
 * the result of the run, and later edits work on the tables as earlier ones left them, so moving a
 * step changes what the following ones see. The caller loads the banks first.
 */
#pragma once

#include "extraction/condition_controls.h"
#include "extraction/extraction_run.h"
#include "output/deep_extraction.h"
#include "support/temporary_folder.h"
#include "support/xlsx_fixture.h"
#include "workspace/editing_commands.h"
#include "workspace/long_command.h"
#include "workspace/sorting.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana::testing {

struct ComparisonWorkbooks
{
    std::filesystem::path query;   // 姓名: 人2, 人4, ... 人(2 x rows)
    std::filesystem::path
            source;   // 姓名 and 电话: 人1 .. 人(rows); half the query values are found
};

// With rows = 10 the query holds 人2 to 人20 and the source 人1 to 人10, so five of ten are found;
// with rows = 5 only 人2 and 人4 are, two of five. A failed write is reported, but the paths are
// still returned.
inline ComparisonWorkbooks writeComparisonWorkbooks(const TemporaryFolder &folder, int rows)
{
    std::vector<std::vector<std::string>> query { { "姓名" } };
    std::vector<std::vector<std::string>> source { { "姓名", "电话" } };
    for (int row = 1; row <= rows; ++row) {
        query.push_back({ "人" + std::to_string(row * 2) });
        source.push_back({ "人" + std::to_string(row), std::to_string(100000 + row) });
    }
    ComparisonWorkbooks books { folder / "查询.xlsx", folder / "名单.xlsx" };
    EXPECT_TRUE(writeXlsxFixture(books.query, { FixtureSheet { "人员", query } }));
    EXPECT_TRUE(writeXlsxFixture(books.source, { FixtureSheet { "人员", source } }));
    return books;
}

// What a person does with loaded banks, step by step: a run on 姓名, a sort, deep extraction,
// paste, row and column edits, column fitting, clears. check(step) runs after every step.
inline void runCommandSession(Workspace &ws, UiPort &ui, const TextMeasurer &measurer,
        const std::function<void(std::string_view step)> &check)
{
    typeKeyHeader1(ws, "姓名");
    startExtraction(ws, ui, measurer);
    check("run");
    resultHeaderDoubleClicked(ws, ui, 0, 1);
    check("sort");
    deepExtraction(ws, ui, measurer);
    check("deep extraction");
    MemoryClipboard clipboard;
    // Mixes a comma, a tab and a closing line break, so that the paste meets both separators and
    // an ending without a further row.
    clipboard.setText("甲,乙\r\n丙\t丁\r\n");
    ws.queryTable(0).setCursor(2, 0);
    pasteIntoQuery(ws, ui, clipboard);
    check("paste");
    insertRows(ws, ui, BankId::Query, "5000");
    check("insert rows");
    ws.sourceTable(0).selectRange(3, 0, 40, 2);
    deleteRows(ws, ui, BankId::Source);
    check("delete rows");
    insertColumn(ws, ui, BankId::Source);
    ws.queryTable(0).setCursor(3, 0);
    insertRow(ws, ui, BankId::Query);
    // Covers two commands, as "single edits" covers three; a difference reported here may come
    // from either.
    check("insert row and column");
    // The delete commands take no position, so the selection and cursor must be set right before
    // them.
    ws.sourceTable(0).selectRange(2, 0, 2, 1);
    ws.sourceTable(0).setCursor(2, 1);
    deleteSelectedRows(ws, ui, BankId::Source);
    ws.sourceTable(0).setCursor(1, 2);
    deleteColumns(ws, ui, BankId::Source);
    editCell(ws, ui, BankId::Source, 0, 4, 1, "改");
    check("single edits");
    fitCurrentTable(ws, ui, BankId::Query, measurer);
    check("fit widths");
    clearBank(ws, ui, BankId::Query);
    clearBank(ws, ui, BankId::Result);
    check("clear");
}

}   // namespace veltrana::testing

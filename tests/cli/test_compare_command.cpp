/*
 * Runs the compare command in process on small workbooks written to the temporary directory and
 * checks its exit status, JSON document and written output. Rows pass through writeWorkbook to
 * become a file path, and compare then hands the arguments to runCliCommand and parses what was
 * printed. The tests expect status 0 for a finished comparison, 1 for files that cannot be read
 * and 2 for a wrong command line. Each test builds its own workbooks, so the tests need no
 * particular order.
 */
#include "cli/cli_commands.h"
#include "import/office/xlsx_reader.h"
#include "support/xlsx_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

namespace veltrana {
namespace {

using Sheet = std::vector<std::vector<std::string>>;

// The temporary directory is shared, so name must differ between workbooks that have to exist
// together; the tests use q, q2 and sq for their query files.
std::string writeWorkbook(const std::string &name, const std::string &sheetName, const Sheet &rows)
{
    const auto path
            = std::filesystem::temp_directory_path() / ("veltrana_compare_" + name + ".xlsx");
    testing::writeXlsxFixture(path, { testing::FixtureSheet { sheetName, rows } });
    return path.string();
}

struct CompareRun
{
    // Starts outside the values 0, 1 and 2 that the tests expect, so a status that was not set
    // cannot pass.
    int status = -1;
    nlohmann::json document;
    std::string err;
};

CompareRun compare(std::vector<std::string> args)
{
    args.push_back("--json");
    std::ostringstream out, err;
    CompareRun run;
    run.status = runCliCommand("compare", args, out, err);
    run.err = err.str();
    // Parsing empty text would throw, so a run that prints nothing leaves document null and the
    // caller can still check its status.
    if (!out.str().empty())
        run.document = nlohmann::json::parse(out.str());
    return run;
}

TEST(CompareCommand, EqualityWorkedExampleThroughWorkbooks)
{
    // Four query values follow the header: A01, a blank, B07 and A01 again. Three are found and
    // the blank counts neither as found nor as missing, which gives 3 and 0 in the status line.
    const std::string query
            = writeWorkbook("q", "人员", { { "编号" }, { "A01" }, { "" }, { "B07" }, { "A01" } });
    const std::string source = writeWorkbook(
            "s", "名单", { { "姓名", "编号" }, { "甲", "B07" }, { "乙", "A01" }, { "丙", "A01" } });
    const CompareRun run = compare({ "--query", query, "--source", source, "--key1", "编号" });
    // Stops the test here on failure, because indexing a const JSON document by a key it lacks is
    // undefined.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.document["statusLine"],
            "§文档比对提取结果§  共找到项: 3   未找到项: 0  空查找内容不在统计内 ");
    const auto &table = run.document["tables"][0];
    EXPECT_EQ(table["caption"], "人员");
    EXPECT_EQ(table["fixedRows"], 1);
    const auto &cells = table["cells"];
    // One header row and one row for each of the four query values, the blank one included.
    ASSERT_EQ(cells.size(), 5u) << table.dump();
    EXPECT_EQ(cells[0][1], "姓名");
    EXPECT_EQ(cells[0].back(), "备注序号");
    // A01 stands in the source rows of 乙 and 丙; the earlier row wins, here and again in row 4.
    EXPECT_EQ(cells[1][1], "乙");
    // The blank value keeps an empty row, so B07 stays in row 3, in step with the query.
    EXPECT_EQ(cells[2][1], "");
    EXPECT_EQ(cells[3][1], "甲");
    EXPECT_EQ(cells[4][1], "乙");
    EXPECT_EQ(cells[4].back(), "4");
    // The colours are searched rather than indexed, so their order in the JSON does not matter.
    // Row 2 is the blank value's row.
    bool redRow = false;
    for (const auto &colour : table["colours"])
        if (colour["row"] == 2 && colour["column"] == 1 && colour["text"] == "#ff0000")
            redRow = true;
    EXPECT_TRUE(redRow) << table["colours"].dump();
}

TEST(CompareCommand, ConditionIsSetByClickingTheLabels)
{
    const std::string query = writeWorkbook(
            "q2", "查", { { "编号", "姓名" }, { "A01", "甲" }, { "B07", "乙" }, { "C33", "丙" } });
    const std::string source = writeWorkbook(
            "s2", "源", { { "编号", "姓名" }, { "A01", "甲" }, { "C33", "丙" }, { "B07", "丁" } });
    // A01/甲 and C33/丙 agree in both keys, while B07 has 乙 in the query and 丁 in the source, so two
    // pairs are found and one is not. Row order differs between the workbooks and plays no part.
    const CompareRun pairs
            = compare({ "--query", query, "--source", source, "--key1", "编号", "--key2", "姓名" });
    ASSERT_EQ(pairs.status, 0) << pairs.err;
    EXPECT_EQ(pairs.document["statusLine"],
            "§文档比对提取结果§  共找到项: 2   未找到项: 1  空查找内容不在统计内");

    // 不等 disables the second condition, so --op2 cannot be set; the per-table layout keeps
    // every source row whose key matches no value.
    const CompareRun negated = compare({ "--query", query, "--source", source, "--key1", "编号",
            "--op1", "不等", "--op2", "包含", "--all" });
    ASSERT_EQ(negated.status, 0) << negated.err;
    // The source keys A01, C33 and B07 all occur in the query, so no source row is left to keep.
    EXPECT_EQ(negated.document["statusLine"], "§文档比对提取结果§  共找到项: 0");
}

TEST(CompareCommand, WrongCommandLinesAndUnreadableFiles)
{
    // The first command lacks --source and the second names an unknown operator. Neither a.xlsx
    // nor b.xlsx is created here, yet the status is 2 and not 1, so the arguments decide the
    // outcome.
    EXPECT_EQ(compare({ "--query", "a.xlsx", "--key1", "编号" }).status, 2);
    EXPECT_EQ(compare({ "--query", "a.xlsx", "--source", "b.xlsx", "--key1", "编号", "--op1",
                              "大于" })
                      .status,
            2);
    const CompareRun missing = compare({ "--query", "/nonexistent/q.xlsx", "--source",
            "/nonexistent/s.xlsx", "--key1", "编号" });
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(missing.document["messages"].empty());
}

}   // namespace
}   // namespace veltrana

namespace veltrana {
namespace {

// --summary adds "summary" to the JSON and the two sheets to --out; without it neither appears,
// and the results are the same either way.
TEST(CompareCommand, SummaryOnlyWhenAskedFor)
{
    // Four keys are not blank: A01 twice, B07 and Z9. Only Z9 has no source row, hence found 3 and
    // notFound 1.
    const std::string query = writeWorkbook(
            "sq", "人员", { { "编号" }, { "A01" }, { "A01" }, { "" }, { "B07" }, { "Z9" } });
    // B07 occurs twice here, which gives foundMoreThanOnce 1, and no query key asks for C33, which
    // gives unmatchedSourceRows 1.
    const std::string source = writeWorkbook("ss", "名单",
            { { "姓名", "编号" }, { "甲", "B07" }, { "乙", "A01" }, { "丙", "C33" },
                    { "丁", "B07" } });
    const auto sheetsOf = [](const std::filesystem::path &path) {
        std::vector<std::string> names;
        ImportResult read = readXlsx(path);
        // A failed read leaves the list empty, and the comparison with the expected sheet names
        // then fails.
        if (const auto *book = std::get_if<ImportedBook>(&read))
            for (const auto &sheet : book->sheets)
                names.push_back(sheet.name);
        return names;
    };
    const auto run = [&](bool summary, const std::filesystem::path &target) {
        std::vector<std::string> args { "--query", query, "--source", source, "--key1", "编号",
            "--out", target.string() };
        if (summary)
            args.push_back("--summary");
        // Clears a file left by an earlier run, so the sheets read afterwards can only come from
        // this one.
        std::filesystem::remove(target);
        return compare(args);
    };
    const auto plainFile = std::filesystem::temp_directory_path() / "veltrana_compare_plain.xlsx";
    const auto summedFile = std::filesystem::temp_directory_path() / "veltrana_compare_sum.xlsx";
    const CompareRun plain = run(false, plainFile);
    const CompareRun summed = run(true, summedFile);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(summed.status, 0) << summed.err;
    EXPECT_FALSE(plain.document.contains("summary"));
    EXPECT_EQ(summed.document["summary"], nlohmann::json::parse(R"({"tables": [ {"slot": 1,
        "queryKeys": 4, "found": 3, "notFound": 1, "foundMoreThanOnce": 1,
        "unmatchedSourceRows": 1} ]})"));
    EXPECT_EQ(summed.document["tables"], plain.document["tables"]);
    EXPECT_EQ(sheetsOf(plainFile), std::vector<std::string> { "人员" });
    // The two summary sheets stand before the result sheet, and the vector comparison checks that
    // order too.
    EXPECT_EQ(sheetsOf(summedFile), (std::vector<std::string> { "汇总", "未匹配源行", "人员" }));
    std::filesystem::remove(plainFile);
    std::filesystem::remove(summedFile);
}

}   // namespace
}   // namespace veltrana

/*
 * Runs the diff command in process on an old and a new staff list and checks the differences it
 * reports, its output file and its refusals. The fixture writes both workbooks into a temporary
 * folder before each test, and diff wraps runCliCommand and parses the output when it is JSON. The
 * expected numbers all follow from those few rows, so a change to the fixture changes the counts
 * in several tests.
 */
#include "cli/cli_commands.h"
#include "support/xlsx_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace veltrana {
namespace {

using testing::FixtureSheet;
using testing::TemporaryFolder;
using testing::writeXlsxFixture;

struct DiffRun
{
    int status = -1;
    nlohmann::json document;
    std::string out;
    std::string err;
};

DiffRun diff(const std::vector<std::string> &args)
{
    std::ostringstream out, err;
    DiffRun run;
    run.status = runCliCommand("diff", args, out, err);
    run.out = out.str();
    run.err = err.str();
    // A refused or plain-text run is not JSON and parsing it would throw, so document stays null
    // for those and the raw text remains in out.
    if (run.status == 0 && !run.out.empty() && run.out.front() == '{')
        run.document = nlohmann::json::parse(run.out);
    return run;
}

// Last month's and this month's staff list: 张三 moved and changed phone, 李四 left, 王五 joined
// twice under one ID (the second is an added row), a row without an ID takes no part, 部门 is new
// and 备注 gone.
struct DiffCommandTest : ::testing::Test
{
    DiffCommandTest() : folder("diff")
    {
        // Set in the constructor body, after the initialiser list has made the folder these paths
        // lie in.
        oldFile = folder.path() / "上月.xlsx";
        newFile = folder.path() / "本月.xlsx";
        writeXlsxFixture(oldFile,
                { FixtureSheet { "名单",
                        { { "身份证号", "姓名", "地址", "电话", "备注" },
                                { "110", "张三", "北京", "131", "甲" },
                                { "120", "李四", "上海", "132", "" }, { "", "无名", "", "", "" },
                                { "140", "王五", "深圳", "134", "" } } } });
        writeXlsxFixture(newFile,
                { FixtureSheet { "名单",
                        { { "姓名", "身份证号", "部门", "电话", "地址" },
                                { "王五", "140", "销售", "134", "深圳" },
                                { "张三", "110", "财务", "139", "天津" },
                                { "王五", "140", "技术", "135", "广州" } } } });
    }
    TemporaryFolder folder;
    std::filesystem::path oldFile;
    std::filesystem::path newFile;
};

TEST_F(DiffCommandTest, JsonListsExactlyTheChangedCellsAddedAndRemovedRows)
{
    // Keys 110 and 140 pair up. 110 differs in phone (131, 139) and address (北京, 天津), so one row
    // and two cells changed; the first 140 row is the same in both lists although its columns
    // moved.
    const DiffRun run = diff({ "--old", oldFile.string(), "--new", newFile.string(), "--key1",
            "身份证号", "--json" });
    ASSERT_EQ(run.status, 0) << run.err;
    // Row numbers count data rows from 1 without the header: 120 is oldRow 2 and the second 140 is
    // newRow 3. The changes of 110 list 电话 before 地址, the column order of the new file.
    const nlohmann::json expected = nlohmann::json::parse(R"([ {
        "slot": 1,
        "counts": { "matched": 2, "changedRows": 1, "changedCells": 2, "added": 1, "removed": 1,
                    "blankKeys": 1, "duplicateKeys": 1 },
        "addedColumns": [ "部门" ],
        "removedColumns": [ "备注" ],
        "changes": [
            { "key": "110", "column": "电话", "old": "131", "new": "139", "oldRow": 1,
              "newRow": 2 },
            { "key": "110", "column": "地址", "old": "北京", "new": "天津", "oldRow": 1,
              "newRow": 2 } ],
        "added": [ { "key": "140", "newRow": 3 } ],
        "removed": [ { "key": "120", "oldRow": 2 } ] } ])");
    EXPECT_EQ(run.document["diff"], expected) << run.document["diff"].dump(2);
    EXPECT_EQ(run.document["statusLine"], "§核对差异结果§  修改行: 1   新增行: 1   删除行: 1");
    const auto &cells = run.document["tables"][0]["cells"];
    // A header and one row each for 110 changed, 140 added and 120 removed. The unchanged 140 row
    // is not listed.
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[1][1], "修改");
    EXPECT_EQ(cells[2][1], "新增");
    EXPECT_EQ(cells[3][1], "删除");
}

// With --key2 every entry carries key2; rows pair only when both keys agree.
TEST_F(DiffCommandTest, SecondKeyAppearsInEveryEntry)
{
    // The phone is now part of the key, so only 140/134 pairs. 110/131 and 110/139 no longer meet:
    // the old row becomes removed and the new one added.
    const DiffRun run = diff({ "--old", oldFile.string(), "--new", newFile.string(), "--key1",
            "身份证号", "--key2", "电话", "--json" });
    ASSERT_EQ(run.status, 0) << run.err;
    const auto &slot = run.document["diff"][0];
    EXPECT_EQ(slot["counts"]["matched"], 1) << slot.dump(2);
    // Covers the three lists in one loop; a list without entries passes unchecked.
    for (const char *list : { "changes", "added", "removed" })
        for (const auto &entry : slot[list])
            EXPECT_TRUE(entry.contains("key2")) << list;
    EXPECT_EQ(slot["added"][0],
            (nlohmann::json { { "key", "110" }, { "key2", "139" }, { "newRow", 2 } }));
}

TEST_F(DiffCommandTest, OutWritesTheResultsAndWrongArgumentsAreRefused)
{
    const auto target = folder.path() / "核对.xlsx";
    const DiffRun written = diff({ "--old", oldFile.string(), "--new", newFile.string(), "--key1",
            "身份证号", "--out", target.string(), "--json" });
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.document["written"], nlohmann::json::array({ target.string() }));
    EXPECT_TRUE(std::filesystem::exists(target));

    // In turn these lack --new, lack --key1, use --op1, which diff does not take, and carry an
    // unknown flag.
    const std::vector<std::vector<std::string>> wrong {
        { "--old", oldFile.string(), "--key1", "身份证号" },
        { "--old", oldFile.string(), "--new", newFile.string() },
        { "--old", oldFile.string(), "--new", newFile.string(), "--key1", "身份证号", "--op1",
                "包含" },
        { "--old", oldFile.string(), "--new", newFile.string(), "--key1", "身份证号", "--bogus" },
    };
    for (const auto &args : wrong) {
        const DiffRun refused = diff(args);
        EXPECT_EQ(refused.status, 2);
        // The usage text belongs on the error stream; the output stream must stay empty, so a
        // caller reading JSON gets no stray text.
        EXPECT_NE(refused.err.find("usage: veltrana-cli diff"), std::string::npos) << refused.err;
        EXPECT_TRUE(refused.out.empty());
    }
    // The arguments are complete here and only the old file is absent, hence status 1 and not 2.
    const DiffRun missing = diff({ "--old", (folder.path() / "无.xlsx").string(), "--new",
            newFile.string(), "--key1", "身份证号", "--json" });
    EXPECT_EQ(missing.status, 1);
}

}   // namespace
}   // namespace veltrana

/*
 * Checks that comparisons can be saved to a setup file and run again through the compare and batch
 * commands. The fixture writes a query and a source workbook into a subfolder, files and plus
 * assemble the argument lists, and run captures status and both streams. Most tests run a command
 * twice, with and without a setup, and compare what shown extracts. The rest cover moved folders,
 * absent files, damaged setups and the file lists of a batch setup.
 */
#include "cli/cli_commands.h"
#include "support/xlsx_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace veltrana {
namespace {

using testing::FixtureSheet;
using testing::TemporaryFolder;

struct CommandRun
{
    int status = -1;
    std::string out;
    std::string err;
    // Throws when the output is not JSON, so call it only on runs given --json.
    nlohmann::json json() const { return nlohmann::json::parse(out); }
};

CommandRun run(const std::string &command, std::vector<std::string> args)
{
    std::ostringstream out, err;
    CommandRun result;
    result.status = runCliCommand(command, args, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// What a run shows: the result tables and the status line, without the messages.
nlohmann::json shown(const CommandRun &result)
{
    // A copy that is not const, because the string subscripts below need no key check on it: an
    // absent key would become null.
    nlohmann::json document = result.json();
    return { { "statusLine", document["statusLine"] }, { "tables", document["tables"] } };
}

struct SetupCommandTest : ::testing::Test
{
    SetupCommandTest() : folder("cli-setup")
    {
        // The workbooks lie one level below the setup file, so a relative path in a setup has a
        // folder part to keep.
        std::filesystem::create_directories(folder / "数据");
        query = folder / "数据" / "人员.xlsx";
        source = folder / "数据" / "名单.xlsx";
        // b07 matches the source's B07 only when case is ignored, C99 has no source row, and A01
        // has two, so --all and --ignore-case each change the result.
        testing::writeXlsxFixture(query,
                { FixtureSheet { "人员",
                        { { "编号", "姓名" }, { "A01", "甲" }, { "b07", "乙" },
                                { "C99", "丙" } } } });
        testing::writeXlsxFixture(source,
                { FixtureSheet { "名单",
                        { { "姓名", "编号" }, { "乙", "B07" }, { "甲", "A01" }, { "丁", "D1" },
                                { "甲", "A01" } } } });
    }
    std::vector<std::string> files() const
    {
        return { "--query", query.string(), "--source", source.string() };
    }
    // Takes args by value and returns the longer copy, so calls can be nested and the caller's
    // lists stay as they are.
    std::vector<std::string> plus(
            std::vector<std::string> args, const std::vector<std::string> &more) const
    {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    TemporaryFolder folder;
    std::filesystem::path query;
    std::filesystem::path source;
};

TEST_F(SetupCommandTest, ASavedSetupRerunsTheSameComparison)
{
    // The sets cover switches, a second key with a conjunction, and a negated operator.
    const std::vector<std::vector<std::string>> conditions {
        { "--key1", "编号", "--all", "--ignore-case" },
        { "--key1", "编号", "--key2", "姓名", "--conj", "or" },
        { "--key1", "编号", "--op1", "不等", "--all" },
    };
    for (const auto &condition : conditions) {
        SCOPED_TRACE(condition.back());
        const auto setupFile = folder / "方案.json";
        const CommandRun saved = run("compare",
                plus(plus(files(), condition), { "--save-setup", setupFile.string(), "--json" }));
        ASSERT_EQ(saved.status, 0) << saved.err;
        const CommandRun again = run("compare", { "--setup", setupFile.string(), "--json" });
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(shown(again), shown(saved));
        // Two empty results would also be equal, so the saved run must have shown rows.
        EXPECT_NE(saved.json()["tables"][0]["rows"], 0);
    }
}

TEST_F(SetupCommandTest, FlagsBesideTheSetupOverrideIt)
{
    const auto setupFile = folder / "方案.json";
    // The setup holds key 姓名 and operator 包含; every case below changes part of that and relies on
    // the rest.
    ASSERT_EQ(run("compare",
                      plus(files(),
                              { "--key1", "姓名", "--op1", "包含", "--save-setup",
                                      setupFile.string() }))
                      .status,
            0);
    const auto other = folder / "其他.xlsx";
    // D1 is in the source but not in the first query workbook, so using the wrong query file would
    // show in the result.
    testing::writeXlsxFixture(other, { FixtureSheet { "其他", { { "编号" }, { "D1" } } } });
    struct Case
    {
        const char *name;
        std::vector<std::string> beside;   // given with --setup
        std::vector<std::string> plain;    // the same comparison without a setup
    };
    // Each plain list spells out the setup's values that should survive. In Operator, 等同 beside
    // the setup replaces 包含 while the key stays 姓名, and the plain command leaves --op1 out to get
    // the same comparison.
    const std::vector<Case> cases {
        { "Key", { "--key1", "编号" }, plus(files(), { "--key1", "编号", "--op1", "包含" }) },
        { "Operator", { "--op1", "等同", "--all" }, plus(files(), { "--key1", "姓名", "--all" }) },
        { "Switch", { "--key1", "编号", "--op1", "等同", "--ignore-case" },
                plus(files(), { "--key1", "编号", "--ignore-case" }) },
        { "QueryFile", { "--query", other.string(), "--key1", "编号" },
                { "--query", other.string(), "--source", source.string(), "--key1", "编号", "--op1",
                        "包含" } },
    };
    for (const Case &overriding : cases) {
        SCOPED_TRACE(overriding.name);
        const CommandRun withSetup = run("compare",
                plus(plus({ "--setup", setupFile.string() }, overriding.beside), { "--json" }));
        ASSERT_EQ(withSetup.status, 0) << withSetup.err;
        const CommandRun plain = run("compare", plus(overriding.plain, { "--json" }));
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(shown(withSetup), shown(plain));
    }
}

TEST_F(SetupCommandTest, AFolderMovedWholeStillRunsAndAMissingFileIsNamed)
{
    const auto setupFile = folder / "方案.json";
    ASSERT_EQ(
            run("compare", plus(files(), { "--key1", "编号", "--save-setup", setupFile.string() }))
                    .status,
            0);
    // Adding to the folder's own path gives a sibling with the same parent, so a plain rename
    // moves everything at once.
    const std::filesystem::path moved = folder.path().string() + "-搬走";
    std::filesystem::rename(folder.path(), moved);
    // Nothing is left at the old paths now, so the run can succeed only if the files are found
    // from where the setup lies.
    const CommandRun there = run("compare", { "--setup", (moved / "方案.json").string() });
    // Moved back before the result is checked, because the steps below use the original paths
    // again.
    std::filesystem::rename(moved, folder.path());
    EXPECT_EQ(there.status, 0) << there.err;

    std::filesystem::remove(source);
    const CommandRun missing = run("compare", { "--setup", setupFile.string() });
    EXPECT_EQ(missing.status, 1);
    // The message must carry the full path of the absent workbook, so the user knows which file to
    // look for.
    EXPECT_NE(missing.err.find("[温馨提示！] 比对方案中的文件“" + source.string() + "”找不到了"),
            std::string::npos)
            << missing.err;
}

TEST_F(SetupCommandTest, ADamagedOrNewerSetupRunsNothing)
{
    // The first text breaks off in the middle of an object and must be called damaged; the second
    // is complete JSON whose version 9 must be called newer.
    for (const auto &[text, words] : std::vector<std::pair<std::string, std::string>> {
                 { R"({"format": "veltrana-comparison-setup", "version": 1, "mode": )", "已损坏" },
                 { R"({"format": "veltrana-comparison-setup", "version": 9})", "较新版本" } }) {
        SCOPED_TRACE(words);
        const auto setupFile = folder / "坏.json";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the command reads it.
        std::ofstream(setupFile) << text;
        const CommandRun result = run("compare", { "--setup", setupFile.string(), "--json" });
        EXPECT_EQ(result.status, 1);
        const nlohmann::json document = result.json();
        ASSERT_EQ(document["messages"].size(), 1U) << result.out;
        EXPECT_NE(
                document["messages"][0]["text"].get<std::string>().find(words), std::string::npos);
        EXPECT_EQ(document["tables"][0]["rows"], 7) << "the result bank is as at start-up";
    }
    // --setup without a file name is a wrong command line, so 2 and not 1.
    EXPECT_EQ(run("compare", { "--setup" }).status, 2);
}

TEST_F(SetupCommandTest, BatchRunsTheListsOfASetupOrTheFilesGivenBesideIt)
{
    const auto setupFile = folder / "批量.json";
    const auto second = folder / "数据" / "花名册.xlsx";
    testing::writeXlsxFixture(second, { FixtureSheet { "花名册", { { "编号" }, { "C99" } } } });
    {
        // The query's path does not exist, so only its relative entry can lead to the workbook.
        // The second source is listed but unticked.
        nlohmann::json setup = { { "format", "veltrana-comparison-setup" }, { "version", 1 },
            { "mode", "batch" },
            { "queryFiles",
                    { { { "path", "/nowhere/人员.xlsx" }, { "relative", "数据/人员.xlsx" } } } },
            { "sourceFiles",
                    { { { "path", source.string() } },
                            { { "path", second.string() }, { "checked", false } } } },
            { "keyHeader1", "编号" } };
        std::ofstream(setupFile) << setup.dump();
    }
    const auto out = folder / "结果";
    const CommandRun listed
            = run("batch", { "--setup", setupFile.string(), "--out-dir", out.string() });
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(std::filesystem::exists(out / "人员◇名单.xlsx"));
    EXPECT_FALSE(std::filesystem::exists(out / "人员◇花名册.xlsx")) << "its box was not ticked";

    // --source replaces the setup's source list, so the workbook left out above is now compared
    // while query and key still come from the setup.
    const CommandRun beside = run("batch",
            { "--setup", setupFile.string(), "--source", second.string(), "--out-dir",
                    out.string() });
    ASSERT_EQ(beside.status, 0) << beside.err;
    EXPECT_TRUE(std::filesystem::exists(out / "人员◇花名册.xlsx"));

    // compare refuses a setup whose mode is batch, with the status of a wrong command line.
    EXPECT_EQ(run("compare", { "--setup", setupFile.string() }).status, 2);
}

}   // namespace
}   // namespace veltrana

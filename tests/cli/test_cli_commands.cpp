/*
 * Runs the command-line commands inside the test process on small workbooks in a temporary folder
 * and checks the exit status, both output streams and the files left on disk. The fixture writes a
 * query and a source workbook, a test may overwrite or add to them, and `run` passes the arguments
 * on and returns what was printed. With --json the printed text is parsed and compared field by
 * field. Status 0 stands for a command that did its work, 1 for one that failed at it, 2 for a
 * wrong command line and -1 for an unknown command name.
 */
#include "cli/cli_commands.h"
#include "import/office/xlsx_reader.h"
#include "support/xlsx_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using namespace veltrana;
using veltrana::testing::FixtureSheet;
using veltrana::testing::TemporaryFolder;
using veltrana::testing::writeXlsxFixture;

namespace {

struct CommandRun
{
    int status = -1;
    std::string out;
    std::string err;
    // Parses the text anew at each call and throws when it is not JSON, so it suits runs given
    // --json. The result is a temporary: keep it in a variable before taking a reference into it.
    nlohmann::json json() const { return nlohmann::json::parse(out); }
};

// The two streams are kept apart, so a message on the error stream cannot spoil the JSON on the
// other.
CommandRun run(const std::string &command, const std::vector<std::string> &args)
{
    std::ostringstream out, err;
    CommandRun result;
    result.status = runCliCommand(command, args, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// The source holds two of the three query keys, in the opposite order: B07 before A01, and no C99.
// A test can thus tell query order from source order and has one value that is not found.
struct CliTest : ::testing::Test
{
    CliTest() : folder("cli")
    {
        query = folder.path() / "人员.xlsx";
        source = folder.path() / "名单.xlsx";
        writeXlsxFixture(query,
                { FixtureSheet { "人员", { { "编号" }, { "A01" }, { "B07" }, { "C99" } } } });
        writeXlsxFixture(source,
                { FixtureSheet {
                        "名单", { { "姓名", "编号" }, { "甲", "B07" }, { "乙", "A01" } } } });
    }
    TemporaryFolder folder;
    std::filesystem::path query;
    std::filesystem::path source;
};

}   // namespace

TEST_F(CliTest, CompareOutWritesTheWorkbookItPrints)
{
    const auto target = folder.path() / "结果.xlsx";
    const CommandRun result = run("compare",
            { "--query", query.string(), "--source", source.string(), "--key1", "编号", "--out",
                    target.string(), "--json" });
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json document = result.json();
    EXPECT_EQ(document["written"], nlohmann::json::array({ target.string() }));
    EXPECT_EQ(document["statusLine"], "导出到  " + target.string() + "   成功");
    // Reading the workbook back checks its content and not just that a file exists. The reader
    // returns a variant, so the type is asserted before std::get, which would throw on the other
    // alternative.
    ImportResult book = readXlsx(target);
    ASSERT_TRUE(std::holds_alternative<ImportedBook>(book));
    const Table &sheet = std::get<ImportedBook>(book).sheets.at(0).table;
    // The sheet starts with the first source column. The running number that leads each row in the
    // JSON tables is not in the file.
    EXPECT_EQ(sheet.cellText(0, 0), "姓名");
    // 乙 comes first because A01 is the first query key, although 甲 stands above it in the source:
    // the rows follow the query.
    EXPECT_EQ(sheet.cellText(1, 0), "乙");
    EXPECT_EQ(sheet.cellText(2, 1), "B07");
}

TEST_F(CliTest, CompareOutIntoAMissingFolderFails)
{
    // The folder 无 does not exist and compare does not create it, so the command line is right and
    // the work fails: status 1, not 2.
    const CommandRun result = run("compare",
            { "--query", query.string(), "--source", source.string(), "--key1", "编号", "--out",
                    (folder.path() / "无" / "x.xlsx").string() });
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("[温馨提示！] 导出失败"), std::string::npos) << result.err;
}

TEST_F(CliTest, BatchWritesOneWorkbookPerPair)
{
    const auto second = folder.path() / "花名册.xlsx";
    writeXlsxFixture(second, { FixtureSheet { "花名册", { { "编号" }, { "C99" } } } });
    // Nothing creates this folder beforehand; the batch has to make it, unlike compare with --out.
    const auto out = folder.path() / "out";
    // --source takes every value up to the next switch, here two files, which gives two pairs with
    // the one query file.
    const CommandRun result = run("batch",
            { "--query", query.string(), "--source", source.string(), second.string(), "--key1",
                    "编号", "--out-dir", out.string() });
    ASSERT_EQ(result.status, 0) << result.err;
    // A pair's file is named after both inputs without their extensions: 人员.xlsx and 名单.xlsx give
    // 人员◇名单.xlsx.
    EXPECT_NE(result.out.find((out / "人员◇名单.xlsx").string()), std::string::npos) << result.out;
    EXPECT_NE(result.out.find((out / "人员◇花名册.xlsx").string()), std::string::npos)
            << result.out;
    EXPECT_TRUE(std::filesystem::exists(out / "人员◇花名册.xlsx"));
}

TEST_F(CliTest, WrongCommandLinesExitWithTwo)
{
    // In turn: no source and no key, an operator that is not known, no source, and an unknown
    // switch. The file names are made up, and a file that cannot be opened would give 1, so 2
    // shows that the command line is judged before the files are opened.
    for (const auto &[command,
                 args] : std::vector<std::pair<std::string, std::vector<std::string>>> {
                 { "compare", { "--query", "q.xlsx" } },
                 { "compare", { "--query", "q", "--source", "s", "--key1", "k", "--op1", "大于" } },
                 { "batch", { "--query", "q", "--key1", "k" } },
                 { "batch", { "--source", "s", "--query", "q", "--key1", "k", "--bogus" } },
         }) {
        SCOPED_TRACE(command);
        EXPECT_EQ(run(command, args).status, 2);
    }
    // An unknown command name has a status of its own, so the caller can tell it from a known
    // command with wrong arguments.
    EXPECT_EQ(run("nothing", {}).status, -1);
}

TEST_F(CliTest, CompareOutNeverReplacesAnInputOrAReadOnlyFile)
{
    const auto readOnly = folder.write("只读.xlsx", "old");
    // Without further options this call replaces the permissions, so reading by the owner is all
    // that remains.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    const std::pair<std::filesystem::path, std::string> cases[] = {
        { query, "目标文件是本次比对读入的文件，不能覆盖" },
        { source, "目标文件是本次比对读入的文件，不能覆盖" },
        { readOnly, "目标文件是只读的，不能覆盖" },
    };
    // Each target exists beforehand and has to keep its size. The reason is checked along with the
    // failure, since the general text is the same for all three.
    for (const auto &[target, reason] : cases) {
        SCOPED_TRACE(target);
        const auto before = std::filesystem::file_size(target);
        const CommandRun result = run("compare",
                { "--query", query.string(), "--source", source.string(), "--key1", "编号", "--out",
                        target.string() });
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("[温馨提示！] 导出失败"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
        EXPECT_EQ(std::filesystem::file_size(target), before);
    }
    // An equal size would not reveal a damaged file of the same length, so the query workbook is
    // read once more.
    EXPECT_TRUE(std::holds_alternative<ImportedBook>(readXlsx(query)));
}

TEST_F(CliTest, BatchNeverReplacesAFileOfItsLists)
{
    // The first pair's workbook would be named like the second source file, in the same folder.
    const auto later = folder.path() / "人员◇名单.xlsx";
    // The pair 人员 and 名单 would be written as 人员◇名单.xlsx, which is this very file, still to be read
    // as the second source.
    writeXlsxFixture(later, { FixtureSheet { "后来", { { "编号" }, { "A01" } } } });
    const auto before = std::filesystem::file_size(later);
    const CommandRun result = run("batch",
            { "--query", query.string(), "--source", source.string(), later.string(), "--key1",
                    "编号", "--out-dir", folder.path().string(), "--json" });
    // One refused pair is enough for status 1, but the batch goes on and the JSON reports both
    // pairs.
    EXPECT_EQ(result.status, 1) << result.err;
    const nlohmann::json document = result.json();
    EXPECT_EQ(std::filesystem::file_size(later), before);
    ASSERT_EQ(document["pairs"].size(), 2u);
    EXPECT_TRUE(document["pairs"][0]["written"].is_null());
    // The second pair joins 人员 and 人员◇名单, so its name has the first part twice and collides with
    // nothing.
    EXPECT_EQ(document["pairs"][1]["written"], (folder.path() / "人员◇人员◇名单.xlsx").string());
}

TEST_F(CliTest, CompareJsonStatusLineCountsTheCellsCut)
{
    // 20000 characters beyond U+FFFF: a workbook may hold them as written, but a cell holds 32767
    // UTF-16 units, and they take 40000.
    std::string emoji;
    // Each of these characters takes two UTF-16 units, so the limit is passed in units although
    // 20000 characters are below 32767.
    for (int index = 0; index < 20'000; ++index)
        emoji += "\U0001F600";
    const auto longSource = folder.path() / "长名单.xlsx";
    writeXlsxFixture(
            longSource, { FixtureSheet { "名单", { { "编号", "备注" }, { "A01", emoji } } } });
    const auto target = folder.path() / "长.xlsx";
    const CommandRun result = run("compare",
            { "--query", query.string(), "--source", longSource.string(), "--key1", "编号", "--out",
                    target.string(), "--json" });
    ASSERT_EQ(result.status, 0) << result.err;
    // Just the A01 row carries the long text, and the two query keys without a match bring no such
    // cell, so the count is 1. Cutting a cell is told in the status line and the command still
    // succeeds.
    EXPECT_EQ(result.json()["statusLine"],
            "导出到  " + target.string() + "   成功（有 1 个单元格超过 32767 个字符，已截断）");
}

TEST_F(CliTest, ComparisonSwitchesFoldKeysAndSayTheyWereOn)
{
    // Overwrites the source of the fixture. The key ｂ０７ needs both switches, width folding to b07
    // and then case folding to meet B07, while a01 needs case folding alone.
    writeXlsxFixture(source,
            { FixtureSheet {
                    "名单", { { "姓名", "编号" }, { "甲", "ｂ０７" }, { "乙", "a01" } } } });
    const std::vector<std::string> base { "--query", query.string(), "--source", source.string(),
        "--key1", "编号", "--json" };
    // Finding nothing is a result and not a failure, so the status is 0. The JSON has no "options"
    // member at all when no switch is on.
    const CommandRun exact = run("compare", base);
    ASSERT_EQ(exact.status, 0) << exact.err;
    EXPECT_FALSE(exact.json().contains("options"));
    EXPECT_EQ(exact.json()["statusLine"], "§文档比对提取结果§  未找到符合条件的项");

    std::vector<std::string> loose = base;
    loose.insert(loose.end(), { "--ignore-case", "--fold-width" });
    const CommandRun folded = run("compare", loose);
    ASSERT_EQ(folded.status, 0) << folded.err;
    const nlohmann::json document = folded.json();
    EXPECT_EQ(document["options"], nlohmann::json({ "ignore-case", "fold-width" }));
    EXPECT_EQ(document["statusLine"],
            "§文档比对提取结果§  共找到项: 2   未找到项: 1  空查找内容不在统计内 "
            "（选项：忽略大小写、全角半角视为相同）");
    // Row 0 is the heading and column 0 the added running number, so the source's second column,
    // 编号, is at index 2.
    const auto &cells = document["tables"][0]["cells"];
    ASSERT_GE(cells.size(), 3u);
    EXPECT_EQ(cells[1][2], "a01");   // the source row as it stands, not its folded form
    EXPECT_EQ(cells[2][2], "ｂ０７");
    EXPECT_EQ(cells[3][2], "C99");   // the value not found, as it was typed
}

// Dirty keys: an ID with a lower-case x, a 15-digit ID, a phone number written with +86 and
// dashes, a name in traditional characters and one with a zero-width space each find their clean
// form with the switch on, and nothing without it.
TEST_F(CliTest, DirtyKeySwitchesFindTheCleanKeys)
{
    struct SwitchCase
    {
        const char *argument;
        std::string queryKey;
        std::string sourceKey;
    };
    // The 15-digit number is the 18-digit one without the century and the check character: 110105
    // 19491231 002 X becomes 110105 491231 002. The last case has a zero-width space inside the
    // name and a no-break space after it.
    const SwitchCase cases[] = {
        { "--id-numbers", "11010519491231002X", "11010519491231002x" },
        { "--id-numbers", "11010519491231002X", "110105491231002" },
        { "--phone-numbers", "13800138000", "+86138-0013-8000" },
        { "--simplified", "张三", "張三" },
        { "--strip-invisible", "张三", "张\u200B三\u00A0" },
    };
    for (const SwitchCase &c : cases) {
        SCOPED_TRACE(c.argument + std::string(" ") + c.sourceKey);
        const auto dirtyQuery = folder.path() / "查.xlsx";
        const auto dirtySource = folder.path() / "源.xlsx";
        // The second key, 无, is in no source, so each cleaned run has to give one found and one
        // not found. A switch that matched too freely would show up there.
        writeXlsxFixture(
                dirtyQuery, { FixtureSheet { "查", { { "编号" }, { c.queryKey }, { "无" } } } });
        writeXlsxFixture(dirtySource,
                { FixtureSheet { "源", { { "姓名", "编号" }, { "甲", c.sourceKey } } } });
        const std::vector<std::string> base { "--query", dirtyQuery.string(), "--source",
            dirtySource.string(), "--key1", "编号", "--json" };
        const CommandRun exact = run("compare", base);
        ASSERT_EQ(exact.status, 0) << exact.err;
        EXPECT_EQ(exact.json()["statusLine"], "§文档比对提取结果§  未找到符合条件的项");
        EXPECT_FALSE(exact.json().contains("options"));

        std::vector<std::string> loose = base;
        loose.push_back(c.argument);
        const CommandRun cleaned = run("compare", loose);
        ASSERT_EQ(cleaned.status, 0) << cleaned.err;
        // Held in a variable because `cells` below is a reference into it.
        const nlohmann::json document = cleaned.json();
        // Adding 2 skips the leading dashes: "--id-numbers" is reported as "id-numbers".
        EXPECT_EQ(document["options"], nlohmann::json({ std::string(c.argument + 2) }));
        const auto &cells = document["tables"][0]["cells"];
        ASSERT_GE(cells.size(), 2u);
        EXPECT_EQ(cells[1][2], c.sourceKey);   // the source row as it stands
        EXPECT_NE(document["statusLine"].get<std::string>().find("共找到项: 1   未找到项: 1"),
                std::string::npos)
                << document["statusLine"];
    }
}

// --similar finds a name with a typo, tells the score in 相似度 and names the threshold in the
// status line and the JSON; a threshold out of range or missing is a wrong command line, and a
// diff pairs rows exactly, so it refuses the switch.
TEST_F(CliTest, SimilarFindsNamesWithATypoAndSaysHowSimilar)
{
    // The two names have six characters and differ in one, so five of six agree: 5/6 is 0.833,
    // shown as 0.83 and above the threshold of 0.8 used below.
    writeXlsxFixture(query, { FixtureSheet { "人员", { { "名称" }, { "北京市朝阳区" } } } });
    writeXlsxFixture(
            source, { FixtureSheet { "名单", { { "编号", "名称" }, { "1", "北京市潮阳区" } } } });
    std::vector<std::string> args { "--query", query.string(), "--source", source.string(),
        "--key1", "名称", "--json" };
    const CommandRun exact = run("compare", args);
    ASSERT_EQ(exact.status, 0) << exact.err;
    EXPECT_EQ(exact.json()["statusLine"], "§文档比对提取结果§  未找到符合条件的项");

    args.insert(args.end(), { "--similar", "0.8" });
    const CommandRun similar = run("compare", args);
    ASSERT_EQ(similar.status, 0) << similar.err;
    const nlohmann::json document = similar.json();
    EXPECT_EQ(document["options"], nlohmann::json({ "similar" }));
    // The JSON gives the threshold as a number, while the status line writes it with two decimals,
    // 0.80.
    EXPECT_EQ(document["similar"], 0.8);
    EXPECT_EQ(document["statusLine"],
            "§文档比对提取结果§  共找到项: 1   未找到项: 0  空查找内容不在统计内 "
            "（选项：相似匹配 0.80）");
    // The whole table is compared, which also fixes the place of the score: after the source
    // columns and before the last one. Rows of five strings become arrays; the library would read
    // a list of two-element pairs that begin with a string as an object.
    EXPECT_EQ(document["tables"][0]["cells"],
            nlohmann::json({ { "临时序号", "编号", "名称", "相似度", "备注序号" },
                    { "A1", "1", "北京市潮阳区", "0.83", "1" } }));

    for (const char *command : { "compare", "batch" }) {
        // One value lies below the range and one above it. The third, 0.855, is inside the range
        // but has three decimals, and it is refused with the same message.
        for (const char *threshold : { "0.3", "1.0", "0.855" }) {
            SCOPED_TRACE(std::string(command) + " " + threshold);
            const CommandRun wrong = run(command,
                    { "--query", query.string(), "--source", source.string(), "--key1", "名称",
                            "--similar", threshold });
            EXPECT_EQ(wrong.status, 2);
            EXPECT_NE(wrong.err.find("--similar needs a threshold from 0.50 to 0.99"),
                    std::string::npos)
                    << wrong.err;
        }
        // The switch stands last, so no value follows it, and the message differs from the one for
        // a bad threshold.
        const CommandRun missing = run(command,
                { "--query", query.string(), "--source", source.string(), "--key1", "名称",
                        "--similar" });
        EXPECT_EQ(missing.status, 2);
        EXPECT_NE(missing.err.find("--similar needs a value"), std::string::npos) << missing.err;
    }
    // The threshold is a valid one, so the refusal is due to the switch itself.
    const CommandRun diff = run("diff",
            { "--old", query.string(), "--new", source.string(), "--key1", "名称", "--similar",
                    "0.85" });
    EXPECT_EQ(diff.status, 2);
}

// The key check of a list with one of each problem planted, and of a second sheet where the
// header stands lower down; a sheet without the header is left out.
TEST_F(CliTest, CheckReportsThePlantedKeyProblemsExactly)
{
    const auto list = folder.path() / "名单检查.xlsx";
    // The rows count from 0 at the top of the sheet, so the heading is row 0 and 甲 is row 1. 己
    // ends in 2 where its digits call for X, and 庚 has month 13. 辛 is in scientific notation, and
    // 壬 ends in three zeros, as a number does that a spreadsheet kept to 15 digits. The empty row
    // 10 is not reported, unlike row 2, where a name stands beside the empty key.
    writeXlsxFixture(list,
            { FixtureSheet { "名单",
                      { { "姓名", "身份证号" }, { "甲", "11010519491231002X" }, { "乙", "" },
                              { "丙", "440524198001010013" }, { "丁", "11010519491231002x" },
                              { "戊", "440524198001010013" }, { "己", "110105194912310022" },
                              { "庚", "110105194913310020" }, { "辛", "1.10101E+17" },
                              { "壬", "440305197505032000" }, { "", "" },
                              { "癸", "1101\u200B05" } } },
                    FixtureSheet { "说明", { { "备注" }, { "无" } } },
                    FixtureSheet {
                            "补充", { { "补充名单" }, { "身份证号" }, { "張三" }, { "张三" } } } });
    const CommandRun result = run("check", { list.string(), "--key1", "身份证号", "--json" });
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json expected = nlohmann::json::parse(R"({"check": [
        {"sheet": "名单", "keyColumn": 1, "rows": 0,
         "blankKeys": [2],
         "duplicateKeys": [{"key": "440524198001010013", "rows": [3, 5]}],
         "nearDuplicates": [{"keys": ["11010519491231002X", "11010519491231002x"], "rows": [1, 4],
                             "switch": "id-numbers"}],
         "invalidIdNumbers": [{"key": "110105194912310022", "row": 6, "reason": "check"},
                              {"key": "110105194913310020", "row": 7, "reason": "date"}],
         "damagedNumbers": [{"key": "1.10101E+17", "row": 8}, {"key": "440305197505032000", "row": 9}],
         "invisibleCharacters": [{"key": "1101\u200b05", "row": 11}]},
        {"sheet": "补充", "keyColumn": 0, "rows": 1,
         "blankKeys": [], "duplicateKeys": [],
         "nearDuplicates": [{"keys": ["張三", "张三"], "rows": [2, 3], "switch": "simplified"}],
         "invalidIdNumbers": [], "damagedNumbers": [], "invisibleCharacters": []}]})");
    EXPECT_EQ(result.json(), expected) << result.json().dump(1);

    // The plain text gives the same row numbers as the JSON, 3 and 5 for the repeated key.
    const CommandRun text = run("check", { list.string(), "--key1", "身份证号" });
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("重复键值\t440524198001010013\t行 3, 5"), std::string::npos)
            << text.out;

    // Leaving out the key or the list is a wrong command line, status 2; a list that is named but
    // does not exist gives 1 and its name in the error text.
    EXPECT_EQ(run("check", { list.string() }).status, 2);
    EXPECT_EQ(run("check", { "--key1", "身份证号" }).status, 2);
    const CommandRun missing
            = run("check", { (folder.path() / "无.xlsx").string(), "--key1", "身份证号" });
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("无.xlsx"), std::string::npos) << missing.err;
}

TEST_F(CliTest, AnAdditionsFileThatCannotBeReadSaysWhyInChinese)
{
    // With --json the failure is told in "messages" on the normal output, so the text can be
    // parsed although the status is 1.
    const CommandRun missing = run("compare",
            { "--query", query.string(), "--source", source.string(), "--key1", "编号", "--op1",
                    "包含", "--additions", (folder.path() / "无此文件.txt").string(), "--json" });
    EXPECT_EQ(missing.status, 1);
    const nlohmann::json messages = missing.json()["messages"];
    ASSERT_EQ(messages.size(), 1u) << missing.out;
    const std::string text = messages[0]["text"];
    EXPECT_NE(text.find("无法导入“"), std::string::npos) << text;
    EXPECT_NE(text.find("文件不存在或无法打开"), std::string::npos) << text;
    EXPECT_NE(text.find("增添列表没有改变"), std::string::npos) << text;
}

// WPS Office's files and OpenDocument spreadsheets are imported and compared like the others:
// an .xls saved as .et, a .doc saved as .wps, a flat OpenDocument spreadsheet.
TEST_F(CliTest, WpsAndOpenDocumentFilesAreImportedAndCompared)
{
    const std::filesystem::path samples(VELTRANA_TEST_DATA_DIR);
    const auto spreadsheet = folder.path() / "省份.et";
    const auto document = folder.path() / "表格.wps";
    // The bytes are copied unchanged under another extension, so these files are read by the same
    // readers as .xls and .doc.
    std::filesystem::copy_file(samples / "xls/chinese-provinces.xls", spreadsheet);
    std::filesystem::copy_file(samples / "doc/simple-table.doc", document);
    const CommandRun provinces = run("import", { spreadsheet.string() });
    ASSERT_EQ(provinces.status, 0) << provinces.err;
    EXPECT_NE(provinces.out.find("安徽省"), std::string::npos) << provinces.out;
    const CommandRun table = run("import", { document.string(), "--side", "source" });
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("Cell 2,3"), std::string::npos) << table.out;

    const auto roster = folder.path() / "名单.fods";
    {
        // The inner scope closes the stream, so the file is complete before the command reads it.
        std::ofstream out(roster);
        // A small flat document with a heading row and one data row. Its key B07 is also in the
        // query, so the comparison has one match to print.
        out << "<?xml version=\"1.0\"?><office:document "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
               "<office:spreadsheet><table:table table:name=\"名单\">"
               "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>姓名"
               "</text:p></table:table-cell><table:table-cell office:value-type=\"string\">"
               "<text:p>编号</text:p></table:table-cell></table:table-row>"
               "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>甲"
               "</text:p></table:table-cell><table:table-cell office:value-type=\"string\">"
               "<text:p>B07</text:p></table:table-cell></table:table-row>"
               "</table:table></office:spreadsheet></office:body></office:document>";
    }
    const CommandRun compared = run("compare",
            { "--query", query.string(), "--source", roster.string(), "--key1", "编号", "--json" });
    ASSERT_EQ(compared.status, 0) << compared.err;
    EXPECT_NE(compared.out.find("B07"), std::string::npos) << compared.out;

    // A WPS file of a kind we do not read is refused by its name.
    const auto works = folder.path() / "旧版.wps";
    // The extension is the one accepted above, but the content is plain text: what is inside
    // decides, and the import fails with status 1.
    std::ofstream(works) << "WPS 2000";
    const CommandRun refused = run("import", { works.string() });
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("无法导入“" + works.string() + "”：不是能导入的文档类型"),
            std::string::npos)
            << refused.err;
}

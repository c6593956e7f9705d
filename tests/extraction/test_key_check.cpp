#include "extraction/key_check.h"
#include "workspace_builder.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

using testing::putTable;
using testing::Rows;

// A list of one key column's rows, one of each problem the check knows, between clean rows.
const Rows OneOfEach {
    { "姓名", "身份证号" }, { "甲", "11010519491231002X" }, { "乙", "" },   // blank key
    { "丙", "440524198001010013" },
    { "丁", "11010519491231002x" },   // the ID of row 1 with a lower-case x
    { "戊", "440524198001010013" },   // the key of row 3 again
    { "己", "110105194912310022" },   // check character X expected
    { "庚", "110105194913310020" },   // month 13
    { "辛", "1.10101E+17" },          // a number shown in scientific notation
    { "壬", "440305197505032000" },   // a number past fifteen digits
    { "", "" },                       // no record at all
    { "癸", "1101\u200B05" },         // a zero-width space
};

KeyColumnCheck checkOf(const Rows &rows, int keyColumn = 1)
{
    Workspace workspace;
    putTable(workspace, BankId::Query, 0, rows);
    return *checkKeyColumn(workspace.queryTable(0), KeyLocation { 0, keyColumn });
}

TEST(KeyCheck, FindsOneOfEachProblemInRowOrder)
{
    const KeyColumnCheck check = checkOf(OneOfEach);
    EXPECT_EQ(check.blankKeys, std::vector<int> { 2 });
    ASSERT_EQ(check.duplicateKeys.size(), 1u);
    EXPECT_EQ(check.duplicateKeys[0].key, "440524198001010013");
    EXPECT_EQ(check.duplicateKeys[0].rows, (std::vector<int> { 3, 5 }));
    ASSERT_EQ(check.nearDuplicates.size(), 1u);
    EXPECT_EQ(check.nearDuplicates[0].keys,
            (std::vector<std::string> { "11010519491231002X", "11010519491231002x" }));
    EXPECT_EQ(check.nearDuplicates[0].rows, (std::vector<int> { 1, 4 }));
    EXPECT_EQ(ComparisonOptionNames[static_cast<std::size_t>(check.nearDuplicates[0].switchIndex)],
            "身份证号规范");
    ASSERT_EQ(check.invalidIdNumbers.size(), 2u);
    EXPECT_EQ(check.invalidIdNumbers[0].row, 6);
    EXPECT_EQ(check.invalidIdNumbers[0].problem, IdProblem::CheckCharacter);
    EXPECT_EQ(check.invalidIdNumbers[1].row, 7);
    EXPECT_EQ(check.invalidIdNumbers[1].problem, IdProblem::BirthDate);
    ASSERT_EQ(check.damagedNumbers.size(), 2u);
    EXPECT_EQ(check.damagedNumbers[0].key, "1.10101E+17");
    EXPECT_EQ(check.damagedNumbers[1].row, 9);
    ASSERT_EQ(check.invisibleCharacters.size(), 1u);
    EXPECT_EQ(check.invisibleCharacters[0].row, 11);
    EXPECT_FALSE(check.clean());
}

TEST(KeyCheck, NearDuplicatesByEachDirtyKeySwitch)
{
    struct NearCase
    {
        const char *first;
        const char *second;
        std::string_view switchName;   // empty: the two keys are no near duplicates
    };
    const NearCase cases[] = {
        { "张三", "張三", "繁简视为相同" }, { "张三", "张\u200B三", "去除不可见字符" },
        { "13800138000", "+86138-0013-8000", "手机号规范" },
        { "11010519491231002X", "110105491231002", "身份证号规范" },
        { "A01", "a01", "" },   // case is no dirt of the kind the check looks for
        { "张三", "张四", "" },
        { "110105491331002", "110105191331002", "" },   // no real birth date: left as they are
    };
    for (const NearCase &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        const KeyColumnCheck check = checkOf({ { "键" }, { c.first }, { c.second } }, 0);
        if (c.switchName.empty()) {
            EXPECT_TRUE(check.nearDuplicates.empty());
            continue;
        }
        ASSERT_EQ(check.nearDuplicates.size(), 1u);
        EXPECT_EQ(ComparisonOptionNames[static_cast<std::size_t>(
                          check.nearDuplicates[0].switchIndex)],
                c.switchName);
        EXPECT_EQ(check.nearDuplicates[0].keys, (std::vector<std::string> { c.first, c.second }));
        EXPECT_EQ(check.nearDuplicates[0].rows, (std::vector<int> { 1, 2 }));
    }
}

TEST(KeyCheck, IdNumbersAreCheckedOnlyWhereMostKeysAreIds)
{
    // Two wrong IDs among three names: not an ID column, nothing said of them.
    const KeyColumnCheck names
            = checkOf({ { "键" }, { "110105194912310022" }, { "甲" }, { "乙" }, { "丙" } }, 0);
    EXPECT_TRUE(names.invalidIdNumbers.empty());
    // Fifteen-digit IDs have no check character, only a birth date; a date before 1900 is wrong.
    const KeyColumnCheck ids = checkOf({ { "键" }, { "110105491231002" }, { "110105491302002" },
                                               { "110105185001010016" }, { "11010519491231002X" } },
            0);
    ASSERT_EQ(ids.invalidIdNumbers.size(), 2u);
    EXPECT_EQ(ids.invalidIdNumbers[0].row, 2);
    EXPECT_EQ(ids.invalidIdNumbers[0].problem, IdProblem::BirthDate);
    EXPECT_EQ(ids.invalidIdNumbers[1].row, 3);
    EXPECT_EQ(ids.invalidIdNumbers[1].problem, IdProblem::BirthDate);
}

TEST(KeyCheck, DamagedNumbersAndKeysThatAreFine)
{
    struct DamageCase
    {
        const char *key;
        bool damaged;
    };
    const DamageCase cases[] = {
        { "1.10101E+17", true },
        { "4E+15", true },
        { "-1.5e-3", true },
        { "1234567890123000", true },       // 16 digits
        { "440305197505032000", true },     // 18 digits
        { "4403051975050320000", false },   // 19 digits: no spreadsheet number
        { "123456789012345000", true },
        { "123000", false },
        { "1E", false },
        { "E+17", false },
        { "1.E+17", false },
        { "A1E+17", false },
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(checkOf({ { "键" }, { c.key } }, 0).damagedNumbers.size(), c.damaged ? 1u : 0u);
    }
}

TEST(KeyCheck, RunsOverParticipatingTablesAndCanBeStopped)
{
    Workspace workspace;
    workspace.condition.keyHeader1.text = "身份证号";
    workspace.condition.keyHeader2.text = "姓 名";
    putTable(workspace, BankId::Query, 0, OneOfEach);
    putTable(workspace, BankId::Query, 1, OneOfEach, false);                    // not checked
    putTable(workspace, BankId::Source, 2, { { "编号" }, { "1" }, { "1" } });   // no such header
    putTable(workspace, BankId::Source, 3,
            { { "临时序号", "姓名" }, { "D1", "甲" }, { "D2", "甲" } });
    ScriptedUiPort ui;
    const auto checks = checkKeys(workspace, ui);
    ASSERT_TRUE(checks);
    ASSERT_EQ(checks->size(), 3u);
    EXPECT_EQ((*checks)[0].bank, BankId::Query);
    EXPECT_EQ((*checks)[0].header, "身份证号");
    EXPECT_EQ((*checks)[1].header, "姓 名");
    EXPECT_EQ((*checks)[1].check.location.keyColumn, 0);
    EXPECT_EQ((*checks)[2].bank, BankId::Source);
    EXPECT_EQ((*checks)[2].slotIndex, 3);
    EXPECT_EQ((*checks)[2].check.duplicateKeys.size(), 1u);
    EXPECT_FALSE(workspace.busy);

    ScriptedUiPort stopping;
    stopping.stopAfterPumps = 0;
    EXPECT_FALSE(checkKeys(workspace, stopping));
    EXPECT_FALSE(workspace.busy);

    // A long column lets the window breathe on its way, and a stop there ends the check at once.
    Rows many { { "身份证号" } };
    for (int row = 0; row < 20000; ++row)
        many.push_back({ std::to_string(row % 9000) });
    putTable(workspace, BankId::Query, 0, many);
    ScriptedUiPort midway;
    midway.stopAfterPumps = 2;
    EXPECT_FALSE(checkKeys(workspace, midway));
    EXPECT_EQ(midway.pumpCount, 3);
    EXPECT_FALSE(workspace.busy);
    const auto whole = checkKeys(workspace, ui);
    ASSERT_TRUE(whole);
    EXPECT_EQ((*whole)[0].check.duplicateKeys.size(), 9000u);
}

}   // namespace
}   // namespace veltrana

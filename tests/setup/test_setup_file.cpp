/*
 * Sends ComparisonSetup values through setupToJson and parseSetup and expects them back equal, and
 * feeds in text and files that must be refused with a fitting error kind and detail. Round trips
 * go through parsed, which reports an unexpected refusal along with the text behind it. Damaged
 * text shares one parameterised test, driven by a table that pairs each text with a fragment of
 * the expected detail. The closing tests cover messages and file names, and use a temporary folder
 * for file kinds, the size limit and what a failed write leaves behind.
 */
#include "extraction/similarity_index.h"
#include "setup/setup_file.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include <sys/stat.h>

namespace veltrana {
namespace {

using testing::TemporaryFolder;

// A setup in which every value differs from a fresh window's.
ComparisonSetup everyValueSet(const std::filesystem::path &folder)
{
    ComparisonSetup setup;
    setup.queryFile = SetupFile { folder / "数据" / "本月.xlsx", {}, true };
    setup.sourceFile = SetupFile { folder / "总表.xls", {}, true };
    setup.keyHeader1 = "身份证号";
    setup.keyHeader2 = "姓名";
    setup.operator1 = MatchOperator::Contains;
    setup.operator2 = MatchOperator::Contains;
    setup.conjunction = Conjunction::Or;
    setup.allEqual = true;
    setup.additionsIncluded = true;
    setup.additionsList = "张三\r\n李四\r\n";
    for (bool *on : setup.comparison.switches())
        *on = true;
    setup.comparison.similarPercent = 85;
    setup.macroOption = true;
    setup.macroNames = "宏1，Module1.Fill";
    return setup;
}

// Reads text that is expected to be good. A refusal marks the test as failed and hands back a
// default setup, because the fatal ASSERT macros need a function returning void; mismatches
// reported after that follow from the refusal.
ComparisonSetup parsed(const std::string &text)
{
    SetupReadResult read = parseSetup(text);
    if (const auto *error = std::get_if<SetupError>(&read)) {
        ADD_FAILURE() << error->detail << "\n" << text;
        return {};
    }
    return std::get<ComparisonSetup>(read);
}

TEST(SetupFileRoundTrip, EveryValueComesBackWithPathsRelativeToTheSetup)
{
    const std::filesystem::path folder = "/home/办公/比对";
    const ComparisonSetup setup = everyValueSet(folder);
    // The second argument is where the setup would be stored. Relative paths are counted from its
    // folder, so /home/办公/比对/数据/本月.xlsx becomes 数据/本月.xlsx.
    ComparisonSetup back = parsed(setupToJson(setup, folder / "每月.json"));
    ASSERT_TRUE(back.queryFile && back.sourceFile);
    EXPECT_EQ(back.queryFile->relative, std::filesystem::path("数据/本月.xlsx"));
    EXPECT_EQ(back.sourceFile->relative, std::filesystem::path("总表.xls"));
    // everyValueSet leaves the relative paths empty while the setup read back carries them, so
    // they are cleared before the whole setups are compared.
    back.queryFile->relative.clear();
    back.sourceFile->relative.clear();
    EXPECT_EQ(back, setup);
}

TEST(SetupFileRoundTrip, EachComparisonSwitchTravelsOnItsOwn)
{
    const std::size_t count = ComparisonSetup {}.comparison.values().size();
    for (std::size_t at = 0; at < count; ++at) {
        SCOPED_TRACE(ComparisonOptionNames[at]);
        // A fresh setup in each round has one switch on, so a switch read into its neighbour's
        // place shows up. With all of them on, as in everyValueSet, such a swap would go unseen.
        ComparisonSetup setup;
        *setup.comparison.switches()[at] = true;
        EXPECT_EQ(parsed(setupToJson(setup, "/tmp/a.json")).comparison, setup.comparison);
    }
}

// Every threshold of 相似匹配 comes back as it was; off, the setup does not name it, so it reads
// as a setup written before the switch existed.
TEST(SetupFileRoundTrip, SimilarMatchKeepsItsThresholdAndIsLeftOutWhenOff)
{
    // The setup holds whole percents and the JSON a fraction, 90 against 0.9. Trying every value
    // catches a conversion that cuts off instead of rounding: in binary floating point 0.57 times
    // 100 is slightly under 57 and would come back as 56.
    for (int percent = MinSimilarityPercent; percent <= MaxSimilarityPercent; ++percent) {
        ComparisonSetup setup;
        setup.comparison.similarPercent = percent;
        const std::string text = setupToJson(setup, "/tmp/a.json");
        EXPECT_EQ(parsed(text).comparison.similarPercent, percent) << text;
    }
    // The text itself is searched, since reading it back would not tell an item left out from one
    // written as off.
    const std::string off = setupToJson(ComparisonSetup {}, "/tmp/a.json");
    EXPECT_EQ(off.find("相似匹配"), std::string::npos) << off;
    const ComparisonSetup written = parsed(R"({"format": "veltrana-comparison-setup", "version": 1,
            "comparison": {"忽略大小写": true, "相似匹配": 0.9}})");
    EXPECT_EQ(written.comparison.similarPercent, 90);
    EXPECT_TRUE(written.comparison.ignoreCase);
}

TEST(SetupFileRoundTrip, BatchListsKeepTheirOrderAndTicks)
{
    ComparisonSetup setup;
    setup.mode = SetupMode::Batch;
    setup.queryFiles = { { "/d/一月.xlsx", {}, true }, { "/d/二月.xlsx", {}, false } };
    setup.sourceFiles = { { "/e/总表.xlsx", {}, true } };
    setup.keyHeader1 = "编号";
    const std::string text = setupToJson(setup, "/d/方案.json");
    // Parsed here as plain JSON, without parseSetup, because a mistake shared by writer and reader
    // would cancel out in a round trip.
    const nlohmann::json document = nlohmann::json::parse(text);
    EXPECT_EQ(document["version"], 1);
    EXPECT_FALSE(document.contains("query"));
    ComparisonSetup back = parsed(text);
    ASSERT_EQ(back.queryFiles.size(), 2U);
    EXPECT_EQ(back.queryFiles[1].relative, std::filesystem::path("二月.xlsx"));
    // The setup lies in /d and this file in /e, so the relative path first leads up one level.
    EXPECT_EQ(back.sourceFiles[0].relative, std::filesystem::path("../e/总表.xlsx"));
    for (auto *list : { &back.queryFiles, &back.sourceFiles })
        for (SetupFile &file : *list)
            file.relative.clear();
    EXPECT_EQ(back, setup);
}

TEST(SetupFileRoundTrip, AHandWrittenSetupNeedsOnlyWhatItChanges)
{
    // Items left out take the values of a default ComparisonSetup, so the comparison with one that
    // differs in a single value covers all the others.
    const ComparisonSetup setup = parsed(
            R"({"format": "veltrana-comparison-setup", "version": 1, "keyHeader1": "编号"})");
    ComparisonSetup expected;
    expected.keyHeader1 = "编号";
    EXPECT_EQ(setup, expected);
}

TEST(SetupFileRoundTrip, WhatCouldNotBeOpenedAgainIsNotWritten)
{
    // The bytes B1 ED are not valid UTF-8, which JSON text has to be, so setupToJson refuses and
    // answers with an empty string.
    ComparisonSetup encoding;
    encoding.queryFile = SetupFile { "/d/\xb1\xed.xls", {}, true };   // GBK bytes of a file name
    EXPECT_EQ(setupToJson(encoding, "/d/a.json"), "");
    ComparisonSetup longHeader;
    longHeader.keyHeader1 = std::string(MaxSetupWordBytes + 1, 'a');
    ComparisonSetup lineBreak;
    lineBreak.macroNames = "宏1\n宏2";
    TemporaryFolder folder("setup-unsaved");
    // writeSetupFile returns a value when there is a problem and nullopt on success. All three
    // setups aim at the same file name, and it must still be absent after each refusal, not even
    // left there empty.
    for (const ComparisonSetup *setup : { &encoding, &longHeader, &lineBreak }) {
        EXPECT_TRUE(writeSetupFile(folder / "a.json", *setup).has_value());
        EXPECT_FALSE(std::filesystem::exists(folder / "a.json"));
    }
    // A tab is kept, as a pasted header may hold one.
    ComparisonSetup tab;
    tab.keyHeader1 = "编\t号";
    EXPECT_EQ(parsed(setupToJson(tab, "/a.json")).keyHeader1, "编\t号");
}

struct BadSetupCase
{
    const char *name;
    std::string text;
    const char *detailPart;   // a piece of what the person is told
};

// Wraps items into an otherwise valid version 1 setup, so that the added item is the cause of a
// refusal. The rest must bring its own leading comma, as it follows the version inside the same
// object.
std::string header(const std::string &rest)
{
    return R"({"format": "veltrana-comparison-setup", "version": 1)" + rest + "}";
}

class DamagedSetup : public ::testing::TestWithParam<BadSetupCase>
{
};

TEST_P(DamagedSetup, IsRefusedWithItsReason)
{
    const SetupReadResult read = parseSetup(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<SetupError>(read));
    const SetupError &error = std::get<SetupError>(read);
    EXPECT_EQ(error.kind, SetupErrorKind::Damaged);
    EXPECT_NE(error.detail.find(GetParam().detailPart), std::string::npos) << error.detail;
}

INSTANTIATE_TEST_SUITE_P(SetupFile, DamagedSetup,
        ::testing::Values(BadSetupCase { "Empty", "", "JSON" },
                BadSetupCase {
                        "Truncated", R"({"format": "veltrana-comparison-setup", "vers)", "JSON" },
                BadSetupCase {
                        "NotASetup", R"({"version": 1, "keyHeader1": "编号"})", "不是比对方案" },
                BadSetupCase { "AnArray", "[1, 2]", "不是比对方案" },
                BadSetupCase { "VersionAsText",
                        R"({"format": "veltrana-comparison-setup", "version": "1"})", "版本" },
                BadSetupCase { "VersionZero",
                        R"({"format": "veltrana-comparison-setup", "version": 0})", "版本" },
                BadSetupCase { "VersionWithFraction",
                        R"({"format": "veltrana-comparison-setup", "version": 1.5})", "版本" },
                BadSetupCase { "UnknownItem", header(R"(, "keyHeader3": "x")"), "keyHeader3" },
                BadSetupCase { "HeaderAsNumber", header(R"(, "keyHeader1": 7)"), "keyHeader1" },
                BadSetupCase {
                        "HeaderWithLineBreak", header(R"(, "keyHeader1": "a\nb")"), "控制字符" },
                BadSetupCase { "UnknownOperator", header(R"(, "operator1": "大于")"), "大于" },
                BadSetupCase {
                        "NegatedSecondOperator", header(R"(, "operator2": "不含")"), "等同或包含" },
                BadSetupCase { "UnknownConjunction", header(R"(, "conjunction": "xor")"), "xor" },
                BadSetupCase { "UnknownSwitch", header(R"(, "comparison": {"忽略空格": true})"),
                        "忽略空格" },
                BadSetupCase { "SwitchAsText", header(R"(, "comparison": {"忽略大小写": "是"})"),
                        "忽略大小写" },
                BadSetupCase { "RelativeMainPath", header(R"(, "query": {"path": "数据/a.xlsx"})"),
                        "完整的路径" },
                BadSetupCase { "AbsoluteRelativePath",
                        header(R"(, "query": {"path": "/a.xlsx", "relative": "/b.xlsx"})"),
                        "relative" },
                BadSetupCase { "NulInPath", header(R"(, "query": {"path": "/a.xlsx\u0000.txt"})"),
                        "控制字符" },
                BadSetupCase { "InvalidUtf8", header(", \"keyHeader1\": \"\xb1\xe0\""), "JSON" },
                BadSetupCase {
                        "ListAsObject", header(R"(, "queryFiles": {"path": "/a"})"), "列表" },
                BadSetupCase {
                        "TooDeep", header(R"(, "macro": {"names": [[[[[[["x"]]]]]]]})"), "层次" },
                BadSetupCase {
                        "DeepBomb", std::string(100000, '[') + std::string(100000, ']'), "层次" },
                BadSetupCase { "UnknownMode", header(R"(, "mode": "all")"), "mode" },
                BadSetupCase { "SimilarBelowHalf", header(R"(, "comparison": {"相似匹配": 0.3})"),
                        "0.50 到 0.99" },
                BadSetupCase { "SimilarOne", header(R"(, "comparison": {"相似匹配": 1})"),
                        "0.50 到 0.99" },
                BadSetupCase { "SimilarThreeDecimals",
                        header(R"(, "comparison": {"相似匹配": 0.855})"), "至多两位小数" },
                BadSetupCase { "SimilarAsText", header(R"(, "comparison": {"相似匹配": "0.85"})"),
                        "相似匹配" }),
        [](const ::testing::TestParamInfo<BadSetupCase> &entry) {
            // GoogleTest needs these names unique and made of letters, digits and underscores.
            return std::string(entry.param.name);
        });

// The version is judged before the items: a keyHeader1 that is not a string would count as damage
// in version 1, yet here the newer version is the reason given. The second text holds the largest
// unsigned 64-bit number, which would become -1 in a signed one and must still count as newer.
TEST(SetupFile, ANewerVersionIsNamedAsSuchWhateverItHolds)
{
    for (const std::string &text :
            { std::string(R"({"format": "veltrana-comparison-setup", "version": 2,)"
                          R"( "keyHeader1": {"text": "编号"}, "newThing": [1]})"),
                    std::string(R"({"format": "veltrana-comparison-setup", )"
                                R"("version": 18446744073709551615})") }) {
        SCOPED_TRACE(text);
        const SetupReadResult read = parseSetup(text);
        ASSERT_TRUE(std::holds_alternative<SetupError>(read));
        const SetupError &error = std::get<SetupError>(read);
        EXPECT_EQ(error.kind, SetupErrorKind::NewerVersion);
        const std::string message = setupErrorMessage("/d/每月.json", error);
        EXPECT_NE(message.find("较新版本"), std::string::npos) << message;
        EXPECT_NE(message.find("“每月.json”"), std::string::npos) << message;
        EXPECT_NE(message.find("没有改变"), std::string::npos) << message;
    }
    EXPECT_NE(setupErrorMessage("/a.json",
                      std::get<SetupError>(parseSetup(R"({"format": "veltrana-comparison-setup",)"
                                                      R"( "version": 2})")))
                      .find("版本 2"),
            std::string::npos);
}

TEST(SetupFile, ReadsOnlyRegularFilesOfASetupsSize)
{
    TemporaryFolder folder("setup-read");
    const auto missing = readSetupFile(folder / "没有.json");
    ASSERT_TRUE(std::holds_alternative<SetupError>(missing));
    EXPECT_EQ(std::get<SetupError>(missing).kind, SetupErrorKind::CannotOpen);

    // A pipe where a setup was expected must not block the window.
    ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0600), 0);
    // Opening a pipe for reading normally waits until the other end is opened for writing. Nobody
    // does that here, so a reader that simply opened it would hang this test.
    const auto pipe = readSetupFile(folder / "pipe.json");
    ASSERT_TRUE(std::holds_alternative<SetupError>(pipe));
    EXPECT_EQ(std::get<SetupError>(pipe).kind, SetupErrorKind::CannotOpen);

    const auto directory = readSetupFile(folder.path());
    ASSERT_TRUE(std::holds_alternative<SetupError>(directory));
    EXPECT_EQ(std::get<SetupError>(directory).kind, SetupErrorKind::CannotOpen);

    {
        std::ofstream big(folder / "big.json", std::ios::binary);
        // header sets its closing brace inside the string still open at that point, so the value
        // begins with } and the quote and brace added last complete the JSON. The letters alone
        // fill MaxSetupFileBytes, which puts the whole file over it.
        big << header(R"(, "keyHeader1": ")") << std::string(MaxSetupFileBytes, 'a') << "\"}";
    }
    const auto large = readSetupFile(folder / "big.json");
    ASSERT_TRUE(std::holds_alternative<SetupError>(large));
    EXPECT_EQ(std::get<SetupError>(large).kind, SetupErrorKind::TooLarge);
}

TEST(SetupFile, WritesWholeOrNotAtAll)
{
    TemporaryFolder folder("setup-write");
    const ComparisonSetup setup = everyValueSet(folder.path());
    const auto target = folder / "每月.json";
    ASSERT_EQ(writeSetupFile(target, setup), std::nullopt);
    const auto read = readSetupFile(target);
    ASSERT_TRUE(std::holds_alternative<ComparisonSetup>(read));
    EXPECT_EQ(std::get<ComparisonSetup>(read).keyHeader1, "身份证号");

    // A folder that is not there: the reason, and nothing left behind.
    const auto problem = writeSetupFile(folder / "没有" / "a.json", setup);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(*problem, "文件夹不存在");
    // Counted after both writes: the one entry is 每月.json from the first, so neither write may
    // leave a temporary file in the folder.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 1U);
}

TEST(SetupFile, SavedNamesEndInJson)
{
    // The case of an existing .JSON ending is left alone. Any other ending stays and gets .json
    // after it, so 每月.txt becomes 每月.txt.json.
    EXPECT_EQ(setupFileName("/d/每月"), std::filesystem::path("/d/每月.json"));
    EXPECT_EQ(setupFileName("/d/每月.JSON"), std::filesystem::path("/d/每月.JSON"));
    EXPECT_EQ(setupFileName("/d/每月.txt"), std::filesystem::path("/d/每月.txt.json"));
}

}   // namespace
}   // namespace veltrana

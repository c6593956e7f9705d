// The "表包含宏" option: macros run on a copy through a headless office suite.
#include "import/import_driver.h"
#include "import/macro_runner.h"
#include "import_driver_fixtures.h"
#include "support/scripted_ui_port.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace veltrana {
namespace {

using testing::TemporaryFolder;
using testing::writeWorkbook;

// An office suite played by the test: it looks at what the driver prepared and writes the
// workbook a macro would have left.
class FakeOffice : public ProgramLauncher
{
public:
    // Answers for one program name and notes each name asked, found or not. The list of names
    // therefore shows the order of the search: a suite that is not installed still leaves its
    // lookups behind.
    std::optional<std::filesystem::path> findProgram(std::string_view name) const override
    {
        // The override is const, so the list it appends to has to be mutable.
        lookedUp.emplace_back(name);
        if (!installed || name != "soffice")
            return std::nullopt;
        return std::filesystem::path("/opt/office/soffice");
    }

    // Plays one run of the suite. It finds the private folder from the command line, keeps what
    // the driver put there, and on success leaves a result workbook. Everything is read during the
    // call because the folder no longer exists once the import returns.
    int run(const std::vector<std::string> &argv, std::chrono::seconds, UiPort &) override
    {
        calls.push_back(argv);
        constexpr std::string_view Profile = "-env:UserInstallation=file://";
        for (const std::string &argument : argv) {
            if (argument.starts_with(Profile))
                folder = std::filesystem::path(argument.substr(Profile.size())).parent_path();
        }
        copyExisted = std::filesystem::exists(folder / "workbook.xlsx");
        std::ifstream module(folder / "profile/user/basic/Standard/Veltrana.xba");
        std::stringstream text;
        text << module.rdbuf();
        driver = text.str();
        std::ifstream settingsFile(folder / "profile/user/registrymodifications.xcu");
        std::stringstream settingsText;
        settingsText << settingsFile.rdbuf();
        settings = settingsText.str();
        // A failing status leaves no result.xlsx, so the import has nothing but the stored values
        // to fall back on. The sheet name and the cell differ from those of the fixture's
        // workbook, which lets a test tell which of the two was read.
        if (exitStatus == 0)
            writeWorkbook(folder / "result.xlsx", { { "宏后", { { "已运行" } } } });
        return exitStatus;
    }

    bool installed = true;
    int exitStatus = 0;
    mutable std::vector<std::string> lookedUp;
    std::vector<std::vector<std::string>> calls;
    // Set by run() and empty until then, so the checks that the folder is gone mean something only
    // in tests where the suite was started.
    std::filesystem::path folder;
    bool copyExisted = false;
    std::string driver;
    std::string settings;
};

// Gives each test a workbook with a known stored value, the macro option switched on with one
// name, and the fake suite as launcher. A test changes one of these before it calls import().
class MacroOptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        workbook = writeWorkbook(folder / "带宏.xlsx", { { "原样", { { "保存的值" } } } });
        // The options hold a plain pointer to the fixture's own member, so office has to live as
        // long as the imports that use these options.
        options.launcher = &office;
        workspace.macroOption = true;
        workspace.macroNames = "填表";
    }
    std::string firstCaption() { return workspace.queryBank().captions[0]; }
    // Drops the outcome on purpose: the tests that call it judge the import by the caption, the
    // messages and the recorded calls.
    void import() { importDocument(workspace, ui, ImportSide::Query, workbook, options); }

    TemporaryFolder folder;
    std::filesystem::path workbook;
    FakeOffice office;
    Workspace workspace;
    ScriptedUiPort ui;
    ImportOptions options;
};

TEST_F(MacroOptionTest, RunsOnACopyAndReadsWhatTheMacroLeft)
{
    import();
    EXPECT_EQ(firstCaption(), "宏后");
    EXPECT_EQ(workspace.queryTable(0).cellText(0, 0), "已运行");
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(office.calls.size(), 1u);
    const std::vector<std::string> &argv = office.calls[0];
    EXPECT_EQ(argv.front(), "/opt/office/soffice");
    EXPECT_NE(std::find(argv.begin(), argv.end(), "--headless"), argv.end());
    for (const std::string &argument : argv)   // the name travels inside the profile only
        EXPECT_EQ(argument.find("填表"), std::string::npos) << argument;
    // The module file is XML, so the quotes around the macro name appear as &quot; in its text.
    // Searching for plain quotes would find nothing.
    EXPECT_NE(office.driver.find("RunMacro(doc, &quot;填表&quot;)"), std::string::npos);
    EXPECT_TRUE(office.copyExisted);
    EXPECT_FALSE(std::filesystem::exists(office.folder));   // the private folder is gone
    EXPECT_EQ(
            workspace.queryBank().fileNameLabel, "带宏.xlsx");   // the person's file, not the copy
}

// On the first start of a new profile LibreOffice lays its default macro library over the one
// that holds the driver, unless the profile says it is set up already.
TEST_F(MacroOptionTest, TheProfileIsMarkedAsSetUp)
{
    import();
    EXPECT_NE(office.settings.find(
                      "<item oor:path=\"/org.openoffice.Setup/Office\"><prop "
                      "oor:name=\"ooSetupInstCompleted\" oor:op=\"fuse\"><value>true</value>"),
            std::string::npos)
            << office.settings;
}

TEST_F(MacroOptionTest, SeveralNamesRunInTurn)
{
    // Covers both separators, the full-width and the ASCII comma, a blank after a comma, and names
    // with no, one and two qualifying parts.
    workspace.macroNames = "宏1，Module1.宏2, VBAProject.Sheet1.宏3";
    import();
    const auto first = office.driver.find("宏1");
    const auto second = office.driver.find("Module1.宏2");
    const auto third = office.driver.find("VBAProject.Sheet1.宏3");
    // Asserting the last position is enough for all three. npos is the largest value of its type,
    // so a name that was not found would make the comparison with its successor fail.
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}

TEST_F(MacroOptionTest, WithoutAnOfficeSuiteTheStoredValuesAreRead)
{
    office.installed = false;
    import();
    EXPECT_EQ(firstCaption(), "原样");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "温馨提示！");
    EXPECT_EQ(ui.messages[0].text, officeMissingMessage());
    // Both names are asked in this order because the first lookup gives nothing. No message about
    // the macro itself is expected, just the one about the suite.
    EXPECT_EQ(office.lookedUp, (std::vector<std::string> { "soffice", "libreoffice" }));
}

TEST_F(MacroOptionTest, NamesThatAreNotMacroNamesAreRefused)
{
    // The first entry is a proper macro name, yet nothing runs: one bad entry refuses the whole
    // list. The second tries to close the string literal in the generated Basic and add a call of
    // its own.
    workspace.macroNames = "填表, x\" & Shell(\"rm -rf ~\") & \"";
    import();
    EXPECT_TRUE(office.calls.empty());
    EXPECT_EQ(firstCaption(), "原样");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("Shell"), std::string::npos);   // names the bad entry
}

TEST_F(MacroOptionTest, AFailingMacroIsPassedOverSilently)
{
    // With status 1 the fake writes no result. The import then shows the stored caption, gives no
    // message, and still removes the private folder.
    office.exitStatus = 1;
    import();
    EXPECT_EQ(firstCaption(), "原样");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(office.folder));
}

TEST_F(MacroOptionTest, NothingRunsWithoutOptionNamesOrWorkbook)
{
    struct Case
    {
        const char *name;
        bool option;
        const char *names;
        const char *file;
    };
    // In each row one condition for running macros is not met while the others hold. The names " ,
    // ，" contain nothing but separators and blanks, so they count as no names at all.
    const Case cases[] = {
        { "option off", false, "填表", "带宏.xlsx" },
        { "no names", true, "", "带宏.xlsx" },
        { "only commas", true, " , ，", "带宏.xlsx" },
        { "not a workbook", true, "填表", VELTRANA_TEST_DATA_DIR "/docx/tables.docx" },
    };
    for (const Case &c : cases) {
        workspace.macroOption = c.option;
        workspace.macroNames = c.names;
        // The fixture's workbook is named relative to the temporary folder, whereas the Word
        // sample comes with its full path and must not be joined to that folder.
        const std::filesystem::path path = std::filesystem::path(c.file).is_absolute()
                ? std::filesystem::path(c.file)
                : folder / c.file;
        EXPECT_EQ(importDocument(workspace, ui, ImportSide::Query, path, options),
                ImportOutcome::Imported)
                << c.name;
        // The recorded calls and messages are not cleared between cases, so each check also covers
        // the cases before it. The first case that fails is the one to look at.
        EXPECT_TRUE(office.calls.empty()) << c.name;
        EXPECT_TRUE(ui.messages.empty()) << c.name;
    }
}

// Uses the real launcher on the system's own "test" and "sleep" programs, whose exit statuses are
// well known, so no helper program has to be built for it.
TEST(SystemProgramLauncher, RunsProgramsWithoutAShell)
{
    SystemProgramLauncher launcher;
    SilentUiPort ui;
    const auto test = launcher.findProgram("test");
    ASSERT_TRUE(test.has_value());
    EXPECT_FALSE(launcher.findProgram("no-such-program-here").has_value());
    // A name with a path in it is refused even where the path might lead to a program; just plain
    // names are looked up.
    EXPECT_FALSE(launcher.findProgram("../bin/sh").has_value());

    // Arguments arrive as they are: no splitting, no expansion.
    EXPECT_EQ(launcher.run({ test->string(), "a;b $(x)", "=", "a;b $(x)" },
                      std::chrono::seconds(10), ui),
            0);
    // Here 1 is the program's own exit status for unequal strings. It shows that run() passes the
    // status on, unlike the -1 below, which stands for a program that did not start or was ended.
    EXPECT_EQ(launcher.run({ test->string(), "a", "=", "b" }, std::chrono::seconds(10), ui), 1);
    EXPECT_EQ(launcher.run({ "/no/such/program" }, std::chrono::seconds(10), ui), -1);
    const auto sleep = launcher.findProgram("sleep");
    ASSERT_TRUE(sleep.has_value());
    // A limit of zero seconds is over at once, so the call returns without waiting out the 30
    // seconds and gives -1.
    EXPECT_EQ(launcher.run({ sleep->string(), "30" }, std::chrono::seconds(0), ui), -1);   // ended
}

}   // namespace
}   // namespace veltrana

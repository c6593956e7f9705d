/*
 * Saves a comparison setup from the window's menu and opens it again in several ways: from the
 * command line, in a second window, from the recent list, after a source file has moved, and with
 * macros that need consent. File choices and answers are queued in the scripted port before
 * choose() triggers the menu item that asks for them. The recent list lives in a settings store
 * shared by the whole process, so tests that rely on it first create a RememberedSettings, which
 * points the store at a temporary folder.
 */
#include "cli/cli_commands.h"
#include "shell/macro_strip.h"
#include "shell/main_window.h"
#include "shell/qt_ui_port.h"
#include "shell/themes.h"
#include "shell/window_settings.h"
#include "support/scripted_ui_port.h"
#include "support/xlsx_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace veltrana;
using veltrana::testing::FixtureSheet;
using veltrana::testing::TemporaryFolder;

namespace {

// Finds a child by object name and type; a widget of another type counts as missing. The check is
// non-fatal because a fatal googletest assertion needs a function returning void, so a null can
// still reach the caller.
template <typename Widget = QWidget>
Widget *control(const QWidget &window, const char *name)
{
    auto *widget = window.findChild<Widget *>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Sends the text as a single key press, which suits characters without a key code and needs no
// focus.
void typeInto(QWidget *edit, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
}

// Matches the visible text exactly, including a closing "…". The action still belongs to the menu
// and must not outlive it.
QAction *item(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions())
        if (action->text() == text)
            return action;
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
}

// Picks an item of the menu "比对选项" as it opens now, and lets the window act on it.
void choose(MainWindow &window, const QString &text)
{
    // Built anew on each call, so enabled and checked states are those of this moment.
    const std::unique_ptr<QMenu> menu = window.comparisonMenu();
    QAction *action = item(*menu, text);
    // A fatal assertion leaves only choose(); the calling test goes on.
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled()) << text.toStdString();
    action->trigger();
    // Work the action has queued runs here, while the menu still exists.
    QCoreApplication::processEvents();
}

// The person's settings in a folder of the test's own, turned on while it lives.
struct RememberedSettings
{
    RememberedSettings()
    {
        // QSettings applies a new path only to objects created afterwards, so the path is set
        // before settings are turned on.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        setWindowSettingsEnabled(true);
    }
    ~RememberedSettings()
    {
        // The application object outlives the test, so the settings are turned off and the
        // start-up theme is put back for the tests that follow.
        setWindowSettingsEnabled(false);
        applyTheme(*qApp, StartUpTheme);
    }
    // Created before the constructor's body uses its path and removed after the destructor's body
    // has turned the settings off.
    QTemporaryDir folder;
};

struct ScriptedWindow
{
    MainWindow window;
    ScriptedUiPort answers;
    ScriptedWindow()
    {
        window.port().answerDialogsWith(&answers);
        window.show();
    }
    // Detaches answers before it is destroyed, which happens ahead of window.
    ~ScriptedWindow() { window.port().answerDialogsWith(nullptr); }
};

// The texts of a table's cells, row by row, as the command line prints them.
nlohmann::json cellsOf(const Table &table)
{
    nlohmann::json rows = nlohmann::json::array();
    for (int row = 0; row < table.rowCount(); ++row) {
        nlohmann::json cells = nlohmann::json::array();
        // Every cell becomes a JSON string, numbers included, so the result can be compared
        // directly with the command line's output.
        for (int column = 0; column < table.columnCount(); ++column)
            cells.push_back(std::string(table.cellText(row, column)));
        rows.push_back(std::move(cells));
    }
    return rows;
}

// The two lists hold their columns in opposite order, so a column has to be found by its heading.
// "b07" and "B07" differ only in case, while C33 and D44 each stand in one list only.
struct Books
{
    explicit Books(const TemporaryFolder &folder)
        : query(folder / "本月.xlsx"),
          source(folder / "总表.xlsx")
    {
        veltrana::testing::writeXlsxFixture(query,
                { FixtureSheet { "本月",
                        { { "编号", "姓名" }, { "A01", "张三" }, { "b07", "李四" },
                                { "C33", "王五" } } } });
        veltrana::testing::writeXlsxFixture(source,
                { FixtureSheet { "总表",
                        { { "姓名", "编号" }, { "李四", "B07" }, { "张三", "A01" },
                                { "赵六", "D44" } } } });
    }
    std::filesystem::path query;
    std::filesystem::path source;
};

}   // namespace

TEST(SetupMenu, ASetupSavedInTheWindowReopensAndRerunsTheSameComparison)
{
    // Declared first and so destroyed last: the store outlives both windows.
    RememberedSettings settings;
    TemporaryFolder folder("window-setup");
    const Books books(folder);
    const std::filesystem::path setupFile = folder / "每月.json";

    ScriptedWindow first;
    MainWindow &window = first.window;
    window.importFile(ImportSide::Query, books.query);
    window.importFile(ImportSide::Source, books.source);
    typeInto(control(window, "编辑框_比对列1"), QString("编号"));
    typeInto(control(window, "编辑框_比对列2"), QString("姓名"));
    // The click switches how the two conditions are joined; the second window must later show "or"
    // here.
    QTest::mouseClick(control(window, "透明标签11"), Qt::LeftButton);
    choose(window, "忽略大小写");
    // The path has no extension, yet the file expected below is 每月.json, so saving has to add it.
    first.answers.savePaths.push_back(folder / "每月");
    choose(window, "保存比对方案…");
    ASSERT_TRUE(std::filesystem::is_regular_file(setupFile));
    EXPECT_EQ(recentSetups(), QStringList { QString::fromStdString(setupFile.string()) });
    QTest::mouseClick(control<QPushButton>(window, "按钮_比对提取"), Qt::LeftButton);
    // This first run is the reference for both the command line and the second window.
    const nlohmann::json found = cellsOf(window.workspace().resultTable(0));
    const std::string status = window.workspace().statusLine.text;
    // More than the heading row is required, otherwise two empty results would pass as equal.
    ASSERT_GT(found.size(), 1U);
    EXPECT_TRUE(first.answers.messages.empty());

    // The command line reruns it from the file.
    std::ostringstream out, err;
    ASSERT_EQ(runCliCommand("compare", { "--setup", setupFile.string(), "--json" }, out, err), 0)
            << err.str();
    const nlohmann::json document = nlohmann::json::parse(out.str());
    EXPECT_EQ(document["tables"][0]["cells"], found);
    EXPECT_EQ(document["statusLine"], status);

    // Another window opens it from the menu and sets every control as the first one had them.
    ScriptedWindow second;
    MainWindow &again = second.window;
    second.answers.openFiles.push_back(setupFile);
    choose(again, "打开比对方案…");
    EXPECT_EQ(control<QLineEdit>(again, "编辑框_比对列1")->text(), QString("编号"));
    EXPECT_EQ(control<QLineEdit>(again, "编辑框_比对列2")->text(), QString("姓名"));
    EXPECT_EQ(control<QLabel>(again, "透明标签11")->text(), QString("or"));
    EXPECT_TRUE(item(*again.comparisonMenu(), "忽略大小写")->isChecked());
    EXPECT_EQ(control<QLabel>(again, "导入的被文件名")->text(), QString("总表.xlsx"));
    // It waits for "比对提取".
    EXPECT_EQ(again.workspace().statusLine.text, std::string(Workspace::StartStatus));
    // The same click as in the first window must now give the same cells, with nothing typed in
    // between.
    QTest::mouseClick(control<QPushButton>(again, "按钮_比对提取"), Qt::LeftButton);
    EXPECT_EQ(cellsOf(again.workspace().resultTable(0)), found);

    // "最近的比对方案" opens it again after the person changed the condition.
    typeInto(control(again, "编辑框_比对列1"), QString("号"));
    const std::unique_ptr<QMenu> menu = again.comparisonMenu();
    auto *recent = menu->findChild<QMenu *>(QString("最近的比对方案"));
    ASSERT_NE(recent, nullptr);
    // The file was saved once and opened once, yet it is listed only once.
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions()[0]->text(), QString::fromStdString(setupFile.string()));
    recent->actions()[0]->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(control<QLineEdit>(again, "编辑框_比对列1")->text(), QString("编号"));
    EXPECT_TRUE(second.answers.messages.empty());
}

TEST(SetupMenu, AMovedFileIsAskedForAndOpeningWaitsWhileTheTablesAreBusy)
{
    RememberedSettings settings;
    TemporaryFolder folder("window-setup-moved");
    const Books books(folder);
    ScriptedWindow scripted;
    MainWindow &window = scripted.window;
    window.importFile(ImportSide::Query, books.query);
    window.importFile(ImportSide::Source, books.source);
    typeInto(control(window, "编辑框_比对列1"), QString("编号"));
    // This path already ends in .json and is opened below under the same name, so no second
    // extension may be added.
    scripted.answers.savePaths.push_back(folder / "每月.json");
    choose(window, "保存比对方案…");
    const auto elsewhere = folder / "搬走的总表.xlsx";
    // Renamed after saving, so the setup still names a source file that is no longer there.
    std::filesystem::rename(books.source, elsewhere);

    window.workspace().importInProgress = true;
    EXPECT_FALSE(item(*window.comparisonMenu(), "打开比对方案…")->isEnabled());
    // The temporary menu lives until the end of the full expression, which is long enough for this
    // chain of calls.
    EXPECT_FALSE(window.comparisonMenu()
                         ->findChild<QMenu *>(QString("最近的比对方案"))
                         ->actions()[0]
                         ->isEnabled());
    window.workspace().importInProgress = false;

    // Changes the condition so that finding "编号" again below proves the setup was applied.
    typeInto(control(window, "编辑框_比对列1"), QString("姓名"));
    // Answers are taken in order: first the setup file, then the new place of the source file.
    scripted.answers.openFiles.push_back(folder / "每月.json");
    scripted.answers.openFiles.push_back(elsewhere);
    choose(window, "打开比对方案…");
    ASSERT_EQ(scripted.answers.requests.size(), 3U);   // save, open, the moved file
    // The dialog for the moved file proposes its bare name, without the old folder.
    EXPECT_EQ(scripted.answers.requests[2].proposedPath, std::filesystem::path("总表.xlsx"));
    EXPECT_EQ(window.workspace().sourceBank().documentPath, elsewhere);
    EXPECT_EQ(control<QLineEdit>(window, "编辑框_比对列1")->text(), QString("编号"));
    EXPECT_TRUE(scripted.answers.messages.empty());
}

TEST(SetupMenu, ASetupThatRunsMacrosShowsTheStripOnceThePersonAgreed)
{
    TemporaryFolder folder("window-setup-macro");
    const auto setupFile = folder.write("宏.json",
            R"({"format": "veltrana-comparison-setup", "version": 1,)"
            R"( "macro": {"enabled": true, "names": "宏1"}})");
    // A new window for each answer keeps the first choice from affecting the second.
    for (const Answer answer : { Answer::No, Answer::Yes }) {
        ScriptedWindow scripted;
        MainWindow &window = scripted.window;
        scripted.answers.openFiles.push_back(setupFile);
        scripted.answers.answers.push_back(answer);
        choose(window, "打开比对方案…");
        ASSERT_EQ(scripted.answers.messages.size(), 1U);
        EXPECT_EQ(scripted.answers.messages[0].buttons, Buttons::YesNo);
        const bool agreed = answer == Answer::Yes;
        EXPECT_EQ(control<QCheckBox>(window, "选择框_宏")->isChecked(), agreed);
        // After a refusal the strip may not exist at all, so the null check has to come first.
        EXPECT_EQ(window.macroStrip() != nullptr && window.macroStrip()->isVisible(), agreed);
        if (agreed) {
            EXPECT_EQ(window.macroStrip()->edit()->text(), QString("宏1"));
        }
    }
}

TEST(SetupMenu, RemembersTheLastFiveSetupsNewestFirst)
{
    RememberedSettings settings;
    // Seven are remembered and five kept, so 1 and 2 drop out.
    for (int number = 1; number <= 7; ++number)
        ASSERT_TRUE(rememberSetup(QString("/方案/%1.json").arg(number)));
    EXPECT_EQ(recentSetups(),
            (QStringList { "/方案/7.json", "/方案/6.json", "/方案/5.json", "/方案/4.json",
                    "/方案/3.json" }));
    // Remembering 4 again moves it to the front instead of adding it twice; 7, 6, 5 and 3 keep
    // their order.
    ASSERT_TRUE(rememberSetup("/方案/4.json"));
    // The call still reports success, although the list stays as it was.
    ASSERT_TRUE(rememberSetup("相对/路径.json"));   // only absolute paths are kept
    EXPECT_EQ(recentSetups(),
            (QStringList { "/方案/4.json", "/方案/7.json", "/方案/6.json", "/方案/5.json",
                    "/方案/3.json" }));
    // A value planted in the store that is no path is passed over.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "veltrana", "veltrana")
            .setValue("recentSetups/2", 17);
    // One of the five stored entries is now a number, so four remain and the newest is still in
    // front.
    EXPECT_EQ(recentSetups().size(), 4);
    EXPECT_EQ(recentSetups().front(), QString("/方案/4.json"));
}

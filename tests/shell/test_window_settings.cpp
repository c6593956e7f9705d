/*
 * Checks that what one window stores in an ini file comes back in the next, and that values which
 * cannot be used fall back to the design's. The fixture points user-scope QSettings at a temporary
 * folder, so a file put there with writeFile() is what a MainWindow built afterwards picks up
 * while it is constructed: file first, window second. The theme and the on/off switch belong to
 * the whole process rather than to a window, so they outlive the windows of a test.
 */
#include "shell/main_window.h"
#include "shell/themes.h"
#include "shell/window_layout.h"
#include "shell/window_settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace veltrana;

namespace {

const QRect DesignGeometry(WindowDesign::InitialPosition, WindowDesign::InitialSize);

// The QSettings object is made only to ask Qt for its path. It follows the folder set in SetUp(),
// so call this from a test body, not from a static initialiser.
QString userSettingsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("veltrana"),
            QStringLiteral("veltrana"))
            .fileName();
}

// An ASSERT in a helper ends only the helper: if writing fails, the test is marked as failed but
// its next line still runs.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile does not create folders, and the subfolder Qt derives from the organisation name does
    // not exist yet in a fresh temporary folder.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Each test keeps the person's settings in a folder of its own and turns them on; afterwards they
// are off again, and the theme is the start-up one.
class WindowSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without a folder of
        // its own.
        ASSERT_TRUE(m_folder.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
        setWindowSettingsEnabled(true);
    }
    // Runs before m_folder is destroyed, so the settings are turned off while their folder still
    // exists.
    void TearDown() override
    {
        setWindowSettingsEnabled(false);
        applyTheme(*qApp, StartUpTheme);
    }
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

// Finds the label by its object name; findChild() gives null if the name in the window changes,
// and the tests use the result unchecked.
QLabel *resultAreaToggle(const MainWindow &window)
{
    return window.findChild<QLabel *>(QStringLiteral("透明标签15"));
}

}   // namespace

// Every value is checked on its own: a bad one gives the design's value and leaves the others;
// garbage, an unknown version or a newer one give the design's values throughout.
TEST_F(WindowSettingsTest, ReadsOnlyValuesThatMakeSense)
{
    // One file and what must be read from it. Empty content means that no file is written; an
    // empty folder means that no remembered folder at all may come back.
    struct Case
    {
        const char *name;
        QByteArray content;
        std::optional<QRect> geometry;
        bool enlarged;
        int theme;
        QString folder;
    };
    // Bytes that are no settings file at all, a NUL among them.
    static constexpr char garbage[] = "\x00\xff\xfe[[[=\n\x01\x02=\x03\n]]";
    // Holds no version, so that a case can put version 1, version 2, a word or nothing in front of
    // the same valid values.
    const QByteArray good = "[window]\nx=100\ny=80\nwidth=900\nheight=700\n"
                            "resultAreaEnlarged=true\ntheme=7\n[lastFolders]\nopen-1=/data/in\n";
    // The position and size stand or fall together: width=-900 also discards the valid x=100,
    // while theme 7 and the enlarged area survive. With y=-500 and height 700 the lower 200 pixels
    // would still be on screen, yet the geometry is refused because the title bar could not be
    // reached.
    const std::vector<Case> cases {
        { "all good", "[General]\nversion=1\n" + good, QRect(100, 80, 900, 700), true, 7,
                "/data/in" },
        { "no file", "", std::nullopt, false, StartUpTheme, {} },
        { "garbage", QByteArray(garbage, sizeof garbage - 1), std::nullopt, false, StartUpTheme,
                {} },
        { "newer version", "[General]\nversion=2\n" + good, std::nullopt, false, StartUpTheme, {} },
        { "no version", good, std::nullopt, false, StartUpTheme, {} },
        { "version not a number", "[General]\nversion=one\n" + good, std::nullopt, false,
                StartUpTheme, {} },
        { "wrong types",
                "[General]\nversion=1\n[window]\nx=left\ny=80\nwidth=900\nheight=700\n"
                "resultAreaEnlarged=7\ntheme=blue\n[lastFolders]\nopen-1=relative/in\n"
                "open-2=\"/a\", \"/b\"\n",
                std::nullopt, false, StartUpTheme, {} },
        { "negative sizes keep the rest",
                "[General]\nversion=1\n[window]\nx=100\ny=80\nwidth=-900\nheight=-700\n"
                "resultAreaEnlarged=true\ntheme=7\n",
                std::nullopt, true, 7, {} },
        { "smaller than the window can be",
                "[General]\nversion=1\n[window]\nx=100\ny=80\nwidth=300\nheight=200\n",
                std::nullopt, false, StartUpTheme, {} },
        { "off every screen",
                "[General]\nversion=1\n[window]\nx=5000\ny=80\nwidth=900\nheight=700\ntheme=7\n",
                std::nullopt, false, 7, {} },
        { "title bar above the screen",
                "[General]\nversion=1\n[window]\nx=100\ny=-500\nwidth=900\nheight=700\n",
                std::nullopt, false, StartUpTheme, {} },
        { "theme out of range", "[General]\nversion=1\n[window]\ntheme=34\n", std::nullopt, false,
                StartUpTheme, {} },
    };
    // Side by side these cover x from 0 to 3199, so x=5000 lies beyond both.
    const std::vector<QRect> screens { QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024) };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const QString path = folder() + QStringLiteral("/case.ini");
        // The cases share one path; without this, a case with no content would read the file of
        // the case before it.
        QFile::remove(path);
        if (!test.content.isEmpty())
            writeFile(path, test.content);
        // Opened only after the file is in place, so that it loads the content of this case.
        QSettings settings(path, QSettings::IniFormat);
        const WindowSettings read = readWindowSettings(settings, screens);
        EXPECT_EQ(read.geometry, test.geometry);
        // None of the files stores a maximized state, so the answer is false even for the valid
        // one.
        EXPECT_FALSE(read.maximized);
        EXPECT_EQ(read.resultAreaEnlarged, test.enlarged);
        EXPECT_EQ(read.theme, test.theme);
        // Checks the whole map, so in "wrong types" the relative path of open-1 and the two-value
        // list of open-2 must both be dropped.
        if (test.folder.isEmpty())
            EXPECT_TRUE(read.lastFolders.empty());
        else
            EXPECT_EQ(read.lastFolders.at(QStringLiteral("open-1")), test.folder);
    }
}

// What one window leaves behind on closing, the next one starts with.
TEST_F(WindowSettingsTest, NextWindowStartsAsTheLastOneClosed)
{
    const QRect geometry(20, 10, 780, 590);
    {
        // The block destroys the first window before the next one is built.
        MainWindow window;
        window.show();
        window.setGeometry(geometry);
        QTest::mouseClick(resultAreaToggle(window), Qt::LeftButton);
        ASSERT_TRUE(window.resultAreaEnlarged());
        applyTheme(*qApp, 7);
        ASSERT_TRUE(rememberFolder(QStringLiteral("open-1"), folder()));
        ASSERT_TRUE(window.close());
    }
    // The theme would otherwise still be 7 from the first window, and the check below would pass
    // even if nothing had been read.
    applyTheme(*qApp, StartUpTheme);

    // Never shown: the stored values must already be in place after construction.
    MainWindow next;
    EXPECT_EQ(next.geometry(), geometry);
    EXPECT_TRUE(next.resultAreaEnlarged());
    // The label names what a click would do next, so an enlarged area offers the way back.
    EXPECT_EQ(resultAreaToggle(next)->text(), QString("还原"));
    EXPECT_EQ(currentTheme(), 7);
    EXPECT_EQ(lastFolder(QStringLiteral("open-1")), folder());
    // QSettings presents keys of the [General] section without a group, hence plain "version".
    EXPECT_EQ(QSettings(userSettingsFile(), QSettings::IniFormat).value("version").toInt(), 1);
}

// A damaged settings file starts the window as designed; one from a newer version is also kept.
TEST_F(WindowSettingsTest, DamagedOrNewerSettingsGiveTheDesign)
{
    // The first entry gives its length, 15, because it contains a NUL; without it the array would
    // end after two bytes. The version 9 file must stay last, since the block after the loop works
    // with the file the loop leaves behind.
    const std::vector<QByteArray> files {
        QByteArray("\xff\xfe\x00garbage[[\n=\x01", 15),
        "[General]\nversion=1\n[window]\nx=a\ny=b\nwidth=-1\nheight=-2\nresultAreaEnlarged=maybe\n"
        "theme=0\n",
        "[General]\nversion=9\n[window]\nx=20\ny=10\nwidth=780\nheight=590\ntheme=7\n",
    };
    for (const QByteArray &content : files) {
        SCOPED_TRACE(content.toStdString());
        writeFile(userSettingsFile(), content);
        MainWindow window;
        EXPECT_EQ(window.geometry(), DesignGeometry);
        EXPECT_FALSE(window.resultAreaEnlarged());
        EXPECT_EQ(currentTheme(), StartUpTheme);
    }
    // The newer version's file is not overwritten.
    {
        MainWindow window;
        window.show();
        // Closing is when a window stores its state, so this is where version 9 would be replaced
        // by 1.
        ASSERT_TRUE(window.close());
    }
    EXPECT_EQ(QSettings(userSettingsFile(), QSettings::IniFormat).value("version").toInt(), 9);
}

// "恢复默认设置" forgets the settings and gives the window its design size, place, layout and
// theme at once; forgetting them before the window is made (--reset) starts it as designed.
TEST_F(WindowSettingsTest, RestoringDefaultsForgetsTheSettings)
{
    writeFile(userSettingsFile(),
            "[General]\nversion=1\n[window]\nx=20\ny=10\nwidth=780\nheight=590\n"
            "resultAreaEnlarged=true\ntheme=7\n[lastFolders]\nopen-1=/data/in\n");
    {
        MainWindow window;
        window.show();
        // These two assertions prove that the stored values were applied; otherwise the checks
        // after the reset could pass without any reset.
        ASSERT_TRUE(window.resultAreaEnlarged());
        ASSERT_EQ(currentTheme(), 7);
        const std::unique_ptr<QMenu> menu = window.comparisonMenu();
        // The action is found by its text. If no entry matches, nothing is triggered and the
        // checks below fail, as the result area is still enlarged.
        for (QAction *action : menu->actions())
            if (action->text() == QString("恢复默认设置"))
                action->trigger();
        EXPECT_EQ(window.geometry(), DesignGeometry);
        EXPECT_FALSE(window.resultAreaEnlarged());
        EXPECT_EQ(resultAreaToggle(window)->text(), QString("最大化"));
        EXPECT_EQ(currentTheme(), StartUpTheme);
        // Holds whether the file was deleted or merely emptied.
        EXPECT_TRUE(QSettings(userSettingsFile(), QSettings::IniFormat).allKeys().isEmpty());
        EXPECT_TRUE(lastFolder(QStringLiteral("open-1")).isEmpty());
    }

    // The first part left no settings, so a new file is needed for clearWindowSettings() to have
    // something to forget.
    writeFile(userSettingsFile(),
            "[General]\nversion=1\n[window]\nx=20\ny=10\nwidth=780\nheight=590\ntheme=7\n");
    ASSERT_TRUE(clearWindowSettings());
    MainWindow window;
    EXPECT_EQ(window.geometry(), DesignGeometry);
    EXPECT_EQ(currentTheme(), StartUpTheme);
}

// Turned off (as for every other test of the window), nothing is read or written.
TEST_F(WindowSettingsTest, TurnedOffNothingIsReadOrWritten)
{
    writeFile(userSettingsFile(), "[General]\nversion=1\n[window]\ntheme=7\n");
    setWindowSettingsEnabled(false);
    {
        MainWindow window;
        // The file asks for theme 7, so the start-up theme shows that it was not read.
        EXPECT_EQ(currentTheme(), StartUpTheme);
        window.show();
        // Gives the window a geometry that closing would store if the settings were on.
        window.setGeometry(20, 10, 780, 590);
        ASSERT_TRUE(window.close());
    }
    // True here does not mean that something was stored: the next line gets nothing back.
    EXPECT_TRUE(rememberFolder(QStringLiteral("open-1"), folder()));
    EXPECT_TRUE(lastFolder(QStringLiteral("open-1")).isEmpty());
    // Opens the file directly, past the switch, to see what is really in it.
    const QSettings settings(userSettingsFile(), QSettings::IniFormat);
    // An exact match, so an added key such as a window position or a remembered folder fails the
    // test.
    EXPECT_EQ(settings.allKeys(), QStringList({ "version", "window/theme" }));
}

// A file dialog opens in the folder it was left in, unless its proposal names a folder itself
// or the folder has gone.
TEST_F(WindowSettingsTest, DialogsStartInTheFolderRemembered)
{
    namespace fs = std::filesystem;
    const QString existing = folder();
    const fs::path existingPath = existing.toStdString();
    struct Case
    {
        QString remembered;
        fs::path proposed;
        fs::path expected;
    };
    // A bare file name is joined to the remembered folder, and an empty proposal gives the folder
    // with a trailing separator, which fs::path treats as different from the folder without one.
    // An absolute proposal wins. If the folder is missing or none is remembered, the proposal
    // comes back unchanged.
    const std::vector<Case> cases {
        { existing, "结果.xlsx", existingPath / "结果.xlsx" },
        { existing, {}, existingPath / "" },
        { existing, "/elsewhere/结果.xlsx", "/elsewhere/结果.xlsx" },
        { existing + QStringLiteral("/gone"), "结果.xlsx", "结果.xlsx" },
        { {}, "结果.xlsx", "结果.xlsx" },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.proposed.string());
        EXPECT_EQ(startingPath(test.remembered, test.proposed), test.expected);
    }
}

// "换肤" stores the theme it drew at once, for the next start.
TEST_F(WindowSettingsTest, ChosenThemeIsStoredAtOnce)
{
    MainWindow window;
    // The window stays open, so the stored value can only come from the command and not from
    // closing.
    window.runMenuCommand(MenuId::Query, MenuCommand::ChangeSkin);
    // The test does not fix which theme is drawn, so it compares with the current one instead of a
    // number.
    EXPECT_EQ(loadWindowSettings().theme, currentTheme());
    EXPECT_EQ(QSettings(userSettingsFile(), QSettings::IniFormat).value("window/theme").toInt(),
            currentTheme());
}

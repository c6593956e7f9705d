/*
 * Drives the splash window as a person would and checks its answers. Labels are found by object
 * name, then compared with fixed places and texts, or clicked and given the focus while signal
 * spies count the requests to quit or enter. Another test hands enterProgram a callback that
 * succeeds, refuses or throws, and checks when the splash is hidden and shown again. The last one
 * draws the icon and needs no window.
 */
#include "shell/app_icon.h"
#include "shell/splash_window.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace veltrana;

namespace {

QLabel *label(const QWidget &window, const char *name)
{
    auto *found = window.findChild<QLabel *>(QString::fromUtf8(name));
    // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, so they cannot stand in a
    // function that returns a pointer. A missing label is recorded here and still comes back as
    // null.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

}   // namespace

TEST(SplashWindow, ShowsItsLabelsAtTheirPlaces)
{
    const SplashWindow splash;
    EXPECT_EQ(splash.size(), QSize(501, 325));

    struct Expected
    {
        const char *name;
        QRect geometry;
        const char *text;
    };
    const Expected labels[] = {
        { "透明标签3", { 24, 257, 453, 24 },
                "系统要求:office 2003;支持Word(03/07)、Excel(03/07)、Accsee(03)文档" },
        { "透明标签2", { 44, 307, 32, 16 }, "退出" },
        { "透明标签1", { 409, 307, 48, 16 }, "进入程序" },
    };
    for (const Expected &expected : labels) {
        SCOPED_TRACE(expected.name);
        const QLabel *shown = label(splash, expected.name);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->geometry(), expected.geometry);
        EXPECT_EQ(shown->text(), QString::fromUtf8(expected.text));
        EXPECT_EQ(shown->accessibleName(), QString::fromUtf8(expected.text));
        // The whole text fits its place.
        EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), expected.geometry.width());
    }
}

TEST(SplashWindow, LabelsAndKeysAskToQuitOrEnter)
{
    SplashWindow splash;
    QLabel *quit = label(splash, "透明标签2");
    QLabel *enter = label(splash, "透明标签1");
    ASSERT_TRUE(quit && enter);
    QSignalSpy quits(&splash, &SplashWindow::quitRequested);
    QSignalSpy enters(&splash, &SplashWindow::enterRequested);
    // Gives quits first, enters second. The spies are never cleared, so each expectation below is
    // a running total.
    const auto counts = [&] {
        return std::pair(static_cast<int>(quits.count()), static_cast<int>(enters.count()));
    };

    // Neither a right click on a working label nor a left click on the plain text label may raise
    // a signal.
    QTest::mouseClick(quit, Qt::RightButton);
    QTest::mouseClick(label(splash, "透明标签3"), Qt::LeftButton);
    EXPECT_EQ(counts(), std::pair(0, 0));
    QTest::mouseClick(quit, Qt::LeftButton);
    EXPECT_EQ(counts(), std::pair(1, 0));
    QTest::mouseClick(enter, Qt::LeftButton);
    EXPECT_EQ(counts(), std::pair(1, 1));

    // Enter acts on the label that has the focus, "进入程序" at first; Escape always quits.
    QTest::keyClick(&splash, Qt::Key_Return);
    EXPECT_EQ(counts(), std::pair(1, 2));
    quit->setFocus();
    QTest::keyClick(&splash, Qt::Key_Return);
    EXPECT_EQ(counts(), std::pair(2, 2));
    // With the focus on the entering label, a quit can only come from Escape itself.
    enter->setFocus();
    QTest::keyClick(&splash, Qt::Key_Escape);
    EXPECT_EQ(counts(), std::pair(3, 2));
}

TEST(SplashWindow, EnterProgramShowsTheSplashAgainWhenTheMainWindowFails)
{
    struct Case
    {
        const char *name;
        std::function<bool()> outcome;
        bool created;
    };
    const Case cases[] = {
        { "Created", [] { return true; }, true },
        { "Refused", [] { return false; }, false },
        { "Threw", []() -> bool { throw std::runtime_error("no memory for the tables"); }, false },
    };
    for (const Case &check : cases) {
        SCOPED_TRACE(check.name);
        SplashWindow splash;
        splash.show();
        bool hiddenMeanwhile = false;
        const bool created = enterProgram(splash, [&] {
            // Noted inside the callback, since after a failure the splash is visible again by the
            // time enterProgram returns.
            hiddenMeanwhile = splash.isHidden();
            return check.outcome();
        });
        EXPECT_EQ(created, check.created);
        EXPECT_TRUE(hiddenMeanwhile);
        EXPECT_EQ(splash.isVisible(), !check.created);
    }
}

TEST(AppIcon, DrawsTheProgramsPicture)
{
    const QIcon icon = veltranaIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(64, 64).toImage();
    ASSERT_EQ(image.size(), QSize(64, 64));
    // Something is drawn: the middle of the picture is not transparent.
    EXPECT_GT(qAlpha(image.pixel(32, 32)), 0);
}

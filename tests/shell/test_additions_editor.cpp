/*
 * Checks how the additions editor docks to the main window and how it keeps the workspace's list.
 * The docking rules are plain functions from rectangles to rectangles, so tables of figures cover
 * them without a window. The remaining tests run a real editor against a Workspace and a
 * ScriptedUiPort, which supplies the files to open and records requests and messages. Edits in the
 * editor go straight into workspace.additionsList, but a change made to the workspace directly
 * reaches the box through showWorkspace. DockingWindow passes its resize and move events to the
 * editor, which closes the loop between rules and windows.
 */
#include "shell/additions_docking.h"
#include "shell/additions_editor.h"
#include "support/scripted_ui_port.h"
#include "support/temporary_folder.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace veltrana;
using veltrana::testing::TemporaryFolder;

namespace {

// ---- The docking rules, figure by figure -------------------------------------------------------

constexpr QRect Screen { 0, 0, 1920, 1040 };
constexpr QRect RightScreen { 1920, 0, 1280, 1024 };   // a second screen right of the first
constexpr QSize Editor { 215, 582 };

// In the expected placement the first rectangle is the editor's. The second is the main window's,
// or nullopt when that window is to stay as it is.
struct ShowCase
{
    const char *name;
    QRect screen;
    QRect mainWindow;
    QRect editor;
    DockedPlacement expected;
};

TEST(AdditionsDocking, ShowingPutsTheEditorBesideTheMainWindow)
{
    // The editor takes the main window's top and height in every case. The room is the screen less
    // the editor, 1920 - 215 = 1705. A narrower window gets the editor on its left, 400 - 215 =
    // 185; if that leaves the screen, on its right, 50 + 765 = 815; if 110 + 1600 + 215 = 1925
    // does not fit either, at the screen's left edge. A window wider than 1705 is cut to 1705 and
    // starts at 215. At exactly 1705 the editor keeps its own left, 33.
    const ShowCase cases[] = {
        { "NarrowerTouchesItsLeftEdge", Screen, { 400, 50, 765, 582 }, { 0, 0, 215, 555 },
                { { 185, 50, 215, 582 }, std::nullopt } },
        { "NearTheRightEdgeOfTheScreen", Screen, { 1500, 50, 765, 582 }, { 0, 0, 215, 555 },
                { { 1285, 50, 215, 582 }, std::nullopt } },
        { "NoRoomOnTheLeftGoesRight", Screen, { 50, 50, 765, 582 }, { 0, 0, 215, 555 },
                { { 815, 50, 215, 582 }, std::nullopt } },
        { "NoRoomEitherSideStaysOnScreen", Screen, { 110, 50, 1600, 582 }, { 900, 0, 215, 555 },
                { { 0, 50, 215, 582 }, std::nullopt } },
        { "WiderIsNarrowed", Screen, { 300, 20, 1800, 900 }, { 0, 0, 215, 555 },
                { { 0, 20, 215, 900 }, QRect(215, 20, 1705, 900) } },
        { "ExactlyTheRoomKeepsTheEditorsLeft", Screen, { 215, 10, 1705, 700 }, { 33, 0, 215, 555 },
                { { 33, 10, 215, 700 }, std::nullopt } },
        { "SecondScreen", RightScreen, { 1950, 100, 765, 582 }, { 0, 0, 215, 555 },
                { { 2715, 100, 215, 582 }, std::nullopt } },
        { "SecondScreenWider", RightScreen, { 1930, 100, 1100, 582 }, { 0, 0, 215, 555 },
                { { 1920, 100, 215, 582 }, QRect(2135, 100, 1065, 582) } },
    };
    for (const ShowCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placementOnShow(c.mainWindow, c.editor, c.screen), c.expected);
    }
}

TEST(AdditionsDocking, HidingGivesANarrowedMainWindowTheWholeScreen)
{
    // A width of exactly the screen less the editor marks a window that docking had narrowed: 1920
    // - 215 = 1705, or 1280 - 215 = 1065 on the second screen. It gets the full width and keeps
    // its top and height. At 1704, one pixel short, nothing changes.
    EXPECT_EQ(mainWindowOnHide({ 215, 30, 1705, 700 }, Editor, Screen), QRect(0, 30, 1920, 700));
    EXPECT_EQ(mainWindowOnHide({ 2135, 30, 1065, 700 }, Editor, RightScreen),
            QRect(1920, 30, 1280, 700));
    EXPECT_EQ(mainWindowOnHide({ 215, 30, 1704, 700 }, Editor, Screen), std::nullopt);
    EXPECT_EQ(mainWindowOnHide({ 50, 50, 765, 582 }, Editor, Screen), std::nullopt);
}

struct ResizeCase
{
    const char *name;
    QRect screen;
    QRect mainWindow;
    std::optional<DockedPlacement> expected;
};

TEST(AdditionsDocking, AResizedMainWindowTakesTheEditorAlong)
{
    // A resize centres the pair wherever the window stood: (1920 - 765 - 215) / 2 = 470 for the
    // editor and 470 + 215 = 685 for the window, whether its left was 500 or 1700. A width of 766
    // leaves 939 / 2, cut to 469. On the second screen the 82 from 165 / 2 is added to its left
    // edge, 1920. Exactly 1705 has to give nullopt, as that is the width the narrowing itself
    // produces and the resulting resize must not ask for another change.
    const ResizeCase cases[] = {
        { "WiderGoesToTheLeftEdge", Screen, { 100, 30, 1800, 800 },
                DockedPlacement { { 0, 30, 215, 800 }, QRect(215, 30, 1705, 800) } },
        { "NarrowerIsCentredWithTheEditor", Screen, { 500, 30, 765, 800 },
                DockedPlacement { { 470, 30, 215, 800 }, QRect(685, 30, 765, 800) } },
        { "HalfPixelCutOff", Screen, { 500, 30, 766, 800 },
                DockedPlacement { { 469, 30, 215, 800 }, QRect(684, 30, 766, 800) } },
        { "NearTheRightEdgeOfTheScreen", Screen, { 1700, 30, 765, 800 },
                DockedPlacement { { 470, 30, 215, 800 }, QRect(685, 30, 765, 800) } },
        { "ExactlyTheRoomMovesNothing", Screen, { 215, 30, 1705, 800 }, std::nullopt },
        { "SecondScreen", RightScreen, { 2000, 0, 900, 700 },
                DockedPlacement { { 2002, 0, 215, 700 }, QRect(2217, 0, 900, 700) } },
    };
    for (const ResizeCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placementOnResize(c.mainWindow, Editor, c.screen), c.expected);
    }
}

struct MoveCase
{
    const char *name;
    QRect mainWindow;
    QPoint editor;
    std::optional<QRect> expected;
};

TEST(AdditionsDocking, AMovedMainWindowKeepsTheEditorBesideIt)
{
    // On the left the editor goes to the window's left less 215, 405 - 215 = 190; on the right to
    // its right edge, 60 + 765 = 825. The switch from right to left comes when that edge passes
    // the editor's left by more than two editor widths, 430: with the window at 481 the distance
    // is 481 + 765 - 815 = 431 and the editor jumps to 266, while at 480 it is 430 and the editor
    // stays right at 1245.
    const MoveCase cases[] = {
        { "OnTheLeftFollows", { 405, 60, 765, 582 }, { 185, 50 }, QRect(190, 60, 215, 582) },
        { "OnTheRightFollows", { 60, 50, 765, 582 }, { 815, 50 }, QRect(825, 50, 215, 582) },
        { "DraggedTwoWidthsPastJumpsLeft", { 481, 50, 765, 582 }, { 815, 50 },
                QRect(266, 50, 215, 582) },
        { "JustShortOfThatStaysRight", { 480, 50, 765, 582 }, { 815, 50 },
                QRect(1245, 50, 215, 582) },
        { "NearTheRightEdgeOfTheScreen", { 1800, 50, 765, 582 }, { 1585, 50 },
                QRect(1585, 50, 215, 582) },
        { "BetweenTheMarksStays", { 100, 0, 300, 500 }, { 200, 0 }, std::nullopt },
    };
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(editorOnMove(c.mainWindow, QRect(c.editor, Editor)), c.expected);
    }
}

// ---- The window --------------------------------------------------------------------------------

// A main window that docks the editor from its resize and move events, as the real one does.
class DockingWindow : public QWidget
{
public:
    // Null until the fixture has built the editor, which needs this window as its parent; the
    // event handlers check it because geometry events can come earlier.
    AdditionsEditor *editor = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The window already has its new size when this event arrives, so the editor can dock by
        // the current geometry.
        QWidget::resizeEvent(event);
        if (editor)
            editor->dockOnResize();
    }
    void moveEvent(QMoveEvent *event) override
    {
        QWidget::moveEvent(event);
        if (editor)
            editor->dockOnMove();
    }
};

class AdditionsEditorTest : public ::testing::Test
{
protected:
    AdditionsEditorTest()
    {
        window.setGeometry(50, 50, 765, 582);
        // The window is the parent and deletes the editor, so the fixture must not.
        editor = new AdditionsEditor(workspace, ui, &window);
        window.editor = editor;
        window.show();
        QCoreApplication::processEvents();
    }

    template <typename Widget = QWidget>
    Widget *control(const char *name) const
    {
        // A missing control is reported by name and returned as null, since a fatal assertion
        // cannot be used in a function that returns a value.
        auto *widget = editor->findChild<Widget *>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QPlainTextEdit *content() const { return control<QPlainTextEdit>("编辑框辖区内容"); }
    QLineEdit *addBox() const { return control<QLineEdit>("编辑框辖区添加"); }
    QPushButton *hideButton() const { return control<QPushButton>("隐藏"); }
    QRect screen() const { return window.screen()->availableGeometry(); }

    void type(const QString &text)
    {
        addBox()->setText(text);
        QTest::keyClick(addBox(), Qt::Key_Return);
    }

    // The order matters: members are destroyed from last to first, so the window and its child,
    // the editor, go while the workspace and port the editor works with still exist.
    Workspace workspace;
    ScriptedUiPort ui;
    DockingWindow window;
    AdditionsEditor *editor = nullptr;
};

TEST_F(AdditionsEditorTest, ControlsStandAtTheirPlacesUnderTheirNames)
{
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("增添编辑"));
    EXPECT_EQ(editor->size(), QSize(215, 555));
    EXPECT_EQ(editor->parentWidget(), &window);
    EXPECT_TRUE(editor->isWindow());
    EXPECT_FALSE(editor->isModal());
    EXPECT_FALSE(editor->isVisible());

    struct Control
    {
        const char *name;
        QRect geometry;
        const char *caption;
    };
    const Control controls[] = {
        { "透明标签1", { 8, 7, 184, 32 }, "添加编辑，回车换行或结束！" },
        { "编辑框辖区添加", { 16, 39, 168, 24 }, nullptr },
        { "导入辖区文本", { 27, 72, 41, 24 }, "导入" },
        { "清空", { 79, 72, 41, 24 }, "清空" },
        { "隐藏", { 132, 72, 41, 24 }, "隐藏" },
    };
    auto *panel = control<QGroupBox>("分组框1");
    for (const Control &c : controls) {
        SCOPED_TRACE(c.name);
        QWidget *widget = control(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), panel);
        EXPECT_EQ(widget->geometry(), c.geometry);
        if (c.caption) {
            // Read as a property, the caption can be fetched from labels and buttons alike without
            // casting to either.
            EXPECT_EQ(widget->property("text").toString(), QString::fromUtf8(c.caption));
        }
    }
    // Direct children only, because a text box brings inner widgets of its own, such as its
    // viewport, that are not the editor's controls.
    for (const QWidget *widget : editor->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
    for (const QWidget *widget : panel->findChildren<QWidget *>())
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
}

TEST_F(AdditionsEditorTest, EnterAddsTheTypedValueAtTheEnd)
{
    // Spaces are dropped inside the value as well as around it, so this adds ab. The ideographic
    // space U+3000 below goes the same way.
    type(QStringLiteral(" a b "));
    EXPECT_EQ(workspace.additionsList, "ab\r\n");
    EXPECT_EQ(addBox()->text(), QString());
    type(QStringLiteral("\u3000甲 乙"));
    EXPECT_EQ(workspace.additionsList, "ab\r\n甲乙\r\n");
    EXPECT_EQ(content()->toPlainText(), QStringLiteral("ab\n甲乙\n"));
    EXPECT_FALSE(hideButton()->isEnabled());
    EXPECT_TRUE(ui.messages.empty());

    // With its spaces dropped nothing is left, so the person is told and the list stays as it was.
    type(QStringLiteral("  "));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "温馨提示！");
    EXPECT_EQ(ui.messages[0].text, "添加内容为空，不能进行！");
    EXPECT_EQ(workspace.additionsList, "ab\r\n甲乙\r\n");
}

TEST_F(AdditionsEditorTest, TheBoxShowsTheWorkspacesListAndWritesEveryEditBack)
{
    workspace.additionsList = "一\r\n二\r\n";
    editor->showWorkspace();
    EXPECT_EQ(content()->toPlainText(), QStringLiteral("一\n二\n"));
    EXPECT_FALSE(hideButton()->isEnabled());

    // The person types on: the list follows key by key, every character as typed.
    content()->moveCursor(QTextCursor::End);
    QTest::keyClicks(content(), "x");
    EXPECT_EQ(workspace.additionsList, "一\r\n二\r\nx");
    // Text typed into the box keeps its spaces, unlike a value from the add box. Qt's toPlainText
    // turns a no-break space into an ordinary one, so the list cannot simply be taken from there
    // if U+00A0 is to survive.
    content()->insertPlainText(QStringLiteral("\u00A0y"));
    QTest::keyClick(content(), Qt::Key_Return);
    EXPECT_EQ(workspace.additionsList, "一\r\n二\r\nx\u00A0y\r\n");

    // A value added now starts on its own line; one typed without its line break stays apart.
    QTest::keyClick(content(), Qt::Key_Z);
    // The list ends in z without a line break at this point. One is put in before w, or the two
    // would run together as zw.
    type(QStringLiteral("w"));
    EXPECT_EQ(workspace.additionsList, "一\r\n二\r\nx\u00A0y\r\nz\r\nw\r\n");

    content()->selectAll();
    QTest::keyClick(content(), Qt::Key_Delete);
    EXPECT_EQ(workspace.additionsList, "");
    EXPECT_TRUE(hideButton()->isEnabled());
}

TEST_F(AdditionsEditorTest, ClearEmptiesTheList)
{
    workspace.additionsList = "a\r\nb\r\n";
    editor->showWorkspace();
    QTest::mouseClick(control<QPushButton>("清空"), Qt::LeftButton);
    EXPECT_EQ(workspace.additionsList, "");
    EXPECT_EQ(content()->toPlainText(), QString());
    EXPECT_TRUE(hideButton()->isEnabled());
}

TEST_F(AdditionsEditorTest, ImportFillsTheListFromATextFile)
{
    struct ImportCase
    {
        const char *name;
        std::string bytes;
        std::string list;
    };
    // Imported values are added after the x already listed, with the spaces inside them removed.
    // The first file is recognised as GB18030 without being told. The second breaks its lines with
    // bare carriage returns: the empty line between 乙 and 丙 is skipped, and 丙, which has no break
    // of its own, still gets one.
    const ImportCase cases[] = {
        { "Gb18030", "\xD5\xC5 \xC8\xFD\r\n\xC0\xEE\xCB\xC4\r\n", "x\r\n张三\r\n李四\r\n" },
        { "Utf8CrOnly", "甲 一\r乙\r\r丙", "x\r\n甲一\r\n乙\r\n丙\r\n" },
    };
    TemporaryFolder folder("additions");
    for (const ImportCase &c : cases) {
        SCOPED_TRACE(c.name);
        workspace.additionsList = "x\r\n";
        editor->showWorkspace();
        ui.openFiles.push_back(folder.write(std::string(c.name) + ".txt", c.bytes));
        QTest::mouseClick(control<QPushButton>("导入辖区文本"), Qt::LeftButton);
        EXPECT_EQ(workspace.additionsList, c.list);
        EXPECT_EQ(content()->toPlainText(),
                QString::fromStdString(c.list).replace(
                        QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    ASSERT_EQ(ui.requests.size(), 2u);
    EXPECT_EQ(ui.requests[0].title, "欲打开的文件");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AdditionsEditorTest, ALongCommandHoldsTheList)
{
    workspace.additionsList = "a\r\n";
    workspace.busy = true;   // an extraction run reads the list slot by slot
    editor->showWorkspace();
    EXPECT_TRUE(content()->isReadOnly());

    type(QStringLiteral("b"));
    QTest::mouseClick(control<QPushButton>("清空"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>("导入辖区文本"), Qt::LeftButton);
    EXPECT_EQ(workspace.additionsList, "a\r\n");
    EXPECT_EQ(addBox()->text(), QStringLiteral("b"));   // kept for when the run has ended
    EXPECT_TRUE(ui.requests.empty());
    // One message for each of the three refused commands. The import is turned down before a file
    // is asked for, so no request is recorded.
    ASSERT_EQ(ui.messages.size(), 3u);
    for (const auto &message : ui.messages)
        EXPECT_EQ(message.text, "正在导入或导出，请稍候继续……");

    // An edit that reaches the box all the same is taken back.
    content()->setReadOnly(false);
    // Makes the box writable behind the editor's back, so that an edit gets past the read-only
    // state. The events are processed before the check, which leaves the editor free to undo the
    // edit a little later.
    content()->insertPlainText(QStringLiteral("c"));
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace.additionsList, "a\r\n");
    EXPECT_EQ(content()->toPlainText(), QStringLiteral("a\n"));
    EXPECT_EQ(ui.messages.size(), 4u);

    workspace.busy = false;
    editor->showWorkspace();
    EXPECT_FALSE(content()->isReadOnly());
    // The b refused earlier is still in the add box, so Enter alone adds it now.
    QTest::keyClick(addBox(), Qt::Key_Return);
    EXPECT_EQ(workspace.additionsList, "a\r\nb\r\n");
}

TEST_F(AdditionsEditorTest, ToggleShowsItDockedAndHidesItOnlyWhenEmpty)
{
    const QRect area = screen();
    const QRect mainFrame = window.frameGeometry();

    editor->toggle();
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor->isVisible());
    // The test screen is narrower than the main window and the editor side by side: the editor goes
    // to the screen's left edge and the main window, narrowed, right beside it, both as high as
    // the main window was.
    const QRect editorFrame = editor->frameGeometry();
    const int editorWidth = editorFrame.width();
    // The expectations below hold just for the narrowing case, so a screen wide enough for both
    // windows stops the test here.
    ASSERT_GT(mainFrame.width(), area.width() - editorWidth);
    EXPECT_EQ(editorFrame, QRect(area.left(), mainFrame.top(), editorWidth, mainFrame.height()));
    EXPECT_EQ(window.frameGeometry(),
            QRect(area.left() + editorWidth, mainFrame.top(), area.width() - editorWidth,
                    mainFrame.height()));
    // The add panel stands at the bottom, the list above it fills the rest.
    const QRect panel = control("分组框1")->geometry();
    EXPECT_EQ(panel.bottom(), editor->rect().bottom());
    // QRect::bottom is the last row inside the rectangle, so the panel starts one row further
    // down.
    EXPECT_EQ(content()->geometry().bottom() + 1, panel.top());

    type(QStringLiteral("v"));
    editor->toggle();
    EXPECT_TRUE(editor->isVisible());
    // The list holds v, so the button is disabled and the click has no effect; the toggle above
    // was refused for the same reason.
    QTest::mouseClick(hideButton(), Qt::LeftButton);
    EXPECT_TRUE(editor->isVisible());

    // Emptied, it hides, and the main window it had narrowed gets the whole width again.
    QTest::mouseClick(control<QPushButton>("清空"), Qt::LeftButton);
    QTest::mouseClick(hideButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(window.frameGeometry(),
            QRect(area.left(), mainFrame.top(), area.width(), mainFrame.height()));
}

TEST_F(AdditionsEditorTest, ItsOwnCloseButtonHidesItAsTheHideButtonDoes)
{
    workspace.additionsList = "v\r\n";
    editor->toggle();
    QCoreApplication::processEvents();
    // Closing through the window handle sends the close event a title bar would. The handle exists
    // once the editor has been shown, hence the toggle first.
    editor->windowHandle()->close();   // the title bar's close button
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->isVisible());

    workspace.additionsList.clear();
    // The list was emptied in the workspace without showWorkspace, so the decision to hide has to
    // rest on the workspace and not on what the box shows.
    editor->windowHandle()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(window.frameGeometry().width(), screen().width());
}

TEST_F(AdditionsEditorTest, TheEditorFollowsTheMainWindowWhileItShows)
{
    const QRect area = screen();
    editor->toggle();
    QCoreApplication::processEvents();
    const int editorWidth = editor->frameGeometry().width();

    // Wider than the screen less the editor: the editor at the screen's left edge, the window
    // right of it.
    window.resize(area.width(), 500);
    QCoreApplication::processEvents();
    QRect mainFrame = window.frameGeometry();
    EXPECT_EQ(editor->frameGeometry(),
            QRect(area.left(), mainFrame.top(), editorWidth, mainFrame.height()));
    EXPECT_EQ(mainFrame.left(), area.left() + editorWidth);
    EXPECT_EQ(mainFrame.width(), area.width() - editorWidth);

    // Narrower: the pair is centred.
    window.resize(300, 400);
    QCoreApplication::processEvents();
    mainFrame = window.frameGeometry();
    // The same centring as in the resize rules, with the division cutting off a half pixel, worked
    // out from the frames actually on the screen.
    const int editorLeft = area.left() + (area.width() - mainFrame.width() - editorWidth) / 2;
    EXPECT_EQ(editor->frameGeometry(),
            QRect(editorLeft, mainFrame.top(), editorWidth, mainFrame.height()));
    EXPECT_EQ(mainFrame.left(), editorLeft + editorWidth);

    // A move takes it along on the left.
    window.move(window.pos() + QPoint(7, 9));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->frameGeometry().topLeft(),
            window.frameGeometry().topLeft() - QPoint(editorWidth, 0));

    // Hidden, it stays where it is.
    QTest::mouseClick(hideButton(), Qt::LeftButton);
    // Taken after hiding, as the place the editor must keep through the following move and resize.
    const QRect hidden = editor->frameGeometry();
    window.move(window.pos() + QPoint(20, 0));
    window.resize(350, 420);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->frameGeometry(), hidden);
}

}   // namespace

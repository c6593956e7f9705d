/*
 * Drives a real main window through "核对差异" and the result tables' menu, then checks what the
 * person would see. A test builds a ScriptedWindow, whose dialogs are answered by a scripted port,
 * brings the workspace into the wanted state by importing files or setting a flag, and triggers
 * items of a freshly built menu. Outcomes are read from widgets found by object name, from the
 * result grid's model and from the workspace. Where a click must land while other code is running,
 * it is queued on a timer before that code starts.
 */
#include "shell/grid_view.h"
#include "shell/main_window.h"
#include "shell/progress_panel.h"
#include "shell/qt_ui_port.h"
#include "support/command_session.h"
#include "support/scripted_ui_port.h"
#include "support/xlsx_fixture.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace veltrana;
using veltrana::testing::FixtureSheet;
using veltrana::testing::TemporaryFolder;

namespace {

struct ScriptedWindow
{
    MainWindow window;
    ScriptedUiPort answers;
    // With an interval of 0 no pump is skipped for coming too soon after the last one.
    explicit ScriptedWindow(int pumpIntervalMs = QtUiPort::PumpIntervalMs)
    {
        window.port().answerDialogsWith(&answers);
        window.port().setPumpInterval(pumpIntervalMs);
        window.show();
    }
    // Members are destroyed in reverse order, so answers goes before window. The port is detached
    // here first, so the window is never left pointing at a dead object.
    ~ScriptedWindow() { window.port().answerDialogsWith(nullptr); }
};

void typeInto(QWidget *edit, const QString &text)
{
    // One key press carries the whole text, because these characters have no key code of their
    // own. sendEvent delivers it directly, so the edit has handled it on return and needs no
    // focus.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
}

// The item "核对差异" of the condition panel's menu, found by its name.
QAction *reconcileItem(QMenu &menu)
{
    for (QAction *action : menu.actions())
        if (action->objectName() == QString("核对差异"))
            return action;
    // Null means the menu has no such item.
    return nullptr;
}

}   // namespace

// Last month's and this month's list read into the window; "核对差异" from the condition panel's
// menu shows the changed, added and removed rows coloured, with the old text as a tip.
TEST(ReconcileWindow, ShowsWhatChangedColoured)
{
    TemporaryFolder folder("reconcile-window");
    const auto oldFile = folder / "上月.xlsx";
    const auto newFile = folder / "本月.xlsx";
    // Person 110 moves from 北京 to 天津, 120 stands only in the old list and 130 only in the new one.
    // That gives exactly one changed, one removed and one added row.
    ASSERT_TRUE(veltrana::testing::writeXlsxFixture(oldFile,
            { FixtureSheet { "名单",
                    { { "身份证号", "姓名", "地址" }, { "110", "张三", "北京" },
                            { "120", "李四", "上海" } } } }));
    ASSERT_TRUE(veltrana::testing::writeXlsxFixture(newFile,
            { FixtureSheet { "名单",
                    { { "身份证号", "姓名", "地址" }, { "110", "张三", "天津" },
                            { "130", "王五", "深圳" } } } }));
    ScriptedWindow scripted;
    MainWindow &window = scripted.window;
    window.importFile(ImportSide::Query, oldFile);
    window.importFile(ImportSide::Source, newFile);
    // Rows are paired by this column, so 110 counts as one changed row although its address
    // differs.
    typeInto(window.findChild<QWidget *>(QString("编辑框_比对列1")), QString("身份证号"));

    // The menu owns its actions, so it must stay alive for as long as item is used.
    std::unique_ptr<QMenu> menu = window.comparisonMenu();
    QAction *item = reconcileItem(*menu);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QString("核对差异"));
    ASSERT_TRUE(item->isEnabled());
    item->trigger();

    EXPECT_TRUE(scripted.answers.messages.empty());
    EXPECT_EQ(window.findChild<QLabel *>(QString("透明标签3"))->text(),
            QString("§核对差异结果§  修改行: 1   新增行: 1   删除行: 1"));
    EXPECT_EQ(window.findChild<QTabWidget *>(QString("选择夹3"))->tabText(0), QString("名单"));
    QAbstractItemModel *result = window.grid(BankId::Result, 0)->model();
    // The heading row comes first, then the changed row 110, the added row 130 and the removed row
    // 120.
    ASSERT_EQ(result->rowCount(), 4);
    // Columns: 临时序号, 核对, 身份证号, 姓名, 地址, 原值, 备注序号.
    EXPECT_EQ(result->data(result->index(0, 1)).toString(), QString("核对"));
    EXPECT_EQ(result->data(result->index(1, 1)).toString(), QString("修改"));
    EXPECT_EQ(result->data(result->index(1, 4), Qt::BackgroundRole).value<QColor>(),
            QColor(255, 255, 0));
    // The old text appears twice: the tip sits on the changed cell itself, while column 5 puts the
    // column's name before it.
    EXPECT_EQ(result->data(result->index(1, 4), Qt::ToolTipRole).toString(), QString("原值: 北京"));
    EXPECT_EQ(result->data(result->index(1, 5)).toString(), QString("地址: 北京"));
    EXPECT_EQ(result->data(result->index(2, 3), Qt::ForegroundRole).value<QColor>(),
            QColor(0, 128, 0));
    EXPECT_EQ(result->data(result->index(3, 3)).toString(), QString("李四"));
    EXPECT_EQ(result->data(result->index(3, 3), Qt::ForegroundRole).value<QColor>(),
            QColor(255, 0, 0));
    EXPECT_TRUE(window.findChild<QPushButton *>(QString("按钮_比对提取"))->isEnabled());
}

// "停止" as soon as the task shows: the result tables stay as the clear left them, the window is
// unlocked and the progress goes away.
TEST(ReconcileWindow, StopLeavesNothingHalfDone)
{
    TemporaryFolder folder("reconcile-window-stop");
    const auto books = veltrana::testing::writeComparisonWorkbooks(folder, 60000);
    // The queued click is handled only when the running work pumps events, so the pump must not be
    // throttled here.
    ScriptedWindow scripted(0);
    MainWindow &window = scripted.window;
    window.importFile(ImportSide::Query, books.query);
    window.importFile(ImportSide::Source, books.source);
    typeInto(window.findChild<QWidget *>(QString("编辑框_比对列1")), QString("姓名"));

    auto *stop = window.findChild<ProgressPanel *>()->stopButton();
    bool stopShown = false;
    // Connected after the imports and filtered by name, so that only the task of this command is
    // stopped. The handler holds references to locals of the test and is disconnected before they
    // go.
    const auto connection = QObject::connect(&window.port(), &QtUiPort::taskShown, stop,
            [&](const QString &name, long long, bool stoppable) {
                if (name != QString("核对差异"))
                    return;
                EXPECT_TRUE(stoppable);
                // The click waits for the next pass of the event loop, so it arrives while the
                // work is pumping and not from inside the taskShown signal.
                QTimer::singleShot(0, stop, [&] {
                    stopShown = stop->isVisible();
                    QTest::mouseClick(stop, Qt::LeftButton);
                });
            });
    std::unique_ptr<QMenu> menu = window.comparisonMenu();
    // The command runs inside trigger(), including the click on "停止", so everything below sees the
    // state after the stop.
    reconcileItem(*menu)->trigger();
    QObject::disconnect(connection);

    EXPECT_TRUE(stopShown);
    const Table &result = window.workspace().resultTable(0);
    EXPECT_EQ(result.rowCount(), 7);
    // An empty first cell in the last row shows that no result row was written there.
    EXPECT_FALSE(result.holdsText(0, result.rowCount() - 1));
    EXPECT_FALSE(window.workspace().busy);
    EXPECT_TRUE(window.findChild<QPushButton *>(QString("按钮_比对提取"))->isEnabled());
    EXPECT_FALSE(window.findChild<ProgressPanel *>()->isVisible());
    EXPECT_TRUE(scripted.answers.messages.empty());
}

// While a long command holds the tables the item is there but disabled.
TEST(ReconcileWindow, ItemIsDisabledWhileBusy)
{
    ScriptedWindow scripted;
    // Set before the menu is built, since the item's state is read from that fresh menu.
    scripted.window.workspace().importInProgress = true;
    std::unique_ptr<QMenu> menu = scripted.window.comparisonMenu();
    ASSERT_NE(reconcileItem(*menu), nullptr);
    EXPECT_FALSE(reconcileItem(*menu)->isEnabled());
    scripted.window.workspace().importInProgress = false;
}

// "附汇总表" in the result tables' menu is checkable and shows the workspace's switch.
TEST(ReconcileWindow, SummaryItemOfTheResultMenuTurnsTheSwitch)
{
    ScriptedWindow scripted;
    MainWindow &window = scripted.window;
    // Opens the menu, triggers the item once and returns whether it was checked before that.
    const auto toggleSummary = [&] {
        bool seen = false;
        bool wasChecked = false;
        // Queued before the menu opens, so it fires whether popUpMenu blocks or returns at once.
        // The wait of 100 ms outlasts these 50 ms, which keeps the captured locals alive until the
        // timer has run.
        QTimer::singleShot(50, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions()) {
                    if (action->text() != QString("附汇总表"))
                        continue;
                    seen = action->isCheckable();
                    wasChecked = action->isChecked();
                    action->trigger();
                }
                menu->close();
            }
        });
        window.popUpMenu(MenuId::Result, window.mapToGlobal(QPoint(100, 100)));
        QTest::qWait(100);
        // Fails when no menu opened, the item was absent or it was not checkable.
        EXPECT_TRUE(seen);
        return wasChecked;
    };
    // The first call finds the item unchecked and turns the switch on; the second finds it checked
    // and turns it off again.
    EXPECT_FALSE(toggleSummary());
    EXPECT_TRUE(window.workspace().summaryWanted);
    EXPECT_TRUE(toggleSummary());
    EXPECT_FALSE(window.workspace().summaryWanted);
}

#include "batch/batch_lists.h"
#include "shell/additions_editor.h"
#include "shell/batch_summary_window.h"
#include "shell/grid_view.h"
#include "shell/key_check_window.h"
#include "shell/macro_strip.h"
#include "shell/main_window.h"
#include "shell/progress_panel.h"
#include "shell/qt_ui_port.h"
#include "shell/themes.h"
#include "shell/window_layout.h"
#include "support/command_session.h"
#include "support/data_home.h"
#include "support/scripted_ui_port.h"
#include "support/xlsx_fixture.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <set>

using namespace veltrana;
using veltrana::testing::ComparisonWorkbooks;
using veltrana::testing::FixtureSheet;
using veltrana::testing::TemporaryFolder;
using veltrana::testing::writeComparisonWorkbooks;

namespace {

QRect geometryOf(const QWidget &window, const char *name)
{
    const auto *widget = window.findChild<QWidget *>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget ? widget->geometry() : QRect();
}

template <typename Widget = QWidget>
Widget *control(const QWidget &window, const char *name)
{
    auto *widget = window.findChild<Widget *>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The items of the menu that pops up while action runs: text, or "-" for a separator, with "!"
// before a disabled item. Empty when no menu opened.
std::vector<std::string> menuShownBy(const std::function<void()> &action)
{
    std::vector<std::string> items;
    QTimer::singleShot(50, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *item : menu->actions())
                items.push_back(item->isSeparator()
                                ? "-"
                                : (item->isEnabled() ? "" : "!") + item->text().toStdString());
            menu->close();
        }
    });
    action();
    QTest::qWait(100);
    return items;
}

// Files dropped on a tab control, as a file manager drops them.
void dropFiles(QWidget *target, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPointF at = QRectF(target->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
}

// A window whose messages, dialogs and prompts are answered by a script.
struct ScriptedWindow
{
    MainWindow window;
    ScriptedUiPort answers;
    explicit ScriptedWindow(int pumpIntervalMs = QtUiPort::PumpIntervalMs)
    {
        window.port().answerDialogsWith(&answers);
        window.port().setPumpInterval(pumpIntervalMs);
        window.show();
    }
    ~ScriptedWindow() { window.port().answerDialogsWith(nullptr); }
};

// Chinese text typed as an input method commits it.
void typeInto(QWidget *edit, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
}

}   // namespace

// The figures the layout rules give at the design size, and the same rules at a larger size.
TEST(WindowLayout, FollowsTheWindowSize)
{
    const WindowLayout design = resizedLayout({ 765, 582 }, false);
    EXPECT_EQ(design.queryTabs, QRect(8, 69, 372, 206));
    EXPECT_EQ(design.sourceTabs.left(), 380);
    EXPECT_EQ(design.resultTabs, QRect(8, 291, 745, 183));
    EXPECT_EQ(design.statusLine, QRect(8, 276, 745, 16));
    EXPECT_EQ(design.commandPanel.top(), 474);
    EXPECT_EQ(design.queryTable, QSize(367, 184));
    EXPECT_EQ(design.resultTable, QSize(740, 161));
    EXPECT_EQ(design.queryHeader.topLeft(), QPoint(6, 0));
    EXPECT_EQ(design.conditionPanel.left(), (745 - 651) / 2);

    // 1001 x 801: halves and thirds that do not come out even are cut toward zero.
    const WindowLayout large = resizedLayout({ 1001, 801 }, false);
    EXPECT_EQ(large.queryTabs, QRect(8, 69, 490, 316));   // 1001 / 2 - 10; (801 - 69) / 2 - 50
    EXPECT_EQ(large.sourceTabs.left(), 498);
    EXPECT_EQ(large.resultTabs, QRect(8, 401, 981, 293));
    EXPECT_EQ(large.statusLine.top(), 386);
    EXPECT_EQ(large.commandPanel.top(), 694);
    EXPECT_EQ(large.queryFileList, QRect(3, 38, 485, 251));   // under query table 1, in the panel
    EXPECT_EQ(large.sourceFileList.left(), 490);
    EXPECT_EQ(large.fileListPathWidth, 440);

    // Too small a size is taken as the smallest one.
    EXPECT_EQ(resizedLayout({ 600, 400 }, false), resizedLayout({ 765, 580 }, false));
}

TEST(MainWindow, PlacesItsControlsByTheLayoutRules)
{
    MainWindow window;
    window.show();
    // The keyboard starts where a comparison starts.
    EXPECT_EQ(window.focusWidget(), window.findChild<QWidget *>(QStringLiteral("编辑框_比对列1")));
    window.resize(765, 582);
    EXPECT_EQ(geometryOf(window, "选择夹1"), QRect(8, 69, 372, 206));
    EXPECT_EQ(geometryOf(window, "选择夹2").left(), 380);
    EXPECT_EQ(geometryOf(window, "选择夹3"), QRect(8, 291, 745, 183));
    EXPECT_EQ(geometryOf(window, "透明标签3").top(), 276);
    EXPECT_EQ(geometryOf(window, "分组框4").top(), 474);
    EXPECT_EQ(geometryOf(window, "分组框5"), geometryOf(window, "选择夹3"));
    EXPECT_EQ(window.grid(BankId::Result, 9)->size(), QSize(740, 161));

    window.resize(600, 400);
    EXPECT_EQ(window.size(), QSize(765, 580));

    // Every control a person uses has a name assistive technology can read.
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->objectName().isEmpty())
            continue;   // the toolkit's own parts, such as the tab bars' scroll buttons
        if (qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
                || qobject_cast<const QTabWidget *>(widget)
                || qobject_cast<const GridView *>(widget)) {
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
        }
    }
    EXPECT_EQ(control<QLineEdit>(window, "编辑框_比对列1")->accessibleName(),
            QString("提取条件1:列头"));
    EXPECT_EQ(control(window, "选择框_被7")->accessibleName(), QString("对应被提取表7"));
    EXPECT_EQ(control(window, "选择夹3")->toolTip(), QString("双击表格头进行排序"));
    EXPECT_EQ(control(window, "选择夹1")->toolTip(), QString("支持文件拖入"));
    EXPECT_EQ(control(window, "按钮_深入提取")->toolTip(),
            QString("将提取的结果复制到被提取文档表格中\n便于您进入深入提取！"));
    EXPECT_EQ(window.windowTitle(), QString("Veltrana    当前版本:2012.0412"));
    EXPECT_TRUE(control(window, "选择夹1")->acceptDrops());
}

// "最大化" lays the result area over the query and source tabs; a resize keeps it there; "还原"
// brings it back to the place the present size gives.
TEST(MainWindow, EnlargesAndRestoresTheResultArea)
{
    MainWindow window;
    window.show();
    window.resize(765, 582);
    auto *toggle = control<QLabel>(window, "透明标签15");
    const auto clickToggle = [&] { QTest::mouseClick(toggle, Qt::LeftButton); };

    clickToggle();
    EXPECT_EQ(toggle->text(), QString("还原"));
    EXPECT_EQ(geometryOf(window, "选择夹3"), QRect(8, 69, 745, 2 * 206 - 16));
    EXPECT_EQ(geometryOf(window, "分组框4").top(), 474);   // the toggle leaves the command panel
    EXPECT_FALSE(control(window, "选择夹1")->isVisible());
    EXPECT_FALSE(control(window, "透明标签3")->isVisible());
    EXPECT_TRUE(control(window, "透明标签16")->isVisible());
    EXPECT_EQ(window.grid(BankId::Result, 0)->size(), QSize(740, 2 * 206 - 16 - 22));

    window.resize(1001, 801);
    EXPECT_TRUE(window.resultAreaEnlarged());
    EXPECT_EQ(geometryOf(window, "选择夹3"), QRect(8, 69, 981, 2 * 316 - 16));

    clickToggle();
    EXPECT_EQ(toggle->text(), QString("最大化"));
    EXPECT_EQ(geometryOf(window, "选择夹3"), QRect(8, 401, 981, 293));
    EXPECT_EQ(geometryOf(window, "透明标签3"), QRect(8, 386, 981, 16));
    EXPECT_TRUE(control(window, "选择夹1")->isVisible());
    EXPECT_FALSE(control(window, "透明标签16")->isVisible());
}

// The menus show the items of their bank with their enabled states, and the tables' menus stay
// closed while a run holds the tables.
TEST(MainWindow, MenusShowTheirItemsAndStayClosedWhileBusy)
{
    MainWindow window;
    window.show();
    const auto menuOf = [&](MenuId menu) {
        return menuShownBy([&] { window.popUpMenu(menu, window.mapToGlobal(QPoint(100, 100))); });
    };
    const std::vector<std::string> query { "导入", "粘贴", "-", "!调整列宽", "-", "插入行", "-",
        "插入多行", "-", "插入列", "-", "整行删除", "-", "整列删除", "-", "清除", "-", "换肤", "-",
        "!撤销" };
    EXPECT_EQ(menuOf(MenuId::Query), query);
    EXPECT_EQ(menuOf(MenuId::QueryFiles),
            (std::vector<std::string> { "添加文件", "-", "删除选定文件", "-", "清空列表" }));

    window.workspace().busy = true;
    EXPECT_TRUE(menuOf(MenuId::Query).empty());
    EXPECT_TRUE(menuOf(MenuId::Result).empty());
    window.workspace().busy = false;
    EXPECT_EQ(menuOf(MenuId::Result).front(), "导出");

    // A right click on a grid opens its bank's menu.
    GridView *grid = window.grid(BankId::Source, 0);
    const auto items
            = menuShownBy([&] { emit grid->rightButtonPressed(grid->mapToGlobal(QPoint(5, 5))); });
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), "!撤销");
    EXPECT_EQ(items[2], "整行删除");
}

// A person's whole comparison: two workbooks dropped on the tabs, the header typed, the operator
// label clicked round to "等同", "比对提取" pressed, a header double-clicked; then "导出并打开".
TEST(MainWindow, RunsAComparisonThroughItsControls)
{
    TemporaryFolder folder("main-window");
    const ComparisonWorkbooks books = writeComparisonWorkbooks(folder, 40);
    ScriptedWindow scripted;
    MainWindow &window = scripted.window;
    ScriptedUiPort &answers = scripted.answers;
    std::vector<std::filesystem::path> opened;
    window.setFileOpener([&](const std::filesystem::path &path) { opened.push_back(path); });

    dropFiles(control(window, "选择夹1"),
            { QUrl::fromLocalFile(QString::fromStdString(books.query.string())) });
    dropFiles(control(window, "选择夹2"),
            { QUrl::fromLocalFile(QString::fromStdString(books.source.string())) });
    QTest::qWait(50);
    EXPECT_EQ(control<QTabWidget>(window, "选择夹1")->tabText(0), QString("人员"));
    EXPECT_TRUE(control<QCheckBox>(window, "选择框_被1")->isChecked());
    EXPECT_EQ(control<QLabel>(window, "导入的被文件名")->text(), QString("名单.xlsx"));

    typeInto(control(window, "编辑框_比对列1"), QString("姓名"));
    EXPECT_EQ(window.workspace().condition.keyHeader1.text, "姓名");
    auto *operatorLabel = control<QLabel>(window, "透明标签12");
    const std::vector<QString> cycle { "包含", "不含", "不等", "等同" };
    for (const QString &next : cycle) {
        QTest::mouseClick(operatorLabel, Qt::LeftButton);
        EXPECT_EQ(operatorLabel->text(), next);
    }
    QTest::mouseClick(control<QPushButton>(window, "按钮_比对提取"), Qt::LeftButton);

    EXPECT_TRUE(answers.messages.empty());
    QAbstractItemModel *result = window.grid(BankId::Result, 0)->model();
    EXPECT_EQ(result->data(result->index(0, 1)).toString(), QString("姓名"));
    EXPECT_EQ(result->rowCount(), 41);
    EXPECT_TRUE(control<QLabel>(window, "透明标签3")->text().contains(QString("找到项: 20")))
            << control<QLabel>(window, "透明标签3")->text().toStdString();

    // The double-click on the name column's header sorts the result.
    emit window.grid(BankId::Result, 0)->headerDoubleClicked(0, 1);
    std::vector<std::string> names;
    for (int row = 1; row < result->rowCount(); ++row)
        names.push_back(result->data(result->index(row, 1)).toString().toStdString());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())
            || std::is_sorted(names.rbegin(), names.rend()));

    answers.savePaths.push_back(folder / "结果.xlsx");
    window.runMenuCommand(MenuId::Result, MenuCommand::ExportAndOpen);
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened.front(), folder / "结果.xlsx");
    EXPECT_TRUE(std::filesystem::exists(opened.front()));
}

// The second operator waits for a first key header, and the all-box shows the caption that goes
// with the first operator.
TEST(MainWindow, ConditionControlsShowTheirStatesAndCaptions)
{
    ScriptedWindow scripted;
    MainWindow &window = scripted.window;
    auto *operator1 = control<QLabel>(window, "透明标签12");
    auto *operator2 = control<QLabel>(window, "透明标签13");
    auto *allBox = control<QCheckBox>(window, "选择框所有");
    EXPECT_FALSE(operator2->isEnabled());
    QTest::mouseClick(operator2, Qt::LeftButton);
    EXPECT_EQ(operator2->text(), QString("等同"));
    EXPECT_TRUE(window.workspace().condition.cueColour == Colours::Black);
    EXPECT_TRUE(allBox->isEnabled());

    typeInto(control(window, "编辑框_比对列1"), QString("姓名"));
    EXPECT_TRUE(operator2->isEnabled());
    const std::pair<QString, QString> steps[] = {
        { "包含", "所有等同" },
        { "不含", "分表提取" },
        { "不等", "分表提取" },
        { "等同", "所有等同" },
    };
    for (const auto &[operatorText, caption] : steps) {
        SCOPED_TRACE(operatorText.toStdString());
        QTest::mouseClick(operator1, Qt::LeftButton);
        EXPECT_EQ(operator1->text(), operatorText);
        EXPECT_EQ(allBox->text(), caption);
        EXPECT_EQ(allBox->accessibleName(), caption);
    }
    EXPECT_TRUE(operator2->isEnabled());
}

// One click on "比对提取" shows the workspace once, at the end of the run, however often the run
// announced a change on its way; nothing is left to show in the next turn of the event loop.
TEST(MainWindow, OneCompareClickRefreshesTheWindowOnce)
{
    TemporaryFolder folder("one-refresh");
    const ComparisonWorkbooks books = writeComparisonWorkbooks(folder, 40);
    // No pump lets the event loop run during the work.
    ScriptedWindow scripted(std::numeric_limits<int>::max());
    MainWindow &window = scripted.window;
    window.importFile(ImportSide::Query, books.query);
    window.importFile(ImportSide::Source, books.source);
    typeInto(control(window, "编辑框_比对列1"), QString("姓名"));
    QCoreApplication::processEvents();

    const int before = window.refreshCount();
    QTest::mouseClick(control<QPushButton>(window, "按钮_比对提取"), Qt::LeftButton);
    EXPECT_EQ(window.refreshCount(), before + 1);
    EXPECT_TRUE(control<QLabel>(window, "透明标签3")->text().contains(QString("找到项: 20")));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.refreshCount(), before + 1);
}

// "相似匹配…" in "比对选项" asks for the threshold through the window's dialog; the run then finds
// a name with a typo, shows 相似度 and names the threshold. Cancelled, it stays off.
TEST(MainWindow, SimilarMatchItemAsksForTheThresholdOfTheRun)
{
    TemporaryFolder folder("similar-match");
    const std::filesystem::path query = folder.path() / "查.xlsx";
    const std::filesystem::path source = folder.path() / "源.xlsx";
    veltrana::testing::writeXlsxFixture(query,
            { veltrana::testing::FixtureSheet { "查", { { "名称" }, { "北京市朝阳区" } } } });
    veltrana::testing::writeXlsxFixture(source,
            { veltrana::testing::FixtureSheet { "源", { { "名称" }, { "北京市潮阳区" } } } });
    ScriptedWindow scripted;
    MainWindow &window = scripted.window;
    window.importFile(ImportSide::Query, query);
    window.importFile(ImportSide::Source, source);
    typeInto(control(window, "编辑框_比对列1"), QString("名称"));
    auto *status = control<QLabel>(window, "透明标签3");
    const auto similarItem = [&window](const QMenu &menu) {
        return menu.findChild<QAction *>(QString("相似匹配"));
    };

    scripted.answers.similarities = { std::nullopt, 80 };
    std::unique_ptr<QMenu> menu = window.comparisonMenu();
    ASSERT_NE(similarItem(*menu), nullptr);
    EXPECT_EQ(similarItem(*menu)->text(), QString("相似匹配…"));
    similarItem(*menu)->trigger();
    EXPECT_EQ(window.workspace().condition.comparison.similarPercent, 0);
    menu = window.comparisonMenu();
    EXPECT_FALSE(similarItem(*menu)->isChecked());
    similarItem(*menu)->trigger();
    EXPECT_EQ(window.workspace().condition.comparison.similarPercent, 80);
    EXPECT_EQ(scripted.answers.similarityOffers, (std::vector<int> { 85, 85 }));
    menu = window.comparisonMenu();
    EXPECT_TRUE(similarItem(*menu)->isChecked());

    QTest::mouseClick(control<QPushButton>(window, "按钮_比对提取"), Qt::LeftButton);
    EXPECT_EQ(status->text(),
            QString("§文档比对提取结果§  共找到项: 1   未找到项: 0  空查找内容不在统计内 "
                    "（选项：相似匹配 0.80）"));
    const Table &result = window.workspace().resultTable(0);
    ASSERT_EQ(result.columnCount(), 4);
    EXPECT_EQ(result.cellText(0, 2), "相似度");
    EXPECT_EQ(result.cellText(1, 2), "0.83");

    similarItem(*menu)->trigger();   // off, without a question
    EXPECT_EQ(window.workspace().condition.comparison.similarPercent, 0);
    EXPECT_EQ(scripted.answers.similarityOffers.size(), 2u);
    EXPECT_TRUE(scripted.answers.messages.empty());
}

// "比对选项" on the condition panel sets the switches the next run compares with, and the status
// line says which were on.
TEST(MainWindow, ComparisonOptionsMenuSetsTheSwitchesOfTheRun)
{
    TemporaryFolder folder("comparison-options");
    const std::filesystem::path query = folder.path() / "查.xlsx";
    const std::filesystem::path source = folder.path() / "源.xlsx";
    veltrana::testing::writeXlsxFixture(
            query, { veltrana::testing::FixtureSheet { "查", { { "编号" }, { "A01" } } } });
    veltrana::testing::writeXlsxFixture(
            source, { veltrana::testing::FixtureSheet { "源", { { "编号" }, { "ａ０１" } } } });
    ScriptedWindow scripted;
    MainWindow &window = scripted.window;
    window.importFile(ImportSide::Query, query);
    window.importFile(ImportSide::Source, source);
    typeInto(control(window, "编辑框_比对列1"), QString("编号"));
    auto *status = control<QLabel>(window, "透明标签3");
    auto *extract = control<QPushButton>(window, "按钮_比对提取");

    std::unique_ptr<QMenu> menu = window.comparisonMenu();
    EXPECT_EQ(menu->title(), QString("比对选项"));
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 21);
    const QStringList names { "忽略大小写", "全角半角视为相同", "忽略前导零", "数字按数值比较",
        "日期视为相同", "去除不可见字符", "身份证号规范", "手机号规范", "繁简视为相同" };
    for (int index = 0; index < names.size(); ++index) {
        EXPECT_EQ(actions[index]->text(), names[index]);
        EXPECT_TRUE(actions[index]->isCheckable() && !actions[index]->isChecked());
    }
    EXPECT_EQ(actions[9]->text(), QString("相似匹配…"));
    EXPECT_TRUE(actions[9]->isCheckable() && !actions[9]->isChecked());
    EXPECT_TRUE(actions[10]->isSeparator());
    EXPECT_EQ(actions[11]->text(), QString("全部取消"));
    EXPECT_FALSE(actions[11]->isEnabled());   // nothing to clear
    EXPECT_TRUE(actions[12]->isSeparator());
    EXPECT_EQ(actions[13]->text(), QString("键值检查"));
    EXPECT_EQ(actions[14]->text(), QString("核对差异"));
    EXPECT_TRUE(actions[15]->isSeparator());
    EXPECT_EQ(actions[16]->text(), QString("保存比对方案…"));
    EXPECT_EQ(actions[17]->text(), QString("打开比对方案…"));
    EXPECT_EQ(actions[18]->text(), QString("最近的比对方案"));
    EXPECT_FALSE(actions[18]->isEnabled());   // none yet
    EXPECT_TRUE(actions[19]->isSeparator());
    EXPECT_EQ(actions[20]->text(), QString("恢复默认设置"));

    QTest::mouseClick(extract, Qt::LeftButton);
    EXPECT_EQ(status->text(), QString("§文档比对提取结果§  未找到符合条件的项"));

    actions[0]->trigger();
    actions[1]->trigger();
    EXPECT_TRUE(window.workspace().condition.comparison.ignoreCase);
    EXPECT_TRUE(window.workspace().condition.comparison.foldWidth);
    QTest::mouseClick(extract, Qt::LeftButton);
    EXPECT_TRUE(status->text().contains(QString("共找到项: 1")));
    EXPECT_TRUE(status->text().endsWith(QString("（选项：忽略大小写、全角半角视为相同）")))
            << status->text().toStdString();

    menu = window.comparisonMenu();
    EXPECT_TRUE(menu->actions()[0]->isChecked() && menu->actions()[1]->isChecked());
    EXPECT_FALSE(menu->actions()[2]->isChecked());
    ASSERT_TRUE(menu->actions()[11]->isEnabled());
    menu->actions()[11]->trigger();
    EXPECT_FALSE(window.workspace().condition.comparison.any());
    QTest::mouseClick(extract, Qt::LeftButton);
    EXPECT_EQ(status->text(), QString("§文档比对提取结果§  未找到符合条件的项"));
    EXPECT_TRUE(scripted.answers.messages.empty());
}

// "键值检查" in the menu "比对选项": a window of its own lists what it found by kind, a click on a
// line shows the cell in the main window, "导出" writes the lists, and the run goes on as ever.
TEST(MainWindow, KeyCheckWindowListsTheProblemsAndShowsTheirCells)
{
    TemporaryFolder folder("key-check");
    const std::filesystem::path query = folder.path() / "查.xlsx";
    const std::filesystem::path source = folder.path() / "源.xlsx";
    veltrana::testing::writeXlsxFixture(query,
            { veltrana::testing::FixtureSheet { "查",
                    { { "姓名", "证号" }, { "甲", "11010519491231002X" }, { "乙", "" },
                            { "丙", "11010519491231002x" } } } });
    veltrana::testing::writeXlsxFixture(source,
            { veltrana::testing::FixtureSheet { "源",
                    { { "证号", "地址" }, { "11010519491231002X", "北京" },
                            { "11010519491231002X", "上海" } } } });
    ScriptedWindow scripted;
    MainWindow &window = scripted.window;
    window.importFile(ImportSide::Query, query);
    window.importFile(ImportSide::Source, source);

    // Without a key header the check refuses as the run does.
    window.comparisonMenu()->actions()[13]->trigger();
    ASSERT_EQ(scripted.answers.messages.size(), 1u);
    EXPECT_EQ(scripted.answers.messages[0].text, "请填入比对条件！然后继续！");
    EXPECT_EQ(window.keyCheckWindow(), nullptr);

    typeInto(control(window, "编辑框_比对列1"), QString("证号"));
    window.comparisonMenu()->actions()[13]->trigger();
    KeyCheckWindow *check = window.keyCheckWindow();
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isVisible());
    EXPECT_EQ(check->windowTitle(), QString("键值检查"));
    QTabWidget *kinds = check->kinds();
    ASSERT_EQ(kinds->count(), 6);
    EXPECT_EQ(kinds->tabText(0), QString("空键值（1）"));
    EXPECT_EQ(kinds->tabText(1), QString("重复键值（1）"));
    EXPECT_EQ(kinds->tabText(2), QString("仅差比对选项的键值（1）"));
    EXPECT_EQ(kinds->tabText(5), QString("含不可见字符（0）"));
    QTableView *near = check->kindTable(2);
    EXPECT_EQ(near->accessibleName(), QString("仅差比对选项的键值"));
    ASSERT_EQ(near->model()->rowCount(), 1);
    EXPECT_EQ(near->model()->headerData(2, Qt::Horizontal), QVariant(QString("键值")));
    EXPECT_EQ(near->model()->index(0, 2).data().toString(),
            QString("11010519491231002X / 11010519491231002x"));
    EXPECT_EQ(near->model()->index(0, 4).data().toString(), QString("身份证号规范"));

    // The repeated key of the source table: a click shows its first row in the source grid.
    QTableView *repeated = check->kindTable(1);
    ASSERT_EQ(repeated->model()->rowCount(), 1);
    EXPECT_EQ(repeated->model()->index(0, 0).data().toString(), QString("被提取·源"));
    const QRect line = repeated->visualRect(repeated->model()->index(0, 0));
    kinds->setCurrentIndex(1);
    QTest::mouseClick(repeated->viewport(), Qt::LeftButton, {}, line.center());
    const Table &sourceTable = window.workspace().sourceTable(0);
    EXPECT_EQ(sourceTable.cursorRow(), 1);
    EXPECT_EQ(sourceTable.cursorColumn(), 1);   // after the row tags of 临时序号
    EXPECT_EQ(window.grid(BankId::Source, 0)->currentIndex().row(), 1);

    // "导出" writes one sheet per kind into the workbook named in the save dialog.
    const std::filesystem::path target = folder.path() / "检查结果";
    scripted.answers.savePaths.push_back(target);
    QTest::mouseClick(check->exportButton(), Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "检查结果.xlsx"));
    EXPECT_NE(scripted.answers.messages.back().text.find("已导出到"), std::string::npos);

    // The check blocks nothing: the run compares as it always does.
    QTest::mouseClick(control<QPushButton>(window, "按钮_比对提取"), Qt::LeftButton);
    EXPECT_TRUE(control<QLabel>(window, "透明标签3")
                        ->text()
                        .contains(QString("共找到项: 1   未找到项: 1")))
            << control<QLabel>(window, "透明标签3")->text().toStdString();
}

// "停止" while a workbook is read: the bank keeps what it held and nothing is said.
TEST(MainWindow, StopDuringAnImportLeavesTheBank)
{
    TemporaryFolder folder("main-window-stop");
    const ComparisonWorkbooks books = writeComparisonWorkbooks(folder, 60000);
    ScriptedWindow scripted(0);
    MainWindow &window = scripted.window;
    ScriptedUiPort &answers = scripted.answers;
    window.workspace().queryTable(0).setCellText(1, 1, "我的数据");

    auto *stop = window.findChild<ProgressPanel *>()->stopButton();
    bool stopShown = false;
    QObject::connect(&window.port(), &QtUiPort::taskShown, stop, [&] {
        QTimer::singleShot(0, stop, [&] {
            stopShown = stop->isVisible();
            QTest::mouseClick(stop, Qt::LeftButton);
        });
    });
    window.importFile(ImportSide::Query, books.query);

    EXPECT_TRUE(stopShown);
    EXPECT_EQ(window.workspace().queryTable(0).cellText(1, 1), "我的数据");
    EXPECT_EQ(control<QTabWidget>(window, "选择夹1")->tabText(0), QString("表一"));
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_FALSE(window.findChild<ProgressPanel *>()->isVisible());
}

// "表包含宏" shows the strip for macro names right below the window; it follows the window when
// it moves or is resized, and its text is what the import reads.
TEST(MainWindow, MacroStripFollowsTheWindow)
{
    MainWindow window;
    window.show();
    window.move(60, 40);
    window.resize(800, 600);
    QTest::mouseClick(control<QCheckBox>(window, "选择框_宏"), Qt::LeftButton);
    ASSERT_NE(window.macroStrip(), nullptr);
    EXPECT_TRUE(window.workspace().macroOption);
    EXPECT_TRUE(window.macroStrip()->isVisible());
    const auto docked = [&] {
        const QRect strip = window.macroStrip()->geometry();
        const QRect main = window.geometry();
        return strip.left() == main.left() && strip.width() == main.width()
                && strip.top() == main.bottom() + 1;
    };
    EXPECT_TRUE(docked());
    window.move(200, 120);
    EXPECT_TRUE(docked());
    window.resize(900, 640);
    EXPECT_TRUE(docked());
    EXPECT_EQ(window.macroStrip()->edit()->width(), 900 - 25);

    typeInto(window.macroStrip()->edit(), QString("汇总,整理"));
    EXPECT_EQ(window.workspace().macroNames, "汇总,整理");
    QTest::mouseClick(control<QCheckBox>(window, "选择框_宏"), Qt::LeftButton);
    EXPECT_FALSE(window.macroStrip()->isVisible());
    EXPECT_FALSE(window.workspace().macroOption);
}

// Closing the window while a file is read stops the reading first; the window closes when the
// import has ended, with the bank as it was.
TEST(MainWindow, ClosingDuringAnImportWaitsForItsEnd)
{
    TemporaryFolder folder("main-window-close");
    const ComparisonWorkbooks books = writeComparisonWorkbooks(folder, 60000);
    ScriptedWindow scripted(0);
    MainWindow &window = scripted.window;
    ScriptedUiPort &answers = scripted.answers;
    bool stillOpenWhileReading = false;
    QObject::connect(&window.port(), &QtUiPort::taskShown, &window, [&] {
        QTimer::singleShot(0, &window, [&] {
            window.close();
            stillOpenWhileReading = window.isVisible();
        });
    });
    window.importFile(ImportSide::Query, books.query);
    QTest::qWait(20);
    EXPECT_TRUE(stillOpenWhileReading);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.workspace().queryTable(0).cellText(0, 0), "");
    EXPECT_TRUE(answers.messages.empty());
}

// The menu commands act on the table of the selected page; "插入多行" asks how many.
TEST(MainWindow, MenuCommandsActOnTheSelectedPage)
{
    ScriptedWindow scripted;
    MainWindow &window = scripted.window;
    ScriptedUiPort &answers = scripted.answers;
    control<QTabWidget>(window, "选择夹1")->setCurrentIndex(2);
    EXPECT_EQ(window.workspace().queryBank().currentPage, 2);
    const int rows = window.workspace().queryTable(2).rowCount();
    answers.texts.push_back("3");
    window.runMenuCommand(MenuId::Query, MenuCommand::InsertRows);
    EXPECT_EQ(window.workspace().queryTable(2).rowCount(), rows + 3);
    EXPECT_EQ(window.workspace().queryTable(0).rowCount(), rows);
    EXPECT_EQ(window.grid(BankId::Query, 2)->model()->rowCount(), rows + 3);

    // A clear while a run holds the tables is refused with the busy message.
    window.workspace().busy = true;
    window.runMenuCommand(MenuId::Query, MenuCommand::ClearBank);
    window.workspace().busy = false;
    ASSERT_EQ(answers.messages.size(), 1U);
    EXPECT_EQ(answers.messages.front().text, "正在导入或导出，请稍候继续……");
    EXPECT_EQ(window.workspace().queryTable(2).rowCount(), rows + 3);
}

// "增添" shows the additions editor beside the window; closing the window takes it along.
TEST(MainWindow, AdditionsEditorComesAndGoesWithTheWindow)
{
    MainWindow window;
    window.show();
    QTest::mouseClick(control<QPushButton>(window, "增添按钮"), Qt::LeftButton);
    ASSERT_NE(window.additionsEditor(), nullptr);
    EXPECT_TRUE(window.additionsEditor()->isVisible());
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.additionsEditor()->isVisible());
}

// "帮助更新" writes the help page and opens it; "换肤" changes the theme.
TEST(MainWindow, HelpOpensThePageAndSkinsChange)
{
    TemporaryFolder home("main-window-help");
    const veltrana::testing::DataHome dataHome(QString::fromStdString(home.path().string()));
    MainWindow window;
    std::vector<QUrl> opened;
    window.setUrlOpener([&](const QUrl &url) {
        opened.push_back(url);
        return true;
    });
    window.show();
    EXPECT_EQ(currentTheme(), StartUpTheme);
    QTest::mouseClick(control<QPushButton>(window, "按钮_关于"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_TRUE(opened.front().isLocalFile());
    EXPECT_TRUE(QFileInfo(opened.front().toLocalFile()).isFile());
    EXPECT_TRUE(
            opened.front().toLocalFile().startsWith(QString::fromStdString(home.path().string())));

    std::set<int> themes;
    for (int turn = 0; turn < 12; ++turn) {
        window.runMenuCommand(MenuId::Result, MenuCommand::ChangeSkin);
        themes.insert(currentTheme());
    }
    EXPECT_GT(themes.size(), 1U);
    EXPECT_TRUE(isThemeNumber(*themes.begin()) && isThemeNumber(*themes.rbegin()));
    applyTheme(*qApp, StartUpTheme);
}

// Files dropped on a file list are added and ticked; a click on a box and Space on a box cell
// turn it.
TEST(MainWindow, FileListsTakeDroppedFilesAndTurnTheirBoxes)
{
    TemporaryFolder folder("main-window-lists");
    const ComparisonWorkbooks books = writeComparisonWorkbooks(folder, 2);
    ScriptedWindow scripted;
    MainWindow &window = scripted.window;
    QTest::mouseClick(control<QCheckBox>(window, "选择框开启多文档"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(window, "按钮设置多文档"), Qt::LeftButton);
    QTest::qWait(20);
    auto *list = control<GridView>(window, "高级表格多文档被提取");
    ASSERT_TRUE(list->isVisible());
    const Table &table = window.workspace().sourceFileList;

    dropFiles(list->viewport(),
            { QUrl::fromLocalFile(QString::fromStdString(books.query.string())),
                    QUrl::fromLocalFile(QString::fromStdString(books.source.string())) });
    QTest::qWait(20);
    ASSERT_EQ(checkedFiles(table),
            (std::vector<std::filesystem::path> { books.query, books.source }));
    EXPECT_EQ(window.workspace().queryFileList.rowCount(), 1);

    const auto cellCentre = [&](int row, int column) {
        return list->visualRect(list->model()->index(row, column)).center();
    };
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCentre(1, 0));
    QTest::qWait(20);
    EXPECT_EQ(checkedFiles(table), (std::vector<std::filesystem::path> { books.source }));
    EXPECT_EQ(list->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // A click on the path cell leaves the box as it is.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
    EXPECT_EQ(checkedFiles(table), (std::vector<std::filesystem::path> { books.source }));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCentre(2, 0));
    EXPECT_TRUE(checkedFiles(table).empty());
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(checkedFiles(table), (std::vector<std::filesystem::path> { books.source }));
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(checkedFiles(table),
            (std::vector<std::filesystem::path> { books.query, books.source }));
    EXPECT_TRUE(scripted.answers.messages.empty());
}

// After "自动比对" the summary window lists every pair with what became of it and the totals, its
// folder button opens the result folder, and it goes with the main window.
TEST(MainWindow, BatchSummaryTellsWhatBecameOfEveryPair)
{
    TemporaryFolder folder("main-window-batch");
    const auto workbook = [&](const char *name, const std::vector<std::vector<std::string>> &rows) {
        const std::filesystem::path path = folder / name;
        EXPECT_TRUE(veltrana::testing::writeXlsxFixture(path, { FixtureSheet { "人员", rows } }));
        return path;
    };
    const auto query = workbook("人员.xlsx", { { "姓名" }, { "张三" } });
    const auto found = workbook("名单.xlsx", { { "姓名", "电话" }, { "张三", "1" } });
    const auto noHeader = workbook("通讯录.xlsx", { { "名字", "电话" }, { "张三", "2" } });
    const auto broken = folder / "坏文件.xlsx";
    std::ofstream(broken) << "not a workbook";
    const auto out = folder / "结果";

    ScriptedWindow scripted;
    MainWindow &window = scripted.window;
    std::vector<QUrl> opened;
    window.setUrlOpener([&](const QUrl &url) {
        opened.push_back(url);
        return true;
    });
    Workspace &ws = window.workspace();
    QTest::mouseClick(control<QCheckBox>(window, "选择框开启多文档"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(window, "按钮设置多文档"), Qt::LeftButton);
    addFilesToList(ws.queryFileList, { query });
    addFilesToList(ws.sourceFileList, { found, broken, noHeader });
    typeInto(control(window, "编辑框_比对列1"), QString("姓名"));
    scripted.answers.folders.push_back(out);
    EXPECT_EQ(window.batchSummary(), nullptr);
    QTest::mouseClick(control<QPushButton>(window, "按钮自动比对"), Qt::LeftButton);

    BatchSummaryWindow *summary = window.batchSummary();
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->objectName(), QString("批量比对结果"));
    EXPECT_EQ(summary->windowTitle(), QString("批量比对结果"));
    const QTableWidget *pairs = summary->pairs();
    std::vector<QString> rows;
    for (int row = 0; row < pairs->rowCount(); ++row)
        rows.push_back(pairs->item(row, 0)->text() + "|" + pairs->item(row, 1)->text() + "|"
                + pairs->item(row, 2)->text());
    EXPECT_EQ(rows,
            (std::vector<QString> { "人员.xlsx|名单.xlsx|已导出：人员◇名单.xlsx",
                    "人员.xlsx|坏文件.xlsx|无法读取：坏文件.xlsx",
                    "人员.xlsx|通讯录.xlsx|比对被拒绝：有工作表没有你输入的表列头" }));
    EXPECT_EQ(summary->totals()->text(),
            QString("共 3 对：已导出 1 对，比对被拒绝 1 对，无法读取 1 对。"));
    // Every control says what it is, and every cell is shown whole.
    for (const QWidget *child :
            summary->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<const QAbstractButton *>(child) || qobject_cast<const QLabel *>(child)
                || qobject_cast<const QTableWidget *>(child)) {
            EXPECT_FALSE(child->accessibleName().isEmpty()) << child->objectName().toStdString();
        }
    }
    for (int row = 0; row < pairs->rowCount(); ++row)
        for (int column = 0; column < pairs->columnCount(); ++column)
            EXPECT_GE(pairs->columnWidth(column),
                    pairs->fontMetrics().horizontalAdvance(pairs->item(row, column)->text()))
                    << row << "," << column;
    EXPECT_GE(summary->width(), pairs->horizontalHeader()->length());

    QPushButton *openFolder = summary->findChild<QPushButton *>("按钮_打开结果文件夹");
    ASSERT_NE(openFolder, nullptr);
    EXPECT_EQ(openFolder->accessibleName(), QString("打开结果文件夹"));
    QTest::mouseClick(openFolder, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(QString::fromStdString(out.string())));

    EXPECT_TRUE(window.close());
    EXPECT_FALSE(summary->isVisible());
}

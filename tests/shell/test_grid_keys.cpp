#include "shell/find_bar.h"
#include "shell/grid_view.h"
#include "shell/main_window.h"
#include "shell/qt_ui_port.h"
#include "support/scripted_ui_port.h"
#include "workspace/table_find.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace veltrana;

namespace {

struct KeyWindow
{
    MainWindow window;
    ScriptedUiPort answers;
    KeyWindow()
    {
        window.port().answerDialogsWith(&answers);
        window.show();
    }
    ~KeyWindow() { window.port().answerDialogsWith(nullptr); }
};

std::string clipboardText()
{
    return QGuiApplication::clipboard()->text().toStdString();
}

// The texts of a table's cells in a rectangle, row by row.
std::vector<std::string> texts(const Table &table, const CellRange &range)
{
    std::vector<std::string> result;
    for (int row = range.firstRow; row <= range.lastRow; ++row)
        for (int column = range.firstColumn; column <= range.lastColumn; ++column)
            result.emplace_back(table.cellText(row, column));
    return result;
}

// Fills rows 1..2, columns 1..2 and selects them, the current cell at their top left.
void fillAndSelect(GridView *grid)
{
    Table &table = grid->table();
    table.setCellText(1, 1, "甲");
    table.setCellText(1, 2, "乙");
    table.setCellText(2, 1, "Abc");
    table.setCellText(2, 2, "丁");
    table.setCursor(1, 1);
    table.selectRange(1, 1, 2, 2);
    grid->followTableSelection();
}

// The items of the menu that pops up while action runs; empty when none opened.
std::vector<std::string> menuShownBy(const std::function<void()> &action)
{
    std::vector<std::string> items;
    QTimer::singleShot(50, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *item : menu->actions())
                if (!item->isSeparator())
                    items.push_back(item->text().toStdString());
            menu->close();
        }
    });
    action();
    QTest::qWait(100);
    return items;
}

}   // namespace

// Ctrl+C copies the selection of any grid as "复制" copies the result's.
TEST(GridKeys, CtrlCCopiesTheSelectionOfEveryGrid)
{
    KeyWindow keys;
    for (BankId bank : { BankId::Query, BankId::Source, BankId::Result }) {
        GridView *grid = keys.window.grid(bank, 0);
        fillAndSelect(grid);
        MemoryClipboard expected;
        grid->table().copySelection(expected);
        ASSERT_FALSE(expected.text().empty());
        QGuiApplication::clipboard()->setText(QStringLiteral("旧"));
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboardText(), expected.text()) << static_cast<int>(bank);
    }
    EXPECT_TRUE(keys.answers.messages.empty());
}

// Ctrl+V pastes at the current cell of a query grid, as "粘贴" does; elsewhere it does nothing.
TEST(GridKeys, CtrlVPastesIntoQueryGridsOnly)
{
    KeyWindow keys;
    GridView *source = keys.window.grid(BankId::Source, 0);
    fillAndSelect(source);
    QGuiApplication::clipboard()->setText(QStringLiteral("新1\t新2\r\n"));
    QTest::keyClick(source, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(texts(source->table(), { 1, 1, 1, 2 }), (std::vector<std::string> { "甲", "乙" }));

    GridView *query = keys.window.grid(BankId::Query, 0);
    fillAndSelect(query);
    QTest::keyClick(query, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(texts(query->table(), { 1, 1, 1, 2 }), (std::vector<std::string> { "新1", "新2" }));
    EXPECT_TRUE(keys.answers.messages.empty());
}

// Delete empties the selected cells a person may edit; a read-only cell keeps its text, and a
// Delete inside an in-place edit stays the editor's.
TEST(GridKeys, DeleteEmptiesTheEditableSelectedCells)
{
    KeyWindow keys;
    for (BankId bank : { BankId::Query, BankId::Source }) {
        GridView *grid = keys.window.grid(bank, 0);
        fillAndSelect(grid);
        grid->table().setRangeReadOnly(2, 2, 2, 2, true);
        QTest::keyClick(grid, Qt::Key_Delete);
        EXPECT_EQ(texts(grid->table(), { 1, 1, 2, 2 }),
                (std::vector<std::string> { "", "", "", "丁" }))
                << static_cast<int>(bank);
    }

    GridView *grid = keys.window.grid(BankId::Query, 1);
    fillAndSelect(grid);
    grid->edit(grid->model()->index(1, 1));
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->model()->index(1, 1)));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(grid->table().cellText(1, 2), "乙");
    EXPECT_TRUE(keys.answers.messages.empty());
}

// Ctrl+A selects the whole table, in the table as a mouse selection would.
TEST(GridKeys, CtrlASelectsTheWholeTable)
{
    KeyWindow keys;
    GridView *grid = keys.window.grid(BankId::Query, 0);
    fillAndSelect(grid);
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    const Table &table = grid->table();
    EXPECT_EQ(table.selectionRange(),
            (CellRange { table.fixedRowCount(), table.fixedColumnCount(), table.rowCount() - 1,
                    table.columnCount() - 1 }));
}

// The Menu key and Shift+F10 open the grid's menu as a right click does, and not while a run
// holds the tables.
TEST(GridKeys, MenuKeysOpenTheGridsMenu)
{
    KeyWindow keys;
    GridView *grid = keys.window.grid(BankId::Query, 0);
    fillAndSelect(grid);
    for (const auto &[key, modifiers] : { std::pair { Qt::Key_Menu, Qt::NoModifier },
                 std::pair { Qt::Key_F10, Qt::ShiftModifier } }) {
        const auto items = menuShownBy([&] { QTest::keyClick(grid, key, modifiers); });
        ASSERT_FALSE(items.empty()) << key;
        EXPECT_EQ(items.front(), "导入");
        EXPECT_EQ(items.back(), "撤销");
        keys.window.workspace().busy = true;
        EXPECT_TRUE(menuShownBy([&] { QTest::keyClick(grid, key, modifiers); }).empty());
        keys.window.workspace().busy = false;
    }
}

// F5 does what pressing "比对提取" does.
TEST(GridKeys, F5PressesExtract)
{
    KeyWindow clicked;
    QTest::mouseClick(clicked.window.findChild<QPushButton *>(QStringLiteral("按钮_比对提取")),
            Qt::LeftButton);
    KeyWindow pressed;
    pressed.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pressed.window));
    QTest::keyClick(&pressed.window, Qt::Key_F5);
    ASSERT_FALSE(clicked.answers.messages.empty());
    ASSERT_EQ(pressed.answers.messages.size(), clicked.answers.messages.size());
    for (std::size_t index = 0; index < clicked.answers.messages.size(); ++index)
        EXPECT_EQ(pressed.answers.messages[index].text, clicked.answers.messages[index].text);
}

// While a long command holds the tables, every key that would change one is refused with the busy
// message, as its menu command is, and the tables stay as they were.
TEST(GridKeys, KeysAreRefusedWhileBusy)
{
    struct Case
    {
        BankId bank;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool onWindow;
    };
    const Case cases[] = {
        { BankId::Query, Qt::Key_V, Qt::ControlModifier, false },
        { BankId::Query, Qt::Key_Delete, Qt::NoModifier, false },
        { BankId::Source, Qt::Key_Delete, Qt::NoModifier, false },
        { BankId::Result, Qt::Key_Delete, Qt::NoModifier, false },
        { BankId::Query, Qt::Key_F5, Qt::NoModifier, true },
        { BankId::Query, Qt::Key_Z, Qt::ControlModifier, true },
    };
    for (const Case &c : cases) {
        KeyWindow keys;
        GridView *grid = keys.window.grid(c.bank, 0);
        fillAndSelect(grid);
        QGuiApplication::clipboard()->setText(QStringLiteral("新1\t新2"));
        keys.window.workspace().importInProgress = true;
        if (c.onWindow) {
            keys.window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&keys.window));
            QTest::keyClick(&keys.window, c.key, c.modifiers);
        } else
            QTest::keyClick(grid, c.key, c.modifiers);
        keys.window.workspace().importInProgress = false;
        ASSERT_EQ(keys.answers.messages.size(), 1U) << c.key;
        EXPECT_EQ(keys.answers.messages.front().text, "正在导入或导出，请稍候继续……");
        EXPECT_EQ(texts(grid->table(), { 1, 1, 2, 2 }),
                (std::vector<std::string> { "甲", "乙", "Abc", "丁" }))
                << c.key;
    }
}

// Ctrl+Z takes back the last step, here a cleared bank, and the menus name it; in an edit box the
// key stays the box's own.
TEST(GridKeys, CtrlZBringsBackAClearedBank)
{
    KeyWindow keys;
    GridView *grid = keys.window.grid(BankId::Query, 0);
    fillAndSelect(grid);
    keys.window.runMenuCommand(MenuId::Query, MenuCommand::ClearBank);
    ASSERT_EQ(texts(grid->table(), { 1, 1, 2, 2 }), (std::vector<std::string>(4)));
    const auto items = menuShownBy([&] { QTest::keyClick(grid, Qt::Key_Menu); });
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), "撤销清除");

    auto *keyHeader = keys.window.findChild<QLineEdit *>(QStringLiteral("编辑框_比对列1"));
    ASSERT_NE(keyHeader, nullptr);
    keys.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&keys.window));
    keyHeader->setFocus();
    QTest::keyClicks(keyHeader, QStringLiteral("abc"));
    QTest::keyClick(keyHeader, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(keyHeader->text(), QString());
    EXPECT_EQ(keys.window.workspace().undoHistory.stepCount(), 1u);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(texts(grid->table(), { 1, 1, 2, 2 }),
            (std::vector<std::string> { "甲", "乙", "Abc", "丁" }));
    EXPECT_EQ(grid->model()->data(grid->model()->index(1, 1)).toString(), QStringLiteral("甲"));
    EXPECT_TRUE(keys.answers.messages.empty());
}

// The operators and the conjunction take the focus by Tab and change on Space as on a click.
TEST(GridKeys, ConditionLabelsChangeOnSpace)
{
    for (const char *name : { "透明标签12", "透明标签11", "透明标签13" }) {
        KeyWindow clicked;
        KeyWindow pressed;
        std::string texts[2];
        for (KeyWindow *keys : { &clicked, &pressed }) {
            auto *edit = keys->window.findChild<QLineEdit *>(QStringLiteral("编辑框_比对列1"));
            QKeyEvent typed(
                    QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("编号"));
            QApplication::sendEvent(edit, &typed);
            auto *label = keys->window.findChild<QLabel *>(QString::fromUtf8(name));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->focusPolicy(), Qt::StrongFocus);
            const QString before = label->text();
            if (keys == &clicked)
                QTest::mouseClick(label, Qt::LeftButton);
            else
                QTest::keyClick(label, Qt::Key_Space);
            EXPECT_NE(label->text(), before) << name;
            texts[keys == &pressed] = label->text().toStdString();
        }
        EXPECT_EQ(texts[1], texts[0]) << name;
    }
}

// The cell holding a text next after (or before) a cell, row by row, going round the table;
// letters in either case alike.
TEST(FindCell, GoesRoundTheTable)
{
    Table table(DesignSettings::forRole(TableRole::Query));
    table.setRowCount(4);
    table.setColumnCount(4);
    table.setFixedRowCount(1);
    table.setCellText(0, 1, "abc");   // a fixed cell is never found
    table.setCellText(1, 1, "xABcx");
    table.setCellText(2, 3, "Abc");
    table.setCellText(3, 2, "甲abc乙");
    struct Case
    {
        std::string text;
        int row;
        int column;
        bool forward;
        std::optional<FoundCell> found;
    };
    const Case cases[] = {
        { "abc", 1, 1, true, FoundCell { 2, 3 } },
        { "abc", 2, 3, true, FoundCell { 3, 2 } },
        { "abc", 3, 2, true, FoundCell { 1, 1 } },
        { "abc", 1, 1, false, FoundCell { 3, 2 } },
        { "abc", 3, 2, false, FoundCell { 2, 3 } },
        { "abc", -1, -1, true, FoundCell { 1, 1 } },
        { "abc", -1, -1, false, FoundCell { 3, 2 } },
        { "甲A", 1, 1, true, FoundCell { 3, 2 } },
        { "xabcx", 1, 1, true, FoundCell { 1, 1 } },
        { "无此", 1, 1, true, std::nullopt },
        { "", 1, 1, true, std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(findCell(table, c.text, c.row, c.column, c.forward), c.found)
                << c.text << " " << c.row << "," << c.column << " " << c.forward;
}

// Ctrl+F opens the grid's find bar: "下一个" and "上一个" move the current cell round the cells
// holding the text, which are marked while the bar is open; "未找到" when none holds it; Esc
// closes the bar.
TEST(GridKeys, CtrlFFindsTextInTheGrid)
{
    KeyWindow keys;
    GridView *grid = keys.window.grid(BankId::Query, 0);
    fillAndSelect(grid);
    Table &table = grid->table();
    table.setCellText(3, 3, "zABCz");
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    auto *bar = grid->findChild<FindBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    QLineEdit *text = nullptr;
    for (auto *edit : bar->findChildren<QLineEdit *>())
        if (edit->accessibleName() == QStringLiteral("查找"))
            text = edit;
    ASSERT_NE(text, nullptr);
    const auto button = [&](const char *name) {
        for (auto *found : bar->findChildren<QPushButton *>())
            if (found->text() == QString::fromUtf8(name))
                return found;
        ADD_FAILURE() << name;
        return static_cast<QPushButton *>(nullptr);
    };
    QTest::keyClicks(text, QStringLiteral("abc"));
    const auto cursor = [&] { return std::pair { table.cursorRow(), table.cursorColumn() }; };
    QTest::mouseClick(button("下一个"), Qt::LeftButton);
    EXPECT_EQ(cursor(), std::pair(2, 1));
    QTest::mouseClick(button("下一个"), Qt::LeftButton);
    EXPECT_EQ(cursor(), std::pair(3, 3));
    QTest::mouseClick(button("下一个"), Qt::LeftButton);
    EXPECT_EQ(cursor(), std::pair(2, 1));
    QTest::mouseClick(button("上一个"), Qt::LeftButton);
    EXPECT_EQ(cursor(), std::pair(3, 3));
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(3, 3));

    // The marked cell in sight looks different while the bar is open, and as before once it is
    // closed.
    const QPoint corner = grid->visualRect(grid->model()->index(3, 3)).topLeft() + QPoint(2, 2);
    const QColor marked = grid->viewport()->grab().toImage().pixelColor(corner);

    text->setText(QStringLiteral("无此"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(cursor(), std::pair(3, 3));
    const auto labels = bar->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
            [](const QLabel *label) { return label->text() == QStringLiteral("未找到"); }));

    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_NE(grid->viewport()->grab().toImage().pixelColor(corner), marked);
    EXPECT_EQ(table.cellText(2, 1), "Abc");
    EXPECT_TRUE(keys.answers.messages.empty());
}

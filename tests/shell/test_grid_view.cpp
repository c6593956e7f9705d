#include "shell/enter_rule.h"
#include "shell/fixed_rows_view.h"
#include "shell/grid_view.h"
#include "shell/table_model.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using namespace veltrana;

namespace {

// Shows the grid on the offscreen screen, wide enough for five columns of 200 pixels.
void show(GridView &grid)
{
    grid.resize(1100, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
}

QModelIndex cellAt(const GridView &grid, int row, int column)
{
    return grid.model()->index(row, column);
}

QPoint centreOf(const GridView &grid, int row, int column)
{
    return grid.visualRect(cellAt(grid, row, column)).center();
}

// A fixed cell where the view that keeps the fixed rows in sight draws it.
QRect fixedCellRect(const GridView &grid, int row, int column)
{
    const FixedRowsView *titles = grid.fixedRowsView();
    return titles->visualRect(titles->model()->index(row, column));
}

void click(GridView &grid, int row, int column, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, centreOf(grid, row, column));
}

CellPlace cursorOf(const Table &table)
{
    return { table.cursorRow(), table.cursorColumn() };
}

// What a person's double-click delivers: press, release, double-click, release. (QTest's own
// double-click sends the third alone.)
void doubleClick(QWidget *widget, QPoint position)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, position);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, position);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
}

// The line edit that edits the cell, once an edit has begun.
QLineEdit *editorOf(const GridView &grid, int row, int column)
{
    return qobject_cast<QLineEdit *>(grid.indexWidget(cellAt(grid, row, column)));
}

QLineEdit *startEdit(GridView &grid, int row, int column)
{
    grid.setCurrentIndex(cellAt(grid, row, column));
    QTest::keyClick(&grid, Qt::Key_F2);
    return editorOf(grid, row, column);
}

// Enter in an editor closes it a moment later.
void pressEnterIn(QLineEdit *editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// A result table as an extraction run leaves it: one fixed row of titles above the data.
void giveTitleRow(Table &table, int rows)
{
    table.setRowCount(rows);
    table.setFixedRowCount(1);
    for (int column = 0; column < table.columnCount(); ++column)
        table.setCellText(0, column, "标题" + std::to_string(column));
}

}   // namespace

TEST(GridView, FixedRowsStayInViewWhileTheRestScrolls)
{
    Table table(TableRole::Result, 2);
    giveTitleRow(table, 200);
    GridView grid(table);
    show(grid);
    const FixedRowsView *fixedRows = grid.fixedRowsView();
    ASSERT_TRUE(fixedRows->isVisible());

    grid.scrollToBottom();
    grid.horizontalScrollBar()->setValue(150);
    QCoreApplication::processEvents();
    ASSERT_GT(grid.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(fixedRows->isVisible());
    EXPECT_EQ(fixedRows->geometry().topLeft(), grid.viewport()->geometry().topLeft());
    EXPECT_EQ(fixedRows->height(), table.rowHeight(0));
    EXPECT_EQ(fixedRows->indexAt(QPoint(5, 5)).row(), 0);
    EXPECT_EQ(fixedRows->horizontalScrollBar()->value(), 150);

    // A row shown at the top is not left under the titles.
    grid.scrollTo(cellAt(grid, 120, 0), QAbstractItemView::PositionAtTop);
    EXPECT_GE(grid.rowViewportPosition(120), fixedRows->height());

    // Moving up from the first data row stays there.
    grid.setCurrentIndex(cellAt(grid, 1, 0));
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.currentIndex(), cellAt(grid, 1, 0));

    table.setFixedRowCount(0);
    EXPECT_FALSE(fixedRows->isVisible());
}

struct SelectionCase
{
    const char *name;
    TableRole role;
    int slot;
    CellPlace cursor;
    CellRange selection;
};

class GridSelection : public ::testing::TestWithParam<SelectionCase>
{
};

// Click on (2, 1), Shift+click on (4, 3): the commands read what the table holds.
TEST_P(GridSelection, IsWrittenIntoTheTable)
{
    const SelectionCase &expected = GetParam();
    Table table(expected.role, expected.slot);
    table.setRowCount(7);
    table.setColumnCount(std::max(table.columnCount(), 4));
    GridView grid(table);
    show(grid);

    click(grid, 2, 1);
    click(grid, 4, 3, Qt::ShiftModifier);
    EXPECT_EQ(cursorOf(table), expected.cursor);
    EXPECT_EQ(table.selectionRange(), expected.selection);
}

INSTANTIATE_TEST_SUITE_P(Modes, GridSelection,
        ::testing::Values(SelectionCase { "Range", TableRole::Query, 1, { 4, 3 }, { 2, 1, 4, 3 } },
                SelectionCase { "WholeRows", TableRole::Result, 2, { 4, 3 }, { 2, 0, 4, 7 } },
                SelectionCase {
                        "CurrentCellOnly", TableRole::FileList, 1, { 4, 3 }, { 4, 3, 4, 3 } }),
        [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(GridView, SelectionLeavesOutFixedCells)
{
    Table table(TableRole::Result, 2);
    giveTitleRow(table, 7);
    table.setFixedColumnCount(1);
    GridView grid(table);
    show(grid);

    grid.selectAll();
    EXPECT_EQ(table.selectionRange(), (CellRange { 1, 1, 6, 7 }));
    // A press on a fixed cell picks nothing.
    click(grid, 3, 2);
    click(grid, 5, 0);
    EXPECT_EQ(cursorOf(table), (CellPlace { 3, 2 }));
    EXPECT_EQ(table.selectionRange(), (CellRange { 3, 1, 3, 7 }));
}

// Qt moves its current cell with the rows around it; the table keeps its own rules, and the view
// shows what the table holds, never a cell that is gone.
TEST(GridView, ShowsTheTablesCursorAfterTheTableChanges)
{
    Table table(TableRole::Query);
    GridView grid(table);
    show(grid);
    click(grid, 3, 1);

    table.deleteRow(1);
    EXPECT_EQ(cursorOf(table), (CellPlace { 3, 1 }));
    EXPECT_EQ(grid.currentIndex(), cellAt(grid, 3, 1));
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
    // Removing the current row makes Qt pick a neighbour while the row is still there.
    table.deleteRow(3);
    EXPECT_EQ(cursorOf(table), (CellPlace { 3, 1 }));
    EXPECT_EQ(grid.currentIndex(), cellAt(grid, 3, 1));

    click(grid, 5, 2);
    table.setRowCount(3);
    EXPECT_EQ(grid.currentIndex(), cellAt(grid, table.cursorRow(), table.cursorColumn()));

    click(grid, 2, 2);
    table.resetTable();
    EXPECT_FALSE(grid.currentIndex().isValid());
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
    EXPECT_EQ(table.selectionRange(), CellRange {});

    // A command that moves the cursor asks the grid to show it.
    table.setCursor(1, 4);
    table.selectRange(1, 3, 2, 4);
    grid.followTableSelection();
    EXPECT_EQ(grid.currentIndex(), cellAt(grid, 1, 4));
    EXPECT_EQ(grid.selectionModel()->selection().size(), 1);
    EXPECT_EQ(grid.selectionModel()->selection().first(),
            QItemSelectionRange(cellAt(grid, 1, 3), cellAt(grid, 2, 4)));
}

struct EnterCase
{
    const char *name;
    TableRole role;
    bool titleRow;
    CellPlace from;
    CellPlace to;
};

class EnterRule : public ::testing::TestWithParam<EnterCase>
{
};

// Enter pressed on a cell and Enter that ends an edit move the same way.
TEST_P(EnterRule, MovesTheCurrentCell)
{
    const EnterCase &move = GetParam();
    for (const bool editing : { false, true }) {
        SCOPED_TRACE(editing ? "ending an edit" : "on a cell");
        Table table(move.role);
        if (move.titleRow)
            giveTitleRow(table, 7);
        GridView grid(table);
        show(grid);
        QSignalSpy ended(&grid, &GridView::editEnded);
        grid.setCurrentIndex(cellAt(grid, move.from.row, move.from.column));
        if (editing)
            pressEnterIn(startEdit(grid, move.from.row, move.from.column));
        else
            QTest::keyClick(&grid, Qt::Key_Return);
        EXPECT_EQ(ended.count(), editing ? 1 : 0);
        EXPECT_EQ(grid.currentIndex(), cellAt(grid, move.to.row, move.to.column));
        EXPECT_EQ(cursorOf(table), move.to);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EnterRule,
        ::testing::Values(EnterCase { "Down", TableRole::Query, false, { 2, 1 }, { 3, 1 } },
                EnterCase { "LastRowToNextColumn", TableRole::Query, false, { 6, 1 }, { 0, 2 } },
                EnterCase { "PastTheTitleRow", TableRole::Result, true, { 6, 1 }, { 1, 2 } },
                EnterCase { "LastCellStays", TableRole::Query, false, { 6, 4 }, { 6, 4 } },
                EnterCase {
                        "NoEffectInSourceTables", TableRole::Source, false, { 2, 1 }, { 2, 1 } }),
        [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(GridView, AnEditIsHandedToTheWindowNotWritten)
{
    Table table(TableRole::Query);
    table.setCellText(1, 1, "旧");
    const std::string longText = std::string(40'000, 'x') + "\n尾";
    table.setCellText(2, 1, longText);
    GridView grid(table);
    show(grid);
    QSignalSpy ended(&grid, &GridView::editEnded);

    QLineEdit *editor = startEdit(grid, 1, 1);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "abc");
    pressEnterIn(editor);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended[0], (QList<QVariant> { 1, 1, QVariant::fromValue(std::string("abc")) }));
    EXPECT_EQ(table.cellText(1, 1), "旧");

    // Escape ends nothing; an unchanged text is handed on too, whole however long.
    editor = startEdit(grid, 1, 1);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.count(), 1);
    pressEnterIn(startEdit(grid, 2, 1));
    ASSERT_EQ(ended.count(), 2);
    EXPECT_EQ(ended[1][2].value<std::string>(), longText);

    // Fixed and read-only cells do not edit.
    table.setRangeReadOnly(3, 1, 3, 1, true);
    EXPECT_EQ(startEdit(grid, 3, 1), nullptr);
}

TEST(GridView, NumberColumnEditorTakesNumbersOnly)
{
    const struct
    {
        const char *typed;
        const char *kept;
    } cases[] = { { "1a-2.3.4", "12.34" }, { "-5", "-5" }, { "x", "" }, { "-.5", "-.5" },
        { "5-", "5" } };
    Table table(TableRole::Query);
    table.setColumnKind(2, ColumnKind::Number);
    GridView grid(table);
    show(grid);
    for (const auto &typing : cases) {
        SCOPED_TRACE(typing.typed);
        QLineEdit *editor = startEdit(grid, 1, 2);
        ASSERT_NE(editor, nullptr);
        editor->clear();
        QTest::keyClicks(editor, typing.typed);
        EXPECT_EQ(editor->text(), QString::fromLatin1(typing.kept));
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    // Other columns take any text.
    QLineEdit *editor = startEdit(grid, 1, 1);
    QTest::keyClicks(editor, "1a");
    EXPECT_EQ(editor->text(), QString("1a"));
}

TEST(GridView, ClickTurnsACheckBox)
{
    Table table(TableRole::Query);
    table.setColumnKind(2, ColumnKind::CheckBox);
    GridView grid(table);
    show(grid);
    QSignalSpy ended(&grid, &GridView::editEnded);

    click(grid, 3, 2);
    EXPECT_TRUE(table.cellChecked(3, 2));
    EXPECT_FALSE(table.cellChecked(4, 2));
    click(grid, 3, 2);
    EXPECT_FALSE(table.cellChecked(3, 2));
    EXPECT_EQ(ended.count(), 0);
}

TEST(GridView, RightPressIsHandedToTheWindow)
{
    Table table(TableRole::Result, 2);
    giveTitleRow(table, 7);
    GridView grid(table);
    show(grid);
    click(grid, 2, 1);
    QSignalSpy pressed(&grid, &GridView::rightButtonPressed);

    const QPoint cell = centreOf(grid, 4, 2);
    QTest::mousePress(grid.viewport(), Qt::RightButton, {}, cell);
    QTest::mouseRelease(grid.viewport(), Qt::RightButton, {}, cell);
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed[0][0].toPoint(), grid.viewport()->mapToGlobal(cell));
    // The menu acts on what was selected before.
    EXPECT_EQ(cursorOf(table), (CellPlace { 2, 1 }));

    QWidget *titles = grid.fixedRowsView()->viewport();
    QTest::mousePress(titles, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(pressed.count(), 2);
}

TEST(GridView, DoubleClickOnAFixedCellIsAHeaderDoubleClick)
{
    Table table(TableRole::Result, 2);
    giveTitleRow(table, 7);
    table.setFixedColumnCount(1);
    GridView grid(table);
    show(grid);
    QSignalSpy header(&grid, &GridView::headerDoubleClicked);

    // A title row is clicked in the view that keeps it in sight.
    const FixedRowsView *titles = grid.fixedRowsView();
    doubleClick(titles->viewport(), fixedCellRect(grid, 0, 2).center());
    ASSERT_EQ(header.count(), 1);
    EXPECT_EQ(header[0], (QList<QVariant> { 0, 2 }));

    doubleClick(grid.viewport(), centreOf(grid, 3, 0));
    ASSERT_EQ(header.count(), 2);
    EXPECT_EQ(header[1], (QList<QVariant> { 3, 0 }));
    EXPECT_EQ(editorOf(grid, 3, 0), nullptr);

    doubleClick(grid.viewport(), centreOf(grid, 3, 2));
    EXPECT_EQ(header.count(), 2);
    EXPECT_NE(editorOf(grid, 3, 2), nullptr);
}

TEST(GridView, SizesFollowTheTable)
{
    Table table(TableRole::Result, 2);
    table.setColumnWidth(3, 55);
    giveTitleRow(table, 7);
    GridView grid(table);
    show(grid);
    const FixedRowsView *titles = grid.fixedRowsView();
    EXPECT_EQ(grid.columnWidth(3), 55);
    EXPECT_EQ(grid.columnWidth(0), table.settings().columnWidth);
    EXPECT_EQ(grid.rowHeight(4), table.settings().rowHeight);

    table.setColumnWidth(1, 77);
    table.setColumnWidth(2, 0);
    EXPECT_EQ(grid.columnWidth(1), 77);
    EXPECT_EQ(titles->columnWidth(1), 77);
    EXPECT_EQ(grid.columnWidth(2), 0);

    table.setRowHeight(0, 40);
    table.setRowHeight(5, 31);
    EXPECT_EQ(grid.rowHeight(5), 31);
    EXPECT_EQ(titles->height(), 40);

    table.insertColumn(std::nullopt, 1);
    EXPECT_EQ(grid.columnWidth(1), table.columnWidth(1));
    EXPECT_EQ(grid.columnWidth(2), 77);
    table.resetTable();
    EXPECT_EQ(grid.columnWidth(2), table.settings().columnWidth);
}

TEST(GridView, MeasuresWithItsOwnFont)
{
    Table table;
    GridView grid(table);
    QFont font = grid.font();
    font.setPixelSize(10);
    grid.setFont(font);
    const int small = grid.measurer().textWidth("编号AB");
    font.setPixelSize(30);
    grid.setFont(font);
    EXPECT_EQ(grid.measurer().textWidth("编号AB"), QFontMetrics(font).horizontalAdvance("编号AB"));
    EXPECT_GT(grid.measurer().textWidth("编号AB"), small);
}

// Opening and scrolling must not cost a walk over the rows: a million rows show at once.
TEST(GridView, MillionRowsOpenAndScrollToTheEnd)
{
    Table table(TableRole::Result, 2);
    table.setColumnCount(3);
    giveTitleRow(table, 1'000'000);
    GridView grid(table);
    show(grid);

    grid.scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.rowAt(grid.viewport()->height() - 1), 999'999);
    EXPECT_EQ(grid.fixedRowsView()->indexAt(QPoint(5, 5)).row(), 0);

    // A selection of every data row is written as one rectangle, not cell by cell.
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(cursorOf(table), (CellPlace { 1, 0 }));
    grid.scrollToBottom();
    click(grid, 999'999, 2, Qt::ShiftModifier);
    EXPECT_EQ(table.selectionRange(), (CellRange { 1, 0, 999'999, 2 }));
}

namespace {

// The texts of one column, fitted in a grid drawn in a font of the given pixel size.
struct FitCase
{
    std::string text;
    int pixelSize;
};

class FittedColumn : public ::testing::TestWithParam<FitCase>
{
};

}   // namespace

TEST_P(FittedColumn, ShowsTheWidestTextWhole)
{
    const FitCase &c = GetParam();
    Table table(TableRole::Result, 2);
    table.setColumnCount(2);
    giveTitleRow(table, 3);
    table.setCellText(0, 1, "身份证号");
    table.setCellText(1, 1, c.text);
    table.setCellText(2, 1, "1");
    GridView grid(table);
    QFont font = grid.font();
    font.setPixelSize(c.pixelSize);
    grid.setFont(font);
    show(grid);

    fitColumnWidths(table, grid.measurer());
    const QString text = QString::fromStdString(c.text);
    const int width = grid.columnWidth(1);
    // What the delegate asks for the column's cells, grid line included.
    EXPECT_GE(width, static_cast<const QAbstractItemView &>(grid).sizeHintForColumn(1));
    // The room the style leaves for the text is enough for all of it.
    const int margins
            = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
    EXPECT_GE(width - margins, QFontMetrics(font).horizontalAdvance(text));
    EXPECT_EQ(QFontMetrics(font).elidedText(text, Qt::ElideRight, width - margins), text);
}

INSTANTIATE_TEST_SUITE_P(GridView, FittedColumn,
        ::testing::Values(FitCase { "110106198205210018", 12 },
                FitCase { "110106198205210018", 24 },
                FitCase { "北京市海淀区中关村南大街五号院三号楼二单元", 12 },
                FitCase { "北京市海淀区中关村南大街五号院三号楼二单元", 20 },
                FitCase { "13800138000", 16 }));

TEST(GridView, FittingStopsAtTheWidestColumn)
{
    Table table(TableRole::Result, 2);
    table.setColumnCount(1);
    table.setRowCount(1);
    table.setCellText(0, 0, std::string(5000, 'W'));
    GridView grid(table);
    fitColumnWidths(table, grid.measurer());
    EXPECT_EQ(table.columnWidth(0), WidestColumnWidth);
    EXPECT_EQ(grid.columnWidth(0), WidestColumnWidth);
}

namespace {

// The right edge of a column in the fixed rows, as the person sees it.
QPoint rightEdgeOf(const GridView &grid, int column)
{
    const QRect cell = fixedCellRect(grid, 0, column);
    return { cell.x() + grid.columnWidth(column), cell.center().y() };
}

// The pointer moved over the widget with no button down (whatever buttons QTest still holds from
// other tests).
void hover(QWidget *widget, QPoint position)
{
    QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

void drag(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mouseMove(widget, from);
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

}   // namespace

TEST(GridView, DraggingAColumnEdgeInTheFixedRowsResizesTheColumn)
{
    Table table(TableRole::Result, 2);
    giveTitleRow(table, 7);
    table.setColumnWidth(2, 0);
    GridView grid(table);
    show(grid);
    QWidget *titles = grid.fixedRowsView()->viewport();
    QSignalSpy header(&grid, &GridView::headerDoubleClicked);
    const int before = table.columnWidth(1);

    // The pointer shows where an edge can be taken.
    const QPoint edge = rightEdgeOf(grid, 1);
    hover(titles, edge);
    EXPECT_EQ(titles->cursor().shape(), Qt::SplitHCursor);
    hover(titles, edge + QPoint(40, 0));
    EXPECT_EQ(titles->cursor().shape(), Qt::ArrowCursor);

    // Just inside and just outside the edge both take it.
    drag(titles, edge - QPoint(2, 0), edge + QPoint(38, 0));
    EXPECT_EQ(table.columnWidth(1), before + 40);
    EXPECT_EQ(grid.columnWidth(1), before + 40);
    EXPECT_EQ(grid.fixedRowsView()->columnWidth(1), before + 40);
    drag(titles, rightEdgeOf(grid, 1) + QPoint(2, 0), rightEdgeOf(grid, 1) - QPoint(18, 0));
    EXPECT_EQ(table.columnWidth(1), before + 20);

    // The hidden column stays hidden: its edge is the one of the column before it.
    EXPECT_EQ(grid.fixedRowsView()->columnAt(rightEdgeOf(grid, 1).x() + 1), 3);
    drag(titles, rightEdgeOf(grid, 1), rightEdgeOf(grid, 1) + QPoint(10, 0));
    EXPECT_EQ(table.columnWidth(1), before + 30);
    EXPECT_EQ(table.columnWidth(2), 0);

    // A column dragged narrower than the narrowest stays visible; a drag within a cell does
    // nothing.
    drag(titles, rightEdgeOf(grid, 0), QPoint(0, rightEdgeOf(grid, 0).y()));
    EXPECT_EQ(table.columnWidth(0), NarrowestColumnWidth);
    const int third = table.columnWidth(3);
    const QPoint inside = fixedCellRect(grid, 0, 3).center();
    drag(titles, inside, inside + QPoint(50, 0));
    EXPECT_EQ(table.columnWidth(3), third);
    EXPECT_EQ(header.count(), 0);
}

TEST(GridView, DoubleClickOnAColumnEdgeFitsTheColumn)
{
    Table table(TableRole::Result, 2);
    giveTitleRow(table, 7);
    table.setCellText(3, 1, "110106198205210018");
    GridView grid(table);
    show(grid);
    QSignalSpy header(&grid, &GridView::headerDoubleClicked);
    Table fitted = table;
    fitColumnWidths(fitted, grid.measurer());
    ASSERT_NE(fitted.columnWidth(1), table.columnWidth(1));

    const FixedRowsView *titles = grid.fixedRowsView();
    doubleClick(titles->viewport(), rightEdgeOf(grid, 1));
    EXPECT_EQ(table.columnWidth(1), fitted.columnWidth(1));
    EXPECT_EQ(grid.columnWidth(1), fitted.columnWidth(1));
    // Only that column, and no sorting.
    EXPECT_EQ(table.columnWidth(2), table.settings().columnWidth);
    EXPECT_EQ(header.count(), 0);

    doubleClick(titles->viewport(), fixedCellRect(grid, 0, 2).center());
    ASSERT_EQ(header.count(), 1);
    EXPECT_EQ(header[0], (QList<QVariant> { 0, 2 }));
}

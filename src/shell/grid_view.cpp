/*
 * Shows a table in a Qt view and keeps the cursor and selection of both in step. Moves in the view
 * reach the table through writeSelectionToTable, and showTableSelection goes the other way; two
 * flags keep the first from answering the second or the index shifts Qt makes itself. Command
 * keys, menu requests and finished edits leave as signals. A second view with the fixed rows lies
 * over the top and is laid out again after size and structure changes.
 */
#include "shell/grid_view.h"

#include "shell/enter_rule.h"
#include "shell/fixed_rows_view.h"
#include "shell/grid_delegate.h"
#include "shell/grid_look.h"
#include "shell/qt_colours.h"
#include "shell/qt_text.h"
#include "shell/table_model.h"
#include "workspace/table_find.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

namespace veltrana {

int FontTextMeasurer::textWidth(std::string_view text) const
{
    return QFontMetrics(m_font).horizontalAdvance(toQString(text));
}

long long FontTextMeasurer::cellWidth(std::string_view text) const
{
    return static_cast<long long>(textWidth(text)) + m_cellMargins;
}

namespace {

void setSelectionStyle(QAbstractItemView &view, const DesignSettings &settings)
{
    if (!settings.rangeSelection) {
        view.setSelectionMode(QAbstractItemView::SingleSelection);
        view.setSelectionBehavior(QAbstractItemView::SelectItems);
        return;
    }
    // One rectangle, which is all a table holds: no Ctrl+click islands the table could not keep.
    view.setSelectionMode(QAbstractItemView::ContiguousSelection);
    view.setSelectionBehavior(settings.wholeRowSelection ? QAbstractItemView::SelectRows
                                                         : QAbstractItemView::SelectItems);
}

}   // namespace

GridView::GridView(Table &table, QWidget *parent)
    : QTableView(parent),
      m_table(table),
      m_model(new TableModel(table, this)),
      m_measurer(currentMeasurer())
{
    const DesignSettings &settings = table.settings();
    prepareGridSections(*this, settings);
    setSelectionStyle(*this, settings);
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setStyleSheet(gridStyleSheet(settings));
    m_delegate = new GridDelegate(toQColor(settings.cursorFrame), this);
    setItemDelegate(m_delegate);
    connect(m_delegate, &GridDelegate::committed, this,
            [this](const QModelIndex &index, const QString &text) {
                // Kept until closeEditor, which runs after the commit, hands it on. Row and column
                // are stored as numbers because a QModelIndex is not meant to be kept.
                m_committedEdit = CommittedEdit { index.row(), index.column(), text };
            });

    // Connected before the view and its selection model connect theirs, so that the guard is up
    // before Qt moves anything.
    for (const auto aboutToChange :
            { &QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved,
                    &QAbstractItemModel::columnsAboutToBeInserted,
                    &QAbstractItemModel::columnsAboutToBeRemoved })
        connect(m_model, aboutToChange, this, &GridView::modelChangeStarted);
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &GridView::modelChangeStarted);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &GridView::modelChangeStarted);
    setModel(m_model);

    m_fixedRows = new FixedRowsView(*this);
    prepareGridSections(*m_fixedRows, settings);
    m_fixedRows->setItemDelegate(new GridDelegate(toQColor(settings.cursorFrame), m_fixedRows));
    connect(m_fixedRows, &FixedRowsView::rightButtonPressed, this, &GridView::rightButtonPressed);
    connect(m_fixedRows, &FixedRowsView::cellDoubleClicked, this, &GridView::headerDoubleClicked);
    // A width a person gives a column is the table's, like a fitted one; the grid shows it when
    // the table says so.
    connect(m_fixedRows, &FixedRowsView::columnEdgeDragged, this,
            [this](int column, int width) { setColumnWidthByHand(m_table, column, width); });
    connect(m_fixedRows, &FixedRowsView::columnEdgeDoubleClicked, this,
            [this](int column) { fitColumnWidth(m_table, column, m_measurer); });

    // Qt calls slots in the order they were connected. These come after the connections made by
    // setModel and by the fixed rows, so both views have their new sections before
    // modelChangeEnded measures them.
    for (const auto changed : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                 &QAbstractItemModel::columnsRemoved })
        connect(m_model, changed, this, &GridView::modelChangeEnded);
    connect(m_model, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                applyColumnWidths(first, last);
                modelChangeEnded();
            });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &GridView::modelChangeEnded);
    connect(m_model, &QAbstractItemModel::modelReset, this, &GridView::modelChangeEnded);
    connect(m_model, &TableModel::columnWidthsChanged, this, &GridView::applyColumnWidths);
    connect(m_model, &TableModel::rowHeightsChanged, this, &GridView::applyRowHeights);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &GridView::writeSelectionToTable);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GridView::writeSelectionToTable);

    applyColumnWidths(0, m_model->columnCount() - 1);
    coverFixedRows();
    showTableSelection();
}

GridView::~GridView()
{
    // The model, the delegate and the fixed rows are children and go after this part of the grid:
    // nothing they say may reach it any more.
    m_model->disconnect(this);
    selectionModel()->disconnect(this);
    m_delegate->disconnect(this);
    m_fixedRows->disconnect(this);
}

// An invalid index is not fixed. With 1 fixed row and 2 fixed columns, cells (0, 5) and (3, 1) are
// fixed and (1, 2) is the first data cell.
bool GridView::isFixedCell(const QModelIndex &index) const
{
    return index.isValid()
            && (index.row() < m_table.fixedRowCount()
                    || index.column() < m_table.fixedColumnCount());
}

FontTextMeasurer GridView::currentMeasurer() const
{
    // The style draws a cell's text inside a margin of the focus frame's width plus one pixel on
    // either side, and the grid line takes the last pixel of the column.
    const int textMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // With a focus margin of 2 the text margin is 3 on either side, and a shown grid line makes it
    // 2 * 3 + 1 = 7 pixels on top of the text.
    return FontTextMeasurer(font(), 2 * textMargin + (showGrid() ? 1 : 0));
}

void GridView::applyColumnWidths(int first, int last)
{
    // The range is cut to the columns there are; with none, last becomes -1 and the loop does not
    // run. Both views get the width because each has its own header.
    last = std::min(last, m_model->columnCount() - 1);
    for (int column = std::max(first, 0); column <= last; ++column) {
        const int width = m_table.columnWidth(column);
        horizontalHeader()->resizeSection(column, width);
        m_fixedRows->horizontalHeader()->resizeSection(column, width);
    }
}

void GridView::applyRowHeights(int first, int last)
{
    last = std::min(last, m_model->rowCount() - 1);
    for (int row = std::max(first, 0); row <= last; ++row)
        verticalHeader()->resizeSection(row, m_table.rowHeight(row));
    // The view over the top has sections for the fixed rows alone. With 2 fixed rows, a change of
    // rows 1 to 5 resizes all five in the grid but just row 1 here, and the cover is then laid
    // again to match the new height.
    const int lastFixed = std::min(last, m_table.fixedRowCount() - 1);
    for (int row = std::max(first, 0); row <= lastFixed; ++row)
        m_fixedRows->verticalHeader()->resizeSection(row, m_table.rowHeight(row));
    if (first < m_table.fixedRowCount())
        coverFixedRows();
}

void GridView::coverFixedRows()
{
    // Qt lays the grid out while it is being built, before the fixed rows exist.
    if (m_fixedRows)
        m_fixedRows->cover(m_table.fixedRowCount());
}

void GridView::modelChangeStarted()
{
    // While rows or columns come and go, Qt shifts the current cell and the selection by itself.
    // The flag keeps writeSelectionToTable from storing those interim positions in the table.
    m_modelChanging = true;
}

void GridView::modelChangeEnded()
{
    // This flag falls before the table's selection is shown again; showTableSelection raises one
    // of its own, so what it sets is not written back.
    m_modelChanging = false;
    coverFixedRows();
    showTableSelection();
}

void GridView::writeSelectionToTable()
{
    if (m_modelChanging || m_showingTableSelection)
        return;
    // A current cell among the fixed ones leaves the table's cursor where it was.
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        m_table.clearCursor();
    else if (!isFixedCell(current))
        m_table.setCursor(current.row(), current.column());

    // The rectangle around what is selected, without the fixed cells. The selection is walked by
    // its ranges, never cell by cell: a range may hold a million rows.
    CellRange bounds { m_model->rowCount(), m_model->columnCount(), -1, -1 };
    // The bounds start inside out, the first row past the end and the last at -1, so a selection
    // without ranges stays empty and clears the table's.
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        bounds.firstRow = std::min(bounds.firstRow, range.top());
        bounds.firstColumn = std::min(bounds.firstColumn, range.left());
        bounds.lastRow = std::max(bounds.lastRow, range.bottom());
        bounds.lastColumn = std::max(bounds.lastColumn, range.right());
    }
    // With 1 fixed row and 1 fixed column, rows 3 to 4 selected whole in 6 columns span columns 0
    // to 5 and are cut to 1 to 5. A selection wholly in fixed cells ends with its first past its
    // last and is cleared.
    bounds.firstRow = std::max(bounds.firstRow, m_table.fixedRowCount());
    bounds.firstColumn = std::max(bounds.firstColumn, m_table.fixedColumnCount());
    if (bounds.firstRow > bounds.lastRow || bounds.firstColumn > bounds.lastColumn)
        m_table.clearSelection();
    else
        m_table.selectRange(bounds.firstRow, bounds.firstColumn, bounds.lastRow, bounds.lastColumn);
}

void GridView::showTableSelection()
{
    const QScopedValueRollback showing(m_showingTableSelection, true);
    QItemSelectionModel *selection = selectionModel();
    const QModelIndex current = m_model->index(m_table.cursorRow(), m_table.cursorColumn());
    // The current cell is set with NoUpdate, which leaves the selection alone; the table's range
    // then replaces it as a whole.
    if (current.isValid() && !isFixedCell(current))
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    else
        selection->clearCurrentIndex();
    const CellRange range = m_table.selectionRange();
    const QModelIndex topLeft = m_model->index(range.firstRow, range.firstColumn);
    const QModelIndex bottomRight = m_model->index(range.lastRow, range.lastColumn);
    if (topLeft.isValid() && bottomRight.isValid())
        selection->select(
                QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
    else
        selection->clearSelection();
}

void GridView::followTableSelection()
{
    showTableSelection();
    // Needed also when the cursor cell was already current: Qt then reports no change and does not
    // scroll by itself.
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void GridView::moveDownOnEnter()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // Without a next cell the cursor stays. Otherwise setCurrentIndex sets off the selection
    // signals, and they carry the move to the table.
    if (const auto next = cellAfterEnter(m_table, { current.row(), current.column() }))
        setCurrentIndex(m_model->index(next->row, next->column));
}

bool GridView::handOnCommandKey(QKeyEvent *event)
{
    // While an editor is open, these keys belong to its text.
    if (state() == EditingState)
        return false;
    void (GridView::*signal)() = nullptr;
    if (event->matches(QKeySequence::Copy))
        signal = &GridView::copyPressed;
    else if (event->matches(QKeySequence::Paste))
        signal = &GridView::pastePressed;
    else if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier)
        signal = &GridView::deletePressed;
    else if (event->matches(QKeySequence::Find))
        signal = &GridView::findPressed;
    if (signal) {
        // A grid whose window runs no command for the key leaves the key to Qt.
        if (!isSignalConnected(QMetaMethod::fromSignal(signal)))
            return false;
        emit(this->*signal)();
        event->accept();
        return true;
    }
    if ((event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier)
            || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        // The menu opens at the current cell, as a right click there would open it.
        const QRect cell = visualRect(currentIndex());
        // Without a current cell the rectangle is empty and the menu opens at the top left corner
        // of the viewport.
        const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
        event->accept();
        emit rightButtonPressed(viewport()->mapToGlobal(at));
        return true;
    }
    return false;
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    if (handOnCommandKey(event))
        return;
    // An Enter that ends an edit comes here too, from the editor; the editor's closing handles it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && state() != EditingState) {
        moveDownOnEnter();
        event->accept();
        return;
    }
    // Space is reported and still goes on to Qt, unlike the keys handled above.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier
            && state() != EditingState)
        emit spacePressed();
    QTableView::keyPressEvent(event);
}

void GridView::setMarkedText(std::string text)
{
    if (text == m_markedText)
        return;
    m_markedText = std::move(text);
    viewport()->update();
}

void GridView::paintEvent(QPaintEvent *event)
{
    // The base class paints the cells first; the marks go over them, partly transparent so that
    // the text shows through.
    QTableView::paintEvent(event);
    if (m_markedText.empty() || m_model->rowCount() == 0 || m_model->columnCount() == 0)
        return;
    // Only the cells in sight are looked at.
    const QRect area = viewport()->rect();
    // rowAt and columnAt give -1 past the last cell, as when the table is smaller than the
    // viewport. With 5 rows ending at pixel 100 of 300, the bottom gives -1 and lastRow becomes 4.
    const auto lastOf = [](int at, int count) { return at < 0 ? count - 1 : at; };
    const int firstRow = std::max(rowAt(area.top()), 0);
    const int lastRow = lastOf(rowAt(area.bottom()), m_model->rowCount());
    const int firstColumn = std::max(columnAt(area.left()), 0);
    const int lastColumn = lastOf(columnAt(area.right()), m_model->columnCount());
    QPainter painter(viewport());
    const QColor mark(255, 200, 0, 110);
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column)
            if (!isFixedCell(m_model->index(row, column))
                    && cellHoldsText(m_table, row, column, m_markedText))
                painter.fillRect(visualRect(m_model->index(row, column)), mark);
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Asked also when nothing was committed, so that the note does not outlive this close.
    const bool byEnter = m_delegate->takeClosedByEnter(editor);
    QTableView::closeEditor(editor, hint);
    if (!m_committedEdit)
        return;
    // Emptied before the signal goes out, so that an edit committed from within a slot is kept and
    // this one is not reported twice.
    const CommittedEdit edit = *std::exchange(m_committedEdit, std::nullopt);
    emit editEnded(edit.row, edit.column, edit.text.toStdString());
    // The move comes after editEnded, so that directly connected slots have dealt with the edit
    // before the next cell is looked up.
    if (byEnter)
        moveDownOnEnter();
}

QModelIndex GridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    // With 1 fixed row and 1 fixed column, a move to (0, 0) lands on (1, 1) and one to (0, 3) on
    // (1, 3). An invalid index passes through unchanged.
    if (!isFixedCell(next))
        return next;
    // A fixed cell is never current: the cursor stops at the edge of the data cells.
    return m_model->index(std::max(next.row(), m_table.fixedRowCount()),
            std::max(next.column(), m_table.fixedColumnCount()));
}

void GridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (!index.isValid() || !m_fixedRows || m_fixedRows->isHidden()
            || index.row() < m_fixedRows->coveredRows())
        return;
    // A row scrolled to the top would lie under the fixed rows; it goes just below them.
    const int covered = m_fixedRows->height() - rowViewportPosition(index.row());
    // With fixed rows 40 pixels high and the row at 10, covered is 30, and scrolling back by 30
    // puts the row at 40. This relies on ScrollPerPixel, where the bar counts pixels.
    if (covered > 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - covered);
}

bool GridView::handOnRightPress(QMouseEvent *event)
{
    // The window opens its menu for what is selected; the press itself selects nothing.
    if (event->button() != Qt::RightButton)
        return false;
    event->accept();
    emit rightButtonPressed(event->globalPosition().toPoint());
    return true;
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    if (handOnRightPress(event))
        return;
    // Remembered until the release, so that a drag begun on a fixed cell does not select the data
    // cells it passes over. The view over the fixed rows takes the presses there, which leaves the
    // fixed columns beside the data to this check.
    m_pressOnFixedCell = isFixedCell(indexAt(event->position().toPoint()));
    if (m_pressOnFixedCell) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void GridView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressOnFixedCell) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (std::exchange(m_pressOnFixedCell, false)) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // A check box with ItemIsUserCheckable is turned by the delegate during the call above; one
    // without it is reported here instead, for the cell under the pointer at release.
    if (event->button() == Qt::LeftButton && index.isValid()
            && m_table.columnKind(index.column()) == ColumnKind::CheckBox
            && !(index.flags() & Qt::ItemIsUserCheckable) && !isFixedCell(index))
        emit checkBoxClicked(index.row(), index.column());
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a quick pair arrives as a double-click.
    if (handOnRightPress(event))
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && isFixedCell(index)) {
        // The release after the double-click, and any move before it, has to be swallowed as after
        // a single press.
        m_pressOnFixedCell = true;
        event->accept();
        emit headerDoubleClicked(index.row(), index.column());
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    coverFixedRows();
}

void GridView::updateGeometries()
{
    // The base call may change the viewport's place and size, which the cover copies, so the cover
    // is laid afterwards.
    QTableView::updateGeometries();
    coverFixedRows();
}

void GridView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // The measurer is built from the font and the style's margin of the moment; without a new one,
    // columns would go on being fitted to the old look.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_measurer = currentMeasurer();
}

}   // namespace veltrana

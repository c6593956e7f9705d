#include "shell/fixed_rows_view.h"

#include "shell/first_rows_model.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace veltrana {

namespace {

// How far from a column's right edge, on either side, the edge can still be taken.
constexpr int EdgeReach = 4;

}   // namespace

FixedRowsView::FixedRowsView(QTableView &grid) : QTableView(&grid), m_grid(grid)
{
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAutoScroll(false);
    setTabKeyNavigation(false);
    // The pointer shows where a column edge can be taken, also without a button down.
    viewport()->setMouseTracking(true);
    hide();
    // Only the first rows: a view keeps a record per row of its model.
    m_firstRows = new FirstRowsModel(*grid.model(), this);
    setModel(m_firstRows);
    connect(m_firstRows, &QAbstractItemModel::modelReset, this, &FixedRowsView::takeGridSizes);

    QScrollBar *across = horizontalScrollBar();
    connect(grid.horizontalScrollBar(), &QScrollBar::valueChanged, across, &QScrollBar::setValue);
    // The range follows this view's width, which may be set after the grid scrolled.
    connect(across, &QScrollBar::rangeChanged, this,
            [this] { horizontalScrollBar()->setValue(m_grid.horizontalScrollBar()->value()); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value != 0)
            verticalScrollBar()->setValue(0);
    });
}

void FixedRowsView::cover(int fixedRows)
{
    const QAbstractItemModel *model = m_grid.model();
    m_rows = std::clamp(fixedRows, 0, model ? model->rowCount() : 0);
    m_firstRows->setLimit(m_rows);
    if (m_rows == 0) {
        hide();
        return;
    }
    const QHeaderView *rows = m_grid.verticalHeader();
    const int height = rows->sectionPosition(m_rows - 1) + rows->sectionSize(m_rows - 1);
    const QRect cells = m_grid.viewport()->geometry();
    setGeometry(cells.x(), cells.y(), cells.width(), std::min(height, cells.height()));
    horizontalScrollBar()->setValue(m_grid.horizontalScrollBar()->value());
    show();
}

void FixedRowsView::takeGridSizes()
{
    const QHeaderView *columns = m_grid.horizontalHeader();
    for (int column = 0; column < m_firstRows->columnCount(); ++column)
        horizontalHeader()->resizeSection(column, columns->sectionSize(column));
    const QHeaderView *rows = m_grid.verticalHeader();
    for (int row = 0; row < m_firstRows->rowCount(); ++row)
        verticalHeader()->resizeSection(row, rows->sectionSize(row));
}

int FixedRowsView::columnEdgeAt(int x) const
{
    const int columns = model()->columnCount();
    if (columns == 0)
        return -1;
    // The edge to the right of x belongs to the column under x; the one to the left, to the
    // nearest column before it that is shown. Columns of width 0 are hidden on purpose and stay so.
    const int under = columnAt(x);
    if (under >= 0 && columnWidth(under) > 0
            && columnViewportPosition(under) + columnWidth(under) - x <= EdgeReach)
        return under;
    int before = under >= 0 ? under - 1 : columns - 1;
    while (before >= 0 && columnWidth(before) == 0)
        --before;
    if (before < 0)
        return -1;
    const int edge = columnViewportPosition(before) + columnWidth(before);
    return std::abs(x - edge) <= EdgeReach ? before : -1;
}

void FixedRowsView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        emit rightButtonPressed(event->globalPosition().toPoint());
        return;
    }
    const int x = event->position().toPoint().x();
    const int column = event->button() == Qt::LeftButton ? columnEdgeAt(x) : -1;
    if (column >= 0)
        m_drag = { column, x, columnWidth(column) };
}

void FixedRowsView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const int x = event->position().toPoint().x();
    if (m_drag.column >= 0) {
        emit columnEdgeDragged(m_drag.column, m_drag.startWidth + x - m_drag.startX);
        return;
    }
    if (event->buttons() == Qt::NoButton && columnEdgeAt(x) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

void FixedRowsView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_drag = {};
}

void FixedRowsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        emit rightButtonPressed(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (const int column = columnEdgeAt(at.x()); column >= 0) {
        // The second press of a quick pair on an edge fits the column and starts no drag.
        m_drag = {};
        emit columnEdgeDoubleClicked(column);
        return;
    }
    const QModelIndex index = indexAt(at);
    if (index.isValid())
        emit cellDoubleClicked(index.row(), index.column());
}

void FixedRowsView::wheelEvent(QWheelEvent *event)
{
    QCoreApplication::sendEvent(m_grid.viewport(), event);
}

}   // namespace veltrana

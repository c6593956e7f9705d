#include "shell/fixed_rows_view.h"

#include "shell/first_rows_model.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace veltrana {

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

void FixedRowsView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        emit rightButtonPressed(event->globalPosition().toPoint());
    event->accept();
}

void FixedRowsView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void FixedRowsView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void FixedRowsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        emit rightButtonPressed(event->globalPosition().toPoint());
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid())
        emit cellDoubleClicked(index.row(), index.column());
}

void FixedRowsView::wheelEvent(QWheelEvent *event)
{
    QCoreApplication::sendEvent(m_grid.viewport(), event);
}

}   // namespace veltrana

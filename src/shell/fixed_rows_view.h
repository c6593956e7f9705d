#pragma once

#include <QTableView>

namespace veltrana {

class FirstRowsModel;

// The fixed rows of a grid drawn a second time over the top of its cells, so that they stay in
// view while the rows below scroll. It shows the first rows of the grid's model (set before it is
// made), follows the grid's horizontal
// scrolling and never scrolls vertically itself. Its cells are all fixed: pressing or dragging on
// them does nothing; a right press and a double-click are passed on.
//
// The right edge of a column, a few pixels either side, is a handle: dragging it asks for the
// column to be that wide, double-clicking it asks for the column to be fitted to its texts. The
// view changes no width itself; it shows the widths the grid gives it.
class FixedRowsView : public QTableView
{
    Q_OBJECT

public:
    explicit FixedRowsView(QTableView &grid);

    // Covers the first fixedRows rows of the grid, as tall as the grid has them; hidden when
    // there are none.
    void cover(int fixedRows);
    int coveredRows() const { return m_rows; }

    // Only the grid scrolls: showing a cell never moves these rows.
    void scrollTo(const QModelIndex &, ScrollHint) override { }

signals:
    void rightButtonPressed(const QPoint &globalPosition);
    void cellDoubleClicked(int row, int column);
    // The person dragged the right edge of column to make it width pixels wide.
    void columnEdgeDragged(int column, int width);
    // The person double-clicked the right edge of column.
    void columnEdgeDoubleClicked(int column);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The grid's column widths and fixed-row heights, after the rows shown started over.
    void takeGridSizes();
    // The column whose right edge lies within reach of x (in the viewport), or -1.
    int columnEdgeAt(int x) const;

    struct EdgeDrag
    {
        int column = -1;
        int startX = 0;
        int startWidth = 0;
    };

    QTableView &m_grid;
    FirstRowsModel *m_firstRows = nullptr;
    int m_rows = 0;
    EdgeDrag m_drag;
};

}   // namespace veltrana

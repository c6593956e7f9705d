#pragma once

#include "workspace/table.h"
#include "workspace/workspace.h"

#include <QFont>
#include <QTableView>

#include <optional>
#include <string>

namespace veltrana {

class FixedRowsView;
class GridDelegate;
class TableModel;

// Measures texts as a grid draws them: with the grid's own font, and a cell as wide as the text
// plus the margins its cells leave either side of the text.
class FontTextMeasurer : public TextMeasurer
{
public:
    explicit FontTextMeasurer(const QFont &font, int cellMargins = 0)
        : m_font(font),
          m_cellMargins(cellMargins)
    {
    }
    int textWidth(std::string_view text) const override;
    long long cellWidth(std::string_view text) const override;

private:
    QFont m_font;
    int m_cellMargins;
};

// One table on screen. It shows the table through a TableModel and keeps nothing of its own:
// texts, colours, alignment, widths, fixed rows and kinds are read from the table; the person's
// current cell and selection are written back into it, so that commands act on what is selected.
//
// Fixed rows are drawn in the header style and stay in view while the rest scrolls; a column's
// right edge in them can be dragged to give the column a width, or double-clicked to fit it. The
// selection follows the table's design (a range; whole rows; the current cell only), and so does
// the Enter key (down, then on to the top of the next column; or nothing).
//
// The grid never changes a text itself: an in-place edit that ends is handed to the window
// (editEnded), which writes it through the workspace's command so that the content watcher runs.
// A check box clicked in a check-box column is written into the table directly.
class GridView : public QTableView
{
    Q_OBJECT

public:
    explicit GridView(Table &table, QWidget *parent = nullptr);
    ~GridView() override;

    Table &table() const { return m_table; }
    TableModel *tableModel() const { return m_model; }

    // A measurer with the font the grid draws its cells in.
    const TextMeasurer &measurer() const { return m_measurer; }

    // The view that keeps the fixed rows in sight over the top of the cells.
    FixedRowsView *fixedRowsView() const { return m_fixedRows; }

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // Marks every cell holding a text (the find bar's), over the cell's own colours; an empty
    // text marks none.
    void setMarkedText(std::string text);

public slots:
    // Shows the table's current cell (scrolled into view) and selection, after a command has
    // moved them; the table tells no one when it does.
    void followTableSelection();

signals:
    // The person ended an in-place edit of a cell; text is what the editor holds. Also sent when
    // the text did not change.
    void editEnded(int row, int column, const std::string &text);
    // The right mouse button went down over the grid, at globalPosition.
    void rightButtonPressed(const QPoint &globalPosition);
    // A fixed cell was double-clicked.
    void headerDoubleClicked(int row, int column);
    // A left click on a check box the grid does not turn itself (the table is not editable).
    void checkBoxClicked(int row, int column);
    // Space was pressed outside an in-place edit.
    void spacePressed();
    // Ctrl+C, Ctrl+V and Delete outside an in-place edit: the window runs the commands they stand
    // for. Ctrl+A selects the whole table in the grid itself.
    void copyPressed();
    void pastePressed();
    void deletePressed();
    // Ctrl+F outside an in-place edit.
    void findPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

protected slots:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;

private:
    bool isFixedCell(const QModelIndex &index) const;
    // The measurer for the grid's font and style as they are now.
    FontTextMeasurer currentMeasurer() const;
    // Emits rightButtonPressed for a right press; false for any other.
    bool handOnRightPress(QMouseEvent *event);
    // Emits the signal a key outside an in-place edit stands for; false for any other key.
    bool handOnCommandKey(QKeyEvent *event);
    void applyColumnWidths(int first, int last);
    void applyRowHeights(int first, int last);
    void coverFixedRows();
    void moveDownOnEnter();
    // The view's current cell and selection (as one rectangle) written into the table.
    void writeSelectionToTable();
    void showTableSelection();
    void modelChangeStarted();
    void modelChangeEnded();

    struct CommittedEdit
    {
        int row = -1;
        int column = -1;
        QString text;
    };

    Table &m_table;
    TableModel *m_model = nullptr;
    FontTextMeasurer m_measurer;
    GridDelegate *m_delegate = nullptr;
    FixedRowsView *m_fixedRows = nullptr;
    std::optional<CommittedEdit> m_committedEdit;
    std::string m_markedText;
    // While the model changes, Qt moves the view's current cell and selection by its own rules;
    // the table keeps its own, and the view is made to show those afterwards.
    bool m_modelChanging = false;
    bool m_showingTableSelection = false;
    // A left press on a fixed cell: the drag and release that follow it do nothing.
    bool m_pressOnFixedCell = false;
};

}   // namespace veltrana

#pragma once

#include "workspace/table.h"
#include "workspace/workspace.h"

#include <QFont>
#include <QTableView>

#include <string>

namespace veltrana {

class TableModel;

// Measures texts as a grid draws them: with the grid's own font.
class FontTextMeasurer : public TextMeasurer
{
public:
    explicit FontTextMeasurer(const QFont &font) : m_font(font) { }
    int textWidth(std::string_view text) const override;

private:
    QFont m_font;
};

// One table on screen. It shows the table through a TableModel and keeps nothing of its own:
// texts, colours, alignment, widths, fixed rows and kinds are read from the table; the person's
// current cell and selection are written back into it, so that commands act on what is selected.
//
// Fixed rows are drawn in the header style and stay in view while the rest scrolls. The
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

signals:
    // The person ended an in-place edit of a cell; text is what the editor holds. Also sent when
    // the text did not change.
    void editEnded(int row, int column, const std::string &text);
    // The right mouse button went down over the grid, at globalPosition.
    void rightButtonPressed(const QPoint &globalPosition);
    // A fixed cell was double-clicked.
    void headerDoubleClicked(int row, int column);

protected:
    // (The implementation adds the overrides it needs: key presses, mouse presses, editor closing,
    // selection changes, resizing of the frozen rows.)

private:
    Table &m_table;
    TableModel *m_model = nullptr;
    FontTextMeasurer m_measurer;
};

} // namespace veltrana

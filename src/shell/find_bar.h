#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;

namespace veltrana {

class GridView;

// The find bar of a grid (Ctrl+F): a text looked for in the grid's cells, letters in either case
// alike. "下一个" and "上一个" (and Enter) move the current cell to the next or the previous cell
// holding it, going round the table; the grid marks every cell holding it while the bar is open,
// and the bar says "未找到" when none does. Esc or "关闭" closes the bar.
class FindBar : public QFrame
{
    Q_OBJECT

public:
    static constexpr const char *NotFoundText = "未找到";

    // Opens the find bar of a grid, made the first time, with the focus in its text.
    static FindBar *openOn(GridView *grid);

    void findNext(bool forward);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    explicit FindBar(GridView *grid);
    void place();

    GridView *m_grid = nullptr;
    QLineEdit *m_text = nullptr;
    QLabel *m_notFound = nullptr;
};

}   // namespace veltrana

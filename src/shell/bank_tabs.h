#pragma once

#include "workspace/workspace.h"

#include <QStringList>
#include <QTabWidget>

#include <array>

namespace veltrana {

class GridView;

// The tab control of one bank: ten pages, each showing one table of the bank in a grid. The
// captions and the selected page are the bank's; a page the person selects becomes the bank's
// current page. Files dropped on it are handed on (filesDropped) when it accepts them.
class BankTabs : public QTabWidget
{
    Q_OBJECT

public:
    // gridName is the grids' object name without the slot number, e.g. "高级表格_需提取";
    // gridCaption the start of their accessible names, e.g. "需提取表".
    BankTabs(Bank &bank, const QString &gridName, const QString &gridCaption,
            QWidget *parent = nullptr);

    GridView *grid(int slotIndex) const { return m_grids[static_cast<std::size_t>(slotIndex)]; }

    // Every grid takes this size at this place on its page.
    void setGridGeometry(QPoint topLeft, QSize size);
    // Files dropped on the control are announced.
    void setAcceptsFiles(bool accepts) { setAcceptDrops(accepts); }

    // Shows the bank's captions and selected page.
    void refresh();

signals:
    void filesDropped(const QStringList &paths);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    Bank &m_bank;
    std::array<GridView *, SlotsPerBank> m_grids {};
};

}   // namespace veltrana

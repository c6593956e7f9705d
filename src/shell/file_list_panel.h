#pragma once

#include "import/import_driver.h"
#include "shell/window_layout.h"
#include "workspace/menus.h"

#include <QGroupBox>

#include <array>

namespace veltrana {

class GridView;
class Table;

// The batch panel (`分组框5`): the query and source file lists under their captions, shown in
// place of the result tabs. A right click on a list asks for the list's context menu.
class FileListPanel : public QGroupBox
{
    Q_OBJECT

public:
    FileListPanel(Table &queryList, Table &sourceList, QWidget *parent);

    GridView *list(ImportSide side) const { return m_lists[indexOf(side)]; }

    // The panel, its lists and their captions take their places in the layout.
    void setLayoutGeometry(const WindowLayout &layout);
    // The lists' own column widths: the check column and the path column of the layout. Their
    // header cells are the batch commands' to write.
    void showWidths(int pathWidth);

signals:
    void menuRequested(MenuId menu, const QPoint &globalPosition);

private:
    static std::size_t indexOf(ImportSide side) { return side == ImportSide::Source ? 1 : 0; }

    std::array<QGroupBox *, 2> m_captions {};   // `分组框6`, `分组框7`
    std::array<GridView *, 2> m_lists {};
};

}   // namespace veltrana

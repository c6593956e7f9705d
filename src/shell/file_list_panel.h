#pragma once

#include "import/import_driver.h"
#include "shell/window_layout.h"
#include "workspace/menus.h"

#include <QGroupBox>
#include <QStringList>

#include <array>

namespace veltrana {

class GridView;
class Table;

// The batch panel (`分组框5`): the query and source file lists under their captions, shown in
// place of the result tabs. A right click on a list asks for the list's context menu; a click on a
// file's box, or Space, asks for the boxes to turn; files dropped on a list ask to be added.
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
    // The boxes of rows firstRow to lastRow of a list are to turn.
    void checksToggleRequested(ImportSide side, int firstRow, int lastRow);
    // Local files were dropped on a list, in the order they were picked.
    void filesDropped(ImportSide side, const QStringList &files);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static std::size_t indexOf(ImportSide side) { return side == ImportSide::Source ? 1 : 0; }

    std::array<QGroupBox *, 2> m_captions {};   // `分组框6`, `分组框7`
    std::array<GridView *, 2> m_lists {};
};

}   // namespace veltrana

/*
 * Builds the two file lists of the batch mode and turns what the person does on them into signals.
 * Index 0 is the query side and index 1 the source side in the designs, captions and grids alike.
 * Clicks, Space and dropped files are only announced, with the side they concern; the panel itself
 * changes nothing in the tables but column widths. Drops are caught by an event filter on the
 * grids' viewports, ahead of the grids' own handling.
 */
#include "shell/file_list_panel.h"

#include "batch/batch_lists.h"
#include "shell/grid_view.h"
#include "shell/widget_placement.h"

#include <algorithm>

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

namespace veltrana {

namespace {

// One side of the panel: its caption box and label, its list and the list's menu.
struct ListDesign
{
    const char *captionName;
    const char *labelName;
    const char *listName;
    const char *caption;
    MenuId menu;
};

// The order is fixed by indexOf and by the tables array in the constructor: query first, source
// second. Swapping the rows would put captions and menus on the wrong lists.
constexpr std::array<ListDesign, 2> ListDesigns { {
        { "分组框6", "透明标签9", "高级表格多文档需提取", "需提取多文档", MenuId::QueryFiles },
        { "分组框7", "透明标签10", "高级表格多文档被提取", "被提取多文档", MenuId::SourceFiles },
} };

constexpr int FileListCheckWidth = 40;

// The local files a drag carries, in the order they were picked.
QStringList draggedFiles(const QMimeData *data)
{
    // Addresses that are not local files are left out, so a drag of two files and a web link gives
    // two entries. An empty result means there is nothing here for a list to take.
    QStringList files;
    if (data && data->hasUrls())
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                files.append(url.toLocalFile());
    return files;
}

}   // namespace

FileListPanel::FileListPanel(Table &queryList, Table &sourceList, QWidget *parent)
    : QGroupBox(parent)
{
    setObjectName(QStringLiteral("分组框5"));
    // Shown only while the batch mode asks for it.
    hide();
    // The captions are made before the grids, and later siblings stack higher, so a grid lies on
    // top where the two overlap. They get their real geometry in setLayoutGeometry.
    for (std::size_t side = 0; side < ListDesigns.size(); ++side)
        m_captions[side] = place<QGroupBox>(this, ListDesigns[side].captionName, {});
    for (std::size_t side = 0; side < ListDesigns.size(); ++side)
        place<QLabel>(m_captions[side], ListDesigns[side].labelName, { 10, 8, 100, 16 },
                QString::fromUtf8(ListDesigns[side].caption));
    const std::array<Table *, 2> tables { &queryList, &sourceList };
    for (std::size_t side = 0; side < ListDesigns.size(); ++side) {
        const ListDesign &design = ListDesigns[side];
        auto *view = new GridView(*tables[side], this);
        view->setObjectName(QString::fromUtf8(design.listName));
        view->setAccessibleName(QString::fromUtf8(design.caption));
        const MenuId menu = design.menu;
        connect(view, &GridView::rightButtonPressed, this,
                [this, menu](const QPoint &at) { emit menuRequested(menu, at); });
        const ImportSide listSide = side == 0 ? ImportSide::Query : ImportSide::Source;
        connect(view, &GridView::checkBoxClicked, this, [this, listSide](int row, int column) {
            // Boxes in other columns are ignored. The row is sent twice because the signal takes a
            // range, here of one row.
            if (column == FileListCheckColumn)
                emit checksToggleRequested(listSide, row, row);
        });
        // Space turns the boxes of the selected rows (the current row when nothing is selected).
        connect(view, &GridView::spacePressed, this, [this, listSide, view] {
            // A selection of rows 2 to 5 sends one request for 2 to 5, whatever columns it covers;
            // an invalid range sends none.
            const CellRange range = view->table().selectionRange();
            if (range.valid())
                emit checksToggleRequested(listSide, range.firstRow, range.lastRow);
        });
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
        // Drag events over the cells go to the viewport rather than to the view, so the filter has
        // to sit there.
        view->viewport()->installEventFilter(this);
        m_lists[side] = view;
    }
}

bool FileListPanel::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QGroupBox::eventFilter(watched, event);
    // Finds which list the viewport belongs to. With no match find_if returns the end, which makes
    // side 2, and the event takes the ordinary path.
    const auto side = static_cast<std::size_t>(
            std::find_if(m_lists.begin(), m_lists.end(),
                    [watched](const GridView *view) { return view->viewport() == watched; })
            - m_lists.begin());
    if (side >= m_lists.size())
        return QGroupBox::eventFilter(watched, event);
    // The list's own drag handling would move cells; a list takes files only.
    auto *drag = static_cast<QDropEvent *>(event);
    const QStringList files = draggedFiles(drag->mimeData());
    // Refused but still reported as handled; returning false would pass the drag on to the grid.
    if (files.isEmpty()) {
        drag->ignore();
        return true;
    }
    // Enter and move must be accepted too, or Qt would not deliver the drop. Only the drop itself
    // emits the signal.
    drag->acceptProposedAction();
    if (type == QEvent::Drop)
        emit filesDropped(side == 0 ? ImportSide::Query : ImportSide::Source, files);
    return true;
}

void FileListPanel::setLayoutGeometry(const WindowLayout &layout)
{
    setGeometry(layout.fileListPanel);
    m_lists[0]->setGeometry(layout.queryFileList);
    m_lists[1]->setGeometry(layout.sourceFileList);
    m_captions[0]->setGeometry(layout.queryListCaption);
    m_captions[1]->setGeometry(layout.sourceListCaption);
}

void FileListPanel::showWidths(int pathWidth)
{
    for (GridView *view : m_lists) {
        Table &list = view->table();
        // A list that does not yet have its path column is skipped, so no width is set for a
        // column that does not exist.
        if (list.columnCount() > FileListPathColumn) {
            list.setColumnWidth(FileListCheckColumn, FileListCheckWidth);
            list.setColumnWidth(FileListPathColumn, pathWidth);
        }
    }
}

}   // namespace veltrana

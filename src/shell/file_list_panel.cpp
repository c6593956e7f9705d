#include "shell/file_list_panel.h"

#include "batch/batch_lists.h"
#include "shell/grid_view.h"
#include "shell/widget_placement.h"

#include <QLabel>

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

constexpr std::array<ListDesign, 2> ListDesigns { {
        { "分组框6", "透明标签9", "高级表格多文档需提取", "需提取多文档", MenuId::QueryFiles },
        { "分组框7", "透明标签10", "高级表格多文档被提取", "被提取多文档", MenuId::SourceFiles },
} };

constexpr int FileListCheckWidth = 40;

}   // namespace

FileListPanel::FileListPanel(Table &queryList, Table &sourceList, QWidget *parent)
    : QGroupBox(parent)
{
    setObjectName(QStringLiteral("分组框5"));
    // Shown only while the batch mode asks for it.
    hide();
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
        m_lists[side] = view;
    }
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
        if (list.columnCount() > FileListPathColumn) {
            list.setColumnWidth(FileListCheckColumn, FileListCheckWidth);
            list.setColumnWidth(FileListPathColumn, pathWidth);
        }
    }
}

}   // namespace veltrana

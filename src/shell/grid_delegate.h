#pragma once

#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>

namespace veltrana {

// Draws and edits the cells of a grid over a TableModel.
//
// Fixed cells are drawn as header sections; the current cell gets a frame in the table's cursor
// colour. The in-place editor is a line edit, in a number column one that takes a number only.
// What the person typed is handed on (committed), never written into the model: the window
// writes it through a command, which may refuse it. A click anywhere in a check-box cell turns
// its check.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit GridDelegate(const QColor &cursorFrame, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
            const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
            const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(
            QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // True when the editor is being closed because Enter was pressed in it; asked once per close.
    bool takeClosedByEnter(const QWidget *editor);

signals:
    // The person ended an edit of the cell at index with this text (also an unchanged one).
    void committed(const QModelIndex &index, const QString &text) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
            const QModelIndex &index) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QColor m_cursorFrame;
    QPointer<QWidget> m_closedByEnter;
};

}   // namespace veltrana

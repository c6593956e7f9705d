/*
 * Paints grid cells, makes their line-edit editors and reports typed text without storing it. The
 * roles of an index decide how it is drawn and whether its editor gets a validator. A commit runs
 * through setModelData, which only emits the text; eventFilter has by then noted whether Enter
 * ended the edit, and takeClosedByEnter gives that note out once. Check boxes take another path:
 * editorEvent writes the new state straight to the model.
 */
#include "shell/grid_delegate.h"

#include "shell/number_text_validator.h"
#include "shell/table_model.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace veltrana {

namespace {

bool isFixed(const QModelIndex &index)
{
    return index.data(TableModel::FixedCellRole).toBool();
}

bool isEnterKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}   // namespace

GridDelegate::GridDelegate(const QColor &cursorFrame, QObject *parent)
    : QStyledItemDelegate(parent),
      m_cursorFrame(cursorFrame)
{
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call comes first: it fills the palette, including a foreground colour of the cell's
    // own, and the change below builds on that.
    QStyledItemDelegate::initStyleOption(option, index);
    // Header cells are written in the header's colour unless the table gave them their own.
    if (isFixed(index) && !index.data(Qt::ForegroundRole).isValid())
        option->palette.setBrush(QPalette::Text, option->palette.buttonText());
}

void GridDelegate::paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const bool fixed = isFixed(index);
    if (fixed) {
        // The section is the background and has to be drawn before the base class puts the cell's
        // text over it.
        QStyleOptionHeader section;
        section.rect = option.rect;
        section.palette = option.palette;
        section.state = QStyle::State_Enabled | QStyle::State_Raised;
        style->drawControl(QStyle::CE_HeaderSection, &section, painter, option.widget);
    }
    // The current cell is framed in the table's colour instead of the style's focus rectangle.
    QStyleOptionViewItem cell = option;
    cell.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, cell, index);
    if (!fixed && (option.state & QStyle::State_HasFocus)) {
        painter->save();
        QPen frame(m_cursorFrame, 2);
        frame.setJoinStyle(Qt::MiterJoin);
        painter->setPen(frame);
        painter->setBrush(Qt::NoBrush);
        // A 2-pixel pen reaches 1 pixel to either side of its path, so the path lies 1 pixel
        // inside the cell. In a cell of 80 by 20 it runs from 1 to 79 and from 1 to 19, and the
        // stroke ends at the cell's edges.
        painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

QWidget *GridDelegate::createEditor(
        QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The parent owns the editor and the editor owns its validator, so neither is deleted here.
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (index.data(TableModel::ColumnKindRole).toInt() == static_cast<int>(ColumnKind::Number))
        editor->setValidator(new NumberTextValidator(editor));
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *lineEdit = static_cast<QLineEdit *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // A line edit cuts what it is given at its length limit; a long cell must come back whole.
    if (text.size() > lineEdit->maxLength())
        lineEdit->setMaxLength(static_cast<int>(text.size()));
    lineEdit->setText(text);
}

void GridDelegate::setModelData(
        QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    emit committed(index, static_cast<QLineEdit *>(editor)->text());
}

bool GridDelegate::takeClosedByEnter(const QWidget *editor)
{
    // The note is a QPointer, which turns null when its editor is deleted, so a later editor at
    // the same address is not taken for the old one.
    if (!editor || m_closedByEnter != editor)
        return false;
    m_closedByEnter = nullptr;
    return true;
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    const bool enter = isEnterKey(event);
    const bool swallowed = QStyledItemDelegate::eventFilter(object, event);
    // Enter closes the editor a moment later, unless the editor's text was not acceptable.
    if (enter && !swallowed)
        m_closedByEnter = qobject_cast<QWidget *>(object);
    return swallowed;
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
        const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const bool mouseUp = event->type() == QEvent::MouseButtonRelease;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if (!(index.flags() & Qt::ItemIsUserCheckable) || (!mouseUp && !doubleClick))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    // A double-click turns the check twice, like two clicks; the editor must not open.
    if (doubleClick)
        return true;
    // Qt sends press, release, double-click, release for a quick pair. Both releases get here, so
    // a checked cell goes to unchecked and back to checked.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}   // namespace veltrana

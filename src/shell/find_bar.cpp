/*
 * Provides a search bar that lives as a child of the grid it searches. The bar remembers only its
 * text: each search starts from the table's cursor and moves it, so clicking another cell changes
 * where the next search begins. Typing renews the grid's marks, and hiding the bar removes them.
 */
#include "shell/find_bar.h"

#include "shell/grid_view.h"
#include "workspace/table_find.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace veltrana {

FindBar::FindBar(GridView *grid) : QFrame(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("查找栏"));
    setAccessibleName(QStringLiteral("查找"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 2, 3, 2);
    layout->setSpacing(3);
    m_text = new QLineEdit(this);
    m_text->setAccessibleName(QStringLiteral("查找"));
    m_text->setFixedWidth(100);
    layout->addWidget(m_text);
    const auto button = [this, layout](const char *text) {
        auto *made = new QPushButton(QString::fromUtf8(text), this);
        made->setAccessibleName(made->text());
        // Inside a dialog an auto-default button would also answer Enter, which the text field
        // already uses for the next match.
        made->setAutoDefault(false);
        layout->addWidget(made);
        return made;
    };
    connect(button("下一个"), &QPushButton::clicked, this, [this] { findNext(true); });
    connect(button("上一个"), &QPushButton::clicked, this, [this] { findNext(false); });
    connect(button("关闭"), &QPushButton::clicked, this, &QWidget::hide);
    m_notFound = new QLabel(this);
    m_notFound->setAccessibleName(QStringLiteral("查找结果"));
    layout->addWidget(m_notFound);
    connect(m_text, &QLineEdit::returnPressed, this, [this] { findNext(true); });
    connect(m_text, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_notFound->clear();
        m_grid->setMarkedText(text.toStdString());
    });
}

FindBar *FindBar::openOn(GridView *grid)
{
    // The grid's direct children are the only record of the bar, so reopening finds the same one
    // with its old text.
    auto *bar = grid->findChild<FindBar *>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        bar = new FindBar(grid);
    bar->place();
    bar->show();
    bar->raise();
    // Hiding cleared the marks but not the text, and unchanged text emits no textChanged, so they
    // are set again here.
    bar->m_grid->setMarkedText(bar->m_text->text().toStdString());
    bar->m_text->setFocus();
    bar->m_text->selectAll();
    return bar;
}

void FindBar::place()
{
    adjustSize();
    // Over the bottom right corner of the cells.
    const QRect cells = m_grid->viewport()->geometry();
    // A grid narrower than the bar keeps the bar's left end visible: with cells from 0 to 99 and a
    // width of 250, max(0, -151) gives 0.
    move(std::max(cells.left(), cells.right() - width()), std::max(0, cells.bottom() - height()));
}

void FindBar::findNext(bool forward)
{
    // A miss leaves cursor and selection untouched. On a hit the table is updated first, because
    // the grid then takes its selection from it.
    Table &table = m_grid->table();
    const auto found = findCell(
            table, m_text->text().toStdString(), table.cursorRow(), table.cursorColumn(), forward);
    if (!found) {
        m_notFound->setText(QString::fromUtf8(NotFoundText));
        return;
    }
    m_notFound->clear();
    table.setCursor(found->row, found->column);
    table.selectRange(found->row, found->column, found->row, found->column);
    m_grid->followTableSelection();
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    // Keys the bar's controls leave go no further: an Enter would move the grid's cell too.
    event->accept();
    if (event->key() == Qt::Key_Escape)
        hide();
}

// Esc and the close button merely hide the bar, so the clean-up sits here, where both arrive.
void FindBar::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    m_grid->setMarkedText({});
    m_grid->setFocus();
}

}   // namespace veltrana

/*
 * Ties a tab control to one bank in both directions and takes in dropped files. The constructor
 * makes a page and a grid for every slot, then lets page changes by the person flow to the bank
 * through selectPage; refresh carries captions and the current page the other way with signals
 * blocked, so the two paths do not feed each other. Drags are judged by the local files they hold,
 * and a drop is passed on as a signal without being read here.
 */
#include "shell/bank_tabs.h"

#include "shell/grid_view.h"
#include "shell/qt_text.h"
#include "workspace/control_commands.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalBlocker>
#include <QUrl>

namespace veltrana {

namespace {

// The local files a drag carries, in the order they were picked.
QStringList localFiles(const QMimeData *data)
{
    // Stays empty for missing data, for a drag without URLs and for one with web addresses only;
    // the three drag handlers take an empty list as a refusal.
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

}   // namespace

BankTabs::BankTabs(Bank &bank, const QString &gridName, const QString &gridCaption, QWidget *parent)
    : QTabWidget(parent),
      m_bank(bank)
{
    for (int slot = 0; slot < SlotsPerBank; ++slot) {
        auto *page = new QWidget(this);
        auto *grid = new GridView(bank.table(slot), page);
        const QString number = QString::number(slot + 1);
        grid->setObjectName(gridName + number);
        grid->setAccessibleName(gridCaption + number);
        m_grids[static_cast<std::size_t>(slot)] = grid;
        addTab(page, toQString(bank.captions[static_cast<std::size_t>(slot)]));
    }
    // Connected after the pages are added: QTabWidget selects the first page added and signals it,
    // which would set the bank's current page to 0 before refresh could show the stored one.
    connect(this, &QTabWidget::currentChanged, this,
            [this](int index) { selectPage(m_bank, index); });
    refresh();
}

void BankTabs::setGridGeometry(QPoint topLeft, QSize size)
{
    for (GridView *grid : m_grids)
        grid->setGeometry(QRect(topLeft, size));
}

void BankTabs::refresh()
{
    // Without this, setCurrentIndex would signal currentChanged and call selectPage for a change
    // that came from the bank itself. The page still switches, as only this control's own signals
    // are held back.
    const QSignalBlocker blocker(this);
    for (int slot = 0; slot < SlotsPerBank; ++slot) {
        const QString caption = toQString(m_bank.captions[static_cast<std::size_t>(slot)]);
        if (tabText(slot) != caption)
            setTabText(slot, caption);
    }
    if (currentIndex() != m_bank.currentPage)
        setCurrentIndex(m_bank.currentPage);
}

void BankTabs::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void BankTabs::dragMoveEvent(QDragMoveEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void BankTabs::dropEvent(QDropEvent *event)
{
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    emit filesDropped(files);
}

}   // namespace veltrana

/*
 * Shows the outcome of a batch run as a table with one row for each pair of files, a line of
 * totals and the result folder. The constructor builds the empty window once; showReport can then
 * be called for every new report, replacing the rows, remembering the folder and finally fitting
 * the window to its contents. Opening the folder is not done here: the button sends the remembered
 * folder out as a signal.
 */
#include "shell/batch_summary_window.h"

#include "batch/auto_compare.h"
#include "batch/batch_summary.h"
#include "shell/widget_placement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

namespace veltrana {

namespace {

// The values are the table's column indexes, in the order of the header labels; ColumnCount has to
// stay last to give their number.
enum Column { QueryColumn, SourceColumn, OutcomeColumn, ColumnCount };

// Rows the window shows without scrolling when there are that many.
constexpr int VisibleRows = 12;

QString pathText(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

// A read-only cell showing a file's name, with its whole path as the tip.
QTableWidgetItem *fileCell(const std::filesystem::path &path)
{
    auto *item = new QTableWidgetItem(QString::fromStdString(path.filename().string()));
    item->setToolTip(pathText(path));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *made = new QPushButton(QString::fromUtf8(caption), parent);
    made->setObjectName(QString::fromUtf8(name));
    made->setAccessibleName(made->text());
    return made;
}

}   // namespace

BatchSummaryWindow::BatchSummaryWindow(QWidget *mainWindow)
    : QDialog(mainWindow),
      m_pairs(new QTableWidget(0, ColumnCount, this)),
      m_totals(new QLabel(this)),
      m_folderLine(new QLabel(this)),
      m_openFolder(button(this, "按钮_打开结果文件夹", "打开结果文件夹")),
      m_close(button(this, "按钮_关闭", "关闭"))
{
    setObjectName(QStringLiteral("批量比对结果"));
    setWindowTitle(QStringLiteral("批量比对结果"));
    setAccessibleName(windowTitle());
    // Not modal, so the main window can still be used while the results are open.
    setModal(false);

    m_pairs->setObjectName(QStringLiteral("表格_批量比对结果"));
    m_pairs->setAccessibleName(QStringLiteral("各对文件的比对结果"));
    m_pairs->setHorizontalHeaderLabels({ QStringLiteral("需提取的文档"),
            QStringLiteral("被提取的文档"), QStringLiteral("比对结果") });
    m_pairs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pairs->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pairs->setWordWrap(false);
    // Names are not shortened with dots; the columns are sized to their contents instead, and the
    // window's width is worked out from them.
    m_pairs->setTextElideMode(Qt::ElideNone);
    m_pairs->horizontalHeader()->setStretchLastSection(true);
    m_pairs->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pairs->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_totals->setObjectName(QStringLiteral("标签_合计"));
    m_totals->setWordWrap(true);
    m_folderLine->setObjectName(QStringLiteral("标签_结果文件夹"));
    m_folderLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_close->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_openFolder);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pairs, 1);
    layout->addWidget(m_totals);
    layout->addWidget(m_folderLine);
    layout->addLayout(buttons);

    // Reads m_folder at the moment of the click, so the button follows the latest report although
    // it is connected only once.
    connect(m_openFolder, &QPushButton::clicked, this,
            [this] { emit openFolderRequested(m_folder); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

void BatchSummaryWindow::showReport(const BatchReport &report)
{
    // The old cells go first, and the new row count then fits the report. The table owns the items
    // given to setItem and deletes them when they are cleared or replaced.
    m_pairs->clearContents();
    m_pairs->setRowCount(static_cast<int>(report.pairs.size()));
    for (int row = 0; row < m_pairs->rowCount(); ++row) {
        const BatchPair &pair = report.pairs[static_cast<std::size_t>(row)];
        m_pairs->setItem(row, QueryColumn, fileCell(pair.queryFile));
        m_pairs->setItem(row, SourceColumn, fileCell(pair.sourceFile));
        auto *outcome = new QTableWidgetItem(QString::fromStdString(pairOutcomeText(pair)));
        outcome->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The tip names the workbook if one was written, otherwise the file that could not be
        // read; other outcomes get no tip. The written path is dereferenced only after this test.
        if (pair.written)
            outcome->setToolTip(pathText(*pair.written));
        else if (pair.outcome == PairOutcome::Unreadable)
            outcome->setToolTip(pathText(pair.unreadableFile));
        m_pairs->setItem(row, OutcomeColumn, outcome);
    }
    setTextIfChanged(m_totals, QString::fromStdString(batchTotalsText(report)));
    m_folder = report.resultFolder;
    setTextIfChanged(m_folderLine, QStringLiteral("结果文件夹：") + pathText(m_folder));
    // The folder is made with the first workbook written into it.
    std::error_code error;
    // The overload with an error code does not throw: a missing folder or a failed query gives
    // false, and the button is greyed. The check is made once per report, so a folder created
    // later does not enable it.
    m_openFolder->setEnabled(std::filesystem::is_directory(m_folder, error));
    fitToContents();
}

// Needs the rows, the totals and the folder line already in place, since it measures all of them;
// showReport therefore calls it last.
void BatchSummaryWindow::fitToContents()
{
    // Sizes are settled before anything is measured, because the header length and row heights
    // read below depend on them.
    m_pairs->resizeColumnsToContents();
    m_pairs->resizeRowsToContents();
    const int frame = 2 * m_pairs->frameWidth();
    const int scrollBar = m_pairs->verticalScrollBar()->sizeHint().width();
    // Room for the vertical scroll bar is counted in even when all rows fit, so its appearance
    // does not cover the last column.
    const int tableWidth = m_pairs->verticalHeader()->sizeHint().width()
            + m_pairs->horizontalHeader()->length() + frame + scrollBar;
    int rowsHeight = 0;
    // Adds up real row heights up to the limit: 5 rows count as 5, 40 rows count as the first 12
    // and the rest are scrolled to.
    for (int row = 0; row < std::min(m_pairs->rowCount(), VisibleRows); ++row)
        rowsHeight += m_pairs->rowHeight(row);
    const int tableHeight = m_pairs->horizontalHeader()->sizeHint().height() + rowsHeight + frame
            + m_pairs->horizontalScrollBar()->sizeHint().height();
    const QMargins margins = layout()->contentsMargins();
    const int width = std::max(tableWidth, m_folderLine->sizeHint().width()) + margins.left()
            + margins.right();
    QSize wanted(width, tableHeight);
    // The layout's hint includes the table's default hint, so the difference is what the labels,
    // buttons, spacing and margins need. With hints of 300 and 192, a table height of 400 gives a
    // window height of 508.
    wanted.rheight() += layout()->sizeHint().height() - m_pairs->sizeHint().height();
    // The main window's screen sets the limit, or this window's own when it has no parent. At most
    // nine tenths of the available area are taken, for example 972 of 1080 pixels in height.
    if (const QScreen *shown = parentWidget() ? parentWidget()->screen() : screen())
        wanted = wanted.boundedTo(shown->availableGeometry().size() * 9 / 10);
    // The minimum is applied after the screen limit and so wins over it on a very small screen.
    resize(wanted.expandedTo(minimumSizeHint()));
}

}   // namespace veltrana

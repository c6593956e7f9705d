/*
 * Shows the outcome of a key check as one tab per problem kind, each a table view over a small
 * read-only model. The window owns the listing, and the models only point at the tables inside it,
 * so showListing detaches them before it replaces the listing and attaches them again afterwards.
 * A click goes the other way: the row picks an entry from the kind's cells, which is sent out as a
 * signal.
 */
#include "shell/key_check_window.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace veltrana {

// One table of the listing as a read-only model: its row 0 gives the column titles, the lines
// below it the rows. It reads the table it is given and holds nothing of its own.
class ListingModel : public QAbstractTableModel
{
public:
    explicit ListingModel(QObject *parent) : QAbstractTableModel(parent) { }

    // The table is borrowed and has to outlive its use here; null empties the model. The reset
    // makes an attached view drop what it knew of the former table.
    void show(const Table *table)
    {
        beginResetModel();
        m_table = table;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The title row is not counted: a table of 4 rows gives 3. A table without rows would give
        // -1, which is raised to 0. A valid parent has no children, as the model is flat.
        return parent.isValid() || !m_table ? 0 : std::max(0, m_table->rowCount() - 1);
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_table ? 0 : m_table->columnCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The tooltip repeats the cell's text, so a text cut off by a narrow column can still be
        // read.
        if (!m_table || !index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        // Model row 0 is table row 1, just below the titles.
        return QString::fromStdString(
                std::string(m_table->cellText(index.row() + 1, index.column())));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || !m_table)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        return QString::fromStdString(std::string(m_table->cellText(0, section)));
    }

private:
    const Table *m_table = nullptr;
};

namespace {

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *made = new QPushButton(QString::fromUtf8(caption), parent);
    made->setObjectName(QString::fromUtf8(name));
    made->setAccessibleName(made->text());
    return made;
}

// The length is passed on because a string_view need not end in a null character.
QString text(std::string_view view)
{
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

}   // namespace

KeyCheckWindow::KeyCheckWindow(QWidget *mainWindow)
    : QDialog(mainWindow),
      m_summary(new QLabel(this)),
      m_kinds(new QTabWidget(this)),
      m_export(button(this, "按钮_导出键值检查", "导出")),
      m_close(button(this, "按钮_关闭", "关闭"))
{
    setObjectName(text(KeyCheckTexts::Title));
    setWindowTitle(text(KeyCheckTexts::Title));
    setAccessibleName(windowTitle());
    // The main window stays usable while this one is open, so a clicked cell can be looked at and
    // worked on there.
    setModal(false);
    m_summary->setObjectName(QStringLiteral("标签_键值检查"));
    m_summary->setWordWrap(true);
    m_kinds->setObjectName(QStringLiteral("选择夹_键值检查"));
    m_kinds->setAccessibleName(QStringLiteral("问题种类"));
    // Tabs are added in the order of the kinds, so a tab's index is its kind; showListing relies
    // on this when it sets titles and picks a tab.
    for (int kind = 0; kind < KeyProblemCount; ++kind) {
        const QString name = text(KeyCheckTexts::ProblemNames[static_cast<std::size_t>(kind)]);
        auto *view = new QTableView(m_kinds);
        view->setObjectName(QStringLiteral("表格_") + name);
        view->setAccessibleName(name);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setWordWrap(false);
        view->horizontalHeader()->setStretchLastSection(true);
        auto *model = new ListingModel(view);
        view->setModel(model);
        m_tables[static_cast<std::size_t>(kind)] = view;
        m_models[static_cast<std::size_t>(kind)] = model;
        m_kinds->addTab(view, name);
        connect(view, &QTableView::clicked, this, [this, kind](const QModelIndex &index) {
            // The listing is read at the time of the click, so the connection made once here
            // serves every later listing. A row without an entry in cells is ignored.
            const auto &cells = m_listing.kinds[static_cast<std::size_t>(kind)].cells;
            if (index.isValid() && static_cast<std::size_t>(index.row()) < cells.size())
                emit cellRequested(cells[static_cast<std::size_t>(index.row())]);
        });
    }
    m_close->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_export);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_kinds, 1);
    layout->addLayout(buttons);
    resize(640, 420);

    connect(m_export, &QPushButton::clicked, this, &KeyCheckWindow::exportRequested);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

KeyCheckWindow::~KeyCheckWindow() = default;

void KeyCheckWindow::showListing(KeyCheckListing listing)
{
    // The models point into m_listing, whose tables are about to be replaced; they let go of them
    // first.
    for (ListingModel *model : m_models)
        model->show(nullptr);
    m_listing = std::move(listing);
    std::size_t total = 0;
    int firstWithLines = -1;
    for (int kind = 0; kind < KeyProblemCount; ++kind) {
        const auto &entry = m_listing.kinds[static_cast<std::size_t>(kind)];
        // The entry is a reference into the member, not a copy, so the pointer holds until the
        // next listing is moved in.
        m_models[static_cast<std::size_t>(kind)]->show(&entry.table);
        m_tables[static_cast<std::size_t>(kind)]->resizeColumnsToContents();
        const QString name = text(KeyCheckTexts::ProblemNames[static_cast<std::size_t>(kind)]);
        m_kinds->setTabText(kind, QStringLiteral("%1（%2）").arg(name).arg(entry.cells.size()));
        total += entry.cells.size();
        // Keeps the first kind that has entries: with counts of 0, 3 and 2 the tab at index 1 is
        // opened. With no entries at all it stays -1, and the first tab is shown.
        if (firstWithLines < 0 && !entry.cells.empty())
            firstWithLines = kind;
    }
    m_kinds->setCurrentIndex(std::max(0, firstWithLines));
    m_summary->setText(total == 0
                    ? text(KeyCheckTexts::AllClean)
                    : QStringLiteral("共发现 %1 处键值问题，点击一行可查看对应的单元格。")
                              .arg(total));
    m_export->setEnabled(total > 0);
}

}   // namespace veltrana

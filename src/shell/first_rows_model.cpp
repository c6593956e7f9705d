/*
 * Mirrors the top rows of a source model as a flat table, keeping just the row and column counts
 * and fetching values and flags from the source on request. Source signals drive it: a data change
 * is cut down to the shown rows and passed on, while row changes before the limit and any column
 * or layout change lead to a full reset that takes both counts again. No row is shown until
 * setLimit gets a positive limit.
 */
#include "shell/first_rows_model.h"

#include <algorithm>

namespace veltrana {

FirstRowsModel::FirstRowsModel(QAbstractItemModel &source, QObject *parent)
    : QAbstractTableModel(parent),
      m_source(source),
      m_columns(source.columnCount())
{
    connect(&source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                    const QList<int> &roles) {
                // A change that starts below the shown rows is dropped. With 2 rows shown, a
                // change of rows 1 to 9 is passed on as row 1 alone.
                if (topLeft.row() >= m_rows || m_columns == 0)
                    return;
                const int lastRow = std::min(bottomRight.row(), m_rows - 1);
                const int lastColumn = std::min(bottomRight.column(), m_columns - 1);
                emit dataChanged(
                        index(topLeft.row(), topLeft.column()), index(lastRow, lastColumn), roles);
            });
    connect(&source, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int) { rowsMoved(first); });
    connect(&source, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int) { rowsMoved(first); });
    for (const auto changed :
            { &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved })
        connect(&source, changed, this, &FirstRowsModel::startOver);
    connect(&source, &QAbstractItemModel::layoutChanged, this, &FirstRowsModel::startOver);
    connect(&source, &QAbstractItemModel::modelReset, this, &FirstRowsModel::startOver);
}

void FirstRowsModel::setLimit(int limit)
{
    if (limit == m_limit)
        return;
    m_limit = limit;
    if (shownRows() != m_rows)
        startOver();
}

int FirstRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int FirstRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant FirstRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return m_source.data(sourceIndex(index), role);
}

Qt::ItemFlags FirstRowsModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    return m_source.flags(sourceIndex(index));
}

QModelIndex FirstRowsModel::sourceIndex(const QModelIndex &index) const
{
    return m_source.index(index.row(), index.column());
}

int FirstRowsModel::shownRows() const
{
    // A negative limit counts as 0, which also keeps the upper bound of clamp from falling below
    // the lower one. Limit 3 over a source of 2 rows gives 2.
    return std::clamp(m_source.rowCount(), 0, std::max(m_limit, 0));
}

void FirstRowsModel::rowsMoved(int first)
{
    // Compared with the limit, not with m_rows: with limit 3 and 2 rows shown, a row appended at 2
    // has to appear.
    if (first < m_limit)
        startOver();
}

void FirstRowsModel::startOver()
{
    beginResetModel();
    m_rows = shownRows();
    m_columns = m_source.columnCount();
    endResetModel();
}

}   // namespace veltrana

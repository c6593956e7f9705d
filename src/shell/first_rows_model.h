#pragma once

#include <QAbstractTableModel>

namespace veltrana {

// The first rows of another model, no more: what the view of a grid's fixed rows shows. A view
// over a million-row model keeps a record per row; this one keeps a record per fixed row.
// Every cell is read from the other model. When the rows it shows may have moved it starts
// over (modelReset), which is cheap for a handful of rows.
class FirstRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit FirstRowsModel(QAbstractItemModel &source, QObject *parent = nullptr);

    // Shows the first limit rows (as far as the other model has them).
    void setLimit(int limit);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QModelIndex sourceIndex(const QModelIndex &index) const;
    int shownRows() const;
    // Starts over when rows from first on changed in number or place and some of them are shown.
    void rowsMoved(int first);
    void startOver();

    QAbstractItemModel &m_source;
    int m_limit = 0;
    int m_rows = 0;
    int m_columns = 0;
};

}   // namespace veltrana

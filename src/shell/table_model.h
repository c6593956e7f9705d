#pragma once

#include "workspace/table.h"

#include <QAbstractTableModel>

#include <memory>

namespace veltrana {

// A Table as an item model for one grid. It holds no data of its own: every answer is read from
// the table, and the table's notices become the model's signals one for one (one changed cell,
// one dataChanged; inserted rows, beginInsertRows and endInsertRows; a sort, a layout change).
class TableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TableModel(Table &table, QObject *parent = nullptr);
    ~TableModel() override;

    // What a grid needs to know of a cell beyond Qt's own roles.
    enum Role {
        FixedCellRole = Qt::UserRole + 1,   // bool: a cell of the fixed rows or columns
        ColumnKindRole,                     // int: the ColumnKind of the cell's column
    };

    Table &table() const { return m_table; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Writes check marks only, into a check-box cell the person may change. Texts are never
    // written here: an edit reaches the table through the window's command, which may refuse it.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // Sizes are the view's to apply; the model only passes the table's word on. After a reset
    // every column's width is announced.
    void columnWidthsChanged(int first, int last);
    void rowHeightsChanged(int first, int last);

private:
    // Follows the table's notices and turns them into the model's signals.
    class Follower;

    bool isFixed(int row, int column) const
    {
        return row < m_table.fixedRowCount() || column < m_table.fixedColumnCount();
    }

    Table &m_table;
    std::unique_ptr<Follower> m_follower;
};

}   // namespace veltrana

/*
 * Serves cell queries by reading the table at the moment of the call, and carries changes back the
 * other way: the table calls the Follower, which runs Qt's begin and end calls and emits signals
 * on the model. A ticked box takes both paths, since setData writes to the table and leaves the
 * view's refresh to the table's own notice. Insert, remove, reorder and reset notices come in
 * pairs, one before the table changes and one after; Qt's bookkeeping of persistent indexes
 * depends on that order.
 */
#include "shell/table_model.h"

#include "reconcile/diff_result_table.h"
#include "shell/qt_colours.h"

#include <vector>

namespace veltrana {

namespace {

Qt::Alignment toQtAlignment(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Alignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    // Left leaves the switch to share the final return, so a value outside the enum also ends up
    // left-aligned.
    case Alignment::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}   // namespace

class TableModel::Follower : public TableObserver
{
public:
    explicit Follower(TableModel &model) : m_model(model) { }

    void cellsChanged(const CellRange &range) override;
    void rowsAboutToBeInserted(int first, int count) override;
    void rowsInserted(int first, int count) override;
    void rowsAboutToBeRemoved(int first, int count) override;
    void rowsRemoved(int first, int count) override;
    void columnsAboutToBeInserted(int first, int count) override;
    void columnsInserted(int first, int count) override;
    void columnsAboutToBeRemoved(int first, int count) override;
    void columnsRemoved(int first, int count) override;
    void rowsAboutToBeReordered() override;
    void rowsReordered(int firstRow, std::span<const int> order) override;
    void tableAboutToBeReset() override;
    void tableReset() override;
    void columnWidthsChanged(int first, int last) override;
    void rowHeightsChanged(int first, int last) override;

private:
    TableModel &m_model;
    // Carries the indexes from rowsAboutToBeReordered to rowsReordered; empty outside such a pair.
    QModelIndexList m_persistentBeforeReorder;
};

TableModel::TableModel(Table &table, QObject *parent)
    : QAbstractTableModel(parent),
      m_table(table),
      m_follower(std::make_unique<Follower>(*this))
{
    // The table gets a bare pointer while the model keeps ownership, so the registration must be
    // undone before m_follower is destroyed.
    m_table.addObserver(m_follower.get());
}

TableModel::~TableModel()
{
    // Runs before the members are destroyed, so the table is not left with a dangling observer. It
    // also means that the table must outlive the model.
    m_table.removeObserver(m_follower.get());
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children; a valid parent must give 0, or Qt would take the table for a tree.
    return parent.isValid() ? 0 : m_table.rowCount();
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.columnCount();
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    // An index whose row or column is past the table's present size, or which belongs to another
    // model, gets an empty answer before the table is asked about it.
    if (!index.isValid()
            || !checkIndex(
                    index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const int column = index.column();
    // A fixed cell in a check-box column is a heading, so it shows its text and no box.
    const bool checkBox
            = m_table.columnKind(column) == ColumnKind::CheckBox && !isFixed(row, column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // No text for a box cell, or the view would write it beside the box.
        if (checkBox)
            return {};
        return QString::fromUtf8(m_table.cellText(row, column));
    case Qt::CheckStateRole:
        if (!checkBox)
            return {};
        return m_table.cellChecked(row, column) ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole:
        // A header cell is written in the header's colour unless it was given one of its own.
        if (const auto colour = isFixed(row, column) ? m_table.ownTextColour(row, column)
                                                     : m_table.cellTextColour(row, column))
            return toQColor(*colour);
        return {};
    case Qt::BackgroundRole:
        // Fixed cells are drawn in the header style by the view.
        if (isFixed(row, column))
            return {};
        return toQColor(m_table.cellBackColour(row, column));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(toQtAlignment(m_table.alignment(row, column)));
    case Qt::ToolTipRole:
        // A cell that 核对差异 found changed tells its old text.
        if (const auto tip = changedCellTip(m_table, row, column))
            return QString::fromUtf8(*tip);
        return {};
    case FixedCellRole: return isFixed(row, column);
    case ColumnKindRole: return static_cast<int>(m_table.columnKind(column));
    default: return {};
    }
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()
            || !checkIndex(
                    index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    const int row = index.row();
    const int column = index.column();
    // The tests run from the strictest down: fixed cells are merely enabled, read-only ones can be
    // selected too, and the rest also take input of the column's kind.
    if (isFixed(row, column))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_table.editable() || m_table.isReadOnly(row, column))
        return flags;
    // Checkable but not editable, so that the view toggles the box and opens no text editor on it.
    if (m_table.columnKind(column) == ColumnKind::CheckBox)
        return flags | Qt::ItemIsUserCheckable;
    return flags | Qt::ItemIsEditable;
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Leans on flags() for the whole permission check: a bad index, a fixed or read-only cell, a
    // table that is not editable and a column without boxes all lack the checkable flag.
    if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    // No dataChanged is emitted here; that is left to cellsChanged. A partially checked value
    // counts as unchecked.
    m_table.setCellChecked(
            index.row(), index.column(), static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked);
    return true;
}

void TableModel::Follower::cellsChanged(const CellRange &range)
{
    // Both corners are inclusive. No roles are listed, which tells views that text, colours, tip
    // and check mark may all have changed.
    emit m_model.dataChanged(m_model.index(range.firstRow, range.firstColumn),
            m_model.index(range.lastRow, range.lastColumn));
}

void TableModel::Follower::rowsAboutToBeInserted(int first, int count)
{
    // Qt wants the last row, inclusive, rather than a count: first 5 and count 3 give rows 5 to 7.
    // The count must be at least 1, as 0 would put the last row before the first.
    m_model.beginInsertRows({}, first, first + count - 1);
}

void TableModel::Follower::rowsInserted(int, int)
{
    m_model.endInsertRows();
}

void TableModel::Follower::rowsAboutToBeRemoved(int first, int count)
{
    m_model.beginRemoveRows({}, first, first + count - 1);
}

void TableModel::Follower::rowsRemoved(int, int)
{
    m_model.endRemoveRows();
}

void TableModel::Follower::columnsAboutToBeInserted(int first, int count)
{
    m_model.beginInsertColumns({}, first, first + count - 1);
}

void TableModel::Follower::columnsInserted(int, int)
{
    m_model.endInsertColumns();
}

void TableModel::Follower::columnsAboutToBeRemoved(int first, int count)
{
    m_model.beginRemoveColumns({}, first, first + count - 1);
}

void TableModel::Follower::columnsRemoved(int, int)
{
    m_model.endRemoveColumns();
}

void TableModel::Follower::rowsAboutToBeReordered()
{
    // Emitted before the list is taken, because selection models and views may create persistent
    // indexes in answer to it, and those have to be moved as well.
    emit m_model.layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_persistentBeforeReorder = m_model.persistentIndexList();
}

void TableModel::Follower::rowsReordered(int firstRow, std::span<const int> order)
{
    // Where each row went: the row now at firstRow + p was at order[p].
    std::vector<int> newRowOf(static_cast<std::size_t>(m_model.m_table.rowCount()));
    // Rows outside the reordered block keep their number, so the map starts as the identity.
    for (int row = 0; row < static_cast<int>(newRowOf.size()); ++row)
        newRowOf[static_cast<std::size_t>(row)] = row;
    // The entries of order are table rows, not offsets into the block. With firstRow 2 and order
    // {4, 2, 3}, old row 4 goes to 2, row 2 to 3 and row 3 to 4.
    for (std::size_t position = 0; position < order.size(); ++position)
        newRowOf[static_cast<std::size_t>(order[position])] = firstRow + static_cast<int>(position);
    QModelIndexList moved;
    moved.reserve(m_persistentBeforeReorder.size());
    // One new index is appended per old one, in the same order, because changePersistentIndexList
    // pairs the two lists by position.
    for (const QModelIndex &old : std::as_const(m_persistentBeforeReorder))
        moved.append(m_model.index(newRowOf[static_cast<std::size_t>(old.row())], old.column()));
    // Must come before layoutChanged, on which views read their persistent indexes again.
    m_model.changePersistentIndexList(m_persistentBeforeReorder, moved);
    m_persistentBeforeReorder.clear();
    emit m_model.layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TableModel::Follower::tableAboutToBeReset()
{
    m_model.beginResetModel();
}

void TableModel::Follower::tableReset()
{
    // The reset ends first, so listeners to the width signal already see the new columns.
    m_model.endResetModel();
    // A reset may have changed every width (a reset table returns to its design's widths).
    if (const int columns = m_model.m_table.columnCount(); columns > 0)
        emit m_model.columnWidthsChanged(0, columns - 1);
}

void TableModel::Follower::columnWidthsChanged(int first, int last)
{
    emit m_model.columnWidthsChanged(first, last);
    // Qt's own header signal goes out as well, for header views that know nothing of
    // columnWidthsChanged.
    emit m_model.headerDataChanged(Qt::Horizontal, first, last);
}

void TableModel::Follower::rowHeightsChanged(int first, int last)
{
    emit m_model.rowHeightsChanged(first, last);
}

}   // namespace veltrana

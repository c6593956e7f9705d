#include "workspace/table.h"

#include <algorithm>
#include <iterator>

namespace veltrana {

Table::SavedRows Table::saveRows(int first, int count) const
{
    SavedRows saved;
    first = std::clamp(first, 0, rowCount());
    count = count < 0 ? rowCount() - first : std::min(count, rowCount() - first);
    saved.m_first = first;
    saved.m_rowCountBefore = rowCount();
    // The saved rows share format lists among themselves, never with the table's rows.
    FormatListCopier formats;
    saved.m_rows.reserve(static_cast<std::size_t>(count));
    for (int row = first; row < first + count; ++row) {
        const Row &original = m_rows[static_cast<std::size_t>(row)];
        saved.m_rows.push_back(
                Row { original.cells, formats.copy(original.formats), original.height });
    }
    saved.m_columnCount = m_columnCount;
    saved.m_columnWidths = m_columnWidths;
    saved.m_columnKinds = m_columnKinds;
    saved.m_fixedRows = m_fixedRows;
    saved.m_fixedColumns = m_fixedColumns;
    saved.m_editable = m_editable;
    saved.m_cursorRow = m_cursorRow;
    saved.m_cursorColumn = m_cursorColumn;
    saved.m_selection = m_selection;
    return saved;
}

Table::SavedRows Table::saveTable() const
{
    SavedRows saved = saveRows(0, -1);
    saved.m_widthsToo = true;
    return saved;
}

Table::SavedRows Table::takeTable()
{
    SavedRows saved = saveRows(0, 0);
    saved.m_rowCountBefore = rowCount();
    saved.m_rows = std::move(m_rows);
    saved.m_widthsToo = true;
    becomeEmpty();
    return saved;
}

bool Table::restoreRows(SavedRows saved, TakenRows *displaced)
{
    const int replaced = saved.rowCount() + rowCount() - saved.m_rowCountBefore;
    if (replaced < 0 || saved.m_first + replaced > rowCount())
        return false;
    notifyAboutToReset();
    if (saved.m_first == 0 && replaced == rowCount()) {
        // The whole table comes back (a bank that was cleared or replaced): its rows change
        // places with the ones it has now, which leave with the band.
        m_rows.swap(saved.m_rows);
        if (displaced) {
            // Format lists are shared among rows without a lock: they are let go on this thread.
            for (Row &row : saved.m_rows)
                row.formats.reset();
            displaced->m_rows = std::move(saved.m_rows);
        }
    } else {
        const auto at = m_rows.begin() + saved.m_first;
        m_rows.erase(at, at + replaced);
        m_rows.insert(m_rows.begin() + saved.m_first, std::make_move_iterator(saved.m_rows.begin()),
                std::make_move_iterator(saved.m_rows.end()));
    }
    if (saved.m_columnCount != m_columnCount) {
        // Only a command that gave a table without columns its first one changes the count of a
        // band's table: every row returns to the count it had.
        for (Row &row : m_rows)
            row.cells.resize(static_cast<std::size_t>(saved.m_columnCount));
        dropFormatColumnsFrom(saved.m_columnCount);
        m_columnCount = saved.m_columnCount;
    }
    if (saved.m_widthsToo || m_columnWidths.size() != saved.m_columnWidths.size())
        m_columnWidths = std::move(saved.m_columnWidths);
    m_columnKinds = std::move(saved.m_columnKinds);
    m_fixedRows = saved.m_fixedRows;
    m_fixedColumns = saved.m_fixedColumns;
    m_editable = saved.m_editable;
    m_cursorRow = saved.m_cursorRow;
    m_cursorColumn = saved.m_cursorColumn;
    m_selection = saved.m_selection;
    notifyReset();
    return true;
}

std::size_t Table::SavedRows::memoryUsage() const
{
    return sizeof(SavedRows) + m_rows.capacity() * sizeof(Row)
            + m_columnWidths.capacity() * sizeof(int)
            + m_columnKinds.capacity() * sizeof(ColumnKind) + rowsMemory(m_rows, true);
}

}   // namespace veltrana

/*
 * Keeps a second copy of a table up to date from its observer notices and reports where the two
 * differ. A structural change comes as a pair: announce() records what is about to happen, and
 * confirm() checks that the matching notice follows and that the table's counts have moved by the
 * right amount. Only then is the copy changed, reading no more from the table than the notice
 * covers. Tests edit the table and then expect problems() to be empty.
 */
#pragma once

#include "workspace/table.h"

#include <algorithm>
#include <string>
#include <vector>

namespace veltrana::testing {

// Follows a table through its notices alone, as a grid view does: it reads only the cells, widths
// and heights a notice names, and only when the notice allows it. Anything the notices failed to
// tell shows as a difference from the table; a notice out of order or out of range is a fault.
class TableMirror : public TableObserver
{
public:
    // Copies before registering, so that the first notice meets a complete mirror. The table must
    // outlive the mirror, whose destructor still calls it.
    explicit TableMirror(Table &table) : m_table(table)
    {
        copyAll();
        table.addObserver(this);
    }
    ~TableMirror() override { m_table.removeObserver(this); }
    // The table knows the mirror by its address, so a copy would never be registered and would
    // receive no notices.
    TableMirror(const TableMirror &) = delete;
    TableMirror &operator=(const TableMirror &) = delete;

    // What differs between the mirror and the table (empty when nothing), then the faults.
    std::string problems() const
    {
        // Faults gathered so far open the text, since they often explain the differences after
        // them.
        std::string out = m_faults;
        if (m_pending != Pending::None)
            out += "a change was announced and never confirmed; ";
        // Returns early when the counts differ, because the loops below index the mirror with the
        // table's row and column numbers.
        if (m_cells.size() != static_cast<std::size_t>(m_table.rowCount()))
            return out + "rows " + std::to_string(m_cells.size())
                    + " != " + std::to_string(m_table.rowCount()) + "; ";
        if (m_widths.size() != static_cast<std::size_t>(m_table.columnCount()))
            return out + "columns " + std::to_string(m_widths.size())
                    + " != " + std::to_string(m_table.columnCount()) + "; ";
        // These two are refreshed only by copyAll(), so a table that changes its fixed counts
        // without a reset shows up here.
        if (m_fixedRows != m_table.fixedRowCount() || m_fixedColumns != m_table.fixedColumnCount())
            out += "fixed counts differ; ";
        for (int row = 0; row < m_table.rowCount(); ++row) {
            if (m_heights[static_cast<std::size_t>(row)] != m_table.rowHeight(row))
                out += "height of row " + std::to_string(row) + "; ";
            for (int column = 0; column < m_table.columnCount(); ++column) {
                if (!(m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]
                            == read(row, column)))
                    out += "cell " + std::to_string(row) + "," + std::to_string(column) + " ("
                            + std::string(m_table.cellText(row, column)) + "); ";
                // Stops after about 400 characters, so that one missed notice on a large table
                // does not fill the test log.
                if (out.size() > 400)
                    return out;
            }
        }
        for (int column = 0; column < m_table.columnCount(); ++column)
            if (m_widths[static_cast<std::size_t>(column)] != m_table.columnWidth(column)
                    || m_kinds[static_cast<std::size_t>(column)] != m_table.columnKind(column))
                out += "width or kind of column " + std::to_string(column) + "; ";
        return out;
    }

    // How many notices arrived, and how many of them were resets.
    int notices = 0;
    // Raised only by a reset that was properly announced. Confirmations do not add to notices, so
    // a complete reset adds one to each counter.
    int resets = 0;

    void cellsChanged(const CellRange &range) override
    {
        ++notices;
        expectIdle("cellsChanged");
        // Checked before anything is read; a bad range would index past the end of m_cells.
        if (!range.valid() || range.lastRow >= m_table.rowCount()
                || range.lastColumn >= m_table.columnCount() || range.firstRow > range.lastRow
                || range.firstColumn > range.lastColumn) {
            m_faults += "cellsChanged outside the table; ";
            return;
        }
        // The range may fit the table and still not the mirror, for example when a row was added
        // without a notice.
        if (m_cells.size() != static_cast<std::size_t>(m_table.rowCount())
                || m_widths.size() != static_cast<std::size_t>(m_table.columnCount())) {
            m_faults += "cellsChanged while the counts differ; ";
            return;
        }
        for (int row = range.firstRow; row <= range.lastRow; ++row)
            for (int column = range.firstColumn; column <= range.lastColumn; ++column)
                m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]
                        = read(row, column);
    }
    // The limit is one above the row count, because inserting right after the last row is allowed:
    // with 5 rows, first may be 0 to 5. The table must still have its old count at this point.
    void rowsAboutToBeInserted(int first, int count) override
    {
        announce(Pending::InsertRows, first, count, static_cast<int>(m_cells.size()) + 1,
                m_table.rowCount() == static_cast<int>(m_cells.size()));
    }
    void rowsInserted(int first, int count) override
    {
        // The mirror still has its old size here: with 5 rows and 2 inserted, the table must
        // already report 7.
        if (!confirm(Pending::InsertRows, first, count,
                    m_table.rowCount() == static_cast<int>(m_cells.size()) + count))
            return;
        // The new rows start without cells; copyRow() gives them their width.
        m_cells.insert(m_cells.begin() + first, static_cast<std::size_t>(count), {});
        m_heights.insert(m_heights.begin() + first, static_cast<std::size_t>(count), 0);
        for (int row = first; row < first + count; ++row)
            copyRow(row);
    }
    // Rows to be removed must lie wholly inside the table: with 5 rows and a count of 2, first may
    // be at most 3.
    void rowsAboutToBeRemoved(int first, int count) override
    {
        announce(Pending::RemoveRows, first, count, static_cast<int>(m_cells.size()) - count + 1,
                m_table.rowCount() == static_cast<int>(m_cells.size()));
    }
    void rowsRemoved(int first, int count) override
    {
        if (!confirm(Pending::RemoveRows, first, count,
                    m_table.rowCount() == static_cast<int>(m_cells.size()) - count))
            return;
        // Nothing is read from the table, so a remaining row that changed without a notice still
        // shows as a difference.
        m_cells.erase(m_cells.begin() + first, m_cells.begin() + first + count);
        m_heights.erase(m_heights.begin() + first, m_heights.begin() + first + count);
    }
    void columnsAboutToBeInserted(int first, int count) override
    {
        announce(Pending::InsertColumns, first, count, static_cast<int>(m_widths.size()) + 1,
                m_table.columnCount() == static_cast<int>(m_widths.size()));
    }
    void columnsInserted(int first, int count) override
    {
        if (!confirm(Pending::InsertColumns, first, count,
                    m_table.columnCount() == static_cast<int>(m_widths.size()) + count))
            return;
        // Reads only the new columns; cells to their right just move, and keep the values mirrored
        // before.
        for (int row = 0; row < static_cast<int>(m_cells.size()); ++row) {
            auto &cells = m_cells[static_cast<std::size_t>(row)];
            cells.insert(cells.begin() + first, static_cast<std::size_t>(count), {});
            for (int column = first; column < first + count; ++column)
                cells[static_cast<std::size_t>(column)] = read(row, column);
        }
        // Both lists must have grown before copyColumn() writes to them by index.
        m_widths.insert(m_widths.begin() + first, static_cast<std::size_t>(count), 0);
        m_kinds.insert(m_kinds.begin() + first, static_cast<std::size_t>(count), ColumnKind::Text);
        for (int column = first; column < first + count; ++column)
            copyColumn(column);
    }
    void columnsAboutToBeRemoved(int first, int count) override
    {
        announce(Pending::RemoveColumns, first, count,
                static_cast<int>(m_widths.size()) - count + 1,
                m_table.columnCount() == static_cast<int>(m_widths.size()));
    }
    void columnsRemoved(int first, int count) override
    {
        if (!confirm(Pending::RemoveColumns, first, count,
                    m_table.columnCount() == static_cast<int>(m_widths.size()) - count))
            return;
        for (auto &cells : m_cells)
            cells.erase(cells.begin() + first, cells.begin() + first + count);
        m_widths.erase(m_widths.begin() + first, m_widths.begin() + first + count);
        m_kinds.erase(m_kinds.begin() + first, m_kinds.begin() + first + count);
    }
    // A reorder has no range, so 0, 0 and a limit of 1 are fillers that pass the range check;
    // rowsReordered() confirms with the same zeros.
    void rowsAboutToBeReordered() override { announce(Pending::Reorder, 0, 0, 1, true); }
    void rowsReordered(int firstRow, std::span<const int> order) override
    {
        // The order must reach from firstRow to the last row: with 4 rows and firstRow 1 it needs
        // three entries.
        if (!confirm(Pending::Reorder, 0, 0,
                    firstRow >= 0
                            && firstRow + static_cast<int>(order.size())
                                    == static_cast<int>(m_cells.size())))
            return;
        // Rows are overwritten in place, so the old ones are read from copies.
        auto cells = m_cells;
        auto heights = m_heights;
        for (std::size_t position = 0; position < order.size(); ++position) {
            // Entries are row numbers of the whole table, not offsets from firstRow. With firstRow
            // 1 and the order 3, 1, 2, row 1 takes old row 3, row 2 old row 1 and row 3 old row 2.
            // A number past the end makes at() throw.
            const auto from = static_cast<std::size_t>(order[position]);
            m_cells[static_cast<std::size_t>(firstRow) + position] = cells.at(from);
            m_heights[static_cast<std::size_t>(firstRow) + position] = heights.at(from);
        }
    }
    void columnWidthsChanged(int first, int last) override
    {
        ++notices;
        expectIdle("columnWidthsChanged");
        if (first < 0 || last >= static_cast<int>(m_widths.size()) || first > last) {
            m_faults += "columnWidthsChanged outside the table; ";
            return;
        }
        // Refreshes the column kind as well as the width, so this notice also covers a changed
        // kind.
        for (int column = first; column <= last; ++column)
            copyColumn(column);
    }
    void rowHeightsChanged(int first, int last) override
    {
        ++notices;
        expectIdle("rowHeightsChanged");
        if (first < 0 || last >= static_cast<int>(m_heights.size()) || first > last) {
            m_faults += "rowHeightsChanged outside the table; ";
            return;
        }
        for (int row = first; row <= last; ++row)
            m_heights[static_cast<std::size_t>(row)] = m_table.rowHeight(row);
    }
    void tableAboutToBeReset() override { announce(Pending::Reset, 0, 0, 1, true); }
    void tableReset() override
    {
        // If the reset was not announced, confirm() has already copied the table and noted the
        // fault.
        if (confirm(Pending::Reset, 0, 0, true)) {
            ++resets;
            copyAll();
        }
    }

private:
    // Compared field by field, so a cell also counts as different when only its colour, alignment,
    // read-only state or check mark is out of date.
    struct Cell
    {
        std::string text;
        std::optional<Rgb> textColour;
        Rgb back;
        Alignment alignment = Alignment::Left;
        bool readOnly = false;
        bool checked = false;
        friend bool operator==(const Cell &, const Cell &) = default;
    };
    // Only one change can be open at a time; announcements do not nest.
    enum class Pending {
        None,
        InsertRows,
        RemoveRows,
        InsertColumns,
        RemoveColumns,
        Reorder,
        Reset
    };

    Cell read(int row, int column) const
    {
        return { std::string(m_table.cellText(row, column)), m_table.cellTextColour(row, column),
            m_table.cellBackColour(row, column), m_table.alignment(row, column),
            m_table.isReadOnly(row, column), m_table.cellChecked(row, column) };
    }
    // Takes the number of cells from m_widths, which must therefore be up to date first.
    void copyRow(int row)
    {
        auto &cells = m_cells[static_cast<std::size_t>(row)];
        cells.resize(m_widths.size());
        for (int column = 0; column < static_cast<int>(cells.size()); ++column)
            cells[static_cast<std::size_t>(column)] = read(row, column);
        m_heights[static_cast<std::size_t>(row)] = m_table.rowHeight(row);
    }
    void copyColumn(int column)
    {
        m_widths[static_cast<std::size_t>(column)] = m_table.columnWidth(column);
        m_kinds[static_cast<std::size_t>(column)] = m_table.columnKind(column);
    }
    // Columns come before rows because copyRow() relies on the width list. Earlier faults are
    // kept.
    void copyAll()
    {
        m_widths.assign(static_cast<std::size_t>(m_table.columnCount()), 0);
        m_kinds.assign(m_widths.size(), ColumnKind::Text);
        for (int column = 0; column < m_table.columnCount(); ++column)
            copyColumn(column);
        m_cells.assign(static_cast<std::size_t>(m_table.rowCount()), {});
        m_heights.assign(m_cells.size(), 0);
        for (int row = 0; row < m_table.rowCount(); ++row)
            copyRow(row);
        m_fixedRows = m_table.fixedRowCount();
        m_fixedColumns = m_table.fixedColumnCount();
    }
    void expectIdle(const char *notice)
    {
        if (m_pending != Pending::None)
            m_faults += std::string(notice) + " between an announcement and its confirmation; ";
    }
    // Records the new announcement even after a fault, so that its own confirmation can still
    // match. unchangedYet is the caller's finding that the table still has its old counts. A count
    // of 0 is accepted.
    void announce(Pending what, int first, int count, int firstLimit, bool unchangedYet)
    {
        ++notices;
        expectIdle("an announcement");
        if (!unchangedYet)
            m_faults += "announced after the table changed; ";
        if (first < 0 || first >= firstLimit || count < 0)
            m_faults += "announced outside the table; ";
        m_pending = what;
        m_first = first;
        m_count = count;
    }
    // Closes the open announcement whatever the outcome. On a mismatch it notes the fault and
    // copies the whole table, so that one wrong notice does not cause a trail of later
    // differences; false tells the caller to leave the fresh copy alone.
    bool confirm(Pending what, int first, int count, bool countsAgree)
    {
        const bool matches = m_pending == what && m_first == first && m_count == count;
        m_pending = Pending::None;
        if (!matches) {
            m_faults += "a confirmation that was not announced; ";
            copyAll();
            return false;
        }
        if (!countsAgree) {
            m_faults += "a confirmation whose counts disagree with the table; ";
            copyAll();
            return false;
        }
        return true;
    }

    Table &m_table;
    // Indexed by row, then column. m_heights has one entry for each row here, and m_widths and
    // m_kinds one for each column; code that resizes one must resize its partners.
    std::vector<std::vector<Cell>> m_cells;
    std::vector<int> m_heights;
    std::vector<int> m_widths;
    std::vector<ColumnKind> m_kinds;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    Pending m_pending = Pending::None;
    int m_first = 0;
    int m_count = 0;
    // Only ever added to, so after one fault problems() stays non-empty for the life of the
    // mirror.
    std::string m_faults;
};

}   // namespace veltrana::testing

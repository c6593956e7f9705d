/*
 * Delivers a table's change notices to its observers, either at once or, while a BulkChange is
 * alive, merged into the record m_held. Each BulkChange raises the depth and its destructor lowers
 * it again, so nested ones count as one. When the outermost ends, the record is replayed as a
 * single reset, or else as one cell range followed by one span of widths and one of heights.
 */
#include "workspace/table.h"

#include <algorithm>
#include <utility>

namespace veltrana {

void Table::addObserver(TableObserver *observer)
{
    if (observer
            && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void Table::removeObserver(TableObserver *observer)
{
    std::erase(m_observers, observer);
}

void Table::heldOrToldCells(const CellRange &range)
{
    if (!range.valid())
        return;
    if (m_held.depth == 0) {
        tell([&](TableObserver &observer) { observer.cellsChanged(range); });
        return;
    }
    if (m_held.reset)
        return;
    // The held range is one rectangle around all changes: cell (1,1) followed by cell (3,4) is
    // told as rows 1 to 3, columns 1 to 4, unchanged cells included.
    CellRange &held = m_held.cells;
    if (!held.valid()) {
        held = range;
        return;
    }
    held = { std::min(held.firstRow, range.firstRow), std::min(held.firstColumn, range.firstColumn),
        std::max(held.lastRow, range.lastRow), std::max(held.lastColumn, range.lastColumn) };
}

void Table::tellAllCells()
{
    if (rowCount() > 0 && m_columnCount > 0)
        tellCells({ 0, 0, rowCount() - 1, m_columnCount - 1 });
}

void Table::heldOrToldStructureAboutToChange(Notice notice, int first, int count)
{
    // Inside a bulk change an inserted or removed row would shift the positions already held, so
    // the change is announced as a reset instead.
    if (m_held.depth > 0)
        notifyAboutToReset();
    else
        tell([&](TableObserver &observer) { (observer.*notice)(first, count); });
}

void Table::heldOrToldAboutToReset()
{
    if (m_held.depth > 0) {
        // Inside a bulk change the first structural change turns it into one reset.
        if (m_held.reset)
            return;
        m_held.reset = true;
    }
    tell([](TableObserver &observer) { observer.tableAboutToBeReset(); });
}

// A negative held.first marks an empty span. Later spans widen it across gaps: 2 to 3 and then 6
// to 6 gives 2 to 6. After a held reset nothing more is recorded.
void Table::notifySizes(Notice notice, HeldSpan &held, int first, int last)
{
    if (m_observers.empty())
        return;
    if (m_held.depth == 0)
        tell([&](TableObserver &observer) { (observer.*notice)(first, last); });
    else if (!m_held.reset)
        held = { held.first < 0 ? first : std::min(held.first, first), std::max(held.last, last) };
}

void Table::notifyWidths(int first, int last)
{
    notifySizes(&TableObserver::columnWidthsChanged, m_held.widths, first, last);
}

void Table::notifyHeights(int first, int last)
{
    notifySizes(&TableObserver::rowHeightsChanged, m_held.heights, first, last);
}

Table::BulkChange::BulkChange(Table &table) : m_table(&table)
{
    ++table.m_held.depth;
}

Table::BulkChange::~BulkChange()
{
    if (m_table)
        m_table->endBulkChange();
}

void Table::endBulkChange()
{
    if (--m_held.depth > 0)
        return;
    // The record is taken out and emptied before the replay, so that the calls below reach the
    // observers instead of being held again.
    const HeldNotices held = std::exchange(m_held, HeldNotices {});
    if (held.reset) {
        notifyReset();
        return;
    }
    // The counts have not changed since the notices were held, and the revision was taken then.
    if (held.cells.valid())
        tellCells(held.cells);
    if (held.widths.first >= 0)
        notifyWidths(held.widths.first, held.widths.last);
    if (held.heights.first >= 0)
        notifyHeights(held.heights.first, held.heights.last);
}

}   // namespace veltrana

/*
 * Stores the non-empty cells of one sheet as they are read and lays them out as a dense table.
 * Cells arrive through add() or, with their text still to come, addPending(); append() chains
 * whole collectors behind the first without copying cells, and both calls then write to the last
 * of the chain. Pending texts must be resolved in each of parts() before build(), which drops
 * empty cells, sorts if needed, measures the used range and moves the texts out row by row. The
 * cell arrays live in blocks from allocateLarge().
 */
#include "import/office/xlsx_cells.h"

#include "import/office/stop_check.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>

namespace veltrana {

namespace {
// This size alone decides between heap and mmap, in allocation and release alike, so a block must
// be released with the byte count it was allocated with.
constexpr std::size_t LargeBlock = 4u << 20;
}   // namespace

void *allocateLarge(std::size_t bytes)
{
    if (bytes < LargeBlock)
        return ::operator new(bytes);
    // Address space alone is taken here; a page gets memory when first written. That keeps a
    // generous reserve() cheap.
    void *memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return memory;
}

void releaseLarge(void *memory, std::size_t bytes)
{
    if (!memory)
        return;
    if (bytes < LargeBlock)
        ::operator delete(memory);
    else
        ::munmap(memory, bytes);
}

void releaseLargePages(void *memory, std::size_t bytes, std::size_t from, std::size_t to)
{
    if (!memory || bytes < LargeBlock)
        return;
    // In whole huge pages, so that none is split.
    constexpr std::uintptr_t Step = 2u << 20;
    const auto base = reinterpret_cast<std::uintptr_t>(memory);
    // Rounds the start up and the end down, so a page shared with bytes outside the range stays.
    // With base on a 2 MiB boundary, from at 3 MiB and to at 7 MiB, only 4 to 6 MiB is given back;
    // a range that covers no whole page gives end <= first and nothing happens.
    const std::uintptr_t first = (base + from + Step - 1) / Step * Step;
    const std::uintptr_t end = (base + std::min(to, bytes)) / Step * Step;
    if (end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, MADV_DONTNEED);
}

void CellCollector::reserve(std::size_t cells)
{
    // A count beyond the limit could never be stored, so no room is made for it.
    cells = std::min<std::size_t>(cells, m_limits.maxCellsPerSheet);
    m_cells.reserve(cells);
    m_pending.reserve(cells);
}

const CellCollector::Cell *CellCollector::lastCell() const
{
    // Appended collectors may be empty, hence the search backwards for one that holds a cell.
    for (auto later = m_later.rbegin(); later != m_later.rend(); ++later)
        if (!later->m_cells.empty())
            return &later->m_cells.back();
    return m_cells.empty() ? nullptr : &m_cells.back();
}

bool CellCollector::append(CellCollector &&later)
{
    // Checked before anything changes, so a refusal leaves both collectors intact.
    if (cellCount() + later.cellCount() > m_limits.maxCellsPerSheet)
        return false;
    const Cell *last = lastCell();
    if (last && !later.m_cells.empty()) {
        const Cell &first = later.m_cells.front();
        // An equal position counts as out of order too: after a last cell at (5,3), a first cell
        // at (5,4) or (6,0) keeps the order, while (5,3) again clears the flag, so that build()
        // sorts and removes the duplicate.
        if (first.row < last->row || (first.row == last->row && first.column <= last->column))
            m_ordered = false;
    }
    m_ordered = m_ordered && later.m_ordered;
    // The chain is kept one level deep: collectors already appended to the other one become direct
    // entries here, behind it. cellCount(), parts() and build() look no deeper than that.
    std::vector<CellCollector> laterStill = std::move(later.m_later);
    later.m_later.clear();
    m_later.push_back(std::move(later));
    for (CellCollector &next : laterStill)
        m_later.push_back(std::move(next));
    return true;
}

std::vector<CellCollector *> CellCollector::parts()
{
    std::vector<CellCollector *> all { this };
    for (CellCollector &later : m_later)
        all.push_back(&later);
    return all;
}

void CellCollector::gatherLater()
{
    for (CellCollector &later : m_later) {
        // Pending entries name their cell by index, which moves when cells are joined: behind 100
        // cells, index 7 becomes 107. The shift must be read before the cells are added.
        const auto shift = static_cast<std::uint32_t>(m_cells.size());
        m_cells.reserve(m_cells.size() + later.m_cells.size());
        m_pending.reserve(m_pending.size() + later.m_pending.size());
        for (Cell &cell : later.m_cells)
            m_cells.push_back(std::move(cell));
        for (const Pending &pending : later.m_pending)
            m_pending.push_back({ pending.cell + shift, pending.reference, pending.style });
        m_hiddenValues.include(later.m_hiddenValues);
        m_hiddenValueCount += later.m_hiddenValueCount;
        m_textsValid = m_textsValid && later.m_textsValid;
        m_ordered = m_ordered && later.m_ordered;
    }
    m_later.clear();
}

bool CellCollector::addPending(
        std::uint32_t row, std::uint32_t column, std::uint32_t reference, std::uint32_t style)
{
    if (!m_later.empty()) {
        // The limit is tested over the whole chain here, since the last collector counts only its
        // own cells.
        if (cellCount() >= m_limits.maxCellsPerSheet)
            return false;
        return m_later.back().addPending(row, column, reference, style);
    }
    if (m_cells.size() >= m_limits.maxCellsPerSheet)
        return false;
    if (!m_cells.empty()) {
        const Cell &last = m_cells.back();
        if (row < last.row || (row == last.row && column <= last.column))
            m_ordered = false;
    }
    // The index is taken before the cell is added, so it names the cell pushed next. That cell's
    // empty text already counts towards the limit.
    m_pending.push_back({ static_cast<std::uint32_t>(m_cells.size()), reference, style });
    m_cells.push_back({ row, column, Text() });
    return true;
}

void CellCollector::addHiddenValue(std::uint32_t row, std::uint32_t column)
{
    // Only the range and a count are kept, not a cell, so hidden values take no part in the cell
    // limit or the ordering.
    m_hiddenValues.include(row, column);
    ++m_hiddenValueCount;
}

bool CellCollector::add(std::uint32_t row, std::uint32_t column, Text text)
{
    if (text.empty())
        return true;
    if (!m_later.empty()) {
        if (cellCount() >= m_limits.maxCellsPerSheet)
            return false;
        return m_later.back().add(row, column, std::move(text));
    }
    if (m_cells.size() >= m_limits.maxCellsPerSheet)
        return false;
    if (!m_cells.empty()) {
        const Cell &last = m_cells.back();
        if (row < last.row || (row == last.row && column <= last.column))
            m_ordered = false;
    }
    // Must come before the text is moved into the cell.
    noteText(text.view());
    m_cells.push_back({ row, column, std::move(text) });
    return true;
}

// Works on a separate table and replaces the given one only on success. A stop midway leaves that
// table as it was, but the texts moved so far are gone from the collector, so it can't be built
// again.
bool CellCollector::build(Table &table, std::string *detail)
{
    Table filled = Table::emptyLike(table);
    if (!m_ordered)
        gatherLater();   // to be sorted together
    // The cells of this collector, then those of the ones appended, in order.
    std::vector<Cells *> segments { &m_cells };
    for (CellCollector &later : m_later) {
        segments.push_back(&later.m_cells);
        m_hiddenValues.include(later.m_hiddenValues);
        m_hiddenValueCount += later.m_hiddenValueCount;
        // These values now count in this collector; zeroing keeps them from being added twice.
        later.m_hiddenValueCount = 0;
        m_textsValid = m_textsValid && later.m_textsValid;
    }
    // Pending cells that turned out empty neither show nor stretch the used range.
    std::size_t cellTotal = 0;
    for (Cells *cells : segments) {
        // Removal shifts the cells behind, which makes the indices in m_pending stale; this is why
        // resolving has to come first.
        if (std::any_of(cells->begin(), cells->end(),
                    [](const Cell &cell) { return cell.text.empty(); }))
            std::erase_if(*cells, [](const Cell &cell) { return cell.text.empty(); });
        cellTotal += cells->size();
    }
    if (cellTotal == 0 && m_hiddenValueCount == 0) {
        table.replaceCells(std::move(filled));
        return true;
    }
    if (!m_ordered) {
        // Cells written out of order; the last one written for a position wins.
        std::stable_sort(m_cells.begin(), m_cells.end(), [](const Cell &a, const Cell &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        std::vector<Cell, LargeAllocator<Cell>> unique;
        unique.reserve(m_cells.size());
        for (Cell &cell : m_cells) {
            // The stable sort keeps equal positions in the order written: (2,1) "a", (1,1) "b",
            // (2,1) "c" become b, a, c, and c then replaces a.
            if (!unique.empty() && unique.back().row == cell.row
                    && unique.back().column == cell.column)
                unique.back() = std::move(cell);
            else
                unique.push_back(std::move(cell));
        }
        m_cells = std::move(unique);
    }
    // Starting from the hidden values lets them stretch the table although no text is written for
    // them.
    UsedRange range = m_hiddenValues;
    cellTotal = 0;
    for (const Cells *cells : segments) {
        for (const Cell &cell : *cells)
            range.include(cell.row, cell.column);
        cellTotal += cells->size();
    }
    const std::uint64_t valueCells = cellTotal + m_hiddenValueCount;
    if (const std::optional<std::string> refusal = usedRangeRefusal(range, valueCells, m_limits)) {
        if (detail)
            *detail = *refusal;
        return false;
    }
    const std::uint32_t firstRow = range.firstRow(), lastRow = range.lastRow();
    const std::uint32_t firstColumn = range.firstColumn();
    const std::uint64_t rows = range.rows();
    const std::uint64_t columns = range.columns();
    filled.setColumnCount(static_cast<int>(columns));
    filled.reserveRows(static_cast<int>(rows));
    StopCheck stop(m_limits);
    std::size_t segment = 0;
    std::size_t at = 0;
    // The cells moved into the table so far hold nothing any more (empty texts): their pages go
    // back to the system in steps, so that the cells and the table they fill are not held twice.
    constexpr std::size_t ReleaseStep = (2u << 20) / sizeof(Cell);
    std::size_t released = 0;
    const auto giveBack = [&](std::size_t upTo) {
        Cells &cells = *segments[segment];
        releaseLargePages(cells.data(), cells.capacity() * sizeof(Cell), released * sizeof(Cell),
                upTo * sizeof(Cell));
        released = upTo;
    };
    // The next cell of all, in segment order; nullptr past the last.
    const auto nextCell = [&]() -> Cell * {
        // Only cells before the current one are given back, as their texts have already been moved
        // out.
        if (at >= released + ReleaseStep)
            giveBack(at);
        // A loop, as several segments in a row may be empty. The call to giveBack() comes first
        // because it works on the current segment and its released count.
        while (segment < segments.size() && at >= segments[segment]->size()) {
            giveBack(at);
            ++segment;
            at = 0;
            released = 0;
        }
        // Looks without advancing: the cell that ends one row is returned again for the next, and
        // the caller steps on with ++at once it has taken the text.
        return segment < segments.size() ? &(*segments[segment])[at] : nullptr;
    };
    // One pass suffices when cells come in ascending row order. Rows without cells are still
    // appended, with empty texts.
    for (std::uint32_t row = firstRow; row <= lastRow; ++row) {
        if (stop.requested()) {
            if (detail)
                *detail = "stopped";
            return false;
        }
        // Room for one more column than the sheet has: the row tags a source table gets, which
        // the table makes room for in every row it is given without it.
        std::vector<Text> texts;
        texts.reserve(static_cast<std::size_t>(columns) + 1);
        texts.resize(static_cast<std::size_t>(columns));
        for (Cell *cell = nextCell(); cell && cell->row == row; cell = nextCell()) {
            // Columns count from the first used one: with cells at (2,1) and (4,3) the table is 3
            // by 3, and the second lands at index 2 of the last row.
            texts[cell->column - firstColumn] = std::move(cell->text);
            ++at;
        }
        filled.appendRow(std::move(texts));
    }
    // Destroys every cell, including those whose pages may now read as zero bytes, so giving pages
    // back relies on a zeroed Text being harmless to destroy.
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_later.clear();
    table.replaceCells(std::move(filled));
    return true;
}

}   // namespace veltrana

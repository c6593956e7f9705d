#include "import/office/xlsx_cells.h"

#include "import/office/stop_check.h"

#include <algorithm>

#include <sys/mman.h>

namespace veltrana {

namespace {
constexpr std::size_t LargeBlock = 4u << 20;
}   // namespace

void *allocateLarge(std::size_t bytes)
{
    if (bytes < LargeBlock)
        return ::operator new(bytes);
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

void CellCollector::reserve(std::size_t cells)
{
    cells = std::min<std::size_t>(cells, m_limits.maxCellsPerSheet);
    m_cells.reserve(cells);
    m_pending.reserve(cells);
}

bool CellCollector::append(CellCollector &&later)
{
    if (m_cells.size() + later.m_cells.size() > m_limits.maxCellsPerSheet)
        return false;
    if (!m_cells.empty() && !later.m_cells.empty()) {
        const Cell &last = m_cells.back();
        const Cell &first = later.m_cells.front();
        if (first.row < last.row || (first.row == last.row && first.column <= last.column))
            m_ordered = false;
    }
    m_ordered = m_ordered && later.m_ordered;
    m_textsValid = m_textsValid && later.m_textsValid;
    const auto shift = static_cast<std::uint32_t>(m_cells.size());
    m_cells.reserve(m_cells.size() + later.m_cells.size());
    m_pending.reserve(m_pending.size() + later.m_pending.size());
    for (Cell &cell : later.m_cells)
        m_cells.push_back(std::move(cell));
    for (const Pending &pending : later.m_pending)
        m_pending.push_back({ pending.cell + shift, pending.reference, pending.style });
    m_hiddenValues.include(later.m_hiddenValues);
    m_hiddenValueCount += later.m_hiddenValueCount;
    later.m_cells.clear();
    later.m_pending.clear();
    return true;
}

bool CellCollector::addPending(
        std::uint32_t row, std::uint32_t column, std::uint32_t reference, std::uint32_t style)
{
    if (m_cells.size() >= m_limits.maxCellsPerSheet)
        return false;
    if (!m_cells.empty()) {
        const Cell &last = m_cells.back();
        if (row < last.row || (row == last.row && column <= last.column))
            m_ordered = false;
    }
    m_pending.push_back({ static_cast<std::uint32_t>(m_cells.size()), reference, style });
    m_cells.push_back({ row, column, Text() });
    return true;
}

void CellCollector::addHiddenValue(std::uint32_t row, std::uint32_t column)
{
    m_hiddenValues.include(row, column);
    ++m_hiddenValueCount;
}

bool CellCollector::add(std::uint32_t row, std::uint32_t column, Text text)
{
    if (text.empty())
        return true;
    if (m_cells.size() >= m_limits.maxCellsPerSheet)
        return false;
    if (!m_cells.empty()) {
        const Cell &last = m_cells.back();
        if (row < last.row || (row == last.row && column <= last.column))
            m_ordered = false;
    }
    noteText(text.view());
    m_cells.push_back({ row, column, std::move(text) });
    return true;
}

bool CellCollector::build(Table &table, std::string *detail)
{
    Table filled = Table::emptyLike(table);
    // Pending cells that turned out empty neither show nor stretch the used range.
    if (!m_pending.empty() || std::any_of(m_cells.begin(), m_cells.end(), [](const Cell &cell) {
            return cell.text.empty();
        })) {
        std::erase_if(m_cells, [](const Cell &cell) { return cell.text.empty(); });
    }
    if (m_cells.empty() && m_hiddenValueCount == 0) {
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
            if (!unique.empty() && unique.back().row == cell.row
                    && unique.back().column == cell.column)
                unique.back() = std::move(cell);
            else
                unique.push_back(std::move(cell));
        }
        m_cells = std::move(unique);
    }
    UsedRange range = m_hiddenValues;
    for (const Cell &cell : m_cells)
        range.include(cell.row, cell.column);
    const std::uint64_t valueCells = m_cells.size() + m_hiddenValueCount;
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
    std::size_t at = 0;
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
        while (at < m_cells.size() && m_cells[at].row == row) {
            texts[m_cells[at].column - firstColumn] = std::move(m_cells[at].text);
            ++at;
        }
        filled.appendRow(std::move(texts));
    }
    m_cells.clear();
    m_cells.shrink_to_fit();
    table.replaceCells(std::move(filled));
    return true;
}

}   // namespace veltrana

#pragma once

#include "import/office/import_result.h"
#include "import/office/used_range.h"
#include "workspace/utf8.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// Large blocks straight from the kernel, in huge pages where offered; small ones from the heap.
void *allocateLarge(std::size_t bytes);
void releaseLarge(void *memory, std::size_t bytes);
// Gives the whole pages of a large block (from allocateLarge(bytes)) that lie within the bytes
// [from, to) of it back to the system: they read as zero bytes afterwards. Nothing for a block
// small enough to come from the heap.
void releaseLargePages(void *memory, std::size_t bytes, std::size_t from, std::size_t to);

template <typename T>
struct LargeAllocator
{
    using value_type = T;
    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U> &) noexcept
    {
    }
    T *allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T *>(allocateLarge(count * sizeof(T)));
    }
    void deallocate(T *memory, std::size_t count) noexcept
    {
        releaseLarge(memory, count * sizeof(T));
    }
    template <typename U>
    bool operator==(const LargeAllocator<U> &) const noexcept
    {
        return true;
    }
};

// Gathers the non-empty cells of one sheet as they are read, and turns them into a table that
// spans the used range: from the first row and column holding a value to the last ones.
class CellCollector
{
public:
    explicit CellCollector(const ReadLimits &limits) : m_limits(limits) { }

    // Empty texts are not kept: they neither show nor stretch the used range. Returns false when
    // the sheet holds more cells than the limits allow.
    bool add(std::uint32_t row, std::uint32_t column, Text text);
    // A cell that holds a value which shows as nothing (spaces alone, trimmed away; a number its
    // format hides): it stays empty but stretches the used range like any value.
    void addHiddenValue(std::uint32_t row, std::uint32_t column);
    // A cell whose text is not known yet (a shared string still being read): it gets its text
    // from resolve(), which is given the reference and style. Returns false like add().
    bool addPending(
            std::uint32_t row, std::uint32_t column, std::uint32_t reference, std::uint32_t style);
    // What a pending cell turned out to be: its text is set (an empty one is no value), or it
    // holds a value that shows as nothing, or its reference is refused.
    enum class Resolution { Text, HiddenValue, Refused };
    // Fills the pending cells of this collector alone (not of those appended to it: see parts())
    // with textOf(reference, style, text), which gives a Resolution; false as soon as it refuses a
    // reference.
    template <typename TextOf>
    bool resolve(TextOf &&textOf);

    // Room for about this many cells (address space only, until they arrive).
    void reserve(std::size_t cells);

    // Takes the cells of another collector as if they had been added here after these (the rest
    // of a sheet read on another thread). False, leaving this one as it was, when together they
    // hold more cells than the limits allow. The cells are not copied: the other collector is
    // kept whole, as one of parts(), until build().
    bool append(CellCollector &&later);
    // This collector and those appended to it, in the order of their cells: each resolves its own
    // pending cells, and may do so on a thread of its own.
    std::vector<CellCollector *> parts();

    // Fills the table (its rows and columns are replaced). False, with a detail, when the used
    // range makes a larger grid than usedRangeRefusal() allows (nothing is allocated for it then)
    // or when the stop flag of the limits rose.
    bool build(Table &table, std::string *detail);

    std::size_t cellCount() const
    {
        std::size_t count = m_cells.size();
        for (const CellCollector &later : m_later)
            count += later.m_cells.size();
        return count;
    }

    // Whether every text added (and every one noted) is valid UTF-8: each is looked at as it
    // arrives, while its bytes are at hand.
    bool textsValid() const
    {
        bool valid = m_textsValid;
        for (const CellCollector &later : m_later)
            valid = valid && later.m_textsValid;
        return valid;
    }
    // A text given to a cell some other way (a pending cell's, when resolved).
    void noteText(std::string_view text)
    {
        if (m_textsValid && !isValidUtf8(text))
            m_textsValid = false;
    }
    // Texts were given whose validity is not known.
    void noteUncheckedTexts() { m_textsValid = false; }
    const ReadLimits &limits() const { return m_limits; }

private:
    struct Cell
    {
        std::uint32_t row;
        std::uint32_t column;
        Text text;
    };

    struct Pending
    {
        std::uint32_t cell;
        std::uint32_t reference;
        std::uint32_t style;
    };

    using Cells = std::vector<Cell, LargeAllocator<Cell>>;
    // The last cell of all, in this collector or the last appended one (nullptr when none).
    const Cell *lastCell() const;
    // Gathers the appended collectors' cells into this one's (for sorting them all).
    void gatherLater();

    const ReadLimits &m_limits;
    std::vector<Pending, LargeAllocator<Pending>> m_pending;
    Cells m_cells;
    // Collectors appended, whose cells follow these; new cells go to the last of them.
    std::vector<CellCollector> m_later;
    bool m_ordered = true;
    bool m_textsValid = true;
    // Cells holding values that show as nothing: where they are and how many.
    UsedRange m_hiddenValues;
    std::uint64_t m_hiddenValueCount = 0;
};

template <typename TextOf>
bool CellCollector::resolve(TextOf &&textOf)
{
    for (const Pending &pending : m_pending) {
        Cell &cell = m_cells[pending.cell];
        switch (textOf(pending.reference, pending.style, cell.text)) {
        case Resolution::Text: break;
        case Resolution::HiddenValue:
            cell.text = Text();
            addHiddenValue(cell.row, cell.column);
            break;
        case Resolution::Refused: return false;
        }
    }
    m_pending.clear();
    m_pending.shrink_to_fit();
    return true;
}

}   // namespace veltrana

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace veltrana {

struct Rgb
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

namespace Colours {
inline constexpr Rgb Black { 0, 0, 0 };
inline constexpr Rgb White { 255, 255, 255 };
inline constexpr Rgb Red { 255, 0, 0 };
inline constexpr Rgb Blue { 0, 0, 255 };
inline constexpr Rgb Magenta { 255, 0, 255 };
inline constexpr Rgb Cyan { 0, 255, 255 };
inline constexpr Rgb DarkGreen { 0, 128, 0 };
}   // namespace Colours

enum class Alignment : std::uint8_t { Left = 1, Centre = 2, Right = 3 };

// What a cell shows besides its text: its own colours, alignment, read-only mark and check mark.
struct CellFormat
{
    std::optional<Rgb> text;
    std::optional<Rgb> back;
    Alignment alignment = Alignment::Left;
    bool readOnly = false;
    bool checked = false;
    bool isDefault() const
    {
        return !text && !back && alignment == Alignment::Left && !readOnly && !checked;
    }
};

struct FormatEntry
{
    int column;
    CellFormat format;
};

// The formats of one row's cells: only cells that have one, by ascending column. Rows of one
// table given the same formats share one list (a result column coloured over a million rows holds
// one), and a row that changes its formats gets a list of its own first.
//
// A list is shared only within one table, whose rows are used from one thread at a time, so its
// count of holders is a plain number: the rows of a large result change hands millions of times
// in a run, and a locked count would cost more than the rest of the work.
class FormatList
{
public:
    FormatList() = default;
    FormatList(const FormatList &other) noexcept : m_shared(other.m_shared) { retain(); }
    FormatList(FormatList &&other) noexcept : m_shared(other.m_shared) { other.m_shared = nullptr; }
    FormatList &operator=(const FormatList &other) noexcept
    {
        if (m_shared != other.m_shared) {
            FormatList copy(other);
            std::swap(m_shared, copy.m_shared);
        }
        return *this;
    }
    FormatList &operator=(FormatList &&other) noexcept
    {
        if (this != &other) {
            release();
            m_shared = other.m_shared;
            other.m_shared = nullptr;
        }
        return *this;
    }
    ~FormatList() { release(); }

    const std::vector<FormatEntry> &read() const { return m_shared ? m_shared->entries : none(); }
    // The entries to change, first made this row's own when other rows share them.
    std::vector<FormatEntry> &write();
    bool empty() const { return !m_shared || m_shared->entries.empty(); }
    void reset() { release(); }
    const void *identity() const { return m_shared; }
    // This row's part of the list's memory.
    std::size_t sharedBytes() const;

private:
    struct Shared
    {
        std::vector<FormatEntry> entries;
        std::size_t holders = 1;
    };
    static const std::vector<FormatEntry> &none();
    void retain() const
    {
        if (m_shared)
            ++m_shared->holders;
    }
    void release() noexcept
    {
        if (m_shared && --m_shared->holders == 0)
            delete m_shared;
        m_shared = nullptr;
    }

    Shared *m_shared = nullptr;
};

// Gives the rows of a copied table lists of their own that they share among themselves as the
// original rows did, without touching the original's lists.
class FormatListCopier
{
public:
    FormatList copy(const FormatList &original);

private:
    std::unordered_map<const void *, FormatList> m_copies;
};

}   // namespace veltrana

#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace veltrana {

// An immutable cell text held in one machine word.
//
// Texts of up to seven bytes live inside the word itself; longer ones share one heap block with a
// reference count, so copying a cell (a result row taken from a source table, a sorted row, a
// table copied into another bank) never copies its characters. Text is cheap to copy and to move
// and is safe to hand between threads.
class Text
{
public:
    static constexpr std::size_t InlineCapacity = 7;

    Text() noexcept = default;
    Text(std::string_view text)   // NOLINT: implicit, texts read like strings
    {
        if (text.size() > InlineCapacity) {
            m_bits = reinterpret_cast<std::uintptr_t>(makeBlock(text));
            return;
        }
        if (text.empty())
            return;
        std::uintptr_t bits = (static_cast<std::uintptr_t>(text.size()) << 1) | 1u;
        for (std::size_t at = 0; at < text.size(); ++at)
            bits |= static_cast<std::uintptr_t>(static_cast<unsigned char>(text[at]))
                    << (8 * (at + 1));
        m_bits = bits;
    }
    Text(const char *text) : Text(std::string_view(text)) { }
    Text(const std::string &text) : Text(std::string_view(text)) { }
    Text(const Text &other) noexcept : m_bits(other.m_bits) { retain(); }
    Text(Text &&other) noexcept : m_bits(other.m_bits) { other.m_bits = 0; }
    Text &operator=(const Text &other) noexcept
    {
        if (m_bits != other.m_bits) {
            Text copy(other);
            swap(copy);
        }
        return *this;
    }
    Text &operator=(Text &&other) noexcept
    {
        if (this != &other) {
            release();
            m_bits = other.m_bits;
            other.m_bits = 0;
        }
        return *this;
    }
    ~Text() { release(); }

    void swap(Text &other) noexcept { std::swap(m_bits, other.m_bits); }

    std::string_view view() const noexcept
    {
        if (m_bits == 0)
            return {};
        if (isInline())
            return { inlineChars(), (m_bits & 0xffu) >> 1 };
        const Block *block = reinterpret_cast<const Block *>(m_bits);
        return { block->chars(), block->size };
    }
    operator std::string_view() const noexcept { return view(); }   // NOLINT
    std::string str() const { return std::string(view()); }
    bool empty() const noexcept { return m_bits == 0; }
    std::size_t size() const noexcept { return view().size(); }

    // Equal texts give equal hashes. A short text is hashed from its handle, without reading it.
    std::uint64_t hash() const noexcept
    {
        if (isInline() || m_bits == 0)
            return mix(m_bits);
        return mix(std::hash<std::string_view> {}(view()));
    }

    // Bytes held outside the handle itself (0 for short texts); for memory accounting.
    std::size_t heapBytes() const noexcept;
    // The same, but 0 when another holder shares the bytes at this moment.
    std::size_t unsharedHeapBytes() const noexcept;

    friend bool operator==(const Text &a, const Text &b) noexcept
    {
        return a.m_bits == b.m_bits || a.view() == b.view();
    }
    friend bool operator==(const Text &a, std::string_view b) noexcept { return a.view() == b; }

private:
    struct Block
    {
        std::atomic<std::uint32_t> references;
        std::uint32_t size;
        const char *chars() const noexcept { return reinterpret_cast<const char *>(this + 1); }
        char *chars() noexcept { return reinterpret_cast<char *>(this + 1); }
    };
    static_assert(sizeof(Block) == 8);

    // Layout of an inline text: the lowest byte holds (size << 1) | 1, the seven bytes above it the
    // characters. Heap blocks are at least 8-byte aligned, so their address has a clear low bit.
    bool isInline() const noexcept { return (m_bits & 1u) != 0; }
    const char *inlineChars() const noexcept { return reinterpret_cast<const char *>(&m_bits) + 1; }

    void retain() const noexcept
    {
        if (m_bits != 0 && !isInline())
            reinterpret_cast<Block *>(m_bits)->references.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept
    {
        if (m_bits != 0 && !isInline()) {
            Block *block = reinterpret_cast<Block *>(m_bits);
            if (block->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
                freeBlock(block);
        }
    }
    static Block *makeBlock(std::string_view text);
    static void freeBlock(Block *block) noexcept;
    // Spreads every bit of the input over the whole result (the finaliser of MurmurHash3).
    static std::uint64_t mix(std::uint64_t value) noexcept
    {
        value ^= value >> 33;
        value *= 0xff51afd7ed558ccdull;
        value ^= value >> 33;
        value *= 0xc4ceb9fe1a85ec53ull;
        value ^= value >> 33;
        return value;
    }

    std::uintptr_t m_bits = 0;
};

static_assert(sizeof(Text) == sizeof(void *));

}   // namespace veltrana

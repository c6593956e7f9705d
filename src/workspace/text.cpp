/*
 * Allocates, measures and frees the shared blocks of texts too long for the handle. A block is one
 * allocation, an 8-byte header with the characters right behind it and no terminating zero, so a
 * 20-byte text takes 28 bytes.
 */
#include "workspace/text.h"

#include <bit>
#include <cstdlib>
#include <limits>
#include <new>

namespace veltrana {

static_assert(sizeof(std::uintptr_t) == 8, "inline texts assume 64-bit handles");
static_assert(std::endian::native == std::endian::little,
        "inline texts keep their first byte above the size byte");

Text::Block *Text::makeBlock(std::string_view text)
{
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("cell text too long");
    void *memory = std::malloc(sizeof(Block) + text.size());
    if (!memory)
        throw std::bad_alloc();
    Block *block = new (memory) Block;
    // The first reference belongs to the Text being built. No other thread can know the block yet,
    // so relaxed order is enough.
    block->references.store(1, std::memory_order_relaxed);
    block->size = static_cast<std::uint32_t>(text.size());
    std::memcpy(block->chars(), text.data(), text.size());
    return block;
}

std::size_t Text::heapBytes() const noexcept
{
    if (m_bits == 0 || isInline())
        return 0;
    return sizeof(Block) + reinterpret_cast<const Block *>(m_bits)->size;
}

std::size_t Text::unsharedHeapBytes() const noexcept
{
    if (m_bits == 0 || isInline())
        return 0;
    const Block *block = reinterpret_cast<const Block *>(m_bits);
    return block->references.load(std::memory_order_relaxed) == 1 ? heapBytes() : 0;
}

void Text::freeBlock(Block *block) noexcept
{
    // The block was placed in malloc memory, so it is destroyed by hand and freed rather than
    // deleted.
    block->~Block();
    std::free(block);
}

}   // namespace veltrana

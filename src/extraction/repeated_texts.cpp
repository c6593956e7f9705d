#include "extraction/repeated_texts.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace veltrana {

namespace {

// Positions per part, roughly: the table of a part then stays within the first-level cache.
constexpr std::size_t PartSize = 2048;

struct Hashed
{
    std::uint64_t hash;
    int position;
};

}   // namespace

std::vector<int> laterRepeats(std::span<const Text *const> texts)
{
    const std::size_t count = texts.size();
    std::vector<int> repeated;
    if (count < 2)
        return repeated;
    const int partBits = std::min(12, static_cast<int>(std::bit_width(count / PartSize)));
    const int shift = 64 - partBits;
    const auto partOf = [&](std::uint64_t hash) {
        return partBits == 0 ? std::size_t(0) : static_cast<std::size_t>(hash >> shift);
    };

    // Hashes in position order, then spread over the parts keeping that order within each part.
    std::vector<std::uint64_t> hashes(count);
    std::vector<std::size_t> starts((std::size_t(1) << partBits) + 1, 0);
    // The texts sit in rows of their own, all over memory: each is fetched well before its turn.
    constexpr std::size_t Ahead = 16;
    for (std::size_t position = 0; position < count; ++position) {
        if (position + Ahead < count)
            __builtin_prefetch(texts[position + Ahead]);
        hashes[position] = texts[position]->hash();
        ++starts[partOf(hashes[position]) + 1];
    }
    for (std::size_t part = 1; part < starts.size(); ++part)
        starts[part] += starts[part - 1];
    std::vector<Hashed> spread(count);
    {
        std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t position = 0; position < count; ++position)
            spread[next[partOf(hashes[position])]++]
                    = { hashes[position], static_cast<int>(position) };
    }
    hashes = {};

    // Each part on its own: an open-addressing table of indexes into the part.
    std::vector<std::uint32_t> slots;
    for (std::size_t part = 0; part + 1 < starts.size(); ++part) {
        const std::span<const Hashed> entries(
                spread.data() + starts[part], starts[part + 1] - starts[part]);
        if (entries.size() < 2)
            continue;
        const std::size_t capacity = std::bit_ceil(entries.size() * 2);
        const std::size_t mask = capacity - 1;
        slots.assign(capacity, 0);
        for (std::size_t index = 0; index < entries.size(); ++index) {
            const Hashed &entry = entries[index];
            std::size_t slot = entry.hash & mask;
            bool seen = false;
            for (; slots[slot] != 0; slot = (slot + 1) & mask) {
                const Hashed &other = entries[slots[slot] - 1];
                if (other.hash == entry.hash
                        && *texts[static_cast<std::size_t>(other.position)]
                                == *texts[static_cast<std::size_t>(entry.position)]) {
                    seen = true;
                    break;
                }
            }
            if (seen)
                repeated.push_back(entry.position);
            else
                slots[slot] = static_cast<std::uint32_t>(index + 1);
        }
    }
    std::sort(repeated.begin(), repeated.end());
    return repeated;
}

}   // namespace veltrana

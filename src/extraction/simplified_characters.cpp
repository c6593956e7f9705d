/*
 * Fills a direct table for the basic plane from a sorted pair list, while characters above the
 * plane are searched for in the list itself.
 */
#include "extraction/simplified_characters.h"

#include <algorithm>
#include <iterator>

namespace veltrana {

namespace {

struct CharacterPair
{
    std::uint32_t traditional;
    std::uint32_t simplified;
};

// Sorted by the traditional character; made from OpenCC's TSCharacters at build time.
constexpr CharacterPair Pairs[] = {
#include "simplified_table.inc"
};

}   // namespace

const SimplifiedCharacters &SimplifiedCharacters::table()
{
    static const SimplifiedCharacters made;
    return made;
}

SimplifiedCharacters::SimplifiedCharacters()
    : m_forms(std::make_unique<std::array<char32_t, PlaneSize>>())
{
    // Each slot starts as its own character, so formInPlane is right even where no bit is set.
    for (std::uint32_t at = 0; at < PlaneSize; ++at)
        (*m_forms)[at] = at;
    for (const CharacterPair &pair : Pairs) {
        // A pair above the plane would index past the array; beyondBasicPlane finds it in Pairs
        // instead.
        if (pair.traditional >= PlaneSize)
            continue;
        (*m_forms)[pair.traditional] = pair.simplified;
        m_changes[pair.traditional / 64] |= std::uint64_t(1) << (pair.traditional % 64);
    }
}

char32_t SimplifiedCharacters::beyondBasicPlane(char32_t character)
{
    const auto found = std::lower_bound(std::begin(Pairs), std::end(Pairs), character,
            [](const CharacterPair &pair, char32_t wanted) { return pair.traditional < wanted; });
    // The search stops at the first entry not below the character, which may be a different one,
    // hence the equality test.
    return found != std::end(Pairs) && found->traditional == character ? found->simplified
                                                                       : character;
}

}   // namespace veltrana

#include "extraction/simplified_characters.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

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

constexpr std::uint32_t PlaneSize = 0x10000;

// The basic plane, where nearly every character stands, as a direct table made once.
const std::array<char32_t, PlaneSize> &basicPlane()
{
    static const std::unique_ptr<std::array<char32_t, PlaneSize>> table = [] {
        auto made = std::make_unique<std::array<char32_t, PlaneSize>>();
        for (std::uint32_t at = 0; at < PlaneSize; ++at)
            (*made)[at] = at;
        for (const CharacterPair &pair : Pairs)
            if (pair.traditional < PlaneSize)
                (*made)[pair.traditional] = pair.simplified;
        return made;
    }();
    return *table;
}

}   // namespace

char32_t simplifiedCharacter(char32_t character)
{
    if (character < PlaneSize)
        return basicPlane()[character];
    const auto found = std::lower_bound(std::begin(Pairs), std::end(Pairs), character,
            [](const CharacterPair &pair, char32_t wanted) { return pair.traditional < wanted; });
    return found != std::end(Pairs) && found->traditional == character ? found->simplified
                                                                       : character;
}

}   // namespace veltrana

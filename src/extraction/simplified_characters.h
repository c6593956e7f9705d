#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace veltrana {

// OpenCC's traditional-to-simplified character table. Characters only: each maps one way,
// whatever stands beside it, and every character without an entry is its own form.
class SimplifiedCharacters
{
public:
    // The table, made on first use.
    static const SimplifiedCharacters &table();

    char32_t formOf(char32_t character) const
    {
        if (character >= PlaneSize)
            return beyondBasicPlane(character);
        return (m_changes[character / 64] >> (character % 64)) & 1 ? (*m_forms)[character]
                                                                   : character;
    }

    // For a character of the basic plane: whether it has a form of its own, and its form
    // (itself when it has none), without a branch on the answer.
    bool changesInPlane(char32_t character) const
    {
        return ((m_changes[character / 64] >> (character % 64)) & 1) != 0;
    }
    char32_t formInPlane(char32_t character) const { return (*m_forms)[character]; }

private:
    static constexpr std::uint32_t PlaneSize = 0x10000;
    SimplifiedCharacters();
    static char32_t beyondBasicPlane(char32_t character);

    // The basic plane, where nearly every character stands, as a direct table, with a bit per
    // character that has a form of its own: the bits stay in the cache while keys are walked.
    std::unique_ptr<std::array<char32_t, PlaneSize>> m_forms;
    std::array<std::uint64_t, PlaneSize / 64> m_changes {};
};

inline char32_t simplifiedCharacter(char32_t character)
{
    return SimplifiedCharacters::table().formOf(character);
}

}   // namespace veltrana

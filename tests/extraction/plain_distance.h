#pragma once

// The similarity of keys by its definition, written plainly for the tests, apart from the
// program's own decoding and distance.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace veltrana::testing {

// The definition, written plainly: code points by the length their first byte announces (a byte
// that starts no well-formed character is one unit of its own), the full table of distances, and
// every row tried in turn.
inline std::vector<std::uint32_t> plainUnits(std::string_view text)
{
    std::vector<std::uint32_t> units;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const int length = lead < 0x80 ? 1
                : lead >= 0xF8         ? 0
                : lead >= 0xF0         ? 4
                : lead >= 0xE0         ? 3
                : lead >= 0xC0         ? 2
                                       : 0;
        std::uint32_t value = length == 1 ? lead
                : length == 2             ? lead & 0x1Fu
                : length == 3             ? lead & 0x0Fu
                                          : lead & 0x07u;
        bool wellFormed = length > 0 && at + static_cast<std::size_t>(length) <= text.size();
        for (int follow = 1; wellFormed && follow < length; ++follow) {
            const auto byte
                    = static_cast<unsigned char>(text[at + static_cast<std::size_t>(follow)]);
            wellFormed = (byte & 0xC0) == 0x80;
            value = (value << 6) | (byte & 0x3Fu);
        }
        const std::uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        wellFormed = wellFormed && value >= smallest[length] && value <= 0x10FFFF
                && !(value >= 0xD800 && value <= 0xDFFF);
        if (wellFormed) {
            units.push_back(value);
            at += static_cast<std::size_t>(length);
        } else {
            units.push_back(0x200000u + lead);   // any value no character has
            ++at;
        }
    }
    return units;
}

inline int plainDistance(std::string_view left, std::string_view right)
{
    const auto a = plainUnits(left);
    const auto b = plainUnits(right);
    std::vector<int> previous(b.size() + 1);
    std::vector<int> current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j)
            current[j] = std::min({ previous[j] + 1, current[j - 1] + 1,
                    previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1) });
        std::swap(previous, current);
    }
    return previous[b.size()];
}

}   // namespace veltrana::testing

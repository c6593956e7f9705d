#pragma once

// The tables of the extraction benchmark, generated the same way here and in
// peers/extraction_pandas.py: a 64-bit linear congruential sequence gives the Chinese texts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana::bench {

inline constexpr int SourceColumns = 10;
inline constexpr int EqualityValues = 100'000;
inline constexpr int ContainmentValues = 1'000;
inline constexpr int AddressLength = 8;

class Sequence
{
public:
    explicit Sequence(std::uint64_t seed) : m_state(seed) { }
    std::uint32_t next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(m_state >> 33);
    }

private:
    std::uint64_t m_state;
};

// A prefix followed by a decimal number ("K" and 17 give "K17").
inline std::string tagged(std::string_view prefix, long long number)
{
    std::string out(prefix);
    out += std::to_string(number);
    return out;
}

// One character of the CJK block U+4E00..U+5DFF in UTF-8.
inline void appendChinese(std::string &out, std::uint32_t random)
{
    const std::uint32_t code = 0x4E00 + random % 0x1000;
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
}

struct SourceData
{
    std::vector<std::string> keys;        // 编号: K + a permutation of the row numbers
    std::vector<std::string> addresses;   // 地址: eight Chinese characters
};

inline SourceData makeSource(int rows)
{
    SourceData data;
    data.keys.reserve(static_cast<std::size_t>(rows));
    data.addresses.reserve(static_cast<std::size_t>(rows));
    Sequence sequence(42);
    for (int row = 0; row < rows; ++row) {
        data.keys.push_back(tagged("K", (static_cast<long long>(row) * 7919) % rows));
        std::string address;
        for (int i = 0; i < AddressLength; ++i)
            appendChinese(address, sequence.next());
        data.addresses.push_back(std::move(address));
    }
    return data;
}

// Keys of which about one in ten is not in the source.
inline std::vector<std::string> makeEqualityValues(int sourceRows)
{
    std::vector<std::string> values;
    const long long range = sourceRows + sourceRows / 10;
    for (int i = 0; i < EqualityValues; ++i)
        values.push_back(tagged("K", (static_cast<long long>(i) * 104729) % range));
    return values;
}

// Three-character pieces of the addresses of spread-out rows.
inline std::vector<std::string> makeContainmentValues(const SourceData &source)
{
    std::vector<std::string> values;
    const auto rows = static_cast<long long>(source.addresses.size());
    for (int i = 0; i < ContainmentValues; ++i) {
        const std::string &address = source.addresses[static_cast<std::size_t>((i * 197LL) % rows)];
        const std::size_t offset = static_cast<std::size_t>(i % (AddressLength - 2)) * 3;
        values.push_back(address.substr(offset, 9));
    }
    return values;
}

}   // namespace veltrana::bench

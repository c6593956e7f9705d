#pragma once

#include "extraction/comparison_form.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// The key cells of one column of a table, row by row, stripped of spaces and in the form the
// switches compare them in. With no switch that makes forms, a cell without spaces is viewed in
// place (the table must not change while the keys are in use); the other keys, and with such a
// switch every key, are made once into storage of their own.
class KeyColumn
{
public:
    KeyColumn() = default;
    KeyColumn(const class Table &table, int column, const ComparisonOptions &options = {},
            KeyUse use = KeyUse::Whole);

    int rowCount() const { return static_cast<int>(m_keys.size()); }
    std::string_view key(int row) const { return m_keys[static_cast<std::size_t>(row)]; }
    const std::vector<std::string_view> &keys() const { return m_keys; }

private:
    std::vector<std::string_view> m_keys;
    static constexpr std::size_t BlockSize = std::size_t(1) << 20;
    // The keys made for each part of the rows, in blocks of at least BlockSize bytes.
    std::vector<std::vector<std::unique_ptr<char[]>>> m_storage;
};

// Distinct keys with the rows that hold them, in row order: a hash index built once per table.
class KeyIndex
{
public:
    KeyIndex() = default;
    explicit KeyIndex(std::span<const std::string_view> keys);

    // The rows whose key equals the text, ascending; empty when none.
    std::span<const int> rows(std::string_view key) const;
    int firstRow(std::string_view key) const
    {
        const auto found = rows(key);
        return found.empty() ? -1 : found.front();
    }
    // The distinct keys in the order they first occur, each with its rows.
    int groupCount() const { return static_cast<int>(m_distinct.size()); }
    std::string_view groupKey(int id) const { return m_distinct[static_cast<std::size_t>(id)]; }
    std::span<const int> group(int id) const;

private:
    int findId(std::string_view key, std::size_t hash) const;

    std::vector<std::uint64_t> m_slots;         // (hash high bits << 32) | (id + 1); 0 = free
    std::vector<std::string_view> m_distinct;   // id → key
    std::vector<int> m_offsets;                 // id → first position in m_rows, plus an end
    std::vector<int> m_rows;
    std::size_t m_mask = 0;
};

// Several texts as one key, for lookups on two key columns at once. The parts are stored
// length-prefixed so that different splits never give the same key.
class CompositeKeys
{
public:
    CompositeKeys(
            std::span<const std::string_view> first, std::span<const std::string_view> second);
    static std::string compose(std::string_view first, std::string_view second);
    const std::vector<std::string_view> &keys() const { return m_keys; }

private:
    std::string m_storage;
    std::vector<std::string_view> m_keys;
};

}   // namespace veltrana

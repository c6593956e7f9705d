/*
 * Prepares key cells for fast exact lookups. KeyColumn gives views of a column's keys, stripped
 * and in comparison form; KeyIndex hashes such views once and groups the row numbers by distinct
 * key; CompositeKeys joins two lists of keys into one list that can be indexed the same way.
 * KeyIndex copies no characters, so whatever owns the text behind its keys must outlive it.
 */
#include "extraction/key_index.h"

#include "extraction/result_procedures.h"
#include "extraction/row_scan.h"
#include "workspace/table.h"
#include "workspace/text_rules.h"

#include <bit>
#include <cstring>
#include <functional>

namespace veltrana {

KeyColumn::KeyColumn(const Table &table, int column, const ComparisonOptions &options, KeyUse use)
{
    const int rows = table.rowCount();
    // Sized before the parts start, so that each part writes only to its own rows and its own
    // entry of m_storage and needs no lock.
    m_keys.resize(static_cast<std::size_t>(rows));
    const int parts = partsFor(0, rows);
    m_storage.resize(static_cast<std::size_t>(parts));
    // When switches make forms, every key goes into the blocks, the keys left as they are too: a
    // search walks the keys in row order, and one run of blocks reads much faster than keys
    // that alternate between the blocks and the table's cells (twice as fast for containment).
    const bool copyAll = formsDiffer(options, use);
    inParts(0, rows, parts, [&](int part, int from, int to) {
        // Each part writes the keys it makes into blocks of its own; a block never grows, so a
        // key is viewed as soon as it is written, and a new block starts when one is full.
        std::vector<std::unique_ptr<char[]>> &blocks = m_storage[static_cast<std::size_t>(part)];
        char *free = nullptr;
        std::size_t left = 0;
        const auto keep = [&](std::string_view text) {
            // An empty key needs no storage, and returning here keeps memcpy away from the null
            // pointer of a part that has no block yet.
            if (text.empty())
                return std::string_view();
            if (text.size() > left) {
                // A key longer than BlockSize gets a block of exactly its own size. What was left
                // of the previous block stays unused: with 10 bytes left, a key of 12 bytes starts
                // a new block.
                const std::size_t size = std::max(BlockSize, text.size());
                blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
                free = blocks.back().get();
                left = size;
            }
            std::memcpy(free, text.data(), text.size());
            const std::string_view kept(free, text.size());
            free += text.size();
            left -= text.size();
            return kept;
        };
        // Both buffers are reused from row to row, so a view into them lasts only until the next
        // row; own marks the texts that must be copied before then.
        std::string stripped;
        std::string form;
        for (int row = from; row < to; ++row) {
            std::string_view text = table.cellText(row, column);
            bool own = false;
            if (holdsSpaces(text)) {
                stripped = stripSpaces(text);
                text = stripped;
                own = true;
            }
            // The form is made from the text already stripped, so the order of these two steps
            // matters.
            if (comparisonForm(text, options, use, form)) {
                text = form;
                own = true;
            }
            m_keys[static_cast<std::size_t>(row)] = own || copyAll ? keep(text) : text;
        }
    });
}

namespace {

std::size_t hashOf(std::string_view key)
{
    return std::hash<std::string_view> {}(key);
}

}   // namespace

KeyIndex::KeyIndex(std::span<const std::string_view> keys)
{
    // At least twice as many slots as keys, rounded up to a power of two so that a mask can
    // replace the remainder: 100 keys give 256 slots and the mask 255. At least half the slots
    // stay free, and the probing loops here and in findId rely on meeting a free one to end.
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, keys.size() * 2));
    m_slots.assign(capacity, 0);
    m_mask = capacity - 1;
    std::vector<int> idOfRow(keys.size());
    std::vector<int> counts;
    for (std::size_t row = 0; row < keys.size(); ++row) {
        const std::string_view key = keys[row];
        const std::size_t hash = hashOf(key);
        // The low bits of the hash choose the slot and the high 32 bits are kept in it, so most
        // other keys are passed over without comparing text. Equal tags prove nothing yet; the
        // text decides.
        const std::uint64_t tag = static_cast<std::uint64_t>(hash >> 32) << 32;
        std::size_t slot = hash & m_mask;
        int id = -1;
        while (m_slots[slot] != 0) {
            const std::uint64_t entry = m_slots[slot];
            if ((entry & 0xffffffff00000000ull) == tag) {
                const int candidate = static_cast<int>(entry & 0xffffffffu) - 1;
                if (m_distinct[static_cast<std::size_t>(candidate)] == key) {
                    id = candidate;
                    break;
                }
            }
            slot = (slot + 1) & m_mask;
        }
        if (id < 0) {
            id = static_cast<int>(m_distinct.size());
            m_distinct.push_back(key);
            counts.push_back(0);
            // The probe ended on this free slot. Storing id + 1 keeps the first key, whose id is
            // 0, from looking like a free slot when its tag is 0 as well.
            m_slots[slot] = tag | static_cast<std::uint64_t>(id + 1);
        }
        idOfRow[row] = id;
        ++counts[static_cast<std::size_t>(id)];
    }
    // The rows are laid out group after group by counting. Keys A, B, A have the counts 2 and 1,
    // the offsets 0, 2, 3 and the rows 0, 2, 1, so group 0 is rows 0 and 2.
    m_offsets.assign(m_distinct.size() + 1, 0);
    for (std::size_t id = 0; id < m_distinct.size(); ++id)
        m_offsets[id + 1] = m_offsets[id] + counts[id];
    m_rows.resize(keys.size());
    // The next position to write in each group; walking the rows in order leaves every group
    // ascending.
    std::vector<int> fill(m_offsets.begin(), m_offsets.end() - 1);
    for (std::size_t row = 0; row < keys.size(); ++row)
        m_rows[static_cast<std::size_t>(fill[static_cast<std::size_t>(idOfRow[row])]++)]
                = static_cast<int>(row);
}

// Must probe with the same tag, start and step as the constructor, or keys that are present would
// be missed.
int KeyIndex::findId(std::string_view key, std::size_t hash) const
{
    // A default-constructed index has no slots at all, so even the first probe would read out of
    // range.
    if (m_slots.empty())
        return -1;
    const std::uint64_t tag = static_cast<std::uint64_t>(hash >> 32) << 32;
    for (std::size_t slot = hash & m_mask; m_slots[slot] != 0; slot = (slot + 1) & m_mask) {
        const std::uint64_t entry = m_slots[slot];
        if ((entry & 0xffffffff00000000ull) != tag)
            continue;
        const int candidate = static_cast<int>(entry & 0xffffffffu) - 1;
        if (m_distinct[static_cast<std::size_t>(candidate)] == key)
            return candidate;
    }
    return -1;
}

// Keys are compared byte for byte, so the text must be in the same form as the indexed keys. The
// span views m_rows and lasts no longer than the index.
std::span<const int> KeyIndex::rows(std::string_view key) const
{
    const int id = findId(key, hashOf(key));
    if (id < 0)
        return {};
    return group(id);
}

// The id must be from 0 to groupCount() - 1; the extra end entry of m_offsets closes the last
// group.
std::span<const int> KeyIndex::group(int id) const
{
    const auto begin = static_cast<std::size_t>(m_offsets[static_cast<std::size_t>(id)]);
    const auto end = static_cast<std::size_t>(m_offsets[static_cast<std::size_t>(id) + 1]);
    return std::span<const int>(m_rows).subspan(begin, end - begin);
}

std::string CompositeKeys::compose(std::string_view first, std::string_view second)
{
    std::string key;
    key.reserve(sizeof(std::uint32_t) + first.size() + second.size());
    // The prefix tells "ab" + "c" from "a" + "bc": the joined letters are the same, but the
    // lengths stored are 2 and 1.
    const auto length = static_cast<std::uint32_t>(first.size());
    key.append(reinterpret_cast<const char *>(&length), sizeof(length));
    key.append(first);
    key.append(second);
    return key;
}

CompositeKeys::CompositeKeys(
        std::span<const std::string_view> first, std::span<const std::string_view> second)
{
    // Rows beyond the end of the shorter list get no key.
    const std::size_t count = std::min(first.size(), second.size());
    std::size_t total = 0;
    for (std::size_t row = 0; row < count; ++row)
        total += sizeof(std::uint32_t) + first[row].size() + second[row].size();
    m_storage.reserve(total);
    // Only offsets are noted while m_storage grows; the views are made once it is complete, when
    // nothing can move its characters any more.
    std::vector<std::size_t> starts(count);
    for (std::size_t row = 0; row < count; ++row) {
        starts[row] = m_storage.size();
        m_storage += compose(first[row], second[row]);
    }
    m_keys.resize(count);
    for (std::size_t row = 0; row < count; ++row) {
        const std::size_t end = row + 1 < count ? starts[row + 1] : m_storage.size();
        m_keys[row] = std::string_view(m_storage).substr(starts[row], end - starts[row]);
    }
}

}   // namespace veltrana

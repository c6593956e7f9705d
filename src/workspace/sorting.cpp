/*
 * Reorders a result table by the column whose header was double-clicked. The new order is first
 * worked out as a list of row numbers while the table is only read, then applied in one
 * permuteRows call. Text columns are compared by their GB18030 bytes and the last column by
 * number; both ways make one small record per row below the fixed rows and share one stable sort,
 * so rows with equal keys keep their present order in either direction.
 */
#include "workspace/sorting.h"

#include "workspace/long_command.h"
#include "workspace/parallel_rows.h"
#include "workspace/text_rules.h"
#include "workspace/while_breathing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace veltrana {

void resultHeaderDoubleClicked(Workspace &workspace, UiPort &ui, int slotIndex, int column)
{
    if (slotIndex < 0 || slotIndex >= SlotsPerBank || refuseWhileBusy(workspace, ui))
        return;
    Table &table = workspace.resultTable(slotIndex);
    // The event only arises on fixed cells.
    if (table.fixedRowCount() == 0 || column < 0 || column >= table.columnCount())
        return;
    // The last column is compared by value, the others as text, where "10" comes before "9".
    const bool numeric = column == table.columnCount() - 1;
    bool descending = true;
    // A first double click sorts descending and the next one on the same column turns the order
    // round. The memory is one column number for the whole workspace, so the same column in
    // another result table turns it round too.
    if (column == workspace.lastSortColumn)
        descending = !workspace.lastSortDescending;
    workspace.lastSortColumn = column;
    workspace.lastSortDescending = descending;
    const SortDirection direction
            = descending ? SortDirection::Descending : SortDirection::Ascending;
    // partsFor gives a second part only from 65536 rows on, so a shorter table is sorted in one
    // part on the calling thread.
    constexpr int LongTable = 65536;
    if (table.rowCount() < LongTable) {
        sortResultTable(table, column, direction, numeric);
        return;
    }
    // A long table's new order is found on other threads while the window breathes; the tables
    // are held meanwhile, as during a run.
    std::vector<int> order;
    {
        // Held while the order is being found, because row numbers computed from the table would
        // no longer fit it if a command changed its rows meanwhile. The flag falls at the end of
        // this block, before the rows move.
        const FlagScope holding(workspace, &Workspace::busy);
        order = whileBreathing(
                ui, { std::string(SortProgressText), 0, 0 }, [&table, column, direction, numeric] {
                    return sortedRowOrder(table, column, direction, numeric);
                });
    }
    // An empty order means there is nothing to sort, and the table stays as it is.
    if (!order.empty())
        table.permuteRows(order);
}

namespace {

// Sorts the records stably on every core: the parts are sorted at the same time, then merged
// in pairs, round after round. A merge takes from the left run on ties, so the order is the one
// std::stable_sort gives.
template <typename Record, typename Less>
void sortStably(std::vector<Record> &records, const Less &less)
{
    const int count = static_cast<int>(records.size());
    const int parts = partsFor(0, count);
    if (parts == 1) {
        std::stable_sort(records.begin(), records.end(), less);
        return;
    }
    // Part p covers the records from bounds[p] up to bounds[p + 1]. 100000 records in three parts
    // give 0, 33333, 66666, 100000; the product is taken in long long because it can exceed an
    // int.
    std::vector<int> bounds;
    for (int part = 0; part <= parts; ++part)
        bounds.push_back(static_cast<int>(static_cast<long long>(count) * part / parts));
    // The range handed out here is the part numbers, not the records, so each call gets one part
    // to sort.
    inParts(0, parts, parts, [&](int, int from, int to) {
        for (int part = from; part < to; ++part)
            std::stable_sort(records.begin() + bounds[static_cast<std::size_t>(part)],
                    records.begin() + bounds[static_cast<std::size_t>(part) + 1], less);
    });
    std::vector<Record> merged(records.size());
    // Before each round every run between two neighbouring bounds is sorted; one run is left when
    // only 0 and count remain.
    while (bounds.size() > 2) {
        const int pairs = static_cast<int>(bounds.size() - 1) / 2;
        std::vector<int> next;
        // Keeps the start of every pair, and of a run without a partner: 0, 33333, 66666, 100000
        // becomes 0, 66666, 100000.
        for (std::size_t at = 0; at + 1 < bounds.size(); at += 2)
            next.push_back(bounds[at]);
        next.push_back(count);
        // An odd run counts as one more pair in the range but gets no thread of its own. With five
        // runs, two threads share three pairs.
        inParts(0, pairs + static_cast<int>((bounds.size() - 1) % 2), pairs,
                [&](int, int from, int to) {
                    for (int pair = from; pair < to; ++pair) {
                        const auto at = static_cast<std::size_t>(pair) * 2;
                        const auto begin = records.begin();
                        // A run without a partner must still be copied, since the swap below makes
                        // merged the records of the next round.
                        if (at + 2 < bounds.size())
                            std::merge(begin + bounds[at], begin + bounds[at + 1],
                                    begin + bounds[at + 1], begin + bounds[at + 2],
                                    merged.begin() + bounds[at], less);
                        else
                            std::copy(begin + bounds[at], begin + bounds[at + 1],
                                    merged.begin() + bounds[at]);
                    }
                });
        records.swap(merged);
        bounds = std::move(next);
    }
}

// The sort key of a text cell: its GB18030 bytes, of which the records carry the sixteen after
// the bytes every key of the column starts with, so that most comparisons read no further.
struct TextRecord
{
    std::uint64_t head;
    std::uint64_t next;
    std::uint32_t length;
    // Counted from the first row below the fixed ones, so it also indexes begins.
    int row;
};

// Puts the first byte in the highest place, so comparing two words as integers orders them as
// comparing their bytes would. Missing bytes count as zero: "ab" gives 0x6162000000000000, below
// "abc" with 0x6162630000000000.
std::uint64_t bigEndianWord(const char *bytes, std::size_t available)
{
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8; ++i)
        word = (word << 8) | (i < available ? static_cast<unsigned char>(bytes[i]) : 0u);
    return word;
}

std::vector<int> textOrder(const Table &table, int column, bool descending)
{
    const int first = table.fixedRowCount();
    const int count = table.rowCount() - first;
    const int parts = partsFor(0, count);
    // Each part converts its rows into an arena of its own; a row's key is found through begins.
    std::vector<std::string> arenas(static_cast<std::size_t>(parts));
    std::vector<std::size_t> offsets(static_cast<std::size_t>(count) + 1);
    std::vector<const char *> begins(static_cast<std::size_t>(count));
    std::vector<std::uint32_t> lengths(static_cast<std::size_t>(count));
    inParts(0, count, parts, [&](int part, int from, int to) {
        std::string &arena = arenas[static_cast<std::size_t>(part)];
        for (int index = from; index < to; ++index) {
            const std::size_t start = arena.size();
            appendGb18030(arena, table.cellText(first + index, column));
            offsets[static_cast<std::size_t>(index)] = start;
            lengths[static_cast<std::size_t>(index)] = static_cast<std::uint32_t>(
                    std::min<std::size_t>(arena.size() - start, UINT32_MAX));
        }
        // Pointers are taken only after the part's last append, because a growing arena may move
        // its bytes; until then a key is known by its offset.
        for (int index = from; index < to; ++index)
            begins[static_cast<std::size_t>(index)]
                    = arena.data() + offsets[static_cast<std::size_t>(index)];
    });
    // The bytes every key starts with decide nothing.
    std::size_t common = count > 0 ? lengths[0] : 0;
    // Measures each key against the first one, so common can only shrink. "2024-01", "2024-02" and
    // "2023" bring it from 7 to 6 and then to 3.
    for (int index = 1; index < count && common > 0; ++index) {
        const auto at = static_cast<std::size_t>(index);
        const std::size_t limit = std::min<std::size_t>(common, lengths[at]);
        std::size_t same = 0;
        while (same < limit && begins[at][same] == begins[0][same])
            ++same;
        common = same;
    }
    std::vector<TextRecord> records(static_cast<std::size_t>(count));
    inParts(0, count, parts, [&](int, int from, int to) {
        for (int index = from; index < to; ++index) {
            const auto at = static_cast<std::size_t>(index);
            // Cannot wrap below zero, as common is at most the length of every key.
            const std::size_t rest = lengths[at] - common;
            const char *bytes = begins[at] + common;
            records[at] = { bigEndianWord(bytes, rest),
                rest > 8 ? bigEndianWord(bytes + 8, rest - 8) : 0, lengths[at], index };
        }
    });
    // The number of leading bytes settled once head and next are equal.
    const std::size_t known = common + 16;
    const auto less = [&](const TextRecord &a, const TextRecord &b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        // If either key ends within the known bytes, equal words leave only the length to decide.
        if (a.length > known && b.length > known) {
            const std::size_t shorter = std::min(a.length, b.length) - known;
            const int order = std::memcmp(begins[static_cast<std::size_t>(a.row)] + known,
                    begins[static_cast<std::size_t>(b.row)] + known, shorter);
            if (order != 0)
                return order < 0;
        }
        // The keys agree as far as the shorter one goes, so the shorter sorts first.
        return a.length < b.length;
    };
    // Descending swaps the arguments instead of reversing the result, which would also reverse
    // rows with equal keys.
    if (descending)
        sortStably(records, [&](const TextRecord &a, const TextRecord &b) { return less(b, a); });
    else
        sortStably(records, less);
    // Turns record positions into table rows: with one fixed row and the keys b, c, a, ascending
    // order gives 3, 1, 2.
    std::vector<int> order(records.size());
    for (std::size_t at = 0; at < records.size(); ++at)
        order[at] = first + records[at].row;
    return order;
}

struct NumberRecord
{
    double key;
    // Already a table row, unlike the row of a TextRecord.
    int row;
};

std::vector<int> numberOrder(const Table &table, int column, bool descending)
{
    const int first = table.fixedRowCount();
    const int count = table.rowCount() - first;
    std::vector<NumberRecord> records(static_cast<std::size_t>(count));
    // Each part writes only the records of its own rows, so the threads need no lock.
    inParts(0, count, partsFor(0, count), [&](int, int from, int to) {
        for (int index = from; index < to; ++index)
            records[static_cast<std::size_t>(index)]
                    = { leadingNumberOfText(table.cellText(first + index, column)), first + index };
    });
    if (descending)
        sortStably(records,
                [](const NumberRecord &a, const NumberRecord &b) { return a.key > b.key; });
    else
        sortStably(records,
                [](const NumberRecord &a, const NumberRecord &b) { return a.key < b.key; });
    std::vector<int> order(records.size());
    for (std::size_t at = 0; at < records.size(); ++at)
        order[at] = records[at].row;
    return order;
}

}   // namespace

std::vector<int> sortedRowOrder(
        const Table &table, int column, SortDirection direction, bool numeric)
{
    // Fixed rows never appear in the order. With no rows below them, or a column outside the
    // table, the result is empty, which callers take as leaving the table alone.
    const int first = table.fixedRowCount();
    const int count = table.rowCount() - first;
    if (count <= 0 || table.columnCount() <= 0 || column < 0 || column >= table.columnCount())
        return {};
    // Each row's key is made once.
    const bool descending = direction == SortDirection::Descending;
    return numeric ? numberOrder(table, column, descending) : textOrder(table, column, descending);
}

void sortResultTable(Table &table, int column, SortDirection direction, bool numeric)
{
    // The rows move in one pass, formats and heights with them.
    const std::vector<int> order = sortedRowOrder(table, column, direction, numeric);
    if (!order.empty())
        table.permuteRows(order);
}

}   // namespace veltrana

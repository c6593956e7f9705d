/*
 * Finds the differences between two versions of a table, pairing rows by key and columns by
 * header. diffTables locates the key headers, pairs the columns, builds the compared keys of both
 * sides, matches rows through an index of the old keys, and then compares the paired cells in
 * parallel. A missing header or a stop ends it early with the matching DiffEnd, so callers must
 * look at that value before using the lists. The stop flag is shared by all the stages.
 */
#include "reconcile/table_diff.h"

#include "extraction/comparison_form.h"
#include "extraction/key_index.h"
#include "workspace/parallel_rows.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <unordered_map>

namespace veltrana {

std::string_view columnHeader(const Table &table, int headerRow, int column)
{
    return trimWhiteSpace(table.cellText(headerRow, column));
}

bool sameCellText(
        std::string_view oldText, std::string_view newText, const ComparisonOptions &options)
{
    // The tests run from cheap to costly: raw texts, trimmed texts, then the compared forms. The
    // forms are built only when the switches can make them differ from the text.
    if (oldText == newText)
        return true;
    const std::string_view oldTrimmed = trimWhiteSpace(oldText);
    const std::string_view newTrimmed = trimWhiteSpace(newText);
    if (oldTrimmed == newTrimmed)
        return true;
    if (!formsDiffer(options, KeyUse::Whole))
        return false;
    return comparisonFormOf(oldTrimmed, options, KeyUse::Whole)
            == comparisonFormOf(newTrimmed, options, KeyUse::Whole);
}

namespace {

// How often the window gets a turn, in rows.
constexpr int RowsPerTick = 4096;

// The key of every row of one version in its compared form; empty for the header rows above the
// data and for rows that take no part.
class SideKeys
{
public:
    // m_keys holds views that do not own their text, so the key columns and the composite are kept
    // as members beside it. Rows above firstRow keep the empty view from assign and are not
    // counted as blank.
    SideKeys(const Table &table, const KeyLocation &key1, const KeyLocation &key2, int firstRow,
            const ComparisonOptions &options, bool indexed)
        : m_first(table, key1.keyColumn, options)
    {
        const int rows = table.rowCount();
        m_keys.assign(static_cast<std::size_t>(rows), std::string_view());
        if (key2.found()) {
            m_second.emplace(table, key2.keyColumn, options);
            m_composite.emplace(m_first.keys(), m_second->keys());
        }
        for (int row = firstRow; row < rows; ++row) {
            // With two keys a row is blank only when both are empty; a row with one key filled
            // still takes part.
            const bool blank
                    = m_first.key(row).empty() && (!m_second || m_second->key(row).empty());
            if (blank) {
                ++m_blank;
                continue;
            }
            m_keys[static_cast<std::size_t>(row)] = m_composite
                    ? m_composite->keys()[static_cast<std::size_t>(row)]
                    : m_first.key(row);
        }
        if (indexed)
            m_index = KeyIndex(m_keys);
    }

    const std::vector<std::string_view> &keys() const { return m_keys; }
    std::string_view key(int row) const { return m_keys[static_cast<std::size_t>(row)]; }
    const KeyIndex &index() const { return m_index; }   // built only when asked for
    long long blankRows() const { return m_blank; }

private:
    KeyColumn m_first;
    std::optional<KeyColumn> m_second;
    std::optional<CompositeKeys> m_composite;
    std::vector<std::string_view> m_keys;
    KeyIndex m_index;
    long long m_blank = 0;
};

bool isKeyColumn(int column, const KeyLocation &key1, const KeyLocation &key2)
{
    // With a single key, key2 is not found, and its column number must not exclude a data column.
    return column == key1.keyColumn || (key2.found() && column == key2.keyColumn);
}

// The columns of one version that take part, with their headers.
std::vector<std::pair<int, std::string_view>> dataColumns(const Table &table, int headerRow,
        const KeyLocation &key1, const KeyLocation &key2, bool rowTags)
{
    std::vector<std::pair<int, std::string_view>> columns;
    for (int column = rowTags ? 1 : 0; column < table.columnCount(); ++column) {
        const std::string_view header = columnHeader(table, headerRow, column);
        if (!header.empty() && !isKeyColumn(column, key1, key2))
            columns.emplace_back(column, header);
    }
    return columns;
}

// Pairs columns by header; the k-th column of a repeated header pairs with the k-th of the other.
void pairColumns(const DiffSide &oldSide, const DiffSide &newSide, TableDiff &diff)
{
    const auto oldColumns = dataColumns(
            *oldSide.table, diff.oldHeaderRow, diff.oldKey1, diff.oldKey2, oldSide.rowTags);
    const auto newColumns = dataColumns(
            *newSide.table, diff.newHeaderRow, diff.newKey1, diff.newKey2, newSide.rowTags);
    std::unordered_map<std::string_view, std::vector<int>> oldByHeader;
    for (const auto &[column, header] : oldColumns)
        oldByHeader[header].push_back(column);
    // Counts how often each header has been met among the new columns. Say the old table has 金额 in
    // columns 2 and 4 and the new one in 1, 3 and 5: the pairs are (2, 1) and (4, 3), and new
    // column 5 finds no third old one and counts as added.
    std::unordered_map<std::string_view, std::size_t> taken;
    std::vector<bool> oldPaired(static_cast<std::size_t>(oldSide.table->columnCount()), false);
    for (const auto &[column, header] : newColumns) {
        const std::size_t occurrence = taken[header]++;
        const auto found = oldByHeader.find(header);
        if (found != oldByHeader.end() && occurrence < found->second.size()) {
            const int oldColumn = found->second[occurrence];
            diff.pairedColumns.emplace_back(oldColumn, column);
            oldPaired[static_cast<std::size_t>(oldColumn)] = true;
        } else {
            diff.addedColumns.push_back(column);
        }
    }
    for (const auto &[column, header] : oldColumns)
        if (!oldPaired[static_cast<std::size_t>(column)])
            diff.removedColumns.push_back(column);
}

}   // namespace

TableDiff diffTables(const DiffSide &oldSide, const DiffSide &newSide, const DiffKeys &keys,
        const ComparisonOptions &options, const std::function<bool()> &keepGoing)
{
    TableDiff diff;
    const Table &oldTable = *oldSide.table;
    const Table &newTable = *newSide.table;
    // Leaves key2 at its default when only one key is asked for, which SideKeys and isKeyColumn
    // read as not found.
    const auto locate = [&](const Table &table, KeyLocation &key1, KeyLocation &key2) {
        key1 = findKeyColumn(table, keys.key1);
        if (keys.twoKeys())
            key2 = findKeyColumn(table, keys.key2);
        return key1.found() && (!keys.twoKeys() || key2.found());
    };
    if (!locate(oldTable, diff.oldKey1, diff.oldKey2)) {
        diff.end = DiffEnd::OldHeaderMissing;
        return diff;
    }
    if (!locate(newTable, diff.newKey1, diff.newKey2)) {
        diff.end = DiffEnd::NewHeaderMissing;
        return diff;
    }
    // Column headers come from the row of the first key, even when the second key's header sits
    // elsewhere. With key headers in rows 0 and 1, the column headers are read from row 0 and the
    // data starts at row 2.
    diff.oldHeaderRow = diff.oldKey1.headerRow;
    diff.newHeaderRow = diff.newKey1.headerRow;
    pairColumns(oldSide, newSide, diff);

    // Atomic because the parallel parts below read it while part 0 may set it. The plain counter
    // ticks is touched by one thread at a time.
    std::atomic<bool> stopped = false;
    long long ticks = 0;
    const auto tick = [&] {
        // The counter runs on across all stages, so keepGoing is asked at steps 4096, 8192 and so
        // on, whichever loop is running. After a false answer it is not asked again, and every
        // later tick returns false at once.
        if (++ticks % RowsPerTick == 0 && keepGoing && !stopped && !keepGoing())
            stopped = true;
        return !stopped;
    };

    // Data starts below the lower of the two key headers.
    const SideKeys oldKeys(oldTable, diff.oldKey1, diff.oldKey2,
            std::max(diff.oldKey1.headerRow, diff.oldKey2.headerRow) + 1, options, true);
    const SideKeys newKeys(newTable, diff.newKey1, diff.newKey2,
            std::max(diff.newKey1.headerRow, diff.newKey2.headerRow) + 1, options, false);
    diff.counts.blankKeys = oldKeys.blankRows() + newKeys.blankRows();

    // The k-th new row of a key pairs with the k-th old row of it. New rows are walked in
    // ascending order, so k is how many new rows found the same old group before; a group is
    // known by its first row.
    std::vector<std::pair<int, int>> pairs;   // new row, old row
    // Indexed by the first old row of a group; the other entries stay 0. The removal loop below
    // reads the same entries to learn how many old rows found a partner.
    std::vector<int> newInGroup(static_cast<std::size_t>(oldTable.rowCount()), 0);
    std::vector<std::string_view> absentKeys;   // of new rows whose key the old version lacks
    for (int row = 0; row < newTable.rowCount() && tick(); ++row) {
        const std::string_view key = newKeys.key(row);
        if (key.empty())
            continue;
        const auto oldRows = oldKeys.index().rows(key);
        if (oldRows.empty()) {
            diff.added.push_back(row);
            absentKeys.push_back(key);
            continue;
        }
        // Suppose a key stands in old rows 3 and 7 and in new rows 2, 5 and 9. New row 2 takes
        // occurrence 0 and old row 3, row 5 takes old row 7, and row 9 gets occurrence 2, past the
        // group's size, and is added.
        const auto occurrence
                = static_cast<std::size_t>(newInGroup[static_cast<std::size_t>(oldRows.front())]++);
        if (occurrence < oldRows.size())
            pairs.emplace_back(row, oldRows[occurrence]);
        else
            diff.added.push_back(row);
    }
    // The old rows past the number of new rows of their key are removed; a key is repeated when
    // either version holds it more than once.
    const KeyIndex &oldIndex = oldKeys.index();
    for (int id = 0; id < oldIndex.groupCount() && tick(); ++id) {
        // Header rows and blank rows have an empty key in the index; they must not be reported as
        // removed.
        if (oldIndex.groupKey(id).empty())
            continue;
        const auto rows = oldIndex.group(id);
        const auto found
                = static_cast<std::size_t>(newInGroup[static_cast<std::size_t>(rows.front())]);
        if (rows.size() > 1 || found > 1)
            ++diff.counts.duplicateKeys;
        // Starts at the number of new rows met. For old rows 3 and 7 with one new row, only row 7
        // is removed; with three new rows the loop does not run.
        for (std::size_t at = found; at < rows.size(); ++at)
            diff.removed.push_back(rows[at]);
    }
    // The groups are walked key by key, so rows of different keys can arrive out of order, and the
    // list is promised ascending.
    std::sort(diff.removed.begin(), diff.removed.end());
    // Keys that only the new version has are missing from the old index, so their repeats are
    // counted here. The two sets of keys do not overlap, and no key is counted twice.
    const KeyIndex absent(absentKeys);
    for (int id = 0; id < absent.groupCount(); ++id)
        if (absent.group(id).size() > 1)
            ++diff.counts.duplicateKeys;
    // A stop up to here leaves partial added and removed lists, with their counts still at zero.
    if (stopped) {
        diff.end = DiffEnd::Stopped;
        return diff;
    }
    diff.counts.matched = static_cast<long long>(pairs.size());
    diff.counts.added = static_cast<long long>(diff.added.size());
    diff.counts.removed = static_cast<long long>(diff.removed.size());

    // The paired cells, compared on every core; each part keeps its changes in order.
    const int pairCount = static_cast<int>(pairs.size());
    const int parts = partsFor(0, pairCount);
    // Sized before the parts start, so that each part can write its own element without a lock and
    // no element moves.
    std::vector<std::vector<CellChange>> changes(static_cast<std::size_t>(parts));
    std::vector<std::vector<std::pair<int, int>>> changed(static_cast<std::size_t>(parts));
    inParts(0, pairCount, parts, [&](int part, int from, int to) {
        std::vector<CellChange> found;
        std::vector<std::pair<int, int>> rows;
        for (int at = from; at < to && !stopped; ++at) {
            // Only part 0 ticks, because keepGoing is promised on the calling thread and ticks is
            // not atomic. The other parts just watch the flag.
            if (part == 0)
                tick();
            const auto [newRow, oldRow] = pairs[static_cast<std::size_t>(at)];
            const auto oldTexts = oldTable.rowTexts(oldRow);
            const auto newTexts = newTable.rowTexts(newRow);
            const std::size_t before = found.size();
            for (const auto &[oldColumn, newColumn] : diff.pairedColumns) {
                const Text &oldText = oldTexts[static_cast<std::size_t>(oldColumn)];
                const Text &newText = newTexts[static_cast<std::size_t>(newColumn)];
                if (oldText == newText || sameCellText(oldText, newText, options))
                    continue;
                found.push_back({ oldRow, newRow, oldColumn, newColumn });
            }
            // Compares sizes so that a row with several changed cells is listed once.
            if (found.size() != before)
                rows.emplace_back(newRow, oldRow);
        }
        changes[static_cast<std::size_t>(part)] = std::move(found);
        changed[static_cast<std::size_t>(part)] = std::move(rows);
    });
    if (stopped) {
        diff.end = DiffEnd::Stopped;
        return diff;
    }
    // Joining the parts in index order keeps both lists ascending by new row, since pairs was
    // built that way and each part walks its range forwards.
    for (std::size_t part = 0; part < changes.size(); ++part) {
        diff.changes.insert(diff.changes.end(), changes[part].begin(), changes[part].end());
        diff.changedRows.insert(diff.changedRows.end(), changed[part].begin(), changed[part].end());
    }
    diff.counts.changedRows = static_cast<long long>(diff.changedRows.size());
    diff.counts.changedCells = static_cast<long long>(diff.changes.size());
    return diff;
}

}   // namespace veltrana

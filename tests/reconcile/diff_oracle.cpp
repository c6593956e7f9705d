/*
 * Compares an old and a new version of a table by one or two key columns and lists the added,
 * removed and changed parts. Each side is first reduced to a Version, which holds the rows, keys
 * and columns that take part. diffTables then pairs columns by header and rows by key, and where a
 * header or key repeats, the first pairs with the first and the second with the second. Whatever
 * finds no partner is added or removed.
 */
#include "diff_oracle.h"

#include "extraction/comparison_form.h"
#include "workspace/row_tags.h"
#include "workspace/text_rules.h"

#include <set>

namespace veltrana::oracle {

namespace {

using Key = std::pair<std::string, std::string>;

std::string keyForm(
        const Table &table, int row, const KeyLocation &location, const ComparisonOptions &options)
{
    return comparisonFormOf(
            stripSpaces(table.cellText(row, location.keyColumn)), options, KeyUse::Whole);
}

struct Version
{
    // Not owned; the table must outlive the Version, which reads headers from it on demand.
    const Table *table;
    bool rowTags;
    KeyLocation key1, key2;
    int firstRow = 0;
    std::vector<int> rows;      // the rows that take part
    // Runs parallel to rows: keys[i] belongs to rows[i], so both are appended together.
    std::vector<Key> keys;      // their keys
    std::vector<int> columns;   // the columns that take part
    long long blank = 0;

    Version(const DiffSide &side, const DiffKeys &names, const ComparisonOptions &options,
            bool &found)
        : table(side.table),
          rowTags(side.rowTags)
    {
        key1 = findKeyColumn(*table, names.key1);
        if (names.twoKeys())
            key2 = findKeyColumn(*table, names.key2);
        found = key1.found() && (!names.twoKeys() || key2.found());
        // Leaves rows, keys and columns empty, so the caller must test found before using the
        // object.
        if (!found)
            return;
        // Data starts below the lower of the two key headers: with headers in rows 0 and 2, the
        // first data row is 3.
        firstRow = std::max(key1.headerRow, key2.headerRow) + 1;
        for (int row = firstRow; row < table->rowCount(); ++row) {
            Key key { keyForm(*table, row, key1, options),
                key2.found() ? keyForm(*table, row, key2, options) : std::string() };
            // One filled key is enough for a row to take part; only a row with both empty is
            // counted as blank and left out.
            if (key.first.empty() && key.second.empty()) {
                ++blank;
                continue;
            }
            rows.push_back(row);
            keys.push_back(key);
        }
        for (int column = 0; column < table->columnCount(); ++column) {
            if (rowTags && column == RowTagColumn)
                continue;
            // Key columns serve to match rows, so they are never paired or reported as added,
            // removed or changed.
            if (column == key1.keyColumn || (key2.found() && column == key2.keyColumn))
                continue;
            if (header(column).empty())
                continue;
            columns.push_back(column);
        }
    }
    std::string header(int column) const
    {
        // Names are read from the first key's header row, even when the second key's header stands
        // in another row.
        return std::string(trimWhiteSpace(table->cellText(key1.headerRow, column)));
    }
    // How many taking-part rows before position p hold the same key.
    std::size_t occurrence(std::size_t position) const
    {
        // For the keys A, B, A the position 2 gives 1: the second A.
        std::size_t count = 0;
        for (std::size_t at = 0; at < position; ++at)
            count += keys[at] == keys[position] ? 1 : 0;
        return count;
    }
    // The row of the k-th taking-part row with the key, -1 when there are fewer.
    int nth(const Key &key, std::size_t k) const
    {
        // k is lowered only on a matching key, because && skips the right side otherwise. For A,
        // B, A and k = 1 the first A lowers k to 0 and the second returns its row.
        for (std::size_t at = 0; at < keys.size(); ++at)
            if (keys[at] == key && k-- == 0)
                return rows[at];
        return -1;
    }
    std::size_t count(const Key &key) const
    {
        std::size_t total = 0;
        for (const Key &each : keys)
            total += each == key ? 1 : 0;
        return total;
    }
    std::size_t headerOccurrence(std::size_t position) const
    {
        std::size_t count = 0;
        for (std::size_t at = 0; at < position; ++at)
            count += header(columns[at]) == header(columns[position]) ? 1 : 0;
        return count;
    }
};

bool differ(std::string_view a, std::string_view b, const ComparisonOptions &options)
{
    // Both cells go through the same form as the keys, so differences the options level out do not
    // count as changes.
    return comparisonFormOf(trimWhiteSpace(a), options, KeyUse::Whole)
            != comparisonFormOf(trimWhiteSpace(b), options, KeyUse::Whole);
}

}   // namespace

TableDiff diffTables(const DiffSide &oldSide, const DiffSide &newSide, const DiffKeys &keys,
        const ComparisonOptions &options)
{
    TableDiff diff;
    bool found = false;
    const Version oldVersion(oldSide, keys, options, found);
    // The old side is tested first, so when both lack a key header the result names the old one.
    if (!found) {
        diff.end = DiffEnd::OldHeaderMissing;
        return diff;
    }
    const Version newVersion(newSide, keys, options, found);
    if (!found) {
        diff.end = DiffEnd::NewHeaderMissing;
        return diff;
    }
    diff.oldKey1 = oldVersion.key1;
    diff.oldKey2 = oldVersion.key2;
    diff.newKey1 = newVersion.key1;
    diff.newKey2 = newVersion.key2;
    diff.oldHeaderRow = oldVersion.key1.headerRow;
    diff.newHeaderRow = newVersion.key1.headerRow;

    std::vector<bool> oldColumnPaired(oldVersion.columns.size(), false);
    for (std::size_t at = 0; at < newVersion.columns.size(); ++at) {
        const std::size_t k = newVersion.headerOccurrence(at);
        bool paired = false;
        for (std::size_t old = 0; old < oldVersion.columns.size() && !paired; ++old) {
            // Header and occurrence number together fit at most one old column, so no old column
            // is paired twice.
            if (oldVersion.header(oldVersion.columns[old])
                            == newVersion.header(newVersion.columns[at])
                    && oldVersion.headerOccurrence(old) == k) {
                diff.pairedColumns.emplace_back(oldVersion.columns[old], newVersion.columns[at]);
                oldColumnPaired[old] = true;
                paired = true;
            }
        }
        if (!paired)
            diff.addedColumns.push_back(newVersion.columns[at]);
    }
    for (std::size_t old = 0; old < oldVersion.columns.size(); ++old)
        if (!oldColumnPaired[old])
            diff.removedColumns.push_back(oldVersion.columns[old]);

    // Blank rows of both sides are counted here and appear in no other list.
    diff.counts.blankKeys = oldVersion.blank + newVersion.blank;
    for (std::size_t at = 0; at < newVersion.rows.size(); ++at) {
        const int newRow = newVersion.rows[at];
        // With a key twice in the old table and three times in the new, the third new row asks for
        // occurrence 2, gets -1 and counts as added.
        const int oldRow = oldVersion.nth(newVersion.keys[at], newVersion.occurrence(at));
        if (oldRow < 0) {
            diff.added.push_back(newRow);
            continue;
        }
        ++diff.counts.matched;
        bool changed = false;
        for (const auto &[oldColumn, newColumn] : diff.pairedColumns) {
            if (differ(oldSide.table->cellText(oldRow, oldColumn),
                        newSide.table->cellText(newRow, newColumn), options)) {
                // One entry for each differing cell, while changedRows below gets one for the
                // whole row, new row first.
                diff.changes.push_back({ oldRow, newRow, oldColumn, newColumn });
                changed = true;
            }
        }
        if (changed)
            diff.changedRows.emplace_back(newRow, oldRow);
    }
    // The mirror of the search above: with a key three times in the old table and once in the new,
    // occurrences 1 and 2 have no partner and are removed.
    for (std::size_t at = 0; at < oldVersion.rows.size(); ++at)
        if (oldVersion.occurrence(at) >= newVersion.count(oldVersion.keys[at]))
            diff.removed.push_back(oldVersion.rows[at]);

    // Merging the keys of both sides into a set makes a key that repeats in both tables count
    // once.
    std::set<Key> distinct(oldVersion.keys.begin(), oldVersion.keys.end());
    distinct.insert(newVersion.keys.begin(), newVersion.keys.end());
    for (const Key &key : distinct)
        if (oldVersion.count(key) > 1 || newVersion.count(key) > 1)
            ++diff.counts.duplicateKeys;

    diff.counts.changedRows = static_cast<long long>(diff.changedRows.size());
    diff.counts.changedCells = static_cast<long long>(diff.changes.size());
    diff.counts.added = static_cast<long long>(diff.added.size());
    diff.counts.removed = static_cast<long long>(diff.removed.size());
    return diff;
}

}   // namespace veltrana::oracle

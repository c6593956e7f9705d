/*
 * Finds key headers, reads lookup values and finishes result tables for the extraction modes.
 * Headers are compared with spaces left out, and the location found tells buildQueryValueList
 * where the values start. On the result side row 0 is the header and column 0 carries the row tag
 * that repeats are judged by. trimResultTable should run before removeRepeatedRows, as it fixes
 * row 0 and drops empty rows at the bottom; the number column comes after both, so that its
 * numbers have no gaps.
 */
#include "extraction/result_procedures.h"

#include "extraction/extraction_texts.h"
#include "extraction/key_index.h"
#include "extraction/repeated_texts.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

namespace veltrana {

namespace {

// First UTF-8 byte of the full-width space. Many other East Asian characters begin with it too, so
// it only saves the full comparison for most text and cannot replace it.
constexpr unsigned char FullWidthLead = 0xE3;
constexpr std::string_view FullWidthSpace = "\u3000";
constexpr std::string_view LineBreak = "\r\n";

// Length of the space at text[pos]: 1 for an ASCII space, 3 for a full-width one, 0 otherwise.
std::size_t spaceAt(std::string_view text, std::size_t pos)
{
    // pos must lie inside the text. A full-width space cut off at the end of the text compares
    // unequal and counts as no space.
    if (text[pos] == ' ')
        return 1;
    if (static_cast<unsigned char>(text[pos]) == FullWidthLead
            && text.compare(pos, FullWidthSpace.size(), FullWidthSpace) == 0)
        return FullWidthSpace.size();
    return 0;
}

}   // namespace

bool holdsSpaces(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size(); ++pos)
        if (text[pos] == ' '
                || (static_cast<unsigned char>(text[pos]) == FullWidthLead
                        && spaceAt(text, pos) != 0))
            return true;
    return false;
}

// Walks both texts at once, skipping spaces in the first only. "A B " against "AB" ends with at =
// 2, the whole length, and matches; "A" stops at 1 and does not. A text of nothing but spaces
// equals an empty stripped text.
bool strippedEquals(std::string_view text, std::string_view stripped)
{
    std::size_t at = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        if (const std::size_t space = spaceAt(text, pos)) {
            pos += space;
            continue;
        }
        if (at >= stripped.size() || text[pos] != stripped[at])
            return false;
        ++pos;
        ++at;
    }
    return at == stripped.size();
}

KeyLocation findKeyColumn(const Table &table, std::string_view strippedHeader)
{
    for (int row = 0; row < table.rowCount(); ++row) {
        const auto texts = table.rowTexts(row);
        for (std::size_t column = 0; column < texts.size(); ++column) {
            const std::string_view text = texts[column].view();
            // Stripping only shortens a text, so a cell with fewer bytes than the header cannot
            // match.
            if (text.size() < strippedHeader.size())
                continue;
            if (strippedEquals(text, strippedHeader))
                return { row, static_cast<int>(column) };
        }
    }
    return {};
}

bool hasData(const Table &table, TableSide side)
{
    const int lastRow = std::min(5, table.rowCount() - 1);
    const int firstColumn = side == TableSide::Source ? 1 : 0;
    for (int row = 1; row <= lastRow; ++row)
        for (int column = firstColumn; column < table.columnCount(); ++column)
            if (!isBlankAfterStripping(table.cellText(row, column)))
                return true;
    return false;
}

// A location that was not found gives an empty list. Empty cells still give an empty value, so
// with splitLines false the value at index i belongs to row headerRow + 1 + i.
std::vector<std::string> buildQueryValueList(
        const Table &table, KeyLocation location, bool splitLines)
{
    std::vector<std::string> values;
    if (!location.found())
        return values;
    values.reserve(static_cast<std::size_t>(std::max(0, table.rowCount() - location.headerRow)));
    for (int row = location.headerRow + 1; row < table.rowCount(); ++row) {
        const std::string_view cell = table.cellText(row, location.keyColumn);
        std::string value = holdsSpaces(cell) ? stripSpaces(cell) : std::string(cell);
        if (!splitLines || value.find(LineBreak) == std::string::npos) {
            values.push_back(std::move(value));
            continue;
        }
        // Joined with a line break after it, a cell gives its pieces; the piece after its
        // last line break is the empty final piece of the join only for the last cell, so a
        // cell ending in a line break gives a trailing empty value.
        value += LineBreak;
        appendLines(values, value);
    }
    return values;
}

int resultColumnCount(const Workspace &workspace)
{
    int columns = 0;
    for (const Table &table : workspace.bank(BankId::Source).tables)
        columns = std::max(columns, table.columnCount());
    return columns;
}

// Text in column 0 does not count, so a table with a single column is vacant whatever it holds.
bool headerRowVacant(const Table &result)
{
    if (result.rowCount() == 0)
        return true;
    const auto texts = result.rowTexts(0);
    for (std::size_t column = 1; column < texts.size(); ++column)
        if (!texts[column].empty())
            return false;
    return true;
}

void copyHeaderRow(const Table &source, int headerRow, Table &result)
{
    if (headerRowVacant(result))
        result.copyRowTexts(source, headerRow, 0);
}

namespace {

bool rowEmpty(const Table &table, int row)
{
    for (const Text &text : table.rowTexts(row))
        if (!text.empty())
            return false;
    return true;
}

}   // namespace

void trimResultTable(Table &result)
{
    result.setFixedRowCount(1);
    int rows = result.rowCount();
    while (rows > 0 && rowEmpty(result, rows - 1))
        --rows;
    if (rows < result.rowCount())
        result.deleteRows(rows, result.rowCount() - rows);

    // keep is one past the last column with text in any row below the header. Each row is searched
    // only from the right down to keep, as columns before it are already known to stay. Row 0 is
    // left out, so a column with nothing but a header goes: five titles over data that ends in
    // column 2 leave three columns.
    int keep = 0;
    for (int row = 1; row < result.rowCount() && keep < result.columnCount(); ++row) {
        const auto texts = result.rowTexts(row);
        for (int column = static_cast<int>(texts.size()) - 1; column >= keep; --column) {
            if (!texts[static_cast<std::size_t>(column)].empty()) {
                keep = column + 1;
                break;
            }
        }
    }
    if (keep >= result.columnCount())
        return;
    if (keep > 0) {
        result.setColumnCount(keep);
        return;
    }
    // Reached when no row below the header holds text; the table then loses all its columns,
    // titles included.
    while (result.columnCount() > 0)
        result.deleteColumn(result.columnCount() - 1);
}

namespace {

// The rows below row 0 whose column-0 text an earlier row below row 0 already carries, in order.
std::vector<int> repeatedTags(const Table &result)
{
    // These point into the table's own cells, so the table must not change until laterRepeats has
    // returned.
    std::vector<const Text *> tags;
    tags.reserve(static_cast<std::size_t>(result.rowCount()));
    for (int row = 1; row < result.rowCount(); ++row)
        tags.push_back(&result.cell(row, 0));
    std::vector<int> repeated = laterRepeats(tags);
    // Position 0 of the list is row 1. Tags A, B, A in rows 1 to 3 give position 2, which becomes
    // row 3.
    for (int &row : repeated)
        ++row;
    return repeated;
}

}   // namespace

int removeRepeatedRows(Table &result)
{
    const int rows = result.rowCount();
    // With fewer than three rows there is at most one below the header, so nothing can repeat.
    if (rows < 3 || result.columnCount() == 0)
        return 0;
    const std::vector<int> repeated = repeatedTags(result);
    if (repeated.empty())
        return 0;
    // Row 0 is the fixed header here, so the rows to reorder start at 1.
    if (result.fixedRowCount() != 1) {
        // From the bottom up, so that a deletion does not shift the rows still to be deleted.
        for (auto it = repeated.rbegin(); it != repeated.rend(); ++it)
            result.deleteRow(*it);
        return static_cast<int>(repeated.size());
    }
    // The kept rows in their old order, then the repeated ones, so that a single deletion at the
    // end removes them all. With rows 1 to 4 and row 3 repeated, order is 1, 2, 4, 3; kept is 3,
    // and one row is deleted from row 4 on.
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(rows - 1));
    auto next = repeated.begin();
    for (int row = 1; row < rows; ++row) {
        if (next != repeated.end() && *next == row)
            ++next;
        else
            order.push_back(row);
    }
    const auto kept = static_cast<int>(order.size());
    order.insert(order.end(), repeated.begin(), repeated.end());
    result.permuteRows(order);
    result.deleteRows(1 + kept, static_cast<int>(repeated.size()));
    return static_cast<int>(repeated.size());
}

// Expects at least the header row; closeResults passes over tables without rows.
void appendRowNumberColumn(Table &result, const std::function<void()> &breathe)
{
    const auto breatheNow = [&] {
        // Calling an empty std::function would throw, and the default argument is an empty one.
        if (breathe)
            breathe();
    };
    result.insertColumn(texts::RowNumberTitle);
    breatheNow();
    const int column = result.columnCount() - 1;
    const int last = result.rowCount() - 1;
    result.setRangeFormat(
            0, column, last, column, { Colours::Blue, std::nullopt, Alignment::Centre, true });
    result.setColumnKind(column, ColumnKind::Number);
    // An int row number has at most ten digits, so the conversion cannot run out of room and its
    // error code needs no test.
    char digits[16];
    for (int row = 1; row <= last; ++row) {
        const auto written = std::to_chars(std::begin(digits), std::end(digits), row);
        result.setCell(row, column, Text(std::string_view(digits, written.ptr)));
        breatheNow();
    }
    result.setRangeFormat(0, 0, last, 0, { Colours::Magenta, std::nullopt, std::nullopt, true });
    // A number column blanks texts in rows that are not fixed; the title stays all the same.
    result.setCell(0, column, Text(texts::RowNumberTitle));
}

std::string foundStatus(long long found)
{
    return std::string(texts::StatusFound) + std::to_string(found);
}

}   // namespace veltrana

/*
 * Keeps the formats of cells as a sparse list in each row, sorted by column; a cell without an
 * entry shows the defaults. Rows may share one list, so code looks through read() and changes
 * through write(). Range and column changes go over many rows with transformFormats, which keeps
 * shared lists shared, while changes to one cell go through formatForWrite. Entries that have
 * become default are dropped afterwards, and a list left empty is reset. The column helpers and
 * clearOwnColours send no notice themselves; setCellChecked and setRangeFormat notify once the
 * lists are settled.
 */
#include "workspace/table.h"

#include <algorithm>

namespace veltrana {

// Remembers only the last list transformed: a later row with the same identity takes the finished
// result instead of a second run. Rows that need nothing are passed over without forgetting it. So
// transform must depend on the list alone, not on the row it is called for.
template <typename Needs, typename Transform>
void Table::transformFormats(int firstRow, int lastRow, Needs needs, Transform transform)
{
    // Keeps the initial null of lastInput from passing for a remembered list.
    bool haveLast = false;
    const void *lastInput = nullptr;
    FormatList lastOutput;
    for (int row = firstRow; row <= lastRow; ++row) {
        FormatList &formats = m_rows[static_cast<std::size_t>(row)].formats;
        if (haveLast && formats.identity() == lastInput) {
            formats = lastOutput;
            continue;
        }
        if (!needs(formats.read()))
            continue;
        haveLast = true;
        // Taken before write(), which may give the row a list of its own with another identity;
        // the rows still to come carry the old one.
        lastInput = formats.identity();
        transform(formats.write());
        if (formats.empty())
            formats.reset();
        lastOutput = formats;
    }
}

void Table::shiftFormatColumns(int index, int count)
{
    transformFormats(
            0, rowCount() - 1,
            [index](const std::vector<FormatEntry> &formats) {
                // The entries are sorted, so the last one alone tells whether any column is at or
                // past index.
                return !formats.empty() && formats.back().column >= index;
            },
            [index, count](std::vector<FormatEntry> &formats) {
                // With index 2 and count 1, entries at columns 0, 2 and 5 move to 0, 3 and 6. All
                // moved entries shift alike, so the order holds.
                for (FormatEntry &entry : formats)
                    if (entry.column >= index)
                        entry.column += count;
            });
}

void Table::dropFormatColumnsFrom(int count)
{
    transformFormats(
            0, rowCount() - 1,
            [count](const std::vector<FormatEntry> &formats) {
                return !formats.empty() && formats.back().column >= count;
            },
            [count](std::vector<FormatEntry> &formats) {
                std::erase_if(formats,
                        [count](const FormatEntry &entry) { return entry.column >= count; });
            });
}

void Table::removeFormatColumn(int column)
{
    transformFormats(
            0, rowCount() - 1,
            [column](const std::vector<FormatEntry> &formats) {
                return !formats.empty() && formats.back().column >= column;
            },
            [column](std::vector<FormatEntry> &formats) {
                // Erasing comes before shifting: removing column 2 from entries 1, 2, 4 leaves 1,
                // 3. Shifted first, an entry at 3 would become 2 and be erased too.
                std::erase_if(formats,
                        [column](const FormatEntry &entry) { return entry.column == column; });
                for (FormatEntry &entry : formats)
                    if (entry.column > column)
                        --entry.column;
            });
}

void Table::clearOwnColours(int row, int column)
{
    Row &r = m_rows[static_cast<std::size_t>(row)];
    // formatForWrite would make an entry for a cell that has none, so plain cells leave here. The
    // row itself must exist, as it is indexed without a check.
    if (r.formats.empty() || !format(row, column))
        return;
    CellFormat &cellFormat = formatForWrite(row, column);
    cellFormat.text.reset();
    cellFormat.back.reset();
    dropFormatIfDefault(r);
}

bool Table::cellChecked(int row, int column) const
{
    const CellFormat *f = format(row, column);
    return f && f->checked;
}

void Table::setCellChecked(int row, int column, bool checked)
{
    if (!contains(row, column))
        return;
    if (m_columnKinds[static_cast<std::size_t>(column)] != ColumnKind::CheckBox)
        return;
    formatForWrite(row, column).checked = checked;
    // Clearing a mark can leave an entry with nothing set; it goes before observers are told.
    dropFormatIfDefault(m_rows[static_cast<std::size_t>(row)]);
    notifyCells({ row, column, row, column });
}

// Null means either a cell outside the table or one without an entry. The pointer leads into the
// row's list, so it must not be kept across a change of that list.
const CellFormat *Table::format(int row, int column) const
{
    if (!contains(row, column))
        return nullptr;
    for (const FormatEntry &entry : m_rows[static_cast<std::size_t>(row)].formats.read()) {
        if (entry.column == column)
            return &entry.format;
        if (entry.column > column)
            break;
    }
    return nullptr;
}

// Makes a default entry at its sorted place when the cell has none, so callers that may leave it
// default call dropFormatIfDefault next. Neither row nor column is checked here, and the reference
// lasts only until the list changes again.
CellFormat &Table::formatForWrite(int row, int column)
{
    std::vector<FormatEntry> &formats = m_rows[static_cast<std::size_t>(row)].formats.write();
    auto place = std::lower_bound(formats.begin(), formats.end(), column,
            [](const FormatEntry &entry, int value) { return entry.column < value; });
    if (place == formats.end() || place->column != column)
        place = formats.insert(place, FormatEntry { column, CellFormat() });
    return place->format;
}

void Table::dropFormatIfDefault(Row &row)
{
    const auto isDefault = [](const FormatEntry &entry) { return entry.format.isDefault(); };
    const std::vector<FormatEntry> &formats = row.formats.read();
    // Looks through read() first, so that write() is called only when there is something to erase.
    if (std::none_of(formats.begin(), formats.end(), isDefault))
        return;
    std::erase_if(row.formats.write(), isDefault);
    if (row.formats.empty())
        row.formats.reset();
}

bool Table::rowHasFormat(int row) const
{
    return row >= 0 && row < rowCount() && !m_rows[static_cast<std::size_t>(row)].formats.empty();
}

std::optional<Rgb> Table::cellTextColour(int row, int column) const
{
    // format() gives null for a plain cell as well, so the outside case needs its own test to stay
    // empty rather than take the default colour.
    if (!contains(row, column))
        return std::nullopt;
    const CellFormat *f = format(row, column);
    if (f && f->text)
        return f->text;
    return m_defaultText;
}

Rgb Table::cellBackColour(int row, int column) const
{
    const CellFormat *f = format(row, column);
    if (f && f->back)
        return *f->back;
    return m_settings.background;
}

std::optional<Rgb> Table::ownTextColour(int row, int column) const
{
    const CellFormat *f = format(row, column);
    return f ? f->text : std::nullopt;
}

std::optional<Rgb> Table::ownBackColour(int row, int column) const
{
    const CellFormat *f = format(row, column);
    return f ? f->back : std::nullopt;
}

std::optional<CellRange> Table::ruledRange(int firstRow, int firstColumn,
        std::optional<int> lastRow, std::optional<int> lastColumn) const
{
    // A missing last row or column means just the first one. In a table of 10 rows, rows 8 to 20
    // become 8 to 9, while a start at row 12 exceeds the cut end 9 and gives nothing, as does a
    // range given backwards.
    int r2 = std::min(lastRow.value_or(firstRow), rowCount() - 1);
    int c2 = std::min(lastColumn.value_or(firstColumn), m_columnCount - 1);
    if (firstRow < 0 || firstColumn < 0 || firstRow > r2 || firstColumn > c2)
        return std::nullopt;
    if (!contains(firstRow, firstColumn) || !contains(r2, c2))
        return std::nullopt;
    return CellRange { firstRow, firstColumn, r2, c2 };
}

// Because rows sharing a list also share its result, change runs once for such a run of rows and
// may depend only on the format it is given.
template <typename Change>
void Table::changeFormats(const CellRange &range, Change change)
{
    const auto width = static_cast<std::size_t>(range.lastColumn - range.firstColumn + 1);
    transformFormats(
            range.firstRow, range.lastRow, [](const std::vector<FormatEntry> &) { return true; },
            [&](std::vector<FormatEntry> &formats) {
                if (formats.empty() || formats.back().column < range.firstColumn) {
                    // All the entries go after the row's own: appended in order. A row formatted
                    // for the first time keeps room for one more entry, for a column appended
                    // later.
                    if (formats.capacity() < formats.size() + width)
                        formats.reserve(formats.size() + width + 1);
                    for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
                        formats.push_back(FormatEntry { column, CellFormat() });
                        change(formats.back().format);
                    }
                    return;
                }
                // One search finds the start, then place moves along with column. For columns 2 to
                // 4 and entries 1, 3, 6, a new 2 goes in before 3, 3 is changed where it is, and 4
                // goes in before 6.
                auto place = std::lower_bound(formats.begin(), formats.end(), range.firstColumn,
                        [](const FormatEntry &entry, int value) { return entry.column < value; });
                for (int column = range.firstColumn; column <= range.lastColumn;
                        ++column, ++place) {
                    // An insertion may move the whole list in memory, so place is taken anew from
                    // what insert returns.
                    if (place == formats.end() || place->column != column)
                        place = formats.insert(place, FormatEntry { column, CellFormat() });
                    change(place->format);
                }
            });
}

void Table::dropDefaultFormats(const CellRange &range)
{
    transformFormats(
            range.firstRow, range.lastRow,
            [](const std::vector<FormatEntry> &formats) {
                return std::any_of(formats.begin(), formats.end(),
                        [](const FormatEntry &entry) { return entry.format.isDefault(); });
            },
            [](std::vector<FormatEntry> &formats) {
                std::erase_if(
                        formats, [](const FormatEntry &entry) { return entry.format.isDefault(); });
            });
}

Alignment Table::alignment(int row, int column) const
{
    const CellFormat *f = format(row, column);
    return f ? f->alignment : Alignment::Left;
}

void Table::setRangeAlignment(int firstRow, int firstColumn, std::optional<int> lastRow,
        std::optional<int> lastColumn, int alignment)
{
    const Alignment value = alignment == 2 ? Alignment::Centre
            : alignment == 3               ? Alignment::Right
                                           : Alignment::Left;
    setRangeFormat(firstRow, firstColumn, lastRow, lastColumn, { .alignment = value });
}

// Tells only the cell's own mark; whether the table as a whole is editable is not considered.
bool Table::isReadOnly(int row, int column) const
{
    const CellFormat *f = format(row, column);
    return f && f->readOnly;
}

void Table::setRangeFormat(int firstRow, int firstColumn, std::optional<int> lastRow,
        std::optional<int> lastColumn, const RangeFormat &format)
{
    // An empty range ends the call before any notice, so the revision stays as it was.
    const auto range = ruledRange(firstRow, firstColumn, lastRow, lastColumn);
    if (!range)
        return;
    // Parts not given keep their value in cells that had an entry and start at the default in new
    // ones.
    changeFormats(*range, [&](CellFormat &cell) {
        if (format.text)
            cell.text = format.text;
        if (format.back)
            cell.back = format.back;
        if (format.alignment)
            cell.alignment = *format.alignment;
        if (format.readOnly)
            cell.readOnly = *format.readOnly;
    });
    // A cell given a colour keeps an entry; otherwise the entries may have become plain.
    if (!format.text && !format.back)
        dropDefaultFormats(*range);
    notifyCells(*range);
}

}   // namespace veltrana

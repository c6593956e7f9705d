#include "workspace/table.h"

#include "workspace/parallel_rows.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace veltrana {

namespace {

const Text &emptyText()
{
    static const Text empty;
    return empty;
}

} // namespace

DesignSettings DesignSettings::forRole(TableRole role, int slotNumber)
{
    DesignSettings settings;
    switch (role) {
    case TableRole::Query:
        break;
    case TableRole::Source:
        settings.enterMovesDown = false;
        break;
    case TableRole::Result:
        settings.columns = 8;
        settings.gridLines = Colours::DarkGreen;
        settings.wholeRowSelection = slotNumber != 1;
        break;
    case TableRole::FileList:
        settings.rows = 1;
        settings.columns = 2;
        settings.fixedRows = 1;
        settings.columnWidth = 60;
        settings.editable = false;
        settings.rangeSelection = false;
        settings.enterMovesDown = false;
        settings.gridLines = { 192, 192, 192 };
        settings.cursorFrame = Colours::Black;
        settings.selectedBackground = { 51, 153, 255 };
        break;
    }
    return settings;
}

Table::Table(TableRole role, int slotNumber) : Table(DesignSettings::forRole(role, slotNumber)) { }

Table::Table(const DesignSettings &settings) : m_settings(settings)
{
    m_editable = settings.editable;
    m_defaultText = settings.text;
    insertColumnsAt(0, std::max(0, settings.columns));
    insertRowsAt(0, std::max(0, settings.rows));
    m_fixedRows = std::min(settings.fixedRows, rowCount());
    m_fixedColumns = std::min(settings.fixedColumns, m_columnCount);
}

Table Table::emptyLike(const Table &other)
{
    DesignSettings empty = other.settings();
    empty.rows = 0;
    empty.columns = 0;
    empty.fixedRows = 0;
    empty.fixedColumns = 0;
    return Table(empty);
}

Table::Table(const Table &other)
    : m_settings(other.m_settings),
      m_columnCount(other.m_columnCount),
      m_columnWidths(other.m_columnWidths),
      m_columnKinds(other.m_columnKinds),
      m_fixedRows(other.m_fixedRows),
      m_fixedColumns(other.m_fixedColumns),
      m_editable(other.m_editable),
      m_defaultText(other.m_defaultText),
      m_cursorRow(other.m_cursorRow),
      m_cursorColumn(other.m_cursorColumn),
      m_selection(other.m_selection)
{
    // The copy's rows share format lists among themselves, never with the original's rows.
    FormatListCopier formats;
    m_rows.reserve(other.m_rows.size());
    for (const Row &row : other.m_rows)
        m_rows.push_back(Row { row.cells, formats.copy(row.formats), row.height });
}

Table &Table::operator=(const Table &other)
{
    if (this != &other) {
        Table copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Table::Table(Table &&other) noexcept
    : m_settings(other.m_settings),
      m_rows(std::move(other.m_rows)),
      m_columnCount(other.m_columnCount),
      m_columnWidths(std::move(other.m_columnWidths)),
      m_columnKinds(std::move(other.m_columnKinds)),
      m_fixedRows(other.m_fixedRows),
      m_fixedColumns(other.m_fixedColumns),
      m_editable(other.m_editable),
      m_defaultText(other.m_defaultText),
      m_cursorRow(other.m_cursorRow),
      m_cursorColumn(other.m_cursorColumn),
      m_selection(other.m_selection)
{
    other.becomeEmpty();
}

Table &Table::operator=(Table &&other) noexcept
{
    if (this != &other) {
        notifyAboutToReset();
        m_settings = other.m_settings;
        m_rows = std::move(other.m_rows);
        m_columnCount = other.m_columnCount;
        m_columnWidths = std::move(other.m_columnWidths);
        m_columnKinds = std::move(other.m_columnKinds);
        m_fixedRows = other.m_fixedRows;
        m_fixedColumns = other.m_fixedColumns;
        m_editable = other.m_editable;
        m_defaultText = other.m_defaultText;
        m_cursorRow = other.m_cursorRow;
        m_cursorColumn = other.m_cursorColumn;
        m_selection = other.m_selection;
        notifyReset();
        other.becomeEmpty();
    }
    return *this;
}

void Table::becomeEmpty()
{
    notifyAboutToReset();
    m_rows.clear();
    m_columnCount = 0;
    m_columnWidths.clear();
    m_columnKinds.clear();
    m_fixedRows = m_fixedColumns = 0;
    m_cursorRow = m_cursorColumn = -1;
    m_selection = {};
    notifyReset();
}

Table::~Table() = default;

Table::Row Table::makeRow() const
{
    Row row;
    // One spare cell: a column appended later (the row-number column of a result) then needs no
    // new allocation per row.
    row.cells.reserve(static_cast<std::size_t>(m_columnCount) + 1);
    row.cells.resize(static_cast<std::size_t>(m_columnCount));
    row.height = m_settings.rowHeight;
    return row;
}

void Table::insertRowsAt(int index, int count)
{
    if (count <= 0)
        return;
    notifyStructureAboutToChange(&TableObserver::rowsAboutToBeInserted, index, count);
    // Empty rows are slid into place first and given their cells there, so no row is made twice.
    m_rows.insert(m_rows.begin() + index, static_cast<std::size_t>(count), Row {});
    const auto end = m_rows.begin() + index + count;
    for (auto row = m_rows.begin() + index; row != end; ++row)
        *row = makeRow();
    notifyStructureChanged(&TableObserver::rowsInserted, index, count);
}

void Table::insertColumnsAt(int index, int count)
{
    if (count <= 0)
        return;
    notifyStructureAboutToChange(&TableObserver::columnsAboutToBeInserted, index, count);
    for (Row &row : m_rows) {
        if (static_cast<std::size_t>(index) == row.cells.size())
            row.cells.resize(row.cells.size() + static_cast<std::size_t>(count));
        else
            row.cells.insert(row.cells.begin() + index, static_cast<std::size_t>(count), Text());
    }
    transformFormats(0, rowCount() - 1,
            [index](const std::vector<FormatEntry> &formats) {
                return !formats.empty() && formats.back().column >= index;
            },
            [index, count](std::vector<FormatEntry> &formats) {
                for (FormatEntry &entry : formats)
                    if (entry.column >= index)
                        entry.column += count;
            });
    m_columnWidths.insert(m_columnWidths.begin() + index, static_cast<std::size_t>(count),
            m_settings.columnWidth);
    m_columnKinds.insert(m_columnKinds.begin() + index, static_cast<std::size_t>(count),
            ColumnKind::Text);
    m_columnCount += count;
    notifyStructureChanged(&TableObserver::columnsInserted, index, count);
}

void Table::setRowCount(int count)
{
    if (count <= 0 || count == rowCount())
        return;
    if (count > rowCount()) {
        insertRowsAt(rowCount(), count - rowCount());
    } else {
        // A current cell in a row that goes is cleared (deleting rows would move it up instead),
        // before the views hear of the rows.
        if (m_cursorRow >= count)
            clearCursor();
        deleteRows(count, rowCount() - count);
    }
}

void Table::setColumnCount(int count)
{
    if (count <= 0 || count == m_columnCount)
        return;
    if (count > m_columnCount) {
        insertColumnsAt(m_columnCount, count - m_columnCount);
        return;
    }
    const int removed = m_columnCount - count;
    notifyStructureAboutToChange(&TableObserver::columnsAboutToBeRemoved, count, removed);
    for (Row &row : m_rows)
        row.cells.resize(static_cast<std::size_t>(count));
    transformFormats(0, rowCount() - 1,
            [count](const std::vector<FormatEntry> &formats) {
                return !formats.empty() && formats.back().column >= count;
            },
            [count](std::vector<FormatEntry> &formats) {
                std::erase_if(formats, [count](const FormatEntry &entry) { return entry.column >= count; });
            });
    m_columnWidths.resize(static_cast<std::size_t>(count));
    m_columnKinds.resize(static_cast<std::size_t>(count));
    m_columnCount = count;
    m_fixedColumns = std::min(m_fixedColumns, count);
    if (m_cursorColumn >= count)
        clearCursor();
    if (m_selection.valid() && m_selection.lastColumn >= count) {
        if (m_selection.firstColumn >= count)
            m_selection = {};
        else
            m_selection.lastColumn = count - 1;
    }
    notifyStructureChanged(&TableObserver::columnsRemoved, count, removed);
}

void Table::reserveRows(int count)
{
    if (count > 0)
        m_rows.reserve(static_cast<std::size_t>(count));
}

void Table::clearOwnColours(int row, int column)
{
    Row &r = m_rows[static_cast<std::size_t>(row)];
    if (r.formats.empty() || !format(row, column))
        return;
    CellFormat &cellFormat = formatForWrite(row, column);
    cellFormat.text.reset();
    cellFormat.back.reset();
    dropFormatIfDefault(r);
}

void Table::setFixedRowCount(int count)
{
    if (count < 0)
        return;
    if (count > rowCount())
        insertRowsAt(rowCount(), count - rowCount());
    notifyAboutToReset();
    const int low = std::min(count, m_fixedRows);
    const int high = std::max(count, m_fixedRows);
    for (int row = low; row < high; ++row)
        for (int column = 0; column < m_columnCount; ++column)
            clearOwnColours(row, column);
    m_fixedRows = count;
    if (m_cursorRow >= 0 && m_cursorRow < m_fixedRows)
        clearCursor();
    notifyReset();
}

void Table::setFixedColumnCount(int count)
{
    if (count < 0)
        return;
    if (count > m_columnCount)
        insertColumnsAt(m_columnCount, count - m_columnCount);
    notifyAboutToReset();
    const int low = std::min(count, m_fixedColumns);
    const int high = std::max(count, m_fixedColumns);
    for (int row = 0; row < rowCount(); ++row)
        for (int column = low; column < high; ++column)
            clearOwnColours(row, column);
    m_fixedColumns = count;
    if (m_cursorColumn >= 0 && m_cursorColumn < m_fixedColumns)
        clearCursor();
    notifyReset();
}

std::string_view Table::cellText(int row, int column) const
{
    return cell(row, column).view();
}

const Text &Table::cell(int row, int column) const
{
    if (!contains(row, column))
        return emptyText();
    return m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
}

double Table::leadingNumber(std::string_view text)
{
    // A sign, digits, at most one decimal point, an exponent: what strtod takes from the front,
    // without hexadecimal, infinity or NaN forms.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '-' || text[end] == '+'))
        ++end;
    const std::size_t digitsStart = end;
    bool digits = false;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
        digits = true;
    }
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
            digits = true;
        }
    }
    if (!digits || end == digitsStart)
        return 0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+'))
            ++exponent;
        if (exponent < text.size() && text[exponent] >= '0' && text[exponent] <= '9') {
            end = exponent;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
        }
    }
    const std::string number(text.substr(0, end));
    const double value = std::strtod(number.c_str(), nullptr);
    return std::isfinite(value) ? value : 0;
}

std::string Table::storedNumberText(std::string_view text, bool *refused) const
{
    const double value = leadingNumber(text);
    // Halves round away from zero.
    const double rounded = std::round(value);
    *refused = value == 0 && !text.empty() && text != "0";
    if (rounded == 0)
        return {};
    if (std::fabs(rounded) >= 9.2e18)
        return std::to_string(static_cast<long double>(rounded));
    return std::to_string(static_cast<long long>(rounded));
}

void Table::setCellText(int row, int column, std::string_view text)
{
    if (!contains(row, column))
        return;
    const bool fixed = row < m_fixedRows || column < m_fixedColumns;
    const ColumnKind kind = m_columnKinds[static_cast<std::size_t>(column)];
    if (!fixed && kind == ColumnKind::CheckBox)
        return;
    if (!fixed && kind == ColumnKind::Number) {
        bool refused = false;
        const std::string stored = storedNumberText(text, &refused);
        if (refused)
            return;
        setCell(row, column, Text(stored));
        return;
    }
    setCell(row, column, Text(text));
}

void Table::setCellText(int row, int column, long long number)
{
    setCellText(row, column, std::string_view(std::to_string(number)));
}

void Table::setCell(int row, int column, Text text)
{
    if (!contains(row, column))
        return;
    m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)] = std::move(text);
    notifyCells({ row, column, row, column });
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
    dropFormatIfDefault(m_rows[static_cast<std::size_t>(row)]);
    notifyCells({ row, column, row, column });
}

std::span<const Text> Table::rowTexts(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return m_rows[static_cast<std::size_t>(row)].cells;
}

int Table::appendRow(std::vector<Text> texts)
{
    notifyStructureAboutToChange(&TableObserver::rowsAboutToBeInserted, rowCount(), 1);
    Row row;
    row.cells = std::move(texts);
    if (row.cells.capacity() <= static_cast<std::size_t>(m_columnCount))
        row.cells.reserve(static_cast<std::size_t>(m_columnCount) + 1);
    row.cells.resize(static_cast<std::size_t>(m_columnCount));
    row.height = m_settings.rowHeight;
    m_rows.push_back(std::move(row));
    const int index = rowCount() - 1;
    notifyStructureChanged(&TableObserver::rowsInserted, index, 1);
    return index;
}

void Table::copyRowTexts(const Table &source, int sourceRow, int targetRow)
{
    if (targetRow < 0 || targetRow >= rowCount() || sourceRow < 0 || sourceRow >= source.rowCount())
        return;
    const auto &from = source.m_rows[static_cast<std::size_t>(sourceRow)].cells;
    auto &to = m_rows[static_cast<std::size_t>(targetRow)].cells;
    const std::size_t count = std::min(from.size(), to.size());
    std::copy_n(from.begin(), count, to.begin());
    if (count > 0)
        notifyCells({ targetRow, 0, targetRow, static_cast<int>(count) - 1 });
}

void Table::copyRowsTexts(const Table &source, std::span<const int> sourceRows, int firstTarget)
{
    if (firstTarget < 0 || firstTarget >= rowCount())
        return;
    const int count = std::min(static_cast<int>(sourceRows.size()), rowCount() - firstTarget);
    // Every row is copied on its own, so the rows are shared out over the cores; rows copied
    // within one table are copied in order, as one after another.
    const int parts = &source == this ? 1 : partsFor(0, count);
    inParts(0, count, parts, [&](int, int from, int to) {
        for (int index = from; index < to; ++index) {
            const int sourceRow = sourceRows[static_cast<std::size_t>(index)];
            if (sourceRow < 0 || sourceRow >= source.rowCount())
                continue;
            const auto &cells = source.m_rows[static_cast<std::size_t>(sourceRow)].cells;
            auto &target = m_rows[static_cast<std::size_t>(firstTarget + index)].cells;
            std::copy_n(cells.begin(), std::min(cells.size(), target.size()), target.begin());
        }
    });
    if (count > 0 && m_columnCount > 0)
        notifyCells({ firstTarget, 0, firstTarget + count - 1, m_columnCount - 1 });
}

void Table::replaceCells(Table &&source)
{
    notifyAboutToReset();
    m_rows = std::move(source.m_rows);
    m_columnCount = source.m_columnCount;
    m_columnWidths.assign(static_cast<std::size_t>(m_columnCount), m_settings.columnWidth);
    m_columnKinds.assign(static_cast<std::size_t>(m_columnCount), ColumnKind::Text);
    for (Row &row : m_rows)
        row.height = m_settings.rowHeight;
    m_fixedRows = std::min(m_fixedRows, rowCount());
    m_fixedColumns = std::min(m_fixedColumns, m_columnCount);
    m_cursorRow = m_cursorColumn = -1;
    m_selection = {};
    notifyReset();
    source.becomeEmpty();
}

void Table::insertRow(std::optional<std::string_view> title, std::optional<int> beforeRow)
{
    const int index = insertRows(1, beforeRow);
    if (title)
        setCell(index, 0, Text(*title));
}

int Table::insertRows(int count, std::optional<int> beforeRow)
{
    if (count <= 0)
        return -1;
    if (m_columnCount == 0)
        insertColumnsAt(0, 1);
    if (rowCount() == 0 && m_fixedRows == 0 && m_fixedColumns == 0) {
        insertRowsAt(0, 1);
        notifyAboutToReset();
        m_fixedRows = 1;
        m_fixedColumns = std::min(1, m_columnCount);
        notifyReset();
    }
    // Inside the fixed rows or past the last row the new rows are appended.
    int index = rowCount();
    if (beforeRow && *beforeRow >= m_fixedRows && *beforeRow < rowCount())
        index = *beforeRow;
    insertRowsAt(index, count);
    return index;
}

void Table::insertColumn(std::optional<std::string_view> title, std::optional<int> beforeColumn)
{
    if (rowCount() == 0)
        insertRowsAt(0, 1);
    if (m_columnCount == 0 && m_fixedRows == 0 && m_fixedColumns == 0) {
        insertColumnsAt(0, 1);
        notifyAboutToReset();
        m_fixedRows = 1;
        m_fixedColumns = 1;
        notifyReset();
    }
    int index = m_columnCount;
    if (beforeColumn && *beforeColumn >= m_fixedColumns && *beforeColumn < m_columnCount)
        index = *beforeColumn;
    insertColumnsAt(index, 1);
    if (title) {
        setCell(0, index, Text(*title));
        // As wide as the title needs, measured like column fitting with a 7-pixel unit.
        setColumnWidth(index, static_cast<int>(title->size()) * 7 + 10);
    }
}

void Table::deleteRows(int first, int count)
{
    if (first < 0 || count <= 0 || first >= rowCount())
        return;
    count = std::min(count, rowCount() - first);
    notifyStructureAboutToChange(&TableObserver::rowsAboutToBeRemoved, first, count);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
    const int fixedRemoved = std::max(0, std::min(m_fixedRows, first + count) - first);
    m_fixedRows -= fixedRemoved;
    if (m_cursorRow >= 0) {
        if (m_cursorRow >= rowCount())
            m_cursorRow = rowCount() - 1;
        if (m_cursorRow < 0 || m_cursorRow < m_fixedRows)
            clearCursor();
    }
    m_selection = {};
    notifyStructureChanged(&TableObserver::rowsRemoved, first, count);
}

void Table::deleteRow(int row)
{
    deleteRows(row, 1);
}

void Table::deleteColumn(int column)
{
    if (column < 0 || column >= m_columnCount)
        return;
    notifyStructureAboutToChange(&TableObserver::columnsAboutToBeRemoved, column, 1);
    for (Row &row : m_rows)
        row.cells.erase(row.cells.begin() + column);
    transformFormats(0, rowCount() - 1,
            [column](const std::vector<FormatEntry> &formats) {
                return !formats.empty() && formats.back().column >= column;
            },
            [column](std::vector<FormatEntry> &formats) {
                std::erase_if(formats, [column](const FormatEntry &entry) { return entry.column == column; });
                for (FormatEntry &entry : formats)
                    if (entry.column > column)
                        --entry.column;
            });
    m_columnWidths.erase(m_columnWidths.begin() + column);
    m_columnKinds.erase(m_columnKinds.begin() + column);
    --m_columnCount;
    if (column < m_fixedColumns)
        --m_fixedColumns;
    if (m_cursorColumn >= 0) {
        if (m_cursorColumn >= m_columnCount)
            m_cursorColumn = m_columnCount - 1;
        if (m_cursorColumn < 0 || m_cursorColumn < m_fixedColumns)
            clearCursor();
    }
    m_selection = {};
    notifyStructureChanged(&TableObserver::columnsRemoved, column, 1);
}

void Table::resetTable()
{
    notifyAboutToReset();
    for (Row &row : m_rows) {
        for (Text &text : row.cells)
            text = Text();
        row.formats.reset();
        row.height = m_settings.rowHeight;
    }
    m_columnWidths.assign(static_cast<std::size_t>(m_columnCount), m_settings.columnWidth);
    m_columnKinds.assign(static_cast<std::size_t>(m_columnCount), ColumnKind::Text);
    m_fixedRows = std::min(m_settings.fixedRows, rowCount());
    m_fixedColumns = std::min(m_settings.fixedColumns, m_columnCount);
    m_editable = m_settings.editable;
    m_defaultText = m_settings.text;
    m_cursorRow = m_cursorColumn = -1;
    m_selection = {};
    notifyReset();
}

void Table::permuteRows(const std::vector<int> &order)
{
    const int first = m_fixedRows;
    const std::size_t count = order.size();
    if (count == 0 || first + static_cast<int>(count) != rowCount())
        return;
    if (m_held.depth > 0)
        notifyAboutToReset();
    else
        tell([](TableObserver &observer) { observer.rowsAboutToBeReordered(); });
    std::vector<Row> moved;
    moved.reserve(count);
    for (int from : order)
        moved.push_back(std::move(m_rows[static_cast<std::size_t>(from)]));
    std::move(moved.begin(), moved.end(), m_rows.begin() + first);
    if (m_held.depth == 0)
        tell([&](TableObserver &observer) { observer.rowsReordered(first, order); });
}

void Table::setCursor(int row, int column)
{
    if (!contains(row, column))
        return;
    m_cursorRow = row;
    m_cursorColumn = column;
    if (m_settings.wholeRowSelection)
        m_selection = { row, m_fixedColumns, row, m_columnCount - 1 };
}

void Table::clearCursor()
{
    m_cursorRow = m_cursorColumn = -1;
}

CellRange Table::selectionRange() const
{
    if (!m_settings.rangeSelection) {
        if (m_cursorRow < 0)
            return {};
        return { m_cursorRow, m_cursorColumn, m_cursorRow, m_cursorColumn };
    }
    if (!m_selection.valid())
        return {};
    return m_selection;
}

void Table::selectRange(int firstRow, int firstColumn, std::optional<int> lastRow,
        std::optional<int> lastColumn)
{
    int r2 = std::min(lastRow.value_or(firstRow), rowCount() - 1);
    int c2 = std::min(lastColumn.value_or(firstColumn), m_columnCount - 1);
    if (firstRow < 0 || firstColumn < 0 || firstRow > r2 || firstColumn > c2) {
        m_selection = {};
        return;
    }
    m_selection = { firstRow, firstColumn, r2, c2 };
}

void Table::selectAll()
{
    if (rowCount() <= m_fixedRows || m_columnCount <= m_fixedColumns) {
        m_selection = {};
        return;
    }
    m_selection = { m_fixedRows, m_fixedColumns, rowCount() - 1, m_columnCount - 1 };
}

void Table::clearSelection()
{
    m_selection = {};
}

void Table::copySelection(Clipboard &clipboard) const
{
    const CellRange range = selectionRange();
    if (!range.valid())
        return;
    std::string out;
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        if (row > range.firstRow)
            out += '\n';
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            if (column > range.firstColumn)
                out += '\t';
            const std::string_view text = cellText(row, column);
            if (text.empty())
                out += ' ';
            else
                out += text;
        }
    }
    clipboard.setText(out);
}

void Table::pasteAtCursor(const Clipboard &clipboard)
{
    if (!m_editable)
        return;
    const std::string text = clipboard.text();
    if (text.empty())
        return;
    int startRow = m_cursorRow;
    int startColumn = m_cursorColumn;
    if (startRow < 0) {
        startRow = m_fixedRows;
        startColumn = m_fixedColumns;
    }
    if (!contains(startRow, startColumn) || isReadOnly(startRow, startColumn))
        return;

    const BulkChange bulk(*this);
    std::string_view rest = text;
    int rowIndex = startRow;
    while (true) {
        const std::size_t lineEnd = rest.find('\n');
        const bool last = lineEnd == std::string_view::npos;
        const std::string_view line = last ? rest : rest.substr(0, lineEnd);
        if (last && line.empty())
            break;
        // Skip rows of zero height.
        while (rowIndex < rowCount() && rowHeight(rowIndex) == 0)
            ++rowIndex;
        if (rowIndex >= rowCount())
            break;
        int columnIndex = startColumn;
        std::size_t fieldStart = 0;
        while (fieldStart <= line.size()) {
            const std::size_t separator = line.find_first_of("\t,", fieldStart);
            const std::size_t fieldEnd = separator == std::string_view::npos ? line.size()
                                                                             : separator;
            while (columnIndex < m_columnCount && columnWidth(columnIndex) == 0)
                ++columnIndex;
            if (columnIndex < m_columnCount)
                setCellText(rowIndex, columnIndex,
                        trimWhiteSpace(line.substr(fieldStart, fieldEnd - fieldStart)));
            ++columnIndex;
            if (separator == std::string_view::npos)
                break;
            fieldStart = separator + 1;
            if (fieldStart == line.size())
                break;   // a separator at the very end adds no field
        }
        ++rowIndex;
        if (last)
            break;
        rest.remove_prefix(lineEnd + 1);
    }
}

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
    if (std::none_of(formats.begin(), formats.end(), isDefault))
        return;
    std::erase_if(row.formats.write(), isDefault);
    if (row.formats.empty())
        row.formats.reset();
}

template<typename Needs, typename Transform>
void Table::transformFormats(int firstRow, int lastRow, Needs needs, Transform transform)
{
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
        lastInput = formats.identity();
        transform(formats.write());
        if (formats.empty())
            formats.reset();
        lastOutput = formats;
    }
}

bool Table::holdsText(int firstRow, int lastRow, int firstColumn) const
{
    const int last = std::min(lastRow, rowCount() - 1);
    for (int row = std::max(firstRow, 0); row <= last; ++row) {
        const auto &cells = m_rows[static_cast<std::size_t>(row)].cells;
        for (auto cell = cells.begin() + std::clamp(firstColumn, 0, m_columnCount); cell != cells.end(); ++cell)
            if (!cell->empty())
                return true;
    }
    return false;
}

bool Table::rowHasFormat(int row) const
{
    return row >= 0 && row < rowCount() && !m_rows[static_cast<std::size_t>(row)].formats.empty();
}

std::optional<Rgb> Table::cellTextColour(int row, int column) const
{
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
    int r2 = std::min(lastRow.value_or(firstRow), rowCount() - 1);
    int c2 = std::min(lastColumn.value_or(firstColumn), m_columnCount - 1);
    if (firstRow < 0 || firstColumn < 0 || firstRow > r2 || firstColumn > c2)
        return std::nullopt;
    if (!contains(firstRow, firstColumn) || !contains(r2, c2))
        return std::nullopt;
    return CellRange { firstRow, firstColumn, r2, c2 };
}

template<typename Change>
void Table::changeFormats(const CellRange &range, Change change)
{
    const auto width = static_cast<std::size_t>(range.lastColumn - range.firstColumn + 1);
    transformFormats(range.firstRow, range.lastRow, [](const std::vector<FormatEntry> &) { return true; },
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
                auto place = std::lower_bound(formats.begin(), formats.end(), range.firstColumn,
                        [](const FormatEntry &entry, int value) { return entry.column < value; });
                for (int column = range.firstColumn; column <= range.lastColumn; ++column, ++place) {
                    if (place == formats.end() || place->column != column)
                        place = formats.insert(place, FormatEntry { column, CellFormat() });
                    change(place->format);
                }
            });
}

void Table::dropDefaultFormats(const CellRange &range)
{
    transformFormats(range.firstRow, range.lastRow,
            [](const std::vector<FormatEntry> &formats) {
                return std::any_of(formats.begin(), formats.end(),
                        [](const FormatEntry &entry) { return entry.format.isDefault(); });
            },
            [](std::vector<FormatEntry> &formats) {
                std::erase_if(formats, [](const FormatEntry &entry) { return entry.format.isDefault(); });
            });
}

void Table::setRangeTextColour(int firstRow, int firstColumn, std::optional<int> lastRow,
        std::optional<int> lastColumn, Rgb colour)
{
    const auto range = ruledRange(firstRow, firstColumn, lastRow, lastColumn);
    if (!range)
        return;
    changeFormats(*range, [&](CellFormat &format) { format.text = colour; });
    notifyCells(*range);
}

void Table::setRangeBackColour(int firstRow, int firstColumn, std::optional<int> lastRow,
        std::optional<int> lastColumn, Rgb colour)
{
    const auto range = ruledRange(firstRow, firstColumn, lastRow, lastColumn);
    if (!range)
        return;
    changeFormats(*range, [&](CellFormat &format) { format.back = colour; });
    notifyCells(*range);
}

Alignment Table::alignment(int row, int column) const
{
    const CellFormat *f = format(row, column);
    return f ? f->alignment : Alignment::Left;
}

void Table::setRangeAlignment(int firstRow, int firstColumn, std::optional<int> lastRow,
        std::optional<int> lastColumn, Alignment alignment)
{
    const auto range = ruledRange(firstRow, firstColumn, lastRow, lastColumn);
    if (!range)
        return;
    changeFormats(*range, [&](CellFormat &format) { format.alignment = alignment; });
    dropDefaultFormats(*range);
    notifyCells(*range);
}

void Table::setRangeAlignment(int firstRow, int firstColumn, std::optional<int> lastRow,
        std::optional<int> lastColumn, int alignment)
{
    const Alignment value = alignment == 2 ? Alignment::Centre
            : alignment == 3               ? Alignment::Right
                                           : Alignment::Left;
    setRangeAlignment(firstRow, firstColumn, lastRow, lastColumn, value);
}

bool Table::isReadOnly(int row, int column) const
{
    const CellFormat *f = format(row, column);
    return f && f->readOnly;
}

void Table::setRangeReadOnly(int firstRow, int firstColumn, std::optional<int> lastRow,
        std::optional<int> lastColumn, bool readOnly)
{
    const auto range = ruledRange(firstRow, firstColumn, lastRow, lastColumn);
    if (!range)
        return;
    changeFormats(*range, [&](CellFormat &format) { format.readOnly = readOnly; });
    dropDefaultFormats(*range);
    notifyCells(*range);
}

void Table::setRangeFormat(int firstRow, int firstColumn, std::optional<int> lastRow,
        std::optional<int> lastColumn, const RangeFormat &format)
{
    const auto range = ruledRange(firstRow, firstColumn, lastRow, lastColumn);
    if (!range)
        return;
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

int Table::rowHeight(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    return m_rows[static_cast<std::size_t>(row)].height;
}

void Table::setRowHeight(int row, int pixels)
{
    if (row < 0 || row >= rowCount() || pixels < 0)
        return;
    m_rows[static_cast<std::size_t>(row)].height = pixels;
    notifyHeights(row, row);
}

int Table::columnWidth(int column) const
{
    if (column < 0 || column >= m_columnCount)
        return 0;
    return m_columnWidths[static_cast<std::size_t>(column)];
}

void Table::setColumnWidth(int column, int pixels)
{
    if (column < 0 || column >= m_columnCount || pixels < 0)
        return;
    m_columnWidths[static_cast<std::size_t>(column)] = pixels;
    notifyWidths(column, column);
}

ColumnKind Table::columnKind(int column) const
{
    if (column < 0 || column >= m_columnCount)
        return ColumnKind::Text;
    return m_columnKinds[static_cast<std::size_t>(column)];
}

void Table::setColumnKind(int column, int kind)
{
    if (kind < 1 || kind > 8)
        return;
    setColumnKind(column, kind == 2 ? ColumnKind::Number
                    : kind == 5     ? ColumnKind::CheckBox
                                    : ColumnKind::Text);
}

void Table::setColumnKind(int column, ColumnKind kind)
{
    if (column < 0 || column >= m_columnCount)
        return;
    notifyAboutToReset();
    m_columnKinds[static_cast<std::size_t>(column)] = kind;
    if (kind == ColumnKind::Number) {
        for (int row = m_fixedRows; row < rowCount(); ++row) {
            // An empty cell stays empty (it reads as 0, which a number column shows as nothing).
            if (m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)].empty())
                continue;
            bool refused = false;
            const std::string stored = storedNumberText(cellText(row, column), &refused);
            m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)]
                    = Text(stored);
        }
    }
    notifyReset();
}

std::size_t Table::memoryUsage() const
{
    std::size_t bytes = sizeof(Table) + m_rows.capacity() * sizeof(Row);
    for (const Row &row : m_rows) {
        bytes += row.cells.capacity() * sizeof(Text);
        for (const Text &text : row.cells)
            bytes += text.heapBytes();
        bytes += row.formats.sharedBytes();
    }
    return bytes;
}

void Table::addObserver(TableObserver *observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void Table::removeObserver(TableObserver *observer)
{
    std::erase(m_observers, observer);
}

void Table::heldOrToldCells(const CellRange &range)
{
    if (!range.valid())
        return;
    if (m_held.depth == 0) {
        tell([&](TableObserver &observer) { observer.cellsChanged(range); });
        return;
    }
    if (m_held.reset)
        return;
    CellRange &held = m_held.cells;
    if (!held.valid()) {
        held = range;
        return;
    }
    held = { std::min(held.firstRow, range.firstRow), std::min(held.firstColumn, range.firstColumn),
        std::max(held.lastRow, range.lastRow), std::max(held.lastColumn, range.lastColumn) };
}

void Table::notifyAllCells()
{
    if (rowCount() > 0 && m_columnCount > 0)
        notifyCells({ 0, 0, rowCount() - 1, m_columnCount - 1 });
}

void Table::heldOrToldStructureAboutToChange(Notice notice, int first, int count)
{
    if (m_held.depth > 0)
        notifyAboutToReset();
    else
        tell([&](TableObserver &observer) { (observer.*notice)(first, count); });
}

void Table::heldOrToldAboutToReset()
{
    if (m_held.depth > 0) {
        // Inside a bulk change the first structural change turns it into one reset.
        if (m_held.reset)
            return;
        m_held.reset = true;
    }
    tell([](TableObserver &observer) { observer.tableAboutToBeReset(); });
}

void Table::notifySizes(Notice notice, HeldSpan &held, int first, int last)
{
    if (m_observers.empty())
        return;
    if (m_held.depth == 0)
        tell([&](TableObserver &observer) { (observer.*notice)(first, last); });
    else if (!m_held.reset)
        held = { held.first < 0 ? first : std::min(held.first, first), std::max(held.last, last) };
}

void Table::notifyWidths(int first, int last)
{
    notifySizes(&TableObserver::columnWidthsChanged, m_held.widths, first, last);
}

void Table::notifyHeights(int first, int last)
{
    notifySizes(&TableObserver::rowHeightsChanged, m_held.heights, first, last);
}

Table::BulkChange::BulkChange(Table &table) : m_table(&table)
{
    ++table.m_held.depth;
}

Table::BulkChange::~BulkChange()
{
    if (m_table)
        m_table->endBulkChange();
}

void Table::endBulkChange()
{
    if (--m_held.depth > 0)
        return;
    const HeldNotices held = std::exchange(m_held, HeldNotices {});
    if (held.reset) {
        notifyReset();
        return;
    }
    // The counts have not changed since the notices were held.
    if (held.cells.valid())
        notifyCells(held.cells);
    if (held.widths.first >= 0)
        notifyWidths(held.widths.first, held.widths.last);
    if (held.heights.first >= 0)
        notifyHeights(held.heights.first, held.heights.last);
}

} // namespace veltrana

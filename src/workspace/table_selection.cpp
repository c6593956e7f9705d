/*
 * Keeps the cursor and the selected range of a table, and moves cell texts between that range and
 * the clipboard. Copying writes tabs between columns and line feeds between rows; pasting reads
 * such text back from the cursor onwards, and also accepts commas between fields. A cursor row of
 * -1 means no cursor, and an invalid range means no selection.
 */
#include "workspace/table.h"

#include "workspace/text_rules.h"

#include <string>

namespace veltrana {

void Table::setCursor(int row, int column)
{
    // A position outside the table leaves both the cursor and the selection as they were.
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
    // Without range selection the cursor cell alone is the selection, and m_selection is not
    // consulted.
    if (!m_settings.rangeSelection) {
        if (m_cursorRow < 0)
            return {};
        return { m_cursorRow, m_cursorColumn, m_cursorRow, m_cursorColumn };
    }
    if (!m_selection.valid())
        return {};
    return m_selection;
}

void Table::selectRange(
        int firstRow, int firstColumn, std::optional<int> lastRow, std::optional<int> lastColumn)
{
    // A missing end means the start itself, and ends past the table are cut back. With 10 rows,
    // rows 8 to 20 become 8 to 9, while a start at row 10 lies past the cut end 9 and clears the
    // selection.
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
            // An empty cell is written as one space; pasting trims it back to an empty text.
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
    // With no cursor, pasting starts at the first cell after the fixed rows and columns.
    if (startRow < 0) {
        startRow = m_fixedRows;
        startColumn = m_fixedColumns;
    }
    if (!contains(startRow, startColumn) || isReadOnly(startRow, startColumn))
        return;

    // Holds the notices of all the cells set below until the function returns.
    const BulkChange bulk(*this);
    int rowIndex = startRow;
    std::size_t pos = 0;
    while (const std::optional<std::string_view> line = nextLine(text, pos)) {
        // Skip rows of zero height.
        while (rowIndex < rowCount() && rowHeight(rowIndex) == 0)
            ++rowIndex;
        if (rowIndex >= rowCount())
            break;
        int columnIndex = startColumn;
        std::size_t fieldStart = 0;
        // Each pass takes one field. "a,,b" gives three, the middle one setting an empty text, and
        // an empty line still gives one empty field for the start column.
        while (fieldStart <= line->size()) {
            const std::size_t separator = line->find_first_of("\t,", fieldStart);
            const std::size_t fieldEnd
                    = separator == std::string_view::npos ? line->size() : separator;
            // Columns of zero width take no field, so the field goes to the next visible column.
            // Fields past the last column are dropped.
            while (columnIndex < m_columnCount && columnWidth(columnIndex) == 0)
                ++columnIndex;
            if (columnIndex < m_columnCount)
                setCellText(rowIndex, columnIndex,
                        trimWhiteSpace(line->substr(fieldStart, fieldEnd - fieldStart)));
            ++columnIndex;
            if (separator == std::string_view::npos)
                break;
            fieldStart = separator + 1;
            if (fieldStart == line->size())
                break;   // a separator at the very end adds no field
        }
        ++rowIndex;
    }
}

}   // namespace veltrana

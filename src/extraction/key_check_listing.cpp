/*
 * Turns the findings of the key checks into tables of text, one for each problem kind, along with
 * the cell that each line points at. listKeyCheck sets up a KindWriter per kind, which writes the
 * header row, then walks the checks once and hands each finding to the writer of its kind.
 * KindWriter::line appends a table line and its cell reference together, and this keeps the two
 * lists in step. The line for an invisible character also carries the key as withInvisibleShown
 * spells it out.
 */
#include "extraction/key_check_listing.h"

#include "extraction/comparison_form.h"
#include "workspace/utf8.h"

#include <cstdio>

namespace veltrana {

namespace {

using namespace KeyCheckTexts;

// Rows 3, 5 and 9 give "3、5、9"; an empty list gives an empty text.
std::string rowList(const std::vector<int> &rows)
{
    std::string text;
    for (const int row : rows) {
        if (!text.empty())
            text += "、";
        text += std::to_string(row);
    }
    return text;
}

class KindWriter
{
public:
    KindWriter(KeyCheckListing::Kind &kind, std::vector<std::string_view> columns) : m_kind(kind)
    {
        // These two columns lead in every kind, so callers name only the columns after them, and
        // the texts given to line must follow those in number and order.
        std::vector<std::string_view> header { TableColumn, HeaderColumn };
        header.insert(header.end(), columns.begin(), columns.end());
        m_kind.table.setColumnCount(static_cast<int>(header.size()));
        // Rows already in the table go first, so that the header becomes row 0 and the line for
        // cells[i] lands in row i + 1.
        m_kind.table.deleteRows(0, m_kind.table.rowCount());
        add(header);
    }
    void line(const TableKeyCheck &check, int row, std::vector<std::string> texts)
    {
        const std::string table
                = std::string(check.bank == BankId::Query ? QueryBankName : SourceBankName) + "·"
                + check.caption;
        texts.insert(texts.begin(), { table, check.header });
        // The views point into texts, so they are taken only after the insert, which may move the
        // strings.
        std::vector<std::string_view> views(texts.begin(), texts.end());
        add(views);
        m_kind.cells.push_back(
                KeyCellRef { check.bank, check.slotIndex, row, check.check.location.keyColumn });
    }

private:
    void add(const std::vector<std::string_view> &texts)
    {
        std::vector<Text> cells;
        cells.reserve(texts.size());
        for (const std::string_view text : texts)
            cells.emplace_back(text);
        m_kind.table.appendRow(std::move(cells));
    }
    KeyCheckListing::Kind &m_kind;
};

}   // namespace

std::string withInvisibleShown(std::string_view key)
{
    std::string shown;
    for (std::size_t at = 0; at < key.size();) {
        const Utf8Step step = nextUtf8(key, at);
        // A byte below 0x80 is its own code point and one byte long; only for other bytes does the
        // result of nextUtf8 count.
        const char32_t codePoint = static_cast<unsigned char>(key[at]) < 0x80
                ? static_cast<unsigned char>(key[at])
                : step.codePoint;
        const std::size_t length = static_cast<unsigned char>(key[at]) < 0x80 ? 1 : step.length;
        // A sequence of several bytes must be valid to be written as a code; otherwise its bytes
        // are copied unchanged.
        if ((length == 1 || step.valid) && isInvisibleCharacter(codePoint)) {
            char code[16];
            // At least four digits are written, so 0xAD becomes "[U+00AD]"; the highest code
            // point, "[U+10FFFF]", still fits with its terminator.
            std::snprintf(code, sizeof code, "[U+%04X]", static_cast<unsigned>(codePoint));
            shown += code;
        } else {
            shown.append(key.substr(at, length));
        }
        at += length;
    }
    return shown;
}

KeyCheckListing listKeyCheck(const std::vector<TableKeyCheck> &checks)
{
    KeyCheckListing listing;
    auto &kinds = listing.kinds;
    // A writer's position in kinds fixes where its problem kind appears. The header rows are
    // written even without findings, which is why KeyCheckListing::empty looks at the cells and
    // not at the tables.
    KindWriter blank(kinds[0], { RowColumn });
    KindWriter duplicate(kinds[1], { KeyColumn, RowColumn });
    KindWriter near(kinds[2], { KeyColumn, RowColumn, SwitchColumn });
    KindWriter id(kinds[3], { KeyColumn, RowColumn, ReasonColumn });
    KindWriter damaged(kinds[4], { KeyColumn, RowColumn });
    KindWriter invisible(kinds[5], { KeyColumn, RowColumn, ShownColumn });
    for (const TableKeyCheck &check : checks) {
        const KeyColumnCheck &found = check.check;
        for (const int row : found.blankKeys)
            blank.line(check, row, { std::to_string(row) });
        for (const KeyRows &entry : found.duplicateKeys)
            duplicate.line(check, entry.rows.front(), { entry.key, rowList(entry.rows) });
        for (const NearDuplicateKeys &group : found.nearDuplicates) {
            // A group becomes a single line: keys "A1" and "a1" in rows 2 and 7 read "A1 / a1" and
            // "2、7", and the line points at row 2. The group must hold at least one row, since
            // front() is taken.
            std::string keys;
            for (const std::string &key : group.keys)
                keys += (keys.empty() ? "" : " / ") + key;
            near.line(check, group.rows.front(),
                    { keys, rowList(group.rows),
                            std::string(ComparisonOptionNames[static_cast<std::size_t>(
                                    group.switchIndex)]) });
        }
        for (const InvalidIdNumber &entry : found.invalidIdNumbers)
            id.line(check, entry.row,
                    { entry.key, std::to_string(entry.row),
                            std::string(entry.problem == IdProblem::CheckCharacter
                                            ? WrongCheckCharacter
                                            : WrongBirthDate) });
        for (const KeyAtRow &entry : found.damagedNumbers)
            damaged.line(check, entry.row, { entry.key, std::to_string(entry.row) });
        for (const KeyAtRow &entry : found.invisibleCharacters)
            invisible.line(check, entry.row,
                    { entry.key, std::to_string(entry.row), withInvisibleShown(entry.key) });
    }
    return listing;
}

}   // namespace veltrana

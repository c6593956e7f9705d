/*
 * Builds workspaces for the extraction tests, compares two of them after a run and prints one for
 * a failure message. The random builders pass a single generator by reference through their
 * helpers, so adding, removing or moving a draw changes what every later draw yields for a given
 * seed. A seed can also give another workspace under a different compiler or standard library,
 * because neither the distributions nor the order of evaluating arguments is fixed by the
 * language. The comparisons stop at the first mismatch and return an empty string when they find
 * none.
 */
#include "workspace_builder.h"

#include "extraction/condition_model.h"

#include <sstream>

namespace veltrana::testing {

// Fills a separate table and then moves it into the slot, so nothing of the slot's earlier cells
// remains. Calling it again for the same slot replaces the table.
void putTable(Workspace &workspace, BankId bank, int slotIndex, const Rows &rows, bool checked)
{
    Table &table = workspace.bank(bank).table(slotIndex);
    // The widest row sets the width: rows of 1 and 3 cells give 3 columns. Starting from 1 keeps
    // one column even when there are no rows.
    std::size_t columns = 1;
    for (const auto &row : rows)
        columns = std::max(columns, row.size());
    Table filled(TableRole::Query);
    filled.setColumnCount(static_cast<int>(columns));
    // Removes the rows a new table starts with, so the first row given becomes row 0, where the
    // tests expect the header.
    filled.deleteRows(0, filled.rowCount());
    for (const auto &row : rows)
        filled.appendRow(std::vector<Text>(row.begin(), row.end()));
    table.replaceCells(std::move(filled));
    // The box is enabled even when it is unchecked; describe relies on that to find the filled
    // slots. Boxes of the result bank are left as they are.
    if (bank != BankId::Result)
        workspace.bank(bank).boxes[static_cast<std::size_t>(slotIndex)] = { checked, true };
}

// Copies the texts, so the returned rows stay valid when the table changes. Each row comes back
// with columnCount() cells, even if putTable was given a shorter one.
Rows cellsOf(const Table &table)
{
    Rows rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        std::vector<std::string> line;
        for (int column = 0; column < table.columnCount(); ++column)
            line.emplace_back(table.cellText(row, column));
        rows.push_back(std::move(line));
    }
    return rows;
}

namespace {

// The casts make the stream print numbers even if the channels have a character type; red gives
// "255,0,0".
std::string rgb(std::optional<Rgb> colour)
{
    if (!colour)
        return "none";
    std::ostringstream out;
    out << int(colour->red) << ',' << int(colour->green) << ',' << int(colour->blue);
    return out.str();
}

// Compares from the coarse to the fine, so the message names the broadest mismatch: size, fixed
// rows and columns, default colour, column properties, then single cells.
std::string tableDifference(const Table &a, const Table &b)
{
    std::ostringstream out;
    // Has to come first, because the loops below index both tables by the size of a. A missing
    // column reads like "size 4x3 vs 4x4".
    if (a.rowCount() != b.rowCount() || a.columnCount() != b.columnCount()) {
        out << "size " << a.rowCount() << 'x' << a.columnCount() << " vs " << b.rowCount() << 'x'
            << b.columnCount();
        return out.str();
    }
    if (a.fixedRowCount() != b.fixedRowCount() || a.fixedColumnCount() != b.fixedColumnCount())
        return "fixed rows/columns " + std::to_string(a.fixedRowCount()) + "/"
                + std::to_string(a.fixedColumnCount()) + " vs " + std::to_string(b.fixedRowCount())
                + "/" + std::to_string(b.fixedColumnCount());
    if (a.defaultTextColour() != b.defaultTextColour())
        return "default text colour";
    for (int column = 0; column < a.columnCount(); ++column) {
        if (a.columnKind(column) != b.columnKind(column))
            return "kind of column " + std::to_string(column);
        if (a.columnWidth(column) != b.columnWidth(column))
            return "width of column " + std::to_string(column) + ": "
                    + std::to_string(a.columnWidth(column)) + " vs "
                    + std::to_string(b.columnWidth(column));
    }
    for (int row = 0; row < a.rowCount(); ++row) {
        for (int column = 0; column < a.columnCount(); ++column) {
            // Positions count from 0, header row included, so " at 2,1" is the third row and
            // second column. Slot numbers in firstDifference count from 1.
            const std::string where = " at " + std::to_string(row) + "," + std::to_string(column);
            if (a.cellText(row, column) != b.cellText(row, column))
                return "text" + where + ": [" + std::string(a.cellText(row, column)) + "] vs ["
                        + std::string(b.cellText(row, column)) + "]";
            if (a.cellTextColour(row, column) != b.cellTextColour(row, column))
                return "text colour" + where + ": " + rgb(a.cellTextColour(row, column)) + " vs "
                        + rgb(b.cellTextColour(row, column));
            if (a.cellBackColour(row, column) != b.cellBackColour(row, column))
                return "back colour" + where;
            if (a.alignment(row, column) != b.alignment(row, column))
                return "alignment" + where;
            if (a.isReadOnly(row, column) != b.isReadOnly(row, column))
                return "read-only mark" + where;
        }
    }
    return {};
}

// A template because the operator labels and the conjunction label hold values of different types.
template <typename Value>
std::string labelDifference(
        const char *name, const ChoiceLabel<Value> &a, const ChoiceLabel<Value> &b)
{
    if (a.value != b.value || a.colour != b.colour || a.enabled != b.enabled)
        return std::string("label ") + name;
    return {};
}

}   // namespace

// Looks mainly at what a run leaves behind. Result tables are compared in full, query tables only
// by their default text colour, and the cells of query and source tables not at all.
std::string firstDifference(const Workspace &a, const Workspace &b)
{
    for (int slot = 0; slot < SlotsPerBank; ++slot) {
        const std::string difference = tableDifference(
                a.bank(BankId::Result).table(slot), b.bank(BankId::Result).table(slot));
        if (!difference.empty())
            return "result table " + std::to_string(slot + 1) + ": " + difference;
        // The bank appears in the message as the number of its BankId, the slot as a number from
        // 1.
        for (BankId id : { BankId::Query, BankId::Source, BankId::Result }) {
            const auto index = static_cast<std::size_t>(slot);
            if (a.bank(id).captions[index] != b.bank(id).captions[index])
                return "caption " + std::to_string(slot + 1) + " of bank "
                        + std::to_string(int(id));
            if (a.bank(id).boxes[index].checked != b.bank(id).boxes[index].checked
                    || a.bank(id).boxes[index].enabled != b.bank(id).boxes[index].enabled)
                return "box " + std::to_string(slot + 1) + " of bank " + std::to_string(int(id));
        }
        if (a.bank(BankId::Query).table(slot).defaultTextColour()
                != b.bank(BankId::Query).table(slot).defaultTextColour())
            return "query default colour " + std::to_string(slot + 1);
    }
    if (a.bank(BankId::Result).currentPage != b.bank(BankId::Result).currentPage)
        return "visible result page";
    if (a.statusLine.text != b.statusLine.text)
        return "status line: [" + a.statusLine.text + "] vs [" + b.statusLine.text + "]";
    if (a.enlargedStatusText != b.enlargedStatusText)
        return "enlarged status text";
    if (a.querySlotLimit != b.querySlotLimit || a.sourceSlotLimit != b.sourceSlotLimit)
        return "slot limits " + std::to_string(a.querySlotLimit) + "/"
                + std::to_string(a.sourceSlotLimit) + " vs " + std::to_string(b.querySlotLimit)
                + "/" + std::to_string(b.sourceSlotLimit);
    // The message prints abort and busy only; when both pairs are equal in it, batch is the flag
    // that differs.
    if (a.abort != b.abort || a.busy != b.busy || a.batch != b.batch)
        return "flags abort " + std::to_string(a.abort) + "/" + std::to_string(b.abort) + " busy "
                + std::to_string(a.busy) + "/" + std::to_string(b.busy);
    const ConditionControls &x = a.condition;
    const ConditionControls &y = b.condition;
    // All three strings are built before the loop starts, and the first that is not empty is
    // returned, so operator1 is reported ahead of operator2 and the conjunction.
    for (const std::string &difference : { labelDifference("12", x.operator1, y.operator1),
                 labelDifference("13", x.operator2, y.operator2),
                 labelDifference("11", x.conjunction, y.conjunction) })
        if (!difference.empty())
            return difference;
    if (x.allEqual.checked != y.allEqual.checked || x.allEqual.enabled != y.allEqual.enabled
            || x.allEqual.caption != y.allEqual.caption)
        return "all-equal box";
    // Compares the state of the boxes and not the headers typed into them.
    if (x.keyHeader1.readOnly != y.keyHeader1.readOnly
            || x.keyHeader2.readOnly != y.keyHeader2.readOnly
            || x.keyHeader2.enabled != y.keyHeader2.enabled)
        return "key header boxes";
    if (x.extractButtonEnabled != y.extractButtonEnabled
            || x.deepButtonEnabled != y.deepButtonEnabled)
        return "buttons";
    if (x.cueColour != y.cueColour)
        return "cue colour";
    return {};
}

// Compares the messages in order, by title and text; other things the port records are not looked
// at.
std::string firstDifference(const ScriptedUiPort &a, const ScriptedUiPort &b)
{
    // Equal counts are what allows the loop below to use one index for both lists.
    if (a.messages.size() != b.messages.size())
        return "message count " + std::to_string(a.messages.size()) + " vs "
                + std::to_string(b.messages.size());
    for (std::size_t index = 0; index < a.messages.size(); ++index)
        if (a.messages[index].title != b.messages[index].title
                || a.messages[index].text != b.messages[index].text)
            return "message " + std::to_string(index) + ": " + a.messages[index].text + " vs "
                    + b.messages[index].text;
    return {};
}

namespace {

// Key and key differ only in case and 名 称 has a space inside, so the header search meets near
// misses as well as exact hits.
const std::vector<std::string> Headers { "编号", "姓名", "地址", "代码", "Key", "key", "名 称" };
// Includes values that contain one another (12 in 123 and 512), blank ones, ones with line breaks,
// and a few that are also headers, so that a header text can turn up in a data cell.
const std::vector<std::string> Values { "A01", "a01", "B07", "张三", "张 三", "三", "A", "1", "12",
    "123", "512", "", " ", "\u3000", "x\r\ny", "A01\r\n", "ab", "XAB9", "地", "地址", "编号",
    "12\r\n3", "\r\n", "张\u3000三" };
// Keys that the comparison switches fold together, and some that look alike but must not fold.
const std::vector<std::string> LooseValues { "A01", "a01", "ａ０１", "Ａ0１", "0012", "12", "012",
    "0", "00", "1.0", "1", "1,000", "1000", "+1", "-0", "0.0", "１,２３", "1.0.0", "2024/1/5",
    "2024年1月5日", "2024-01-05 00:00:00", "2024.1.5", "2024/13/45", "2024/1/100:00", "00A1", "A",
    "ａ", "x\r\nY", "", " ", "1 2", "ab１", "11010519491231002x", "11010519491231002X",
    "110105491231002", "110105491331002", "+8613800138000", "138-0013-8000", "13800138000", "+86",
    "張三", "张三", "张\u200B三", "\u200B", "A01\u00A0", "\tA01" };
// Names and numbers with typos: a character wrong, missing, added or two swapped, and keys alike
// only in part, so that every threshold finds a different set.
const std::vector<std::string> SimilarValues { "北京市朝阳区", "北京市朝阳", "北京市潮阳区",
    "北京朝阳区", "北京市朝阳区一", "上海浦东", "上海浦乐", "110105194912310021",
    "110105194912310012", "11010519491231002", "A01", "A10", "A0", "a01", "A01B", "AB", "BA", "A",
    "B", "张三", "张三丰", "张四", "", " ", "x\r\ny",
    "\xff\xfe"
    "A",
    "\xe5\x8c"
    "A",
    "Ａ01", "有限公司", "甲有限公司", "乙有限公司", "甲乙有限公司" };
// Few tags for up to nine rows, so repeated ones are common; the last one is empty.
const std::vector<std::string> Tags { "A1", "A2", "A3", "B1", "" };

// The list must not be empty, since size() - 1 would wrap round to a huge index. The result refers
// into the list and lives no longer than it does.
template <typename T>
const T &pick(std::mt19937 &random, const std::vector<T> &from)
{
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

// Both ends can be drawn, and low must not exceed high.
int between(std::mt19937 &random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Draws 1 to 100, so 0 is never true, 100 always, and 30 is true for 30 of the 100 numbers.
bool chance(std::mt19937 &random, int percent)
{
    return between(random, 1, 100) <= percent;
}

// A table whose header row (with the given headers somewhere in it) stands in row 0 to 2; the
// rows above it hold values too, since the positive modes search them.
Rows randomTable(std::mt19937 &random, const std::vector<std::string> &keys, bool source,
        const std::vector<std::string> &values)
{
    const int columns = between(random, 1, 5);
    const int rows = between(random, 0, 9);
    // The second draw can give 0 too, so the header stands in row 0 for about 80 of 100 tables: 70
    // directly and a third of the other 30.
    const int headerRow = chance(random, 70) ? 0 : between(random, 0, 2);
    // The table grows when needed to hold its header: 0 rows with the header in row 2 still make 3
    // rows.
    Rows table(static_cast<std::size_t>(std::max(rows, headerRow + 1)),
            std::vector<std::string>(static_cast<std::size_t>(columns)));
    for (int row = 0; row < static_cast<int>(table.size()); ++row) {
        for (int column = 0; column < columns; ++column) {
            auto &cell = table[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            // Header cells are random at first and the keys are written over them below. In a
            // source table column 0 mostly gets tags, but one time in five an ordinary value.
            // Other cells are blanked in 15 of 100 cases, on top of the empty strings already
            // among the values.
            if (row == headerRow)
                cell = pick(random, Headers);
            else if (source && column == 0)
                cell = chance(random, 80) ? pick(random, Tags) : pick(random, values);
            else
                cell = chance(random, 85) ? pick(random, values) : "";
        }
    }
    // A skipped key can still be present, because the random headers come from the same list, and
    // for the same reason a key can stand in two columns.
    for (const std::string &key : keys) {
        if (key.empty() || chance(random, 8))
            continue;   // a table without the header now and then
        // Both keys may draw the same column; the second then replaces the first, which leaves a
        // table with only one of them.
        const int column = between(random, 0, columns - 1);
        table[static_cast<std::size_t>(headerRow)][static_cast<std::size_t>(column)] = key;
    }
    return table;
}

// Leaves 70 of 100 headers alone and puts a space before the rest, an ordinary one or a full-width
// one equally often, so typed headers do not always equal those in the tables.
std::string spaced(std::mt19937 &random, const std::string &header)
{
    if (chance(random, 70))
        return header;
    return (chance(random, 50) ? " " : "\u3000") + header;
}

// Draws the keys first, because the tables have to contain them, then the tables, then the
// condition that searches for them. The value list is the one thing in which the three public
// builders differ at this stage.
Workspace randomWorkspaceOf(std::mt19937 &random, const std::vector<std::string> &values)
{
    Workspace workspace;
    const std::string key1 = pick(random, Headers);
    std::string key2;
    // Both keys come from one list, so the second can equal the first. When it stays empty,
    // randomTable skips it.
    if (chance(random, 40))
        key2 = pick(random, Headers);
    // The first few slots are filled about half the time and later ones rarely, which keeps
    // workspaces small but leaves gaps between filled slots.
    for (int slot = 0; slot < SlotsPerBank; ++slot) {
        if (chance(random, slot < 3 ? 55 : 8))
            putTable(workspace, BankId::Query, slot,
                    randomTable(random, { key1, key2 }, false, values), chance(random, 85));
        if (chance(random, slot < 4 ? 55 : 8))
            putTable(workspace, BankId::Source, slot,
                    randomTable(random, { key1, key2 }, true, values), chance(random, 85));
    }
    // Gives each query slot its own caption, so a result caption copied from the wrong slot shows
    // up in a comparison.
    for (int slot = 0; slot < SlotsPerBank; ++slot)
        workspace.queryBank().captions[static_cast<std::size_t>(slot)]
                = "查" + std::to_string(slot + 1);

    ConditionControls &condition = workspace.condition;
    // Now and then the first key is only a space, and an absent second key only a full-width one,
    // to cover headers that look filled but are blank.
    condition.keyHeader1.text = chance(random, 3) ? std::string(" ") : spaced(random, key1);
    condition.keyHeader2.text
            = key2.empty() ? (chance(random, 10) ? "\u3000" : "") : spaced(random, key2);
    // Drawn independently of the text, so a second header can be present in a disabled box.
    condition.keyHeader2.enabled = chance(random, 80);
    static const std::vector<MatchOperator> Operators1 { MatchOperator::Equals,
        MatchOperator::Contains, MatchOperator::NotContains, MatchOperator::NotEquals };
    // The second condition gets only the two positive operators, the first all four.
    static const std::vector<MatchOperator> Operators2 { MatchOperator::Equals,
        MatchOperator::Contains };
    // The values are set directly and not by clicks, so each is drawn independently of the other
    // controls.
    condition.operator1.value = pick(random, Operators1);
    condition.operator2.value = pick(random, Operators2);
    condition.conjunction.value = chance(random, 50) ? Conjunction::And : Conjunction::Or;
    condition.allEqual.checked = chance(random, 40);
    condition.additions.checked = chance(random, 40);
    // Each value is ended by CR LF, and in a fifth of these lists one more follows without it. A
    // value such as "x\r\ny" spreads over two lines and an empty one makes an empty line.
    if (chance(random, 60)) {
        const int lines = between(random, 1, 3);
        for (int line = 0; line < lines; ++line)
            workspace.additionsList += pick(random, values) + "\r\n";
        if (chance(random, 20))
            workspace.additionsList += pick(random, values);
    }
    workspace.batch = chance(random, 30);
    workspace.sourceSlotLimit = chance(random, 20) ? between(random, 0, 10) : 0;
    return workspace;
}

}   // namespace

Workspace randomWorkspace(std::mt19937 &random)
{
    return randomWorkspaceOf(random, Values);
}

Workspace randomLooseWorkspace(std::mt19937 &random)
{
    Workspace workspace = randomWorkspaceOf(random, LooseValues);
    // The pointers lead into this workspace's own options, so writing through them sets the
    // switches. With even odds for each, all of them may also stay off.
    for (bool *option : workspace.condition.comparison.switches())
        *option = chance(random, 50);
    return workspace;
}

Workspace randomSimilarWorkspace(std::mt19937 &random)
{
    Workspace workspace = randomWorkspaceOf(random, SimilarValues);
    // Both draws have to succeed, so a given switch is on in about 9 of 100 workspaces.
    if (chance(random, 30))
        for (bool *option : workspace.condition.comparison.switches())
            *option = chance(random, 30);
    // The list is a temporary, but the chosen number is copied out before it is destroyed.
    workspace.condition.comparison.similarPercent = chance(random, 30)
            ? pick(random, std::vector<int> { 50, 67, 75, 80, 85, 99 })
            : between(random, 50, 99);
    return workspace;
}

// The brackets make blank texts and outer spaces visible, so an empty key and a full-width space
// can be told apart.
std::string describe(const Workspace &workspace)
{
    std::ostringstream out;
    const ConditionControls &condition = workspace.condition;
    out << "key1=[" << condition.keyHeader1.text << "] key2=[" << condition.keyHeader2.text
        << "] op1=" << operatorText(condition.operator1.value)
        << " op2=" << operatorText(condition.operator2.value)
        << " conj=" << conjunctionText(condition.conjunction.value)
        << " all=" << condition.allEqual.checked << " additions=" << condition.additions.checked
        << " [" << workspace.additionsList << "] batch=" << workspace.batch
        << " options=" << comparisonOptionsNote(condition.comparison) << '\n';
    for (BankId id : { BankId::Query, BankId::Source }) {
        for (int slot = 0; slot < SlotsPerBank; ++slot) {
            const auto &box = workspace.bank(id).boxes[static_cast<std::size_t>(slot)];
            // Slots that putTable filled have an enabled box, so they are printed even when
            // unchecked; the others would only add noise.
            if (!box.enabled)
                continue;
            out << (id == BankId::Query ? "query " : "source ") << slot + 1
                << (box.checked ? " (checked)" : "") << '\n';
            // Texts are printed unescaped, so a cell with a line break in it continues on the next
            // line of the dump.
            for (const auto &row : cellsOf(workspace.bank(id).table(slot))) {
                for (const auto &cell : row)
                    out << '[' << cell << ']';
                out << '\n';
            }
        }
    }
    return out.str();
}

}   // namespace veltrana::testing

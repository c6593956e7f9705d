/*
 * Works out an extraction with plain nested loops over the tables of a Workspace and writes result
 * tables, status line and counts back into it. The run method checks the ticked boxes and the key,
 * clears the old results and hands over to one routine per kind of match: equality, all-equal,
 * containment, two conditions or negated. Those routines share the running counts, the similarity
 * scores and the workspace's abort flag, which ends the loops. Each finishes in a fixed order:
 * trim, remove repeats where needed, fit widths, add the similarity column, then number the rows.
 */
#include "oracle_run.h"

#include "extraction/comparison_form.h"
#include "plain_distance.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace veltrana::oracle {

namespace {

// Red marks values that were not found, and in removeRepeatedRows it also serves as a temporary
// mark for rows to delete.
const Rgb Red { 255, 0, 0 };
const Rgb Blue { 0, 0, 255 };
const Rgb Magenta { 255, 0, 255 };
const Rgb Cyan { 0, 255, 255 };

const std::string Searching = "§文档比对提取结果§  正在提取中，请稍候…………";
const std::string NothingFound = "§文档比对提取结果§  未找到符合条件的项";
// Ends with a space because the count is appended directly.
const std::string Found = "§文档比对提取结果§  共找到项: ";
const std::string QueryMissing = "需提取的文档中存在：\r\n\r\n没有你输入的表列头的工作表\r\n请重新"
                                 "输入！\r\n程序已中止提取！";
const std::string SourceMissing = "被提取的文档中存在：\r\n\r\n没有你输入的表列头的工作表\r\n请重新"
                                  "输入！\r\n程序已中止提取！";

// Slots are numbered from 1 to 10 in here, while the workspace counts from 0; the small accessors
// do the conversion, so loops should go through them. One object serves one run.
struct Oracle
{
    Workspace &ws;
    UiPort &ui;
    const TextMeasurer &measurer;
    // Runs on over all query slots and is not reset between them, so a slot without matches still
    // gets its row numbers if an earlier slot had some.
    long long foundCount = 0;
    long long notFoundCount = 0;

    Table &query(int i) { return ws.queryTable(i - 1); }
    Table &source(int s) { return ws.sourceTable(s - 1); }
    Table &result(int i) { return ws.resultTable(i - 1); }
    bool queryBox(int i) { return ws.queryBank().boxes[static_cast<std::size_t>(i - 1)].checked; }
    bool sourceBox(int s) { return ws.sourceBank().boxes[static_cast<std::size_t>(s - 1)].checked; }
    std::string key1() { return ws.condition.keyHeader1.text; }
    std::string key2() { return ws.condition.keyHeader2.text; }
    void status(const std::string &text) { ws.statusLine.text = text; }
    void headerMessage(const std::string &text) { ui.message("温馨提示", text, Buttons::Ok); }

    // Looks only at rows 1 to 5, so a table whose first text comes in row 6 counts as empty, as
    // does one with just a header. On the source side column 0 is ignored as well.
    bool hasData(Table &t, bool sourceSide)
    {
        std::string joined;
        for (int r = 1; r <= std::min(5, t.rowCount() - 1); ++r)
            for (int c = sourceSide ? 1 : 0; c < t.columnCount(); ++c)
                joined += stripSpaces(t.cellText(r, c));
        return !joined.empty();
    }

    // Searches row by row, so the header may stand in any row and the topmost, leftmost match
    // wins. The output arguments stay untouched on failure. A blank header would match the first
    // blank cell; run refuses a blank first key and uses the second only when it is filled.
    bool findKeyColumn(Table &t, const std::string &header, int &headerRow, int &keyColumn)
    {
        for (int r = 0; r < t.rowCount(); ++r)
            for (int c = 0; c < t.columnCount(); ++c)
                if (stripSpaces(t.cellText(r, c)) == stripSpaces(header)) {
                    headerRow = r;
                    keyColumn = c;
                    return true;
                }
        return false;
    }

    static std::vector<std::string> split(const std::string &text)
    {
        std::vector<std::string> pieces;
        std::size_t start = 0;
        while (true) {
            const std::size_t end = text.find("\r\n", start);
            if (end == std::string::npos) {
                pieces.push_back(text.substr(start));
                break;
            }
            pieces.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        // Every staged cell ends with a line break, which leaves one empty piece too many. Only
        // that one is dropped: A, break, break gives A and a blank, so blank cells keep their
        // place, and empty text gives no values.
        if (!pieces.empty() && pieces.back().empty())
            pieces.pop_back();
        return pieces;
    }

    std::vector<std::string> buildQueryValueList(Table &t, int headerRow, int keyColumn)
    {
        // The values travel through stagedText and split, so a cell whose stripped text still
        // holds a line break becomes several values and the list can outgrow the query's rows.
        ws.stagedText.clear();
        for (int r = headerRow + 1; r < t.rowCount(); ++r)
            ws.stagedText += stripSpaces(t.cellText(r, keyColumn)) + "\r\n";
        return split(ws.stagedText);
    }

    // One value per cell, for the pairs of the two-condition modes.
    std::vector<std::string> cellValues(Table &t, int headerRow, int keyColumn)
    {
        std::vector<std::string> values;
        for (int r = headerRow + 1; r < t.rowCount(); ++r)
            values.push_back(stripSpaces(t.cellText(r, keyColumn)));
        return values;
    }

    int resultColumnCount()
    {
        int most = 0;
        // All ten slots count, ticked or not, so the result is wide enough for rows from whichever
        // source is copied.
        for (int s = 1; s <= 10; ++s)
            most = std::max(most, source(s).columnCount());
        return most;
    }

    bool participates(int s) { return sourceBox(s) && hasData(source(s), true); }

    void copyHeaderRow(Table &src, int headerRow, Table &res)
    {
        // The first source to write a header wins, and later sources add rows under it. Column 0
        // is left out of the test, so text there alone does not count as a header.
        for (int c = 1; c < res.columnCount(); ++c)
            if (!res.cellText(0, c).empty())
                return;
        for (int c = 0; c < src.columnCount(); ++c)
            res.setCellText(0, c, src.cellText(headerRow, c));
    }

    void copyRow(Table &src, int row, Table &res, int target)
    {
        for (int c = 0; c < src.columnCount(); ++c)
            res.setCellText(target, c, src.cellText(row, c));
    }

    void highlight(Table &res, int row1, int row2)
    {
        res.setRangeTextColour(row1, 0, row2, res.columnCount() - 1, Blue);
        res.setRangeBackColour(row1, 0, row2, res.columnCount() - 1, Cyan);
    }

    void trim(Table &res)
    {
        // Only trailing rows and columns go, so blank rows between results keep their place and
        // the row numbers in scores stay valid.
        res.setFixedRowCount(1);
        auto rowEmpty = [&](int r) {
            for (int c = 0; c < res.columnCount(); ++c)
                if (!res.cellText(r, c).empty())
                    return false;
            return true;
        };
        while (res.rowCount() > 0 && rowEmpty(res.rowCount() - 1))
            res.deleteRow(res.rowCount() - 1);
        // The header is not looked at here, so a trailing column with a title but no data is
        // deleted. With no data rows at all, every column goes.
        auto columnEmpty = [&](int c) {
            for (int r = 1; r < res.rowCount(); ++r)
                if (!res.cellText(r, c).empty())
                    return false;
            return true;
        };
        while (res.columnCount() > 0 && columnEmpty(res.columnCount() - 1))
            res.deleteColumn(res.columnCount() - 1);
    }

    // Rows are repeats when their column 0 texts are equal, and the first stays: texts 3, 5, 3
    // lose the last row. It must run before appendRowNumberColumn, which repaints column 0 and
    // would wipe out the red marks.
    void removeRepeatedRows(Table &res, long long &total)
    {
        for (int r = 1; r < res.rowCount(); ++r)
            for (int q = r + 1; q < res.rowCount(); ++q)
                if (res.cellText(q, 0) == res.cellText(r, 0))
                    res.setRangeTextColour(q, 0, q, res.columnCount() - 1, Red);
        // Each deletion moves the rows below up by one, so the search starts again from the top
        // instead of going on with old row numbers.
        while (true) {
            int found = -1;
            for (int r = 1; r < res.rowCount(); ++r)
                if (res.cellTextColour(r, 0) == Red) {
                    found = r;
                    break;
                }
            if (found < 0)
                break;
            res.deleteRow(found);
            // The total already includes the repeats, so each deleted row is taken off again,
            // never below 0.
            total = std::max(0LL, total - 1);
        }
    }

    // Call it after trim and appendSimilarity: the numbers fill the last column, so trim could no
    // longer remove the empty columns before it, and it should stay the rightmost one.
    void appendRowNumberColumn(Table &res)
    {
        res.insertColumn("备注序号");
        const int c = res.columnCount() - 1;
        const int last = res.rowCount() - 1;
        res.setRangeTextColour(0, c, last, c, Blue);
        res.setRangeAlignment(0, c, last, c, 2);
        res.setColumnKind(c, 2);
        res.setRangeReadOnly(0, c, last, c, true);
        for (int r = 1; r <= last; ++r)
            res.setCellText(r, c, static_cast<long long>(r));
        // Replaces the red or blue that earlier steps gave the first column.
        res.setRangeTextColour(0, 0, last, 0, Magenta);
        res.setRangeReadOnly(0, 0, last, 0, true);
        res.setCell(0, c, Text("备注序号"));
    }

    void fit(Table &res) { fitColumnWidths(res, measurer, nullptr); }

    // ---- 相似匹配, by its definition: the Levenshtein distance over code points ----
    int threshold() const { return ws.condition.comparison.similarPercent; }
    std::map<int, std::pair<int, int>> scores {};   // result row → distance, length

    // True when the key is at least as similar to the value as the threshold asks; d and length
    // are the distance and the longer key's length.
    bool similar(const std::string &key, const std::string &value, int &d, int &length) const
    {
        const ComparisonOptions &options = ws.condition.comparison;
        const std::string a = comparisonFormOf(key, options, KeyUse::Whole);
        const std::string b = comparisonFormOf(value, options, KeyUse::Whole);
        // Both sizes count units rather than bytes, so a Chinese character weighs as much as a
        // letter.
        length = static_cast<int>(
                std::max(testing::plainUnits(a).size(), testing::plainUnits(b).size()));
        // Two empty keys are not similar, although same would call them equal. This also keeps a
        // length of 0 out of the scores, where it would be a divisor.
        if (length == 0)
            return false;
        d = testing::plainDistance(a, b);
        // Integers avoid rounding at the limit. With threshold 85 and length 10 the right side is
        // 150, so distance 1 (100) passes and distance 2 (200) fails.
        return 100 * d <= (100 - threshold()) * length;
    }

    void appendSimilarity(Table &res)
    {
        res.insertColumn("相似度");
        const int c = res.columnCount() - 1;
        for (const auto &[row, score] : scores) {
            // A scored row may have been cut off by trim if it held no text.
            if (row >= res.rowCount())
                continue;
            const auto [d, length] = score;
            // Rounds 1 - d/length to the nearest hundredth, halves upwards: d 1 and length 3 give
            // 403 / 6 = 67, shown as 0.67, and d 0 gives 100, shown as 1.00.
            const int hundredths = (200 * (length - d) + length) / (2 * length);
            char text[16];
            std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
            res.setCellText(row, c, text);
        }
    }

    // ---- Equality ----
    void equality(int i)
    {
        // Equality gives each query value one result row in query order, found or not. Scores
        // belong to one result table, so those of the previous slot are dropped first.
        scores.clear();
        Table &res = result(i);
        res.setRowCount(query(i).rowCount());
        int qRow = 0, qCol = 0;
        if (!findKeyColumn(query(i), key1(), qRow, qCol)) {
            if (!ws.batch)
                headerMessage(QueryMissing);
            // Batch mode skips the dialog but not the abort, which also ends the loop over query
            // slots in run.
            ws.abort = true;
            return;
        }
        const auto values = buildQueryValueList(query(i), qRow, qCol);
        status(Searching);
        for (std::size_t k = 1; k <= values.size(); ++k) {
            const std::string &value = values[k - 1];
            bool found = false;
            // Column -1 means that no source table has been looked at yet.
            int foundSource = 0, foundRow = 0, lastVisitedColumn = -1;
            int bestDistance = 0, bestLength = 1;
            for (int s = 1; s <= ws.sourceSlotLimit; ++s) {
                if (!participates(s))
                    continue;
                // Must come before the header is copied, or there would be no columns to write it
                // into.
                res.setColumnCount(resultColumnCount());
                int hRow = 0, kCol = 0;
                if (!findKeyColumn(source(s), key1(), hRow, kCol)) {
                    if (!ws.batch)
                        headerMessage(SourceMissing);
                    ws.abort = true;
                    break;
                }
                lastVisitedColumn = kCol;
                copyHeaderRow(source(s), hRow, res);
                if (!value.empty() && threshold() > 0) {
                    // The most similar row of all the tables; the earliest of equal ones.
                    for (int r = 0; r < source(s).rowCount(); ++r) {
                        int d = 0, length = 0;
                        if (!similar(stripSpaces(source(s).cellText(r, kCol)), value, d, length))
                            continue;
                        // Compares d/length with the best ratio by cross-multiplying: 1/10 beats
                        // 1/5 because 1 * 5 < 1 * 10. The strict comparison keeps the earlier row
                        // when both are equal.
                        if (!found || d * bestLength < bestDistance * length) {
                            found = true;
                            foundSource = s;
                            foundRow = r;
                            bestDistance = d;
                            bestLength = length;
                        }
                    }
                    // No early end with a threshold, since a later table may hold a closer row.
                    continue;
                }
                if (!value.empty()) {
                    for (int r = 0; r < source(s).rowCount(); ++r)
                        if (same(stripSpaces(source(s).cellText(r, kCol)), value)) {
                            found = true;
                            foundSource = s;
                            foundRow = r;
                            break;
                        }
                }
                // In an exact comparison the first table with a match settles the value, so lower
                // slots have priority.
                if (found)
                    break;
            }
            if (ws.abort)
                break;
            const int row = static_cast<int>(k);
            // Needed when the list holds more values than the query has rows.
            if (row >= res.rowCount())
                res.setRowCount(row + 1);
            if (found) {
                ++foundCount;
                copyRow(source(foundSource), foundRow, res, row);
                if (threshold() > 0)
                    scores[row] = { bestDistance, bestLength };
            } else {
                // A blank value counts neither as found nor as missing, but its row is coloured
                // like a missing one.
                if (!value.empty())
                    ++notFoundCount;
                // Shows the missing value in the key column of the last table searched.
                if (lastVisitedColumn >= 0)
                    res.setCellText(row, lastVisitedColumn, value);
                res.setRangeTextColour(row, 0, row, res.columnCount() - 1, Red);
            }
        }
        // An abort leaves the loop above but not the method, so these closing steps still run on
        // what was collected.
        if (foundCount > 0) {
            trim(res);
            fit(res);
        }
        if (foundCount == 0) {
            status(NothingFound);
        } else {
            if (threshold() > 0)
                appendSimilarity(res);
            appendRowNumberColumn(res);
            status(Found + std::to_string(foundCount)
                    + "   未找到项: " + std::to_string(notFoundCount) + "  空查找内容不在统计内 ");
        }
    }

    // ---- All-equal ----
    void allEqual(int i)
    {
        // All-equal lists every matching source row, ordered by query value, then source slot,
        // then source row, instead of one row per value.
        scores.clear();
        Table &res = result(i);
        res.setRowCount(query(i).rowCount());
        int qRow = 0, qCol = 0;
        if (!findKeyColumn(query(i), key1(), qRow, qCol)) {
            if (!ws.batch)
                headerMessage(QueryMissing);
            ws.abort = true;
            return;
        }
        const auto values = buildQueryValueList(query(i), qRow, qCol);
        status(Searching);
        // Serves as the count of matches and as the index of the last result row, since row 0 is
        // the header.
        long long slotCount = 0;
        for (std::size_t k = 1; k <= values.size() && !ws.abort; ++k) {
            for (int s = 1; s <= ws.sourceSlotLimit; ++s) {
                if (!participates(s))
                    continue;
                res.setColumnCount(resultColumnCount());
                int hRow = 0, kCol = 0;
                if (!findKeyColumn(source(s), key1(), hRow, kCol)) {
                    if (!ws.batch)
                        headerMessage(SourceMissing);
                    ws.abort = true;
                    break;
                }
                copyHeaderRow(source(s), hRow, res);
                const std::string &value = values[k - 1];
                if (value.empty())
                    continue;
                // Counted per value and source table, so rows from two tables are not highlighted
                // as one group.
                int matches = 0;
                for (int r = 0; r < source(s).rowCount(); ++r) {
                    const std::string key = stripSpaces(source(s).cellText(r, kCol));
                    int d = 0, length = 0;
                    // With a threshold similar decides and fills d and length; without one the
                    // keys must be equal.
                    if (threshold() > 0 ? !similar(key, value, d, length) : !same(key, value))
                        continue;
                    ++matches;
                    ++slotCount;
                    if (threshold() > 0)
                        scores[static_cast<int>(slotCount)] = { d, length };
                    // Also shrinks the table: the first match sets two rows, which drops the rest
                    // of those reserved from the query's size.
                    res.setRowCount(static_cast<int>(slotCount) + 1);
                    copyRow(source(s), r, res, static_cast<int>(slotCount));
                    // From the second match on, the previous row and this one are coloured
                    // together, so a group of three ends up coloured throughout.
                    if (matches >= 2)
                        highlight(
                                res, static_cast<int>(slotCount) - 1, static_cast<int>(slotCount));
                }
            }
        }
        finishList(res, slotCount, threshold() > 0);
    }

    void finishList(Table &res, long long &slotCount, bool withScores = false)
    {
        if (slotCount > 0) {
            // Runs only if this slot had matches; otherwise the table keeps the size it got from
            // the query.
            trim(res);
            foundCount += slotCount;
            // The caller's counter is cleared once its matches are in the total, so they cannot be
            // added twice.
            slotCount = 0;
            fit(res);
        }
        if (foundCount == 0) {
            status(NothingFound);
        } else {
            if (withScores)
                appendSimilarity(res);
            appendRowNumberColumn(res);
            status(Found + std::to_string(foundCount));
        }
    }

    static bool containsText(const std::string &text, const std::string &value)
    {
        // Searching for an empty value succeeds even in empty text, so without this test a blank
        // key would contain a blank value.
        if (text.empty())
            return false;
        return text.find(value) != std::string::npos;
    }

    // Two keys compared whole, and a value searched inside a key, in the forms the switches give.
    bool same(const std::string &key, const std::string &value) const
    {
        const ComparisonOptions &options = ws.condition.comparison;
        return comparisonFormOf(key, options, KeyUse::Whole)
                == comparisonFormOf(value, options, KeyUse::Whole);
    }
    bool inside(const std::string &key, const std::string &value) const
    {
        const ComparisonOptions &options = ws.condition.comparison;
        return containsText(comparisonFormOf(key, options, KeyUse::Part),
                comparisonFormOf(value, options, KeyUse::Part));
    }

    // ---- Containment ----
    void containment(int i)
    {
        // Containment adds a row for each source key that contains a query value, then drops
        // source rows listed more than once. Similarity plays no part, so scores is not touched.
        Table &res = result(i);
        res.setRowCount(query(i).rowCount());
        int qRow = 0, qCol = 0;
        if (!findKeyColumn(query(i), key1(), qRow, qCol)) {
            if (!ws.batch)
                headerMessage(QueryMissing);
            ws.abort = true;
            return;
        }
        ws.stagedText.clear();
        for (int r = qRow + 1; r < query(i).rowCount(); ++r)
            ws.stagedText += stripSpaces(query(i).cellText(r, qCol)) + "\r\n";
        // The typed additions follow the last line break of the staged cells, so they start a
        // value of their own and may hold several lines.
        if (ws.condition.additions.checked && !ws.additionsList.empty())
            ws.stagedText += stripSpaces(ws.additionsList);
        const auto values = split(ws.stagedText);
        status(Searching);
        long long slotCount = 0;
        for (std::size_t k = 1; k <= values.size() && !ws.abort; ++k) {
            for (int s = 1; s <= ws.sourceSlotLimit; ++s) {
                if (!participates(s))
                    continue;
                res.setColumnCount(resultColumnCount());
                int hRow = 0, kCol = 0;
                if (!findKeyColumn(source(s), key1(), hRow, kCol)) {
                    if (!ws.batch)
                        headerMessage(SourceMissing);
                    ws.abort = true;
                    break;
                }
                copyHeaderRow(source(s), hRow, res);
                const std::string value = stripSpaces(values[k - 1]);
                if (value.empty())
                    continue;
                int matches = 0;
                for (int r = 0; r < source(s).rowCount(); ++r) {
                    const std::string key = stripSpaces(source(s).cellText(r, kCol));
                    // Blank source keys are never listed, whatever the value.
                    if (key.empty() || !inside(key, value))
                        continue;
                    // The table starts with at least the query's header row and grows by one per
                    // match, so row slotCount always exists. Rows left over at the end are
                    // trimmed.
                    res.insertRow();
                    ++slotCount;
                    copyRow(source(s), r, res, static_cast<int>(slotCount));
                    ++matches;
                    if (matches >= 2)
                        highlight(
                                res, static_cast<int>(slotCount) - 1, static_cast<int>(slotCount));
                }
            }
        }
        // The matches must be in the total before removeRepeatedRows takes the repeats off it. A
        // key AB12 searched with AB and 12 is copied twice, counted twice and then reduced to one
        // row and one match.
        foundCount += slotCount;
        trim(res);
        removeRepeatedRows(res, foundCount);
        fit(res);
        if (foundCount > 0)
            appendRowNumberColumn(res);
        // A count of 0 is shown as such here, without the separate text used by equality.
        status(Found + std::to_string(foundCount));
    }

    // ---- Two conditions ----
    bool holds(MatchOperator op, const std::string &key, const std::string &value) const
    {
        // Every operator but Equals is treated as containment; run sends a negated first operator
        // to negated before this can be reached.
        if (op == MatchOperator::Equals)
            return same(key, value);
        return inside(key, value);
    }

    // One condition of a row with 相似匹配: 等同 by similarity, 包含 exactly (score 1).
    bool meets(MatchOperator op, const std::string &key, const std::string &value, int &d,
            int &length) const
    {
        if (op == MatchOperator::Equals && threshold() > 0)
            return similar(key, value, d, length);
        // Distance 0 over length 1 is a full score of 1, so an exact condition never loses to a
        // similar one.
        d = 0;
        length = 1;
        return holds(op, key, value);
    }

    // Both conditions ("and") or either ("or"); the score is the lower of the two under "and",
    // the higher of those met under "or".
    bool meetsBoth(MatchOperator op1, MatchOperator op2, const std::string &key1Text,
            const std::string &key2Text, const std::string &v1, const std::string &v2, bool isAnd,
            int &d, int &length) const
    {
        int d1 = 0, l1 = 1, d2 = 0, l2 = 1;
        const bool c1 = meets(op1, key1Text, v1, d1, l1);
        const bool c2 = meets(op2, key2Text, v2, d2, l2);
        if (isAnd ? !(c1 && c2) : !(c1 || c2))
            return false;
        // 1 - d/l: the first is less similar when d1/l1 > d2/l2.
        const bool firstLess = d1 * l2 > d2 * l1;
        // Scores 0.90 (1/10) and 0.80 (2/10) give 0.80 under "and" and 0.90 under "or". If only
        // one condition holds under "or", that one supplies the score; the failed one may have
        // length 0 and must not be used.
        const bool takeFirst = isAnd ? (c1 && c2 ? firstLess : c1) : (c1 && c2 ? !firstLess : c1);
        // Under "or" with equal scores either one serves; under "and" too.
        d = takeFirst ? d1 : d2;
        length = takeFirst ? l1 : l2;
        return true;
    }

    void twoConditions(int i)
    {
        // Two conditions compare pairs of values taken from the same query row, each against two
        // key columns of one source row.
        scores.clear();
        Table &res = result(i);
        res.setRowCount(query(i).rowCount());
        int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
        const bool found1 = findKeyColumn(query(i), key1(), row1, col1);
        const bool found2 = findKeyColumn(query(i), key2(), row2, col2);
        if (!found1 || !found2) {
            if (!ws.batch)
                headerMessage(QueryMissing);
            ws.abort = true;
            return;
        }
        const auto values1 = cellValues(query(i), row1, col1);
        // Reads from the first key's header row on purpose: both lists then have the same length,
        // and the same index means the same query row even if the headers stand in different rows.
        const auto values2 = cellValues(query(i), row1, col2);
        status(Searching);
        const MatchOperator op1 = ws.condition.operator1.value;
        const MatchOperator op2 = ws.condition.operator2.value;
        const bool isAnd = ws.condition.conjunction.value == Conjunction::And;
        // Two equality conditions without all-equal give one result row per pair in query order;
        // every other combination lists all matching rows.
        const bool firstMatch = op1 == MatchOperator::Equals && op2 == MatchOperator::Equals
                && !ws.condition.allEqual.checked;

        // Prepares one source table: widens the result, finds both key columns and copies the
        // header. On false the abort flag is set and the caller must leave its loop.
        auto lookup = [&](int s, int &h1, int &k1, int &k2) {
            res.setColumnCount(resultColumnCount());
            int h2 = 0;
            const bool a = findKeyColumn(source(s), key1(), h1, k1);
            const bool b = findKeyColumn(source(s), key2(), h2, k2);
            if (!a || !b) {
                if (!ws.batch)
                    headerMessage(SourceMissing);
                ws.abort = true;
                return false;
            }
            copyHeaderRow(source(s), h1, res);
            return true;
        };

        if (firstMatch) {
            for (std::size_t p = 1; p <= values1.size(); ++p) {
                const std::string &v1 = values1[p - 1];
                const std::string &v2 = values2[p - 1];
                bool found = false;
                int foundSource = 0, foundRow = 0, last1 = -1, last2 = -1;
                int bestDistance = 0, bestLength = 1;
                for (int s = 1; s <= ws.sourceSlotLimit; ++s) {
                    if (!participates(s))
                        continue;
                    int h1 = 0, k1 = 0, k2 = 0;
                    if (!lookup(s, h1, k1, k2))
                        break;
                    last1 = k1;
                    last2 = k2;
                    // Comes after lookup, so blank pairs still get a header and known key columns.
                    // A pair with only one blank half is compared, and that blank equals a blank
                    // source key.
                    if (v1.empty() && v2.empty())
                        continue;
                    for (int r = 0; r < source(s).rowCount(); ++r) {
                        const std::string key1Text = stripSpaces(source(s).cellText(r, k1));
                        const std::string key2Text = stripSpaces(source(s).cellText(r, k2));
                        if (threshold() > 0) {
                            // The most similar row of all the tables; the earliest of equal ones.
                            int d = 0, length = 1;
                            // Keeps the row with the highest combined score, as in equality; on a
                            // tie the earlier row stays.
                            if (meetsBoth(op1, op2, key1Text, key2Text, v1, v2, isAnd, d, length)
                                    && (!found || d * bestLength < bestDistance * length)) {
                                found = true;
                                foundSource = s;
                                foundRow = r;
                                bestDistance = d;
                                bestLength = length;
                            }
                            continue;
                        }
                        const bool match = isAnd ? (same(key1Text, v1) && same(key2Text, v2))
                                                 : (same(key1Text, v1) || same(key2Text, v2));
                        if (match) {
                            found = true;
                            foundSource = s;
                            foundRow = r;
                            break;
                        }
                    }
                    // Only an exact search may stop at the first table with a match.
                    if (found && threshold() == 0)
                        break;
                }
                if (ws.abort)
                    break;
                const int row = static_cast<int>(p);
                if (found) {
                    ++foundCount;
                    copyRow(source(foundSource), foundRow, res, row);
                    if (threshold() > 0)
                        scores[row] = { bestDistance, bestLength };
                } else {
                    // One filled half is enough for the pair to count as missing.
                    if (!v1.empty() || !v2.empty())
                        ++notFoundCount;
                    if (last1 >= 0) {
                        res.setCellText(row, last1, v1);
                        res.setCellText(row, last2, v2);
                    }
                    res.setRangeTextColour(row, 0, row, res.columnCount() - 1, Red);
                }
            }
            if (foundCount > 0) {
                trim(res);
                fit(res);
            }
            if (foundCount == 0) {
                status(NothingFound);
            } else {
                if (threshold() > 0)
                    appendSimilarity(res);
                appendRowNumberColumn(res);
                // Unlike the text in equality, this one ends without a space.
                status(Found + std::to_string(foundCount) + "   未找到项: "
                        + std::to_string(notFoundCount) + "  空查找内容不在统计内");
            }
            return;
        }

        // Scores are shown when a 等同 condition compares by similarity.
        const bool scored
                = threshold() > 0 && (op1 == MatchOperator::Equals || op2 == MatchOperator::Equals);
        // From here on all matching rows are listed, with slotCount as the last filled row.
        long long slotCount = 0;
        for (std::size_t p = 1; p <= values1.size() && !ws.abort; ++p) {
            const std::string &v1 = values1[p - 1];
            const std::string &v2 = values2[p - 1];
            for (int s = 1; s <= ws.sourceSlotLimit; ++s) {
                if (!participates(s))
                    continue;
                int h1 = 0, k1 = 0, k2 = 0;
                // Leaves the source loop only; the abort flag set by lookup ends the outer one.
                if (!lookup(s, h1, k1, k2))
                    break;
                if (v1.empty() && v2.empty())
                    continue;
                int matches = 0;
                for (int r = 0; r < source(s).rowCount(); ++r) {
                    int d = 0, length = 1;
                    if (!meetsBoth(op1, op2, stripSpaces(source(s).cellText(r, k1)),
                                stripSpaces(source(s).cellText(r, k2)), v1, v2, isAnd, d, length))
                        continue;
                    ++matches;
                    ++slotCount;
                    // With containment on both sides each score would be a plain 1, so none are
                    // stored and no column is added.
                    if (scored)
                        scores[static_cast<int>(slotCount)] = { d, length };
                    res.setRowCount(static_cast<int>(slotCount) + 1);
                    copyRow(source(s), r, res, static_cast<int>(slotCount));
                    if (matches >= 2)
                        highlight(
                                res, static_cast<int>(slotCount) - 1, static_cast<int>(slotCount));
                }
            }
        }
        finishList(res, slotCount, scored);
    }

    // ---- Negated ----
    static std::string folded(std::string text)
    {
        // Adding 32 turns A to Z into a to z; other bytes, such as those of Chinese characters,
        // are left alone.
        for (char &c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        return text;
    }

    // True when no filled value matches the key, so an empty list keeps every row. 不含 folds letter
    // case whatever the switches say, while 不等 compares as same does.
    bool keeps(const std::string &key, const std::vector<std::string> &values)
    {
        const bool contains = ws.condition.operator1.value == MatchOperator::NotContains;
        for (const std::string &value : values) {
            if (value.empty())
                continue;
            if (contains ? inside(
                        folded(comparisonFormOf(key, ws.condition.comparison, KeyUse::Part)),
                        folded(comparisonFormOf(value, ws.condition.comparison, KeyUse::Part)))
                         : same(key, value))
                return false;
        }
        return true;
    }

    // Returns false when the source lacks the header.
    bool filter(int s, Table &res, const std::vector<std::string> &values, long long &slotCount)
    {
        // Appends the rows of one source that survive keeps. The count goes on from the caller's
        // value, so several sources can fill one result table.
        res.setColumnCount(resultColumnCount());
        int hRow = 0, kCol = 0;
        if (!findKeyColumn(source(s), key1(), hRow, kCol)) {
            headerMessage(SourceMissing);
            ws.abort = true;
            return false;
        }
        int fromTable = 0;
        // Starts below the header, unlike the searches for matches: a header equals no query value
        // and would otherwise be kept as a result.
        for (int r = hRow + 1; r < source(s).rowCount(); ++r) {
            if (!keeps(stripSpaces(source(s).cellText(r, kCol)), values))
                continue;
            bool vacant = true;
            for (int c = 1; c < res.columnCount(); ++c)
                if (!res.cellText(0, c).empty())
                    vacant = false;
            // The header is added only with the first kept row, so a source that keeps nothing
            // adds no rows.
            if (vacant) {
                res.insertRow();
                copyHeaderRow(source(s), hRow, res);
            }
            res.insertRow();
            // The count is raised after the copy, hence the + 1 to pass over the header row.
            copyRow(source(s), r, res, static_cast<int>(slotCount) + 1);
            ++slotCount;
            ++fromTable;
            if (fromTable >= 2)
                highlight(res, static_cast<int>(slotCount) - 1, static_cast<int>(slotCount));
        }
        return true;
    }

    void finishNegated(Table &res, long long &slotCount)
    {
        // Counted before the repeats are removed, because removeRepeatedRows lowers this total.
        foundCount += slotCount;
        slotCount = 0;
        trim(res);
        removeRepeatedRows(res, foundCount);
        fit(res);
    }

    void negated()
    {
        // All-equal decides how results are laid out: with it each query slot filters all sources
        // into its own result table; without it the values of all ticked queries are pooled and
        // each source slot gets a result table.
        if (ws.condition.allEqual.checked) {
            for (int i = 1; i <= ws.querySlotLimit && !ws.abort; ++i) {
                if (!queryBox(i))
                    continue;
                int qRow = 0, qCol = 0;
                if (!findKeyColumn(query(i), key1(), qRow, qCol)) {
                    headerMessage(QueryMissing);
                    ws.abort = true;
                    break;
                }
                const auto values = buildQueryValueList(query(i), qRow, qCol);
                status(Searching);
                long long slotCount = 0;
                for (int s = 1; s <= ws.sourceSlotLimit; ++s) {
                    if (!participates(s))
                        continue;
                    if (!filter(s, result(i), values, slotCount))
                        break;
                }
                if (ws.abort)
                    break;
                finishNegated(result(i), slotCount);
            }
            // Numbering waits until the slots are filled and trimmed.
            for (int i = 1; i <= ws.querySlotLimit; ++i) {
                if (!queryBox(i))
                    continue;
                if (result(i).rowCount() == 0)
                    status(NothingFound);
                else
                    appendRowNumberColumn(result(i));
            }
            // Replaces a status set in the loop above, so the total is the text that stays.
            status(Found + std::to_string(foundCount));
            return;
        }
        // Cleared once before the loop, because the values of all ticked queries are gathered in
        // this one text.
        ws.stagedText.clear();
        for (int i = 1; i <= ws.querySlotLimit; ++i) {
            if (!queryBox(i))
                continue;
            int qRow = 0, qCol = 0;
            if (!findKeyColumn(query(i), key1(), qRow, qCol)) {
                if (!ws.batch)
                    headerMessage(QueryMissing);
                ws.abort = true;
                break;
            }
            for (int r = qRow + 1; r < query(i).rowCount(); ++r)
                ws.stagedText += stripSpaces(query(i).cellText(r, qCol)) + "\r\n";
            if (ws.condition.additions.checked && !ws.additionsList.empty())
                ws.stagedText += stripSpaces(ws.additionsList);
        }
        const auto values = split(ws.stagedText);
        status(Searching);
        // A query without the key column leaves all sources unfiltered, since the pooled list
        // would be incomplete.
        if (!ws.abort) {
            for (int s = 1; s <= ws.sourceSlotLimit; ++s) {
                if (!participates(s))
                    continue;
                ws.resultBank().currentPage = s == 1 ? 1 : 0;
                long long slotCount = 0;
                if (!filter(s, result(s), values, slotCount))
                    break;
                finishNegated(result(s), slotCount);
            }
        }
        for (int s = 1; s <= ws.sourceSlotLimit; ++s) {
            if (!sourceBox(s))
                continue;
            if (result(s).rowCount() == 0)
                status("§文档提取结果§  未找到符合条件的项");
            else
                appendRowNumberColumn(result(s));
        }
        status(Found + std::to_string(foundCount));
    }

    // ---- The run ----
    void run()
    {
        ws.abort = false;
        auto &cond = ws.condition;
        // The condition controls are locked for the length of the run and released at the end, for
        // refused runs too.
        cond.conjunction.enabled = cond.operator1.enabled = cond.operator2.enabled = false;
        cond.allEqual.enabled = false;
        ws.statusLine.text = "文档比对提取结果";
        ws.enlargedStatusText = "文档比对提取结果";

        int firstQuery = 0, firstSource = 0;
        // Counting down leaves the lowest ticked slot, or 0 when none is ticked; the checks below
        // need only that difference.
        for (int i = 10; i >= 1; --i)
            if (queryBox(i))
                firstQuery = i;
        for (int s = 10; s >= 1; --s)
            if (sourceBox(s))
                firstSource = s;
        // The checks go from missing tables to a missing key, and only the first that fails shows
        // its message.
        bool refused = true;
        if (firstQuery == 0 && firstSource != 0)
            ui.message("温馨提示！", "请选择需提取的文档表格", Buttons::Ok);
        else if (firstQuery != 0 && firstSource == 0)
            ui.message("温馨提示！", "请选择被提取的文档表格", Buttons::Ok);
        else if (firstQuery == 0 && firstSource == 0)
            ui.message("温馨提示！", "请选择 \"需提取的和被提取\" 文档表格", Buttons::Ok);
        else if (stripSpaces(key1()).empty())
            ui.message("温馨提示！", "请填入比对条件！然后继续！", Buttons::Ok);
        else
            refused = false;

        if (!refused) {
            // Unticks empty slots from the top until one has data, and that one becomes the limit.
            // With data in slots 1 and 3, slots 10 to 4 lose their ticks and slot 2 keeps its own,
            // so later loops must still test for data.
            for (int i = 10; i >= 1; --i) {
                if (hasData(query(i), false)) {
                    ws.querySlotLimit = i;
                    break;
                }
                ws.queryBank().boxes[static_cast<std::size_t>(i - 1)] = { false, false };
            }
            for (int s = 10; s >= 1; --s) {
                if (hasData(source(s), true)) {
                    ws.sourceSlotLimit = s;
                    break;
                }
                ws.sourceBank().boxes[static_cast<std::size_t>(s - 1)] = { false, false };
            }
            // Done only after the checks, so a refused run leaves the earlier results in place.
            ws.clearResultBank(ui);
            const MatchOperator op1 = cond.operator1.value;
            // Tested before the second key is looked at, so negated operators use the first key
            // alone.
            if (op1 == MatchOperator::NotEquals || op1 == MatchOperator::NotContains) {
                negated();
            } else {
                for (int i = 1; i <= ws.querySlotLimit && !ws.abort; ++i) {
                    if (!queryBox(i))
                        continue;
                    // The caption is copied before the data check, so a ticked but empty query
                    // still names its result slot.
                    ws.resultBank().captions[static_cast<std::size_t>(i - 1)]
                            = ws.queryBank().captions[static_cast<std::size_t>(i - 1)];
                    if (!hasData(query(i), false))
                        continue;
                    if (ws.sourceSlotLimit == 0)
                        ws.sourceSlotLimit = 1;
                    ws.resultBank().currentPage = i == 1 ? 1 : 0;
                    // A filled second key takes precedence over the all-equal switch, which
                    // twoConditions reads for itself.
                    if (!stripSpaces(key2()).empty())
                        twoConditions(i);
                    else if (op1 == MatchOperator::Equals && !cond.allEqual.checked)
                        equality(i);
                    else if (op1 == MatchOperator::Equals)
                        allEqual(i);
                    else
                        containment(i);
                }
            }
            // Added once, after the routine has written its own text, so it follows whichever
            // result was reported.
            ws.statusLine.text += comparisonOptionsNote(cond.comparison);
        }
        cond.deepButtonEnabled = true;
        ws.busy = false;
        cond.extractButtonEnabled = true;
        cond.keyHeader1.readOnly = cond.keyHeader2.readOnly = false;
        cond.conjunction.enabled = cond.operator1.enabled = cond.operator2.enabled = true;
        cond.allEqual.enabled = true;
        cond.conjunction.colour = cond.operator1.colour = cond.operator2.colour = Rgb { 0, 0, 0 };
        ws.resultBank().currentPage = 0;
        // Copied last, so the enlarged text includes the note about the options.
        ws.enlargedStatusText = ws.statusLine.text;
    }
};

}   // namespace

ExtractionCounts runExtraction(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer)
{
    // A new object for each call starts both counts at 0, and a refused run returns them like
    // that.
    Oracle oracle { workspace, ui, measurer };
    oracle.run();
    return { oracle.foundCount, oracle.notFoundCount };
}

}   // namespace veltrana::oracle

/*
 * Fills result tables with the source rows whose key matches none of the lookup values: one result
 * table per checked query slot, or one per source table tested against the values of all checked
 * query slots together. Both paths build a KeepTest, pass the participating sources through
 * filter, which writes the kept rows and advances slotCount, and then call finish, which adds that
 * count to the run's total and tidies the table. closeResults comes last because it numbers the
 * rows that are left. A missing key header sets workspace.abort and cuts the loops short, but
 * closeResults still runs.
 */
#include "extraction/extraction_texts.h"
#include "extraction/mode_steps.h"
#include "extraction/row_scan.h"
#include "extraction/run_context.h"
#include "extraction/substring_matcher.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <memory>

namespace veltrana {

namespace {

// Which source keys pass: for 不等 keys equal to no lookup value, for 不含 keys that contain none
// (Latin letters in either case). Empty lookup values never count.
class KeepTest
{
public:
    KeepTest(std::vector<std::string> values, bool containment, const ComparisonOptions &options)
        : m_values(std::move(values))
    {
        // Lookup values and source keys must be in the same form to compare, so filter asks for
        // its key column with the same KeyUse. The conversion changes the strings in m_values and
        // therefore comes before any view of them is taken; a view of a string changed later could
        // dangle.
        toComparisonForms(m_values, options, containment ? KeyUse::Part : KeyUse::Whole);
        std::vector<std::string_view> patterns;
        // An empty text is part of every key, so as a pattern it would count as contained in all
        // of them.
        for (const std::string &value : m_values)
            if (!value.empty())
                patterns.push_back(value);
        if (containment)
            m_matcher = std::make_unique<SubstringMatcher>(patterns, true);
        else
            m_equal = std::make_unique<KeyIndex>(patterns);
    }
    // Called from several threads at once by the scan in filter, so it must only read. The
    // constructor builds exactly one of the two lookups, so a null m_matcher means that m_equal is
    // set.
    bool keeps(std::string_view key) const
    {
        if (m_matcher)
            return !m_matcher->containsAny(key);
        return m_equal->firstRow(key) < 0;
    }

private:
    std::vector<std::string> m_values;
    std::unique_ptr<SubstringMatcher> m_matcher;
    std::unique_ptr<KeyIndex> m_equal;
};

class NegatedRun
{
public:
    NegatedRun(RunContext &context)
        : m_context(context),
          m_workspace(context.workspace),
          m_containment(context.workspace.condition.operator1.value == MatchOperator::NotContains)
    {
    }

    void perTable();
    void combined();

private:
    // Filters one source table into a result table; false when the table lacks the key header.
    bool filter(
            const SourceVisit &source, const KeepTest &test, Table &result, long long &slotCount);
    void finish(Table &result, long long &slotCount);
    // Numbers the rows of the result tables of the checked slots of a bank; an empty one puts
    // nothingFound on the status line. Then the status line gives the run's total.
    void closeResults(const Bank &bank, int slotLimit, std::string_view nothingFound);
    KeyLocation queryKey(int slot, HeaderMessage shown);

    RunContext &m_context;
    Workspace &m_workspace;
    bool m_containment;
};

// On a missing header the run's abort flag is already set when this returns; callers still have to
// test found() before using the column, which is then -1.
KeyLocation NegatedRun::queryKey(int slot, HeaderMessage shown)
{
    const KeyLocation location = findKeyColumn(m_workspace.queryTable(slot), m_context.key1);
    if (!location.found())
        stopForMissingHeader(m_context, texts::QueryHeaderMissing, shown);
    return location;
}

// Rows go in from slotCount + 1, not after the table's last row, so the caller must carry the same
// slotCount from one source to the next for the same result table.
bool NegatedRun::filter(
        const SourceVisit &source, const KeepTest &test, Table &result, long long &slotCount)
{
    result.setColumnCount(m_context.resultColumns);
    if (!source.headerFound) {
        stopForMissingHeader(m_context, texts::SourceHeaderMissing, HeaderMessage::Always);
        return false;
    }
    const KeyColumn &keys = m_context.keyColumn(
            source.slotIndex, source.key1.keyColumn, m_containment ? KeyUse::Part : KeyUse::Whole);
    // Key rows are numbered like table rows, so the scan starts just below the header row and kept
    // holds source row numbers that can be copied directly.
    const std::vector<int> kept = rowsPassing(
            source.key1.headerRow + 1, keys.rowCount(),
            [&](int row) { return test.keeps(keys.key(row)); },
            [this] { m_context.tick(texts::StatusSearching); });
    // Leaving here also skips the header copy, so a source without a kept row does not put its
    // header into the result.
    if (kept.empty())
        return true;
    // Every kept row appends a row; while row 0 is vacant each also copies the header row and
    // appends one more.
    HeaderCopier header(result);
    // One copy settles row 0 as soon as a column after the first holds text. A header row with
    // text in column 0 alone leaves it vacant, so 3 kept rows then give 3 copies.
    int headerCopies = 0;
    for (std::size_t index = 0; index < kept.size() && !header.settled(); ++index)
        headerCopies += header.visit(source, source.key1.headerRow) ? 1 : 0;
    const int target = result.rowCount() + static_cast<int>(kept.size()) + headerCopies;
    // With slotCount 4 and 3 kept rows, first is 5 and last is 7; row 0 stays reserved for the
    // header.
    const int first = static_cast<int>(slotCount) + 1;
    const int last = first + static_cast<int>(kept.size()) - 1;
    result.reserveRows(target);
    if (result.rowCount() <= last)
        result.setRowCount(std::min(target, last + 1));
    result.copyRowsTexts(*source.table, kept, first);
    slotCount += static_cast<long long>(kept.size());
    if (kept.size() >= 2)
        result.setRangeFormat(first, 0, last, result.columnCount() - 1, HighlightFormat);
    // The table may now reach beyond last. The next source writes over those extra rows, as it
    // starts from slotCount + 1, and tidyResult cuts the ones still empty at the bottom.
    result.setRowCount(target);
    return true;
}

void NegatedRun::finish(Table &result, long long &slotCount)
{
    // The count is added before tidying because tidyResult subtracts the removed repeats and stops
    // at zero. With a total of 0, 5 rows and 2 repeats this gives 3; the other way round the
    // subtraction would be lost and give 5.
    m_context.counts.found += slotCount;
    slotCount = 0;
    tidyResult(m_context, result, RepeatedRows::Remove);
}

void NegatedRun::perTable()
{
    Bank &query = m_workspace.queryBank();
    for (int slot = 0; slot < m_workspace.querySlotLimit && !m_workspace.abort; ++slot) {
        if (!query.boxes[static_cast<std::size_t>(slot)].checked)
            continue;
        const KeyLocation location = queryKey(slot, HeaderMessage::Always);
        if (!location.found())
            break;
        const KeepTest test(
                buildQueryValueList(query.table(slot), location), m_containment, m_context.options);
        m_context.setStatus(texts::StatusSearching);
        Table &result = m_workspace.resultTable(slot);
        long long slotCount = 0;
        // The list ends with the first source that lacks the key header, and filter answers that
        // one with false.
        for (const SourceVisit &source : m_context.participatingSources(false))
            if (!filter(source, test, result, slotCount))
                break;
        if (m_workspace.abort)
            break;
        finish(result, slotCount);
    }
    closeResults(query, m_workspace.querySlotLimit, texts::StatusNothingFound);
}

void NegatedRun::combined()
{
    Bank &query = m_workspace.queryBank();
    const bool additions
            = m_workspace.condition.additions.checked && !m_workspace.additionsList.empty();
    const std::string strippedAdditions = additions ? stripSpaces(m_workspace.additionsList) : "";
    std::string joined;
    for (int slot = 0; slot < m_workspace.querySlotLimit; ++slot) {
        if (!query.boxes[static_cast<std::size_t>(slot)].checked)
            continue;
        const KeyLocation location = queryKey(slot, HeaderMessage::OutsideBatch);
        if (!location.found())
            break;
        const Table &table = query.table(slot);
        for (int row = location.headerRow + 1; row < table.rowCount(); ++row) {
            // The line break closes each cell, so appendLines later cuts the joined text into one
            // value per line: a cell "A 1" CR LF "B" gives "A1" and "B".
            joined += stripSpaces(table.cellText(row, location.keyColumn));
            joined += "\r\n";
        }
        joined += strippedAdditions;
    }
    m_context.setStatus(texts::StatusSearching);
    // After a missing query header no source is filtered, since a test built from part of the
    // lookup values would let too many rows through.
    if (!m_workspace.abort) {
        std::vector<std::string> values;
        appendLines(values, joined);
        const KeepTest test(std::move(values), m_containment, m_context.options);
        for (const SourceVisit &source : m_context.participatingSources(false)) {
            m_workspace.resultBank().currentPage = source.slotIndex == 0 ? 1 : 0;
            Table &result = m_workspace.resultTable(source.slotIndex);
            long long slotCount = 0;
            if (!filter(source, test, result, slotCount))
                break;
            finish(result, slotCount);
        }
    }
    closeResults(m_workspace.sourceBank(), m_workspace.sourceSlotLimit,
            texts::StatusNothingFoundCombined);
}

// The bank has to be the one whose slot numbers the result tables were filled under: the query
// bank for perTable, the source bank for combined.
void NegatedRun::closeResults(const Bank &bank, int slotLimit, std::string_view nothingFound)
{
    for (int slot = 0; slot < slotLimit && slot < SlotsPerBank; ++slot) {
        if (!bank.boxes[static_cast<std::size_t>(slot)].checked)
            continue;
        Table &result = m_workspace.resultTable(slot);
        if (result.rowCount() == 0)
            m_context.setStatus(nothingFound);
        else
            appendRowNumberColumn(result, [this] { m_context.tick(texts::StatusSearching); });
    }
    m_context.setStatus(foundStatus(m_context.counts.found));
}

}   // namespace

// Source rows whose key equals (不等) or contains (不含) none of the lookup values.
void runNegatedMode(RunContext &context)
{
    NegatedRun run(context);
    if (context.workspace.condition.allEqual.checked)
        run.perTable();
    else
        run.combined();
}

}   // namespace veltrana

/*
 * Compares two versions of a table slot by slot and writes the differences to the result bank.
 * startReconcile prepares the run: it turns down a busy or invalid one, locks, clears the old
 * results, then hands over to reconcileSlots. For each slot with data on both sides, that helper
 * diffs the tables, fills the result table and adds the counts to the outcome. Stopping and
 * missing headers travel through a local flag and workspace.abort, which together decide the end
 * value of the outcome.
 */
#include "reconcile/reconcile_run.h"

#include "extraction/extraction_texts.h"
#include "reconcile/diff_result_table.h"
#include "reconcile/reconcile_texts.h"
#include "workspace/long_command.h"
#include "workspace/row_tags.h"
#include "workspace/text_rules.h"

namespace veltrana {

namespace rt = reconcileTexts;

std::string reconcileStatus(const DiffCounts &totals)
{
    return std::string(rt::StatusChanged) + std::to_string(totals.changedRows)
            + std::string(rt::StatusAdded) + std::to_string(totals.added)
            + std::string(rt::StatusRemoved) + std::to_string(totals.removed);
}

namespace {

bool takesPart(const Bank &bank, int slotIndex, TableSide side)
{
    return bank.boxes[static_cast<std::size_t>(slotIndex)].checked
            && hasData(bank.table(slotIndex), side);
}

// Adds field by field, so a count newly added to DiffCounts stays at zero in the totals until it
// gets a line here.
void addCounts(DiffCounts &totals, const DiffCounts &counts)
{
    totals.matched += counts.matched;
    totals.changedRows += counts.changedRows;
    totals.changedCells += counts.changedCells;
    totals.added += counts.added;
    totals.removed += counts.removed;
    totals.blankKeys += counts.blankKeys;
    totals.duplicateKeys += counts.duplicateKeys;
}

void reconcileSlots(
        Workspace &workspace, UiPort &ui, const TextMeasurer &measurer, ReconcileOutcome &outcome)
{
    const DiffKeys keys { stripSpaces(workspace.condition.keyHeader1.text),
        stripSpaces(workspace.condition.keyHeader2.text) };
    const ComparisonOptions options = workspace.condition.comparison;
    Bank &query = workspace.queryBank();
    Bank &source = workspace.sourceBank();
    Bank &result = workspace.resultBank();
    bool stopped = false;
    // A slot needs a partner in the other bank, so the smaller limit bounds the loop: with limits
    // 5 and 3, slots 0 to 2 are visited.
    const int slots = std::min(workspace.querySlotLimit, workspace.sourceSlotLimit);
    for (int slot = 0; slot < slots && !workspace.abort && !stopped; ++slot) {
        const Progress progress { std::string(rt::StatusRunning), slot, slots };
        if (!ui.pump(progress)) {
            stopped = true;
            break;
        }
        if (!takesPart(query, slot, TableSide::Query)
                || !takesPart(source, slot, TableSide::Source))
            continue;
        result.captions[static_cast<std::size_t>(slot)]
                = query.captions[static_cast<std::size_t>(slot)];
        result.currentPage = slot == 0 ? 1 : 0;
        const Table &newTable = source.table(slot);
        const DiffSide oldSide { &query.table(slot), false };
        // The tag column is recognised by its title in row 0. Without that title, column 0 counts
        // as data and is compared like the others.
        const DiffSide newSide { &newTable, newTable.cellText(0, RowTagColumn) == RowTagTitle };
        TableDiff diff
                = diffTables(oldSide, newSide, keys, options, [&] { return ui.pump(progress); });
        // Each continue here acts on the for loop, whose condition then sees abort or stopped and
        // ends it. The slot at hand is neither filled nor counted, while the results of earlier
        // slots stay.
        switch (diff.end) {
        case DiffEnd::OldHeaderMissing:
            ui.message(texts::HeaderTitle, texts::QueryHeaderMissing, Buttons::Ok);
            workspace.abort = true;
            continue;
        case DiffEnd::NewHeaderMissing:
            ui.message(texts::HeaderTitle, texts::SourceHeaderMissing, Buttons::Ok);
            workspace.abort = true;
            continue;
        case DiffEnd::Stopped: stopped = true; continue;
        case DiffEnd::Done: break;
        }
        fillDiffResult(
                result.table(slot), oldSide, newSide, diff, measurer, [&] { ui.pump(progress); });
        // The counts must be read before the next line moves diff away.
        addCounts(outcome.totals, diff.counts);
        outcome.compared.push_back({ slot, std::move(diff) });
    }
    // A stop takes precedence over abort. The status line below is written in every case, with the
    // totals of the slots completed so far.
    outcome.end = stopped     ? RunEnd::Stopped
            : workspace.abort ? RunEnd::HeaderMissing
                              : RunEnd::Finished;
    // Rows pair by equal keys only: 相似匹配 takes no part, so the note does not name it.
    ComparisonOptions applied = options;
    applied.similarPercent = 0;
    workspace.statusLine.text = reconcileStatus(outcome.totals) + comparisonOptionsNote(applied);
}

}   // namespace

ReconcileOutcome startReconcile(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer)
{
    ReconcileOutcome outcome;
    if (refuseWhileBusy(workspace, ui)) {
        outcome.end = RunEnd::Refused;
        return outcome;
    }
    const RunScope scope(workspace);
    workspace.batch = false;
    lockForRun(workspace);
    beginRun(workspace);
    const TaskScope task(ui, { std::string(rt::Command), 0, true });
    if (!validateRunInput(workspace, ui)) {
        outcome.end = RunEnd::Refused;
        return outcome;
    }
    workspace.conditionText = std::string(rt::Command);
    findSlotLimits(workspace);
    // These objects live until the function returns, so they span both the clearing of the bank
    // and every fill in reconcileSlots. As later locals they are destroyed before task and scope.
    std::vector<Table::BulkChange> bulk;
    bulk.reserve(SlotsPerBank);
    for (Table &table : workspace.resultBank().tables)
        bulk.push_back(table.bulkChange());
    workspace.clearResultBank(ui);
    workspace.resultCellColours = true;
    workspace.statusLine.text = std::string(rt::StatusRunning);
    workspace.notifyChanged();
    reconcileSlots(workspace, ui, measurer, outcome);
    return outcome;
}

}   // namespace veltrana

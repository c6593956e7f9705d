/*
 * Runs one extraction from the checked query and source tables into the result bank and gives the
 * window back when it ends. Both entry points hold a RunScope and then go through runWithinScope:
 * reset, validation, slot limits, clearing, choice of mode, filling and, if wanted, a summary. The
 * order matters, because the modes read the limits and the column count set before them. A
 * RunContext made for the run carries the stripped headers, the counters and a cache of source
 * keys and indexes, so later query tables reuse what an earlier one had built. Filling can end
 * early through workspace.abort or the context's stop, and the end state is worked out from both
 * afterwards.
 */
#include "extraction/extraction_run.h"

#include "extraction/condition_controls.h"
#include "extraction/condition_model.h"
#include "extraction/extraction_texts.h"
#include "extraction/run_context.h"
#include "extraction/run_summary.h"
#include "workspace/long_command.h"
#include "workspace/text_rules.h"

#include <atomic>
#include <memory>

namespace veltrana {

// The headers are stripped once here, and the column searches use these stripped texts. An empty
// key2 is what later tells the choice of mode that there is no second condition.
RunContext::RunContext(Workspace &ws, UiPort &port, const TextMeasurer &textMeasurer)
    : workspace(ws),
      ui(port),
      measurer(textMeasurer),
      key1(stripSpaces(ws.condition.keyHeader1.text)),
      key2(stripSpaces(ws.condition.keyHeader2.text)),
      options(ws.condition.comparison)
{
}

void RunContext::showHeaderMessage(std::string_view text)
{
    ui.message(texts::HeaderTitle, text, Buttons::Ok);
}

void RunContext::setStatus(std::string_view text)
{
    workspace.statusLine.text = std::string(text);
}

// Lists the checked source tables with data in slot order and ends at the first one that lacks a
// header. That table is still added, as the last visit with headerFound false, so callers need to
// look only at the back of the list. With slots 0, 1 and 2 taking part and the header missing in
// slot 1, the list holds slots 0 and 1, and slot 2 is not examined.
std::vector<SourceVisit> RunContext::participatingSources(bool twoKeys)
{
    std::vector<SourceVisit> visits;
    Bank &sources = workspace.sourceBank();
    for (int slot = 0; slot < workspace.sourceSlotLimit && slot < SlotsPerBank; ++slot) {
        const Table &table = sources.table(slot);
        if (!sources.boxes[static_cast<std::size_t>(slot)].checked
                || !hasData(table, TableSide::Source))
            continue;
        SourceVisit visit;
        visit.slotIndex = slot;
        // The visit points into the source bank, so the list is good only while those tables stay
        // in place.
        visit.table = &table;
        visit.key1 = findKeyColumn(table, key1);
        visit.headerFound = visit.key1.found();
        // With two keys a table counts as having its header only when both columns are found.
        if (twoKeys) {
            visit.key2 = findKeyColumn(table, key2);
            visit.headerFound = visit.headerFound && visit.key2.found();
        }
        visits.push_back(visit);
        if (!visit.headerFound)
            break;
    }
    return visits;
}

RunContext::Cached &RunContext::cached(int slotIndex, int column, KeyUse use)
{
    // Keys that no switch changes are the same for either use: one copy serves both.
    if (!formsDiffer(options, KeyUse::Whole))
        use = KeyUse::Whole;
    // A new combination of slot, column and use starts as an entry without keys, which is the sign
    // that they must still be built. If building throws, the entry stays that way and the next
    // request tries again.
    Cached &entry = m_cache[{ slotIndex, column, use }];
    if (!entry.keys) {
        const Table &table = workspace.sourceTable(slotIndex);
        entry.keys = buildWhileBreathing([&table, column, use, this] {
            return std::make_unique<KeyColumn>(table, column, options, use);
        });
    }
    return entry;
}

const KeyColumn &RunContext::keyColumn(int slotIndex, int column, KeyUse use)
{
    return *cached(slotIndex, column, use).keys;
}

// The index is made from the whole-cell keys and kept in the same cache entry, so cached() must
// have filled the keys before they are read here.
const KeyIndex &RunContext::keyIndex(int slotIndex, int column)
{
    Cached &entry = cached(slotIndex, column, KeyUse::Whole);
    if (!entry.index) {
        const KeyColumn &keys = *entry.keys;
        entry.index
                = buildWhileBreathing([&keys] { return std::make_unique<KeyIndex>(keys.keys()); });
    }
    return *entry.index;
}

// Built at the first request only, so a run that never asks for similar keys does not pay for this
// index.
const SimilarityIndex &RunContext::similarityIndex(int slotIndex, int column)
{
    Cached &entry = cached(slotIndex, column, KeyUse::Whole);
    if (!entry.similar) {
        const KeyColumn &keys = *entry.keys;
        entry.similar = buildWhileBreathing(
                [&keys] { return std::make_unique<SimilarityIndex>(keys.keys()); });
    }
    return *entry.similar;
}

namespace {

// Every box before the last slot whose table holds data ends unchecked and disabled.
void findSlotLimit(Bank &bank, TableSide side, int &limit)
{
    // The walk goes down from the last slot and stops at the first table with data. With data in
    // slots 0 and 2 only, the limit becomes 3, the slots from 3 on lose their boxes, and the empty
    // slot 1 keeps its box as it was. With no data at all the limit keeps its old value, but by
    // then every box is unchecked.
    for (int slot = SlotsPerBank - 1; slot >= 0; --slot) {
        if (hasData(bank.table(slot), side)) {
            limit = slot + 1;
            return;
        }
        bank.boxes[static_cast<std::size_t>(slot)] = { false, false };
    }
}

bool anyChecked(const Bank &bank)
{
    for (const ParticipationBox &box : bank.boxes)
        if (box.checked)
            return true;
    return false;
}

void setConditionLabelsEnabled(ConditionControls &condition, bool enabled)
{
    condition.conjunction.enabled = enabled;
    condition.operator1.enabled = enabled;
    condition.operator2.enabled = enabled;
    condition.allEqual.enabled = enabled;
}

// Undoes what lockForRun and beginRun switched off. The views are notified last, so that they see
// the released controls and the final texts together.
void endRun(Workspace &workspace)
{
    ConditionControls &condition = workspace.condition;
    condition.deepButtonEnabled = true;
    workspace.busy = false;
    condition.extractButtonEnabled = true;
    condition.keyHeader1.readOnly = false;
    condition.keyHeader2.readOnly = false;
    setConditionLabelsEnabled(condition, true);
    condition.conjunction.colour = Colours::Black;
    condition.operator1.colour = Colours::Black;
    condition.operator2.colour = Colours::Black;
    workspace.resultBank().currentPage = 0;
    // By now the status line holds the outcome of the run, which replaces the cleared text that
    // beginRun put here.
    workspace.enlargedStatusText = workspace.statusLine.text;
    workspace.notifyChanged();
}

}   // namespace

// Boxes are tested before the header, so a person who has filled in nothing is first told about
// the tables. Only the check marks count here, not whether the tables hold data.
bool validateRunInput(Workspace &workspace, UiPort &ui)
{
    const bool query = anyChecked(workspace.queryBank());
    const bool source = anyChecked(workspace.sourceBank());
    if (!query || !source) {
        // At least one side is missing at this point, so a true query means that the source side
        // is the one to ask for.
        const std::string_view text = query ? texts::ChooseSourceTables
                : source                    ? texts::ChooseQueryTables
                                            : texts::ChooseBothTables;
        ui.message(texts::RefusalTitle, text, Buttons::Ok);
        return false;
    }
    if (isBlankAfterStripping(workspace.condition.keyHeader1.text)) {
        ui.message(texts::RefusalTitle, texts::EnterCondition, Buttons::Ok);
        return false;
    }
    return true;
}

void findSlotLimits(Workspace &workspace)
{
    findSlotLimit(workspace.queryBank(), TableSide::Query, workspace.querySlotLimit);
    findSlotLimit(workspace.sourceBank(), TableSide::Source, workspace.sourceSlotLimit);
}

// The release is in the destructor of RunScope, so a scope must already exist when this is called,
// or an exception would leave the window locked.
void lockForRun(Workspace &workspace)
{
    ConditionControls &condition = workspace.condition;
    condition.deepButtonEnabled = false;
    condition.extractButtonEnabled = false;
    workspace.busy = true;
    condition.keyHeader1.readOnly = true;
    condition.keyHeader2.readOnly = true;
}

void beginRun(Workspace &workspace)
{
    // An abort left over from the run before would end the loop over the query slots before its
    // first table.
    workspace.abort = false;
    setConditionLabelsEnabled(workspace.condition, false);
    workspace.statusLine.text = std::string(texts::StatusCleared);
    workspace.enlargedStatusText = std::string(texts::StatusCleared);
    workspace.notifyChanged();
}

// An exception that leaves a destructor ends the program, so whatever endRun throws is caught
// here. endRun copies the status text after it has enabled the controls, so they are already back
// if that copy fails.
RunScope::~RunScope()
{
    try {
        endRun(m_workspace);
    } catch (...) {
        m_workspace.busy = false;   // endRun copies a text, which needs memory
    }
}

namespace {

// Fills result table slotIndex with one of the modes that work query table by query table.
void runSlotMode(RunContext &context, ExtractionMode mode, int slotIndex)
{
    switch (mode) {
    case ExtractionMode::FirstEqualRow: runEqualityMode(context, slotIndex); break;
    case ExtractionMode::AllEqualRows: runAllEqualMode(context, slotIndex); break;
    case ExtractionMode::ContainingRows: runContainmentMode(context, slotIndex); break;
    case ExtractionMode::FirstPairMatch:
    case ExtractionMode::AllPairMatches: runTwoConditionMode(context, slotIndex, mode); break;
    case ExtractionMode::NonMatchingRows:   // fills every result table at once, not slot by slot
        break;
    }
}

// Result table n answers query table n. The abort flag is tested before each slot, so a header
// found missing during one table also keeps the later ones from being searched.
void runPositiveSlots(RunContext &context, ExtractionMode mode)
{
    Workspace &workspace = context.workspace;
    Bank &query = workspace.queryBank();
    Bank &result = workspace.resultBank();
    for (int slot = 0; slot < workspace.querySlotLimit && !workspace.abort; ++slot) {
        if (!context.ui.pump(
                    { std::string(texts::StatusSearching), slot, workspace.querySlotLimit })) {
            context.stop();
            break;
        }
        if (!query.boxes[static_cast<std::size_t>(slot)].checked)
            continue;
        // The caption is copied before the test for data, so a checked query table without data
        // still names its result table.
        result.captions[static_cast<std::size_t>(slot)]
                = query.captions[static_cast<std::size_t>(slot)];
        if (!hasData(query.table(slot), TableSide::Query))
            continue;
        // A limit of 0 would leave participatingSources no slot to look at. With 1 it looks at
        // slot 0 and still skips it when it is unchecked or empty.
        if (workspace.sourceSlotLimit == 0)
            workspace.sourceSlotLimit = 1;
        result.currentPage = slot == 0 ? 1 : 0;
        runSlotMode(context, mode, slot);
    }
}

}   // namespace

namespace {

// The caller must hold a RunScope, because nothing in here releases the controls, whichever way
// the run ends.
ExtractionCounts runWithinScope(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer)
{
    beginRun(workspace);

    const TaskScope task(ui, { std::string(texts::StatusSearching), 0, true });
    RunContext context(workspace, ui, measurer);
    if (validateRunInput(workspace, ui)) {
        findSlotLimits(workspace);
        // Each result table tells its views once, when the run has filled it.
        std::vector<Table::BulkChange> bulk;
        // Room is reserved first so that adding a guard does not move the ones already held.
        bulk.reserve(SlotsPerBank);
        for (Table &table : workspace.resultBank().tables)
            bulk.push_back(table.bulkChange());
        // Clearing comes after the guards are taken, so it belongs to the same bulk change as the
        // filling. The guards last until the end of this block, past the summary.
        workspace.clearResultBank(ui);
        // Must be set before a mode runs, since fillFirstMatches sizes the result table from it.
        context.resultColumns = resultColumnCount(workspace);
        const ConditionControls &condition = workspace.condition;
        const ExtractionMode mode = chooseExtractionMode(condition.operator1.value,
                condition.operator2.value, !context.key2.empty(), condition.allEqual.checked);
        if (mode == ExtractionMode::NonMatchingRows)
            runNegatedMode(context);
        else
            runPositiveSlots(context, mode);
        // Nobody should take a loosened result for an exact one.
        workspace.statusLine.text += comparisonOptionsNote(context.options);
        // The stop is tested first, so a run with both a stop and an abort counts as Stopped.
        context.counts.end = context.stopped() ? RunEnd::Stopped
                : workspace.abort              ? RunEnd::HeaderMissing
                                               : RunEnd::Finished;
        // "附汇总表": what the run found, for the export's summary sheets.
        // It reads the tables on a thread of its own while the window breathes (its indexes of a
        // million keys take a while); a stop asked for before it begins or meanwhile leaves none.
        if (workspace.summaryWanted && context.counts.end == RunEnd::Finished) {
            const Progress summing { std::string(texts::StatusSearching), 0, 0 };
            // Atomic because the summary's thread reads it while the pumping side may set it.
            std::atomic<bool> stopAsked = !ui.pump(summing);
            std::shared_ptr<const RunSummary> summary;
            if (!stopAsked)
                summary = whileDoing(
                        [&] { return summarizeRun(workspace, [&] { return !stopAsked; }); },
                        [&] {
                            if (!ui.pump(summing))
                                stopAsked = true;
                        });
            // A stop drops even a summary that was completed. Without a summary the run counts as
            // Stopped, although its result tables are filled.
            workspace.runSummary = stopAsked ? nullptr : summary;
            if (!workspace.runSummary)
                context.counts.end = RunEnd::Stopped;
        }
    } else {
        context.counts.end = RunEnd::Refused;
    }
    return context.counts;
}

}   // namespace

ExtractionCounts startExtraction(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer)
{
    // Long commands do not nest: a run does not start while another long command holds the tables.
    if (refuseWhileBusy(workspace, ui))
        return { 0, 0, RunEnd::Refused };
    // Made only after the busy test: its destructor clears the busy flag, which would release
    // tables that another command still holds.
    const RunScope scope(workspace);
    ConditionControls &condition = workspace.condition;
    workspace.batch = false;
    lockForRun(workspace);
    // With a blank first header the earlier condition text stays, and validation then refuses the
    // run.
    if (!isBlankAfterStripping(condition.keyHeader1.text))
        workspace.conditionText = composeConditionText(workspace);
    return runWithinScope(workspace, ui, measurer);
}

// Neither tests the busy flag nor locks the controls, yet its scope releases both at the end. A
// caller that had them locked finds them released after each call.
ExtractionCounts runExtraction(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer)
{
    const RunScope scope(workspace);
    return runWithinScope(workspace, ui, measurer);
}

}   // namespace veltrana

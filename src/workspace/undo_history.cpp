/*
 * Lets a command be taken back by comparing the workspace before and after it. A recording copies
 * the window's fields when it is built and sets aside table rows as the command asks for them. Its
 * destructor copies the fields again, notes each kept table's new revision and hands the step to
 * the history, which drops old steps past its limits. Undoing walks from the newest step down,
 * skips those whose tables have moved on, moves the kept rows back and then restores the fields. A
 * flag in the history lets one recording at a time own a step.
 */
#include "workspace/undo_history.h"

#include "workspace/long_command.h"
#include "workspace/while_breathing.h"
#include "workspace/workspace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace veltrana {

namespace {

// What a command may change of a bank besides its tables.
struct BankFields
{
    std::array<std::string, SlotsPerBank> captions;
    std::array<ParticipationBox, SlotsPerBank> boxes;
    int currentPage = 0;
    bool holdsDocument = false;
    std::string fileNameLabel;
    std::filesystem::path documentPath;
};

// ... and of the rest of the window.
struct WorkspaceFields
{
    // Indexed by the numeric value of BankId, so the three ids have to convert to 0, 1 and 2.
    std::array<BankFields, 3> banks;
    std::string statusText;
    Rgb statusColour;
    std::string enlargedStatusText;
    std::string stagedText;
    std::string stagedSecondValues;
    std::string proposedExportName;
    bool queryFitItemEnabled = false;
    bool sourceFitItemEnabled = false;
    bool additionsChecked = false;
    bool deepButtonEnabled = false;
    int querySlotLimit = 0;
    int sourceSlotLimit = 0;
};

// Both the before and the after picture come from here. A field added to WorkspaceFields has to be
// copied here, compared in sameFields and restored in putBackFields, or its undo is incomplete; if
// it owns memory, fieldBytes has to count it too.
WorkspaceFields fieldsOf(const Workspace &workspace)
{
    WorkspaceFields fields;
    for (BankId id : { BankId::Query, BankId::Source, BankId::Result }) {
        const Bank &bank = workspace.bank(id);
        BankFields &kept = fields.banks[static_cast<std::size_t>(id)];
        kept.captions = bank.captions;
        kept.boxes = bank.boxes;
        kept.currentPage = bank.currentPage;
        kept.holdsDocument = bank.holdsDocument;
        kept.fileNameLabel = bank.fileNameLabel;
        kept.documentPath = bank.documentPath;
    }
    fields.statusText = workspace.statusLine.text;
    fields.statusColour = workspace.statusLine.colour;
    fields.enlargedStatusText = workspace.enlargedStatusText;
    fields.stagedText = workspace.stagedText;
    fields.stagedSecondValues = workspace.stagedSecondValues;
    fields.proposedExportName = workspace.proposedExportName;
    fields.queryFitItemEnabled = workspace.queryFitItemEnabled;
    fields.sourceFitItemEnabled = workspace.sourceFitItemEnabled;
    fields.additionsChecked = workspace.condition.additions.checked;
    fields.deepButtonEnabled = workspace.condition.deepButtonEnabled;
    fields.querySlotLimit = workspace.querySlotLimit;
    fields.sourceSlotLimit = workspace.sourceSlotLimit;
    return fields;
}

// Gives a field back the value it had before the command, when the command changed it and
// nothing changed it since.
template <typename Value>
bool putBack(Value &live, const Value &before, const Value &after)
{
    // With before 0 and after 2, a live 2 goes back to 0, but a live 3 was set by something later
    // and stays. Where the command changed nothing, the live value is left alone.
    if (!(before == after) && live == after) {
        live = before;
        return true;
    }
    return false;
}

// Chosen over the template for boxes, so that the two flags are judged apart: a tick changed since
// the command stays while the enabled state still goes back.
void putBack(ParticipationBox &live, const ParticipationBox &before, const ParticipationBox &after)
{
    putBack(live.checked, before.checked, after.checked);
    putBack(live.enabled, before.enabled, after.enabled);
}

void putBackFields(
        Workspace &workspace, const WorkspaceFields &before, const WorkspaceFields &after)
{
    for (BankId id : { BankId::Query, BankId::Source, BankId::Result }) {
        Bank &bank = workspace.bank(id);
        const auto index = static_cast<std::size_t>(id);
        const BankFields &was = before.banks[index];
        const BankFields &became = after.banks[index];
        for (std::size_t slot = 0; slot < SlotsPerBank; ++slot) {
            putBack(bank.captions[slot], was.captions[slot], became.captions[slot]);
            putBack(bank.boxes[slot], was.boxes[slot], became.boxes[slot]);
        }
        putBack(bank.currentPage, was.currentPage, became.currentPage);
        putBack(bank.holdsDocument, was.holdsDocument, became.holdsDocument);
        putBack(bank.fileNameLabel, was.fileNameLabel, became.fileNameLabel);
        putBack(bank.documentPath, was.documentPath, became.documentPath);
    }
    putBack(workspace.statusLine.text, before.statusText, after.statusText);
    putBack(workspace.statusLine.colour, before.statusColour, after.statusColour);
    putBack(workspace.enlargedStatusText, before.enlargedStatusText, after.enlargedStatusText);
    putBack(workspace.stagedText, before.stagedText, after.stagedText);
    putBack(workspace.stagedSecondValues, before.stagedSecondValues, after.stagedSecondValues);
    putBack(workspace.proposedExportName, before.proposedExportName, after.proposedExportName);
    putBack(workspace.queryFitItemEnabled, before.queryFitItemEnabled, after.queryFitItemEnabled);
    putBack(workspace.sourceFitItemEnabled, before.sourceFitItemEnabled,
            after.sourceFitItemEnabled);
    putBack(workspace.condition.additions.checked, before.additionsChecked, after.additionsChecked);
    putBack(workspace.condition.deepButtonEnabled, before.deepButtonEnabled,
            after.deepButtonEnabled);
    putBack(workspace.querySlotLimit, before.querySlotLimit, after.querySlotLimit);
    putBack(workspace.sourceSlotLimit, before.sourceSlotLimit, after.sourceSlotLimit);
}

// Decides, for a command that changed no table revision, whether there is a step worth adding at
// all. Boxes are compared flag by flag, like the putBack overload for them.
bool sameFields(const WorkspaceFields &a, const WorkspaceFields &b)
{
    for (std::size_t index = 0; index < a.banks.size(); ++index) {
        const BankFields &x = a.banks[index];
        const BankFields &y = b.banks[index];
        for (std::size_t slot = 0; slot < SlotsPerBank; ++slot)
            if (x.boxes[slot].checked != y.boxes[slot].checked
                    || x.boxes[slot].enabled != y.boxes[slot].enabled)
                return false;
        if (x.captions != y.captions || x.currentPage != y.currentPage
                || x.holdsDocument != y.holdsDocument || x.fileNameLabel != y.fileNameLabel
                || x.documentPath != y.documentPath)
            return false;
    }
    return a.statusText == b.statusText && a.statusColour == b.statusColour
            && a.enlargedStatusText == b.enlargedStatusText && a.stagedText == b.stagedText
            && a.stagedSecondValues == b.stagedSecondValues
            && a.proposedExportName == b.proposedExportName
            && a.queryFitItemEnabled == b.queryFitItemEnabled
            && a.sourceFitItemEnabled == b.sourceFitItemEnabled
            && a.additionsChecked == b.additionsChecked
            && a.deepButtonEnabled == b.deepButtonEnabled && a.querySlotLimit == b.querySlotLimit
            && a.sourceSlotLimit == b.sourceSlotLimit;
}

// An estimate for the budget rather than an exact count: the size of the struct plus the capacity
// of its strings, so a short string stored inside its own object may count twice.
std::size_t fieldBytes(const WorkspaceFields &fields)
{
    std::size_t bytes = sizeof(WorkspaceFields) + fields.statusText.capacity()
            + fields.enlargedStatusText.capacity() + fields.stagedText.capacity()
            + fields.stagedSecondValues.capacity() + fields.proposedExportName.capacity();
    for (const BankFields &bank : fields.banks) {
        bytes += bank.fileNameLabel.capacity() + bank.documentPath.native().capacity();
        for (const std::string &caption : bank.captions)
            bytes += caption.capacity();
    }
    return bytes;
}

}   // namespace

// One table a step keeps: the rows it may change as they were, and the table's revisions before
// and after the command.
struct KeptTable
{
    BankId bank;
    int slotIndex = 0;
    // Set when the command kept the whole bank; undoing then does not turn the bank to this
    // table's page.
    bool wholeBank = false;
    Table::SavedRows rows;
    // The revision found before the command's change. The one below it stays 0 until commit fills
    // it in, and undoing is allowed only while the table still shows that later value.
    std::uint64_t revisionBefore = 0;
    std::uint64_t revisionAfter = 0;
    // Kept beside the rows because undo restores the default colour by a check of its own: only if
    // the command changed it and it still has the command's value.
    Rgb defaultTextBefore;
    Rgb defaultTextAfter;
};

// One command's worth of undo, owned by the recording until commit and by the history afterwards.
// Its rows are moved out when it is undone, so a step can be used once.
struct UndoHistory::Step
{
    std::string name;
    std::vector<KeptTable> tables;
    WorkspaceFields before;
    WorkspaceFields after;
    // Measured once in commit and not updated later, so the budget can be checked by adding up
    // numbers without walking the rows again.
    std::size_t bytes = 0;

    // Every kept table is still as the command left it.
    bool undoable(const Workspace &workspace) const
    {
        // A step without tables, one that changed only fields, passes this test at once, as all_of
        // is true for an empty list.
        return std::all_of(tables.begin(), tables.end(), [&](const KeptTable &kept) {
            return workspace.bank(kept.bank).table(kept.slotIndex).revision() == kept.revisionAfter;
        });
    }
};

// The special members are defaulted here rather than in the header because destroying the owned
// steps needs the full definition of Step.
UndoHistory::UndoHistory() = default;
UndoHistory::~UndoHistory() = default;
UndoHistory::UndoHistory(UndoHistory &&) noexcept = default;
UndoHistory &UndoHistory::operator=(UndoHistory &&) noexcept = default;

// The target's own steps go, since they describe tables that the assignment of a workspace
// replaces, and the other's steps are not taken over. The budget and the recording flag of the
// target stay as they are.
UndoHistory &UndoHistory::operator=(const UndoHistory &other)
{
    if (this != &other)
        m_steps.clear();
    return *this;
}

// Skips the same stale steps that undo would drop, but leaves them in place, so asking for the
// menu's name changes nothing.
std::optional<std::string> UndoHistory::nextStep(const Workspace &workspace) const
{
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step)
        if ((*step)->undoable(workspace))
            return (*step)->name;
    return std::nullopt;
}

bool UndoHistory::undo(Workspace &workspace, UiPort &ui)
{
    while (!m_steps.empty()) {
        // The step leaves the history before it is looked at, so a stale one is gone for good and
        // the loop tries the next older. If the newest step's table was sorted since, an older
        // step on another table can still be taken back.
        std::unique_ptr<Step> step = std::move(m_steps.back());
        m_steps.pop_back();
        if (!step->undoable(workspace))
            continue;
        // One place for each kept table, made up front, to receive the rows that the restored ones
        // push out. They live here until the end, so that no large release happens in the middle
        // of restoring.
        std::vector<Table::TakenRows> displaced(step->tables.size());
        std::size_t displacedRows = 0;
        auto into = displaced.begin();
        // Goes backwards so that, when several single tables of a bank were kept, the one the
        // command named first sets the page last.
        for (auto kept = step->tables.rbegin(); kept != step->tables.rend(); ++kept, ++into) {
            Bank &bank = workspace.bank(kept->bank);
            Table &table = bank.table(kept->slotIndex);
            const bool restored = table.restoreRows(std::move(kept->rows), &*into);
            displacedRows += into->count();
            if (!restored)
                continue;
            // The older step below expects the revision it left behind. If one step took a table
            // from 4 to 5 and the next from 5 to 6, undoing the second must bring back 5, or the
            // first would look stale and be dropped.
            table.restoreRevision(kept->revisionBefore);
            if (kept->defaultTextBefore != kept->defaultTextAfter
                    && table.defaultTextColour() == kept->defaultTextAfter)
                table.setDefaultTextColour(kept->defaultTextBefore);
            // The person sees what came back.
            if (!kept->wholeBank)
                bank.currentPage = kept->slotIndex;
        }
        // Runs after the tables, and the observer is told after both, so it does not see restored
        // rows beside the fields of the undone command.
        putBackFields(workspace, step->before, step->after);
        workspace.notifyChanged();
        // Everything is back; the rows of a whole bank that made way are freed on a thread of
        // their own, as a million of them would hold the window.
        if (displacedRows >= Table::TakenRows::FreedElsewhereRows)
            whileBreathing(ui, { std::string(UndoTexts::Undo), 0, 0 }, [&displaced] {
                // Capturing by reference works because whileBreathing returns only when the work
                // is done. Smaller amounts skip the thread and are freed when displaced goes out
                // of scope.
                for (Table::TakenRows &rows : displaced)
                    rows.clear();
            });
        return true;
    }
    return false;
}

std::size_t UndoHistory::memoryUsage() const
{
    std::size_t bytes = 0;
    for (const auto &step : m_steps)
        bytes += step->bytes;
    return bytes;
}

// The new step goes in first and both limits then cut from the oldest end. The result speaks only
// of steps lost to memory; one lost to the count of steps is not reported.
bool UndoHistory::add(std::unique_ptr<Step> step, const Workspace &workspace)
{
    m_steps.push_back(std::move(step));
    while (m_steps.size() > MostSteps)
        m_steps.pop_front();
    std::size_t held = memoryUsage();
    // The budget is never below m_leastBudget, so a history within it needs no further check, and
    // a single step is kept whatever its size.
    if (held <= m_leastBudget || m_steps.size() < 2)
        return false;
    // Only a history this large pays for measuring the tables.
    std::size_t tables = 0;
    for (BankId id : { BankId::Query, BankId::Source, BankId::Result })
        for (const Table &table : workspace.bank(id).tables)
            tables += table.memoryUsage();
    // With the default floor of 64 MiB, tables of 400 MiB allow 100 MiB of steps, while tables of
    // 100 MiB would give only 25 and so get the 64.
    const std::size_t budget = std::max(m_leastBudget, tables / 4);
    bool dropped = false;
    while (held > budget && m_steps.size() > 1) {
        // Subtracted before the pop, which destroys the step and its size with it.
        held -= m_steps.front()->bytes;
        m_steps.pop_front();
        dropped = true;
    }
    return dropped;
}

// Inside another recording m_step stays null, which turns every later call on this object into
// nothing. Build the recording before the command touches any field: a change made earlier would
// count as the state to return to.
UndoRecording::UndoRecording(Workspace &workspace, std::string_view name) : m_workspace(workspace)
{
    UndoHistory &history = workspace.undoHistory;
    if (history.m_recording)
        return;
    history.m_recording = true;
    m_step = std::make_unique<UndoHistory::Step>();
    m_step->name = std::string(name);
    m_step->before = fieldsOf(workspace);
}

UndoRecording::~UndoRecording()
{
    // Tested before commit, which may move the step away; the owner of the flag clears it either
    // way, and a nested recording leaves it to the outer one.
    if (m_step) {
        commit();
        m_workspace.undoHistory.m_recording = false;
    }
}

void UndoRecording::keepRows(BankId bank, int slotIndex, int first, int count)
{
    keep(bank, slotIndex, Keep::Rows, first, count);
}

void UndoRecording::keepTable(BankId bank, int slotIndex)
{
    // The range is not used when a whole table is copied or taken.
    keep(bank, slotIndex, Keep::Copy, 0, -1);
}

void UndoRecording::keepBank(BankId bank)
{
    keepAll(bank, Keep::Copy);
}

void UndoRecording::takeBank(BankId bank)
{
    keepAll(bank, Keep::Take);
}

// The first call for a table wins and later ones are ignored, even with other rows. A command that
// changes several bands of one table must therefore name a range covering them all at once.
void UndoRecording::keep(BankId bank, int slotIndex, Keep how, int first, int count)
{
    if (!m_step || slotIndex < 0 || slotIndex >= SlotsPerBank)
        return;
    // What a table held before the command is kept once.
    for (const KeptTable &kept : m_step->tables)
        if (kept.bank == bank && kept.slotIndex == slotIndex)
            return;
    Table &table = m_workspace.bank(bank).table(slotIndex);
    // Revision and colour are read before the rows, because taking a table empties it and the step
    // must describe it as the command found it.
    const std::uint64_t revision = table.revision();
    const Rgb defaultText = table.defaultTextColour();
    Table::SavedRows rows = how == Keep::Take ? table.takeTable()
            : how == Keep::Copy               ? table.saveTable()
                                              : table.saveRows(first, count);
    // The 0 and the empty colour hold the places of the after values, which commit fills in.
    m_step->tables.push_back(
            { bank, slotIndex, false, std::move(rows), revision, 0, defaultText, {} });
}

void UndoRecording::keepAll(BankId bank, Keep how)
{
    if (!m_step)
        return;
    for (int slot = 0; slot < SlotsPerBank; ++slot)
        keep(bank, slot, how, 0, -1);
    // Also marks tables of this bank that were kept singly earlier in the same step.
    for (KeptTable &kept : m_step->tables)
        if (kept.bank == bank)
            kept.wholeBank = true;
}

// Called from the destructor, so nothing may escape it; hence noexcept and the catch for
// everything.
void UndoRecording::commit() noexcept
{
    try {
        bool changed = false;
        for (KeptTable &kept : m_step->tables) {
            const Table &table = m_workspace.bank(kept.bank).table(kept.slotIndex);
            kept.revisionAfter = table.revision();
            kept.defaultTextAfter = table.defaultTextColour();
            changed = changed || kept.revisionAfter != kept.revisionBefore;
        }
        m_step->after = fieldsOf(m_workspace);
        // The step stays with the recording here and is freed with it, so a command that changed
        // nothing leaves no entry to undo.
        if (!changed && sameFields(m_step->before, m_step->after))
            return;
        // Measured now, when the tables no longer hold what the command took away.
        std::size_t bytes = sizeof(UndoHistory::Step) + fieldBytes(m_step->before)
                + fieldBytes(m_step->after);
        for (const KeptTable &kept : m_step->tables)
            bytes += kept.rows.memoryUsage();
        m_step->bytes = bytes;
        if (m_workspace.undoHistory.add(std::move(m_step), m_workspace)) {
            // Written after the second picture of the fields was taken. Undoing this step thus
            // finds a status text the command did not leave, and keeps it.
            m_workspace.statusLine.text = std::string(UndoTexts::OldestDropped);
            m_workspace.notifyChanged();
        }
    } catch (...) {
        // Without memory for the step the command stands as done; only its undo is lost.
        m_step.reset();
    }
}

bool undoLastStep(Workspace &workspace, UiPort &ui)
{
    // Asked before the history is touched, since undo discards stale steps as it searches.
    if (refuseWhileBusy(workspace, ui))
        return false;
    return workspace.undoHistory.undo(workspace, ui);
}

}   // namespace veltrana

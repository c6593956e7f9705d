/*
 * Compares an old and a new state of a table by key and reports changed cells and added and
 * removed rows. The old file becomes the query bank and the new one the source bank; the condition
 * then sets the keys and switches, and startReconcile pairs the rows. Its outcome holds row and
 * column positions instead of texts, so diffJson reads the cells from the two banks, which must
 * still hold the imported tables at that time. An export, if asked for, comes before the printing
 * so that the written file can be reported.
 */
#include "cli/diff_command.h"

#include "cli/bank_printer.h"
#include "cli/cli_commands.h"
#include "cli/condition_arguments.h"
#include "import/import_driver.h"
#include "output/export_results.h"
#include "workspace/text_rules.h"

#include <optional>
#include <ostream>

namespace veltrana {

namespace {

// The usage names every comparison switch the command line knows.
std::string diffUsage()
{
    std::string usage
            = "usage: veltrana-cli diff --old FILE --new FILE --key1 HEADER [--key2 HEADER]\n"
              "           [SWITCHES] [--out FILE.xlsx] [--json]\nSWITCHES:";
    // Built from the array that the parser matches against, so a switch added there shows up here
    // by itself.
    for (const std::string_view name : ComparisonSwitchArguments)
        usage += " [" + std::string(name) + "]";
    return usage + "\n";
}

struct DiffArguments
{
    std::string oldFile;
    std::string newFile;
    std::optional<std::string> out;
    ConditionArguments condition;
    bool json = false;
};

// A condition option that has no meaning for a diff: the keys pair rows as 等同 does.
std::optional<std::string> notForDiff(const ConditionArguments &condition)
{
    // The first option found is named, in this fixed order and not in that of the command line.
    if (condition.op1)
        return "--op1";
    if (condition.op2)
        return "--op2";
    if (condition.conjunction)
        return "--conj";
    if (condition.all)
        return "--all";
    if (condition.additions)
        return "--additions";
    // 0 means that no threshold was given; an accepted one is at least 50.
    if (condition.comparison.similarPercent > 0)
        return std::string(SimilarArgument);
    return std::nullopt;
}

// Shares the condition options with compare and sorts out the unfitting ones after the loop.
// "--op1 等同" is thus answered with "does not apply to diff" and not with "unknown argument".
std::optional<DiffArguments> parseArguments(
        const std::vector<std::string> &args, std::string &problem)
{
    DiffArguments parsed;
    for (std::size_t index = 0; index < args.size() && problem.empty(); ++index) {
        const std::string &arg = args[index];
        if (takeConditionArgument(args, index, parsed.condition, problem))
            continue;
        if (arg == "--json") {
            parsed.json = true;
        } else if (arg == "--old" || arg == "--new" || arg == "--out") {
            if (index + 1 >= args.size()) {
                problem = arg + " needs a value";
                break;
            }
            const std::string &value = args[++index];
            if (arg == "--old")
                parsed.oldFile = value;
            else if (arg == "--new")
                parsed.newFile = value;
            else
                parsed.out = value;
        } else {
            problem = "unknown argument \"" + arg + "\"";
        }
    }
    if (!problem.empty())
        return std::nullopt;
    // Tested ahead of the missing files, so an option that does not fit is reported first. The
    // comparison switches and --key2 pass.
    if (const auto option = notForDiff(parsed.condition))
        problem = *option + " does not apply to diff";
    else if (parsed.oldFile.empty())
        problem = "--old FILE is missing";
    else if (parsed.newFile.empty())
        problem = "--new FILE is missing";
    else if (!parsed.condition.haveKey1)
        problem = "--key1 HEADER is missing";
    else if (parsed.out && parsed.out->empty())
        problem = "--out needs a file name";
    else
        return parsed;
    return std::nullopt;
}

nlohmann::json counts(const DiffCounts &counts)
{
    return { { "matched", counts.matched }, { "changedRows", counts.changedRows },
        { "changedCells", counts.changedCells }, { "added", counts.added },
        { "removed", counts.removed }, { "blankKeys", counts.blankKeys },
        { "duplicateKeys", counts.duplicateKeys } };
}

}   // namespace

// Returns an array with one object per compared slot. twoKeys adds "key2" to the entries; without
// it the second key's location is not used.
nlohmann::json diffJson(const Workspace &workspace, const ReconcileOutcome &outcome, bool twoKeys)
{
    nlohmann::json slots = nlohmann::json::array();
    for (const SlotDiff &slot : outcome.compared) {
        const TableDiff &diff = slot.diff;
        // The same slot index is used in both banks, and which bank holds the old table rests on
        // the import order in runDiffCommand.
        const Table &oldTable = workspace.bank(BankId::Query).table(slot.slotIndex);
        const Table &newTable = workspace.bank(BankId::Source).table(slot.slotIndex);
        // The keys of a row as its cells read.
        const auto withKeys = [&](nlohmann::json entry, const Table &table, int row,
                                      const KeyLocation &key1, const KeyLocation &key2) {
            entry["key"] = table.cellText(row, key1.keyColumn);
            if (twoKeys)
                entry["key2"] = table.cellText(row, key2.keyColumn);
            return entry;
        };
        nlohmann::json json;
        // Slots are counted from 1 in the output: slotIndex 0 appears as 1.
        json["slot"] = slot.slotIndex + 1;
        json["counts"] = counts(diff.counts);
        nlohmann::json addedColumns = nlohmann::json::array();
        // An added column exists in the new table alone, so its name comes from there; for removed
        // columns it is the old table.
        for (const int column : diff.addedColumns)
            addedColumns.push_back(columnHeader(newTable, diff.newHeaderRow, column));
        json["addedColumns"] = std::move(addedColumns);
        nlohmann::json removedColumns = nlohmann::json::array();
        for (const int column : diff.removedColumns)
            removedColumns.push_back(columnHeader(oldTable, diff.oldHeaderRow, column));
        json["removedColumns"] = std::move(removedColumns);
        nlohmann::json changes = nlohmann::json::array();
        for (const CellChange &change : diff.changes) {
            // A changed row exists in both tables, and its key is shown as the new one writes it.
            // With --ignore-case a key "ab1" that became "AB1" appears as "AB1".
            nlohmann::json entry = withKeys(
                    nlohmann::json::object(), newTable, change.newRow, diff.newKey1, diff.newKey2);
            entry["column"] = columnHeader(newTable, diff.newHeaderRow, change.newColumn);
            entry["old"] = oldTable.cellText(change.oldRow, change.oldColumn);
            entry["new"] = newTable.cellText(change.newRow, change.newColumn);
            entry["oldRow"] = change.oldRow;
            entry["newRow"] = change.newRow;
            changes.push_back(std::move(entry));
        }
        json["changes"] = std::move(changes);
        nlohmann::json added = nlohmann::json::array();
        for (const int row : diff.added) {
            nlohmann::json entry
                    = withKeys(nlohmann::json::object(), newTable, row, diff.newKey1, diff.newKey2);
            entry["newRow"] = row;
            added.push_back(std::move(entry));
        }
        json["added"] = std::move(added);
        nlohmann::json removed = nlohmann::json::array();
        // A removed row has no counterpart in the new table, so its keys are read through the old
        // table's key columns.
        for (const int row : diff.removed) {
            nlohmann::json entry
                    = withKeys(nlohmann::json::object(), oldTable, row, diff.oldKey1, diff.oldKey2);
            entry["oldRow"] = row;
            removed.push_back(std::move(entry));
        }
        json["removed"] = std::move(removed);
        slots.push_back(std::move(json));
    }
    return slots;
}

int runDiffCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    std::string problem;
    const std::optional<DiffArguments> parsed = parseArguments(args, problem);
    if (!parsed)
        return usageError(err, "diff", problem, diffUsage());

    CommandWorkspace held;
    Workspace &workspace = *held;
    CliPort port(err, parsed->json);
    const FixedTextMeasurer measurer;
    ImportOptions options;
    options.measurer = &measurer;
    // outcome and written are declared ahead of print, which refers to both and sees whatever they
    // hold when it is called. A failure before the comparison therefore prints an empty "diff"
    // list.
    ReconcileOutcome outcome;
    std::vector<std::string> written;
    // Used on each way out after the arguments are accepted. withWritten is true only after an
    // export was tried; otherwise a null pointer goes out in place of the list of files.
    const auto print = [&](bool withWritten) {
        if (!parsed->json) {
            printBank(
                    out, workspace, BankId::Result, port, false, withWritten ? &written : nullptr);
            return;
        }
        nlohmann::json document
                = bankDocument(workspace, BankId::Result, port, withWritten ? &written : nullptr);
        // Asks the header control and not the argument whether there is a second key, so a blank
        // --key2 counts as none.
        document["diff"] = diffJson(
                workspace, outcome, !isBlankAfterStripping(workspace.condition.keyHeader2.text));
        out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    };
    // The sides matter: swapped, added rows would be reported as removed and old values as new.
    for (const auto &[side, file] : { std::pair { ImportSide::Query, parsed->oldFile },
                 std::pair { ImportSide::Source, parsed->newFile } }) {
        if (importDocument(workspace, port, side, file, options) != ImportOutcome::Imported) {
            print(false);
            return ExitFileError;
        }
    }
    // The condition is set once both files are in the workspace and has to be complete before
    // startReconcile uses it.
    if (!applyCondition(workspace, port, parsed->condition)) {
        print(false);
        return ExitFileError;
    }

    // Assigned to the variable that print refers to, so the calls below show the result.
    outcome = startReconcile(workspace, port, measurer);

    if (!parsed->out) {
        print(false);
        return ExitOk;
    }
    // "导出" with the file chosen in the save dialog.
    port.savePath = std::filesystem::path(*parsed->out);
    ExportOptions exportOptions;
    // The export is told which files were read, in the order old, new.
    exportOptions.inputFiles = { parsed->oldFile, parsed->newFile };
    const ExportOutcome exported = exportResults(workspace, port, exportOptions);
    if (exported.written)
        written.push_back(exported.written->string());
    print(true);
    // An export that wrote nothing without failing still ends with ExitOk.
    return exported.failed ? ExitFileError : ExitOk;
}

}   // namespace veltrana

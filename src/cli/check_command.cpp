/*
 * Looks for problems among the keys of one table file. parseArguments turns the command line into
 * CheckArguments or a problem text; the file is then imported into the query bank, and
 * findKeyColumn and checkKeyColumn go over the bank slot by slot, once per key header. A column's
 * result goes either through entryJson into one JSON array, printed after the last slot, or
 * through printText straight to the output. Both forms carry the same six kinds of finding, so a
 * new kind has to be added to both.
 */
#include "cli/check_command.h"

#include "cli/bank_printer.h"
#include "cli/cli_commands.h"
#include "cli/condition_arguments.h"
#include "extraction/key_check.h"
#include "import/import_driver.h"
#include "workspace/text_rules.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>

namespace veltrana {

namespace {

constexpr const char *CheckUsage
        = "usage: veltrana-cli check FILE --key1 HEADER [--key2 HEADER] [--json]\n";

// As parseArguments returns it, file is not empty and key1 is not blank; key2 may be unset, empty
// or blank.
struct CheckArguments
{
    std::string file;
    std::string key1;
    std::optional<std::string> key2;
    bool json = false;
};

// Returns nothing and fills problem at the first argument that cannot be used. Options and FILE
// may come in any order, and a repeated option keeps its last value.
std::optional<CheckArguments> parseArguments(
        const std::vector<std::string> &args, std::string &problem)
{
    CheckArguments parsed;
    bool haveFile = false;
    bool haveKey1 = false;
    bool optionsEnded = false;
    for (std::size_t index = 0; index < args.size(); ++index) {
        const std::string &arg = args[index];
        // After "--" an argument is taken as FILE even with a leading dash, so "-- -list.xlsx"
        // checks the file "-list.xlsx".
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--json") {
            parsed.json = true;
        } else if (!optionsEnded && (arg == "--key1" || arg == "--key2")) {
            // The next argument is the value whatever it looks like: "--key1 --json" looks for a
            // header named "--json".
            if (index + 1 >= args.size()) {
                problem = arg + " needs a value";
                return std::nullopt;
            }
            if (arg == "--key1") {
                parsed.key1 = args[++index];
                haveKey1 = true;
            } else {
                parsed.key2 = args[++index];
            }
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            // A lone "-" does not get here, as the size test lets it through as FILE.
            problem = "unknown option \"" + arg + "\"";
            return std::nullopt;
        } else if (haveFile) {
            problem = "only one FILE can be checked";
            return std::nullopt;
        } else {
            parsed.file = arg;
            haveFile = true;
        }
    }
    // An empty argument sets haveFile too, so the name itself is tested as well.
    if (!haveFile || parsed.file.empty()) {
        problem = "FILE is missing";
        return std::nullopt;
    }
    if (!haveKey1 || isBlankAfterStripping(parsed.key1)) {
        problem = "--key1 is missing";
        return std::nullopt;
    }
    return parsed;
}

// The switch without its leading "--": index 0 gives "ignore-case". The index must lie within
// ComparisonSwitchArguments.
std::string switchName(int switchIndex)
{
    return std::string(ComparisonSwitchArguments[static_cast<std::size_t>(switchIndex)].substr(2));
}

nlohmann::json keyAtRowJson(const std::vector<KeyAtRow> &entries)
{
    nlohmann::json list = nlohmann::json::array();
    for (const KeyAtRow &entry : entries)
        list.push_back({ { "key", entry.key }, { "row", entry.row } });
    return list;
}

// One sheet and key column as a JSON object. The lists are written even when empty, so a reader
// finds the same members in each entry. keyColumn goes out counted from 0, while printText adds 1.
nlohmann::json entryJson(const std::string &sheet, const KeyColumnCheck &check)
{
    nlohmann::json entry;
    entry["sheet"] = sheet;
    entry["keyColumn"] = check.location.keyColumn;
    entry["rows"] = check.location.headerRow;
    entry["blankKeys"] = check.blankKeys;
    nlohmann::json duplicates = nlohmann::json::array();
    for (const KeyRows &duplicate : check.duplicateKeys)
        duplicates.push_back({ { "key", duplicate.key }, { "rows", duplicate.rows } });
    entry["duplicateKeys"] = std::move(duplicates);
    nlohmann::json near = nlohmann::json::array();
    for (const NearDuplicateKeys &group : check.nearDuplicates)
        near.push_back({ { "keys", group.keys }, { "rows", group.rows },
                { "switch", switchName(group.switchIndex) } });
    entry["nearDuplicates"] = std::move(near);
    nlohmann::json ids = nlohmann::json::array();
    for (const InvalidIdNumber &id : check.invalidIdNumbers)
        ids.push_back({ { "key", id.key }, { "row", id.row },
                { "reason", id.problem == IdProblem::CheckCharacter ? "check" : "date" } });
    entry["invalidIdNumbers"] = std::move(ids);
    entry["damagedNumbers"] = keyAtRowJson(check.damagedNumbers);
    entry["invisibleCharacters"] = keyAtRowJson(check.invisibleCharacters);
    return entry;
}

std::string rowList(const std::vector<int> &rows)
{
    std::string text;
    for (const int row : rows) {
        if (!text.empty())
            text += ", ";
        text += std::to_string(row);
    }
    return text;
}

// Prints a heading and then one line per finding, with tabs between the fields. Kinds without
// findings print nothing.
void printText(std::ostream &out, const std::string &sheet, const std::string &header,
        const KeyColumnCheck &check)
{
    out << "== " << sheet << "  " << header << "（第 " << check.location.keyColumn + 1 << " 列）\n";
    // The names are picked by position, 0 for blank keys up to 5 for invisible characters, so the
    // order of ProblemNames must match the blocks below.
    const auto &names = KeyCheckTexts::ProblemNames;
    if (check.clean())
        out << KeyCheckTexts::AllClean << '\n';
    if (!check.blankKeys.empty())
        out << names[0] << "\t行 " << rowList(check.blankKeys) << '\n';
    for (const KeyRows &duplicate : check.duplicateKeys)
        out << names[1] << '\t' << duplicate.key << "\t行 " << rowList(duplicate.rows) << '\n';
    for (const NearDuplicateKeys &group : check.nearDuplicates) {
        out << names[2] << '\t';
        for (std::size_t at = 0; at < group.keys.size(); ++at)
            out << (at ? " / " : "") << group.keys[at];
        // The same switchIndex picks the menu name here and the command line name in switchName,
        // so both arrays have to keep the same order.
        out << "\t行 " << rowList(group.rows) << '\t'
            << ComparisonOptionNames[static_cast<std::size_t>(group.switchIndex)] << '\n';
    }
    for (const InvalidIdNumber &id : check.invalidIdNumbers)
        out << names[3] << '\t' << id.key << "\t行 " << id.row << '\t'
            << (id.problem == IdProblem::CheckCharacter ? KeyCheckTexts::WrongCheckCharacter
                                                        : KeyCheckTexts::WrongBirthDate)
            << '\n';
    for (const KeyAtRow &entry : check.damagedNumbers)
        out << names[4] << '\t' << entry.key << "\t行 " << entry.row << '\n';
    for (const KeyAtRow &entry : check.invisibleCharacters)
        out << names[5] << '\t' << entry.key << "\t行 " << entry.row << '\n';
}

}   // namespace

int runCheckCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    std::string problem;
    const std::optional<CheckArguments> parsed = parseArguments(args, problem);
    if (!parsed)
        return usageError(err, "check", problem, CheckUsage);

    CommandWorkspace held;
    Workspace &workspace = *held;
    CliPort port(err, false);
    // Unreadable is the one outcome that ends the command here; after any other, whatever the bank
    // holds is checked.
    if (importDocument(workspace, port, ImportSide::Query, parsed->file)
            == ImportOutcome::Unreadable)
        return ExitFileError;

    std::vector<std::string> headers { parsed->key1 };
    // A blank --key2 counts as not given, whereas a blank --key1 was refused while parsing.
    if (parsed->key2 && !isBlankAfterStripping(*parsed->key2))
        headers.push_back(*parsed->key2);
    nlohmann::json entries = nlohmann::json::array();
    const Bank &bank = workspace.queryBank();
    for (int slot = 0; slot < SlotsPerBank; ++slot) {
        const Table &table = bank.table(slot);
        const std::string &sheet = bank.captions[static_cast<std::size_t>(slot)];
        for (const std::string &header : headers) {
            // The header is searched for with its spaces stripped but printed as it was typed. A
            // sheet holding both headers gives two results, one per key column.
            const KeyLocation location = findKeyColumn(table, stripSpaces(header));
            if (!location.found())
                continue;
            const KeyColumnCheck check = *checkKeyColumn(table, location);
            if (parsed->json)
                entries.push_back(entryJson(sheet, check));
            else
                printText(out, sheet, header, check);
        }
    }
    // When no sheet holds a header, the JSON is {"check":[]} and the text form prints nothing.
    if (parsed->json)
        out << nlohmann::json { { "check", std::move(entries) } }.dump() << '\n';
    // Problems found in the keys do not change the exit status.
    return ExitOk;
}

}   // namespace veltrana

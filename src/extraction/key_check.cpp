/*
 * Looks through key columns for keys that may fail to match and collects the findings without
 * changing a table. checkKeys holds the busy flag, walks the checked query and source tables and
 * hands each key column it finds to checkKeyColumn. There a first pass over the rows gathers
 * blanks and distinct keys, the distinct keys are then compared under one switch at a time, and a
 * last pass looks for damaged numbers and wrong IDs. The last pass has to wait, because only the
 * first one shows whether the column mostly holds IDs. A stop at any point discards what was found
 * so far.
 */
#include "extraction/key_check.h"

#include "extraction/comparison_form.h"
#include "extraction/extraction_texts.h"
#include "workspace/long_command.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <unordered_map>

namespace veltrana {

namespace {

// How often a long check asks whether to go on.
constexpr int RowsPerTurn = 4096;

// "1.10101E+17", "4E+15": what a spreadsheet shows of a long number in a narrow General cell.
bool scientificNotation(std::string_view key)
{
    // Reads sign, digits, optional fraction, E and exponent from left to right, with at as the
    // position reached. For "4E+15" the whole part is one digit, the exponent starts at 3 and its
    // two digits end at 5, the length of the key, so it matches. "1.E5" fails because a point must
    // be followed by digits.
    std::size_t at = 0;
    if (at < key.size() && (key[at] == '+' || key[at] == '-'))
        ++at;
    const std::size_t whole = digitRun(key, at);
    if (whole == 0)
        return false;
    at += whole;
    if (at < key.size() && key[at] == '.') {
        const std::size_t fraction = digitRun(key, at + 1);
        if (fraction == 0)
            return false;
        at += 1 + fraction;
    }
    if (at >= key.size() || (key[at] != 'E' && key[at] != 'e'))
        return false;
    ++at;
    if (at < key.size() && (key[at] == '+' || key[at] == '-'))
        ++at;
    const std::size_t exponent = digitRun(key, at);
    // The exponent has to reach the end of the key, so "4E+15kg" is not taken for a number.
    return exponent > 0 && at + exponent == key.size();
}

// A number past fifteen digits that a spreadsheet kept as a number: its last digits became zeros.
bool roundedLongNumber(std::string_view key)
{
    // For example, 123456789012345678 kept to fifteen digits reads 123456789012345000, which
    // passes this test, while the full number does not.
    return key.size() >= 16 && key.size() <= 18 && digitRun(key) == key.size()
            && key.ends_with("000");
}

bool damagedNumber(std::string_view key)
{
    return scientificNotation(key) || roundedLongNumber(key);
}

// What is wrong with a key that looks like an ID, if anything.
std::optional<IdProblem> idProblem(std::string_view key)
{
    // The key must have passed looksLikeIdNumber, since the fixed positions below rely on 15 or 18
    // characters. The long form has a four-digit year at 6 and the month at 10; the short form has
    // a two-digit year at 6, taken as 19xx, and the month at 8. A short key with 850230 at
    // position 6 gives 30 February 1985 and is reported as a wrong birth date.
    const bool longForm = key.size() == 18;
    const int year = longForm ? numberOf(key.substr(6, 4)) : 1900 + numberOf(key.substr(6, 2));
    const std::size_t monthAt = longForm ? 10 : 8;
    const int month = numberOf(key.substr(monthAt, 2));
    const int day = numberOf(key.substr(monthAt + 2, 2));
    // The date is tested first, so a key with a wrong date and a wrong check character is reported
    // for its date only.
    if (year < 1900 || !isCalendarDate(year, month, day))
        return IdProblem::BirthDate;
    if (longForm) {
        // A small x is compared as X, so its case alone is not reported.
        const char check = key[17] == 'x' ? 'X' : key[17];
        if (check != idCheckCharacter(key.substr(0, 17)))
            return IdProblem::CheckCharacter;
    }
    return std::nullopt;
}

// A table whose row is empty in every column holds no record there.
bool emptyRow(const Table &table, int row)
{
    for (int column = 0; column < table.columnCount(); ++column)
        if (!isBlankAfterStripping(table.cellText(row, column)))
            return false;
    return true;
}

}   // namespace

// The length is tested before key[17] is read, which keeps that access in range. A run of at least
// 17 digits admits both a final digit and a final X.
bool looksLikeIdNumber(std::string_view key)
{
    if (key.size() == 15)
        return digitRun(key) == 15;
    return key.size() == 18 && digitRun(key) >= 17
            && (isDigit(key[17]) || key[17] == 'X' || key[17] == 'x');
}

// An absent header gives an empty check, which clean() calls true; only a stop gives no value, so
// callers can tell the two apart.
std::optional<KeyColumnCheck> checkKeyColumn(
        const Table &table, KeyLocation location, const std::function<bool(int row)> &keepGoing)
{
    KeyColumnCheck check;
    check.location = location;
    if (!location.found())
        return check;

    // The distinct keys in the order of their first rows, with their rows.
    std::vector<KeyRows> distinct;
    // Maps each key to its position in distinct, which keeps the order of first rows that the map
    // itself would lose.
    std::unordered_map<std::string, std::size_t> idOf;
    std::size_t nonEmptyKeys = 0;
    std::size_t idLike = 0;
    for (int row = location.headerRow + 1; row < table.rowCount(); ++row) {
        // Asked once every 4096 rows, counted from the header row. An empty function is allowed
        // and means that the check cannot be stopped.
        if ((row - location.headerRow) % RowsPerTurn == 0 && keepGoing && !keepGoing(row))
            return std::nullopt;
        const std::string key = stripSpaces(table.cellText(row, location.keyColumn));
        if (key.empty()) {
            // A blank key is reported only when another cell of its row holds something.
            if (!emptyRow(table, row))
                check.blankKeys.push_back(row);
            continue;
        }
        ++nonEmptyKeys;
        idLike += looksLikeIdNumber(key);
        // The position is taken from the size before the key is appended, so a new key gets the
        // place that push_back then fills. Keys A, B, A in rows 1, 2, 3 give A with rows 1 and 3,
        // and B with row 2.
        const auto [found, added] = idOf.try_emplace(key, distinct.size());
        if (added)
            distinct.push_back(KeyRows { key, {} });
        distinct[found->second].rows.push_back(row);
        if (holdsInvisibleCharacters(key))
            check.invisibleCharacters.push_back(KeyAtRow { key, row });
    }

    for (const KeyRows &entry : distinct)
        if (entry.rows.size() > 1)
            check.duplicateKeys.push_back(entry);

    // Keys that one switch alone turns into the same form.
    for (const int switchIndex : NearDuplicateSwitches) {
        // Fresh options in each round, so the switch of the round before is not still on.
        ComparisonOptions options;
        *options.switches()[static_cast<std::size_t>(switchIndex)] = true;
        std::unordered_map<std::string, std::vector<std::size_t>> byForm;
        std::vector<std::string> forms(distinct.size());
        for (std::size_t id = 0; id < distinct.size(); ++id) {
            if ((id + 1) % RowsPerTurn == 0 && keepGoing && !keepGoing(-1))
                return std::nullopt;
            forms[id] = comparisonFormOf(distinct[id].key, options, KeyUse::Whole);
            byForm[forms[id]].push_back(id);
        }
        for (std::size_t id = 0; id < distinct.size(); ++id) {
            const std::vector<std::size_t> &group = byForm[forms[id]];
            // Ids enter a group in ascending order, so its front is the key that appeared first
            // and each group is reported once.
            if (group.size() < 2 || group.front() != id)
                continue;   // alone, or told of at its first key
            NearDuplicateKeys near;
            near.switchIndex = switchIndex;
            for (const std::size_t member : group) {
                near.keys.push_back(distinct[member].key);
                near.rows.insert(near.rows.end(), distinct[member].rows.begin(),
                        distinct[member].rows.end());
            }
            // The rows were joined key by key: A in rows 1 and 5 and B in row 3 give 1, 5, 3.
            // Sorting makes them ascending, and the ordering below relies on front() being the
            // lowest row.
            std::sort(near.rows.begin(), near.rows.end());
            check.nearDuplicates.push_back(std::move(near));
        }
    }
    // The entries were added switch by switch, so they are put in row order here. Being stable,
    // the sort leaves entries with the same first row in the order of their switches.
    std::stable_sort(check.nearDuplicates.begin(), check.nearDuplicates.end(),
            [](const NearDuplicateKeys &a, const NearDuplicateKeys &b) {
                return a.rows.front() < b.rows.front();
            });

    // Row by row: damaged numbers anywhere, wrong IDs where most keys are IDs.
    const bool idColumn = idLike * 2 > nonEmptyKeys;
    for (int row = location.headerRow + 1; row < table.rowCount(); ++row) {
        if ((row - location.headerRow) % RowsPerTurn == 0 && keepGoing && !keepGoing(row))
            return std::nullopt;
        const std::string key = stripSpaces(table.cellText(row, location.keyColumn));
        if (key.empty())
            continue;
        // A rounded number of 18 digits also looks like an ID, so without the continue below the
        // same row could be listed under both problems.
        if (damagedNumber(key)) {
            check.damagedNumbers.push_back(KeyAtRow { key, row });
            continue;   // the damage explains a wrong check character
        }
        if (idColumn && looksLikeIdNumber(key))
            if (const auto problem = idProblem(key))
                check.invalidIdNumbers.push_back(InvalidIdNumber { key, row, *problem });
    }
    return check;
}

std::optional<std::vector<TableKeyCheck>> checkKeys(Workspace &workspace, UiPort &ui)
{
    if (refuseWhileBusy(workspace, ui))
        return std::nullopt;
    if (isBlankAfterStripping(workspace.condition.keyHeader1.text)) {
        ui.message(texts::RefusalTitle, texts::EnterCondition, Buttons::Ok);
        return std::nullopt;
    }
    // Raised only after both refusals, and dropped again on every return from here on.
    const FlagScope holding(workspace, &Workspace::busy);
    const TaskScope task(ui, LongTask { std::string(KeyCheckTexts::Title), 0, true });
    std::vector<std::string> headers { stripSpaces(workspace.condition.keyHeader1.text) };
    if (const std::string second = stripSpaces(workspace.condition.keyHeader2.text);
            !second.empty())
        headers.push_back(second);
    // The search uses the stripped headers, while the report shows them as typed. The second
    // stripped header is added only when it is not empty, so an index into headers fits this list
    // too.
    const std::vector<std::string> typed { workspace.condition.keyHeader1.text,
        workspace.condition.keyHeader2.text };

    std::vector<TableKeyCheck> checks;
    for (const BankId bank : { BankId::Query, BankId::Source }) {
        const TableSide side = bank == BankId::Query ? TableSide::Query : TableSide::Source;
        for (int slot = 0; slot < SlotsPerBank; ++slot) {
            const Bank &holder = workspace.bank(bank);
            const Table &table = holder.tables[static_cast<std::size_t>(slot)];
            if (!holder.boxes[static_cast<std::size_t>(slot)].checked || !hasData(table, side))
                continue;
            for (std::size_t which = 0; which < headers.size(); ++which) {
                if (headers[which].empty())
                    continue;
                const KeyLocation location = findKeyColumn(table, headers[which]);
                if (!location.found())
                    continue;
                const Progress progress { std::string(KeyCheckTexts::Searching), 0, 0 };
                std::optional<KeyColumnCheck> check
                        = checkKeyColumn(table, location, [&](int) { return ui.pump(progress); });
                // Asked once more after each column, because a column of fewer than 4096 rows may
                // never have called keepGoing.
                if (!check || !ui.pump(progress))
                    return std::nullopt;
                checks.push_back(
                        TableKeyCheck { bank, slot, holder.captions[static_cast<std::size_t>(slot)],
                                typed[which], std::move(*check) });
            }
        }
    }
    // The person is told, but the empty list is still returned, unlike the missing value that
    // marks a stopped or refused check.
    if (checks.empty())
        ui.message(texts::RefusalTitle, KeyCheckTexts::NoTable, Buttons::Ok);
    return checks;
}

}   // namespace veltrana

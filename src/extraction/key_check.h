#pragma once

#include "extraction/result_procedures.h"
#include "workspace/workspace.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// "键值检查": what in a key column would keep keys that belong together from matching, found
// before a run so that the person can mend the tables or turn a switch on. It only reads.

// The problem kinds, in the order the report shows them.
enum class KeyProblem {
    BlankKey,
    DuplicateKey,
    NearDuplicate,
    InvalidIdNumber,
    DamagedNumber,
    InvisibleCharacters,
};
inline constexpr int KeyProblemCount = 6;

namespace KeyCheckTexts {
inline constexpr std::string_view Title = "键值检查";
inline constexpr std::array<std::string_view, KeyProblemCount> ProblemNames {
    "空键值",
    "重复键值",
    "仅差比对选项的键值",
    "身份证号有误",
    "疑似被表格改坏的数字",
    "含不可见字符",
};
inline constexpr std::string_view WrongCheckCharacter = "校验码不符";
inline constexpr std::string_view WrongBirthDate = "出生日期不符";
inline constexpr std::string_view Searching = "正在检查键值，请稍候…………";
inline constexpr std::string_view NoTable
        = "没有参与比对且含有你输入的表列头的表格，无法检查键值！";
inline constexpr std::string_view AllClean = "未发现键值问题。";
}   // namespace KeyCheckTexts

enum class IdProblem { CheckCharacter, BirthDate };

struct KeyRows
{
    std::string key;
    std::vector<int> rows;   // ascending
};

struct KeyAtRow
{
    std::string key;
    int row = 0;
};

// Keys that differ from one another only in what one comparison switch leaves out.
struct NearDuplicateKeys
{
    std::vector<std::string> keys;   // in the order of their first rows
    std::vector<int> rows;           // every row of these keys, ascending
    int switchIndex = 0;             // among ComparisonOptions::switches()
};

struct InvalidIdNumber
{
    std::string key;
    int row = 0;
    IdProblem problem = IdProblem::CheckCharacter;
};

// What the check found in one key column. Rows are the table's own row indexes; keys are the
// cells' texts with spaces stripped, as the run compares them. Every list is in row order.
struct KeyColumnCheck
{
    KeyLocation location;
    std::vector<int> blankKeys;
    std::vector<KeyRows> duplicateKeys;
    std::vector<NearDuplicateKeys> nearDuplicates;
    std::vector<InvalidIdNumber> invalidIdNumbers;
    std::vector<KeyAtRow> damagedNumbers;
    std::vector<KeyAtRow> invisibleCharacters;

    bool clean() const
    {
        return blankKeys.empty() && duplicateKeys.empty() && nearDuplicates.empty()
                && invalidIdNumbers.empty() && damagedNumbers.empty()
                && invisibleCharacters.empty();
    }
};

// The switches whose forms the check compares keys in, by their index in
// ComparisonOptions::switches(): the ones for dirty keys.
inline constexpr std::array<int, 4> NearDuplicateSwitches { 5, 6, 7, 8 };

// Checks the rows below the header row of a key column. Rows empty in every column are no records
// and are left out. keepGoing is asked now and then (with the row reached, or -1 between rows);
// when it answers false the check ends and returns nothing.
std::optional<KeyColumnCheck> checkKeyColumn(const Table &table, KeyLocation location,
        const std::function<bool(int row)> &keepGoing = {});

// One key column of a table of the query or source bank.
struct TableKeyCheck
{
    BankId bank = BankId::Query;
    int slotIndex = 0;
    std::string caption;   // the table's tab caption
    std::string header;    // the key header as typed
    KeyColumnCheck check;
};

// The key check over every participating query and source table (box checked, table with data)
// for KeyHeader1 and, when typed, KeyHeader2, in bank and slot order; a table without the header
// is left out. It holds the tables while it runs, lets the window breathe and can be stopped; a
// check that was stopped or refused (a long command holds the tables, KeyHeader1 is empty)
// returns nothing. When no table holds a header the person is told so.
std::optional<std::vector<TableKeyCheck>> checkKeys(Workspace &workspace, UiPort &ui);

// Whether a key looks like a resident ID: 18 characters (17 digits and a digit or X) or 15 digits.
bool looksLikeIdNumber(std::string_view key);

}   // namespace veltrana

#pragma once

#include "extraction/key_check.h"
#include "workspace/table.h"

#include <array>
#include <string>
#include <vector>

namespace veltrana {

// A cell of a query or source table that a line of the key check points at.
struct KeyCellRef
{
    BankId bank = BankId::Query;
    int slotIndex = 0;
    int row = 0;
    int column = 0;
};

// The key check as the person reads it: for each problem kind a table with a header row and a
// line per finding, and for each line the cell it points at (its first row).
struct KeyCheckListing
{
    struct Kind
    {
        Table table { TableRole::Result };
        std::vector<KeyCellRef>
                cells;   // line i of the table, below the header, points at cells[i]
    };
    std::array<Kind, KeyProblemCount> kinds;

    bool empty() const
    {
        for (const Kind &kind : kinds)
            if (!kind.cells.empty())
                return false;
        return true;
    }
};

namespace KeyCheckTexts {
inline constexpr std::string_view TableColumn = "表格";
inline constexpr std::string_view HeaderColumn = "列头";
inline constexpr std::string_view KeyColumn = "键值";
inline constexpr std::string_view RowColumn = "行";
inline constexpr std::string_view SwitchColumn = "比对选项";
inline constexpr std::string_view ReasonColumn = "原因";
inline constexpr std::string_view ShownColumn = "显出不可见字符";
inline constexpr std::string_view QueryBankName = "需提取";
inline constexpr std::string_view SourceBankName = "被提取";
}   // namespace KeyCheckTexts

KeyCheckListing listKeyCheck(const std::vector<TableKeyCheck> &checks);

// The key with every invisible character written as its code, as "张[U+200B]三".
std::string withInvisibleShown(std::string_view key);

}   // namespace veltrana

#pragma once

#include "cli/bank_printer.h"
#include "workspace/workspace.h"

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace veltrana {

// The CONDITION part of the command line: how the person sets the condition controls.
struct ConditionArguments
{
    std::string key1;
    bool haveKey1 = false;
    std::optional<std::string> key2;
    std::optional<MatchOperator> op1;
    std::optional<MatchOperator> op2;
    std::optional<Conjunction> conjunction;
    std::optional<std::string> additions;
    bool all = false;
    ComparisonOptions comparison;
};

// The comparison switches as the command line names them, in menu order.
inline constexpr std::array<std::string_view, ComparisonOptions::Count> ComparisonSwitchArguments {
    "--ignore-case",
    "--fold-width",
    "--ignore-leading-zeros",
    "--numbers-by-value",
    "--dates-by-value",
    "--strip-invisible",
    "--id-numbers",
    "--phone-numbers",
    "--simplified",
};

// 相似匹配 as the command line names it: --similar T, T from 0.50 to 0.99 in hundredths.
inline constexpr std::string_view SimilarArgument = "--similar";
// "0.85" → 85; nothing when the text is no threshold of two decimals at most within 0.50..0.99.
std::optional<int> similarityFromText(std::string_view text);

// Takes the condition option at args[index] (and its value, advancing index). Returns false when
// args[index] is no condition option; sets problem when it is one but its value is wrong.
bool takeConditionArgument(const std::vector<std::string> &args, std::size_t &index,
        ConditionArguments &condition, std::string &problem);

// Sets the condition as a person would, in this order: types KeyHeader1, then KeyHeader2, clicks
// the operator and conjunction labels until they read the wanted texts (a disabled label does
// not react), checks "所有等同" when it is enabled, and fills the additions list from the text
// file. The comparison switches are set as "比对选项" sets them. False when the additions file
// cannot be read (the port has had the message).
bool applyCondition(Workspace &workspace, CliPort &port, const ConditionArguments &condition);

}   // namespace veltrana

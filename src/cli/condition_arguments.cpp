/*
 * Carries the condition from the command line to the workspace in two stages. While a command
 * parses its arguments, takeConditionArgument collects one option per call into ConditionArguments
 * and does not touch the workspace. Later applyCondition plays the collected values onto the
 * condition controls, leaving alone the labels for which no option was given.
 */
#include "cli/condition_arguments.h"

#include "extraction/condition_controls.h"
#include "extraction/condition_model.h"
#include "extraction/similarity_index.h"
#include "import/additions_file.h"

#include <functional>
#include <initializer_list>

namespace veltrana {

namespace {

bool oneOf(const std::string &value, std::initializer_list<const char *> allowed)
{
    for (const char *candidate : allowed)
        if (value == candidate)
            return true;
    return false;
}

}   // namespace

// Works on the characters, so no floating-point rounding comes in. "0.85" gives 8 * 10 + 5 = 85,
// and "0.5" gives 50 because a missing second digit reads as 0. "0.855" is too long, "1.0" has the
// wrong start, and "0.05" gives 5, which the range test refuses.
std::optional<int> similarityFromText(std::string_view text)
{
    if (text.size() < 3 || text.size() > 4 || text.substr(0, 2) != "0.")
        return std::nullopt;
    int percent = 0;
    for (std::size_t at = 2; at < 4; ++at) {
        const char digit = at < text.size() ? text[at] : '0';
        if (digit < '0' || digit > '9')
            return std::nullopt;
        percent = percent * 10 + (digit - '0');
    }
    if (percent < MinSimilarityPercent || percent > MaxSimilarityPercent)
        return std::nullopt;
    return percent;
}

bool takeConditionArgument(const std::vector<std::string> &args, std::size_t &index,
        ConditionArguments &condition, std::string &problem)
{
    const std::string &arg = args[index];
    if (arg == "--all") {
        condition.all = true;
        return true;
    }
    // The pointers lead into condition.comparison and are matched by position, so switches() must
    // keep the order of ComparisonSwitchArguments.
    const auto switches = condition.comparison.switches();
    for (std::size_t at = 0; at < switches.size(); ++at) {
        if (arg == ComparisonSwitchArguments[at]) {
            *switches[at] = true;
            return true;
        }
    }
    // index and problem are still untouched here, so the caller can try the argument as one of its
    // own.
    if (!oneOf(arg, { "--key1", "--key2", "--op1", "--op2", "--conj", "--additions", "--similar" }))
        return false;
    if (index + 1 >= args.size()) {
        // Returns true although the value is missing: the option was recognised, and problem tells
        // the caller to stop.
        problem = arg + " needs a value";
        return true;
    }
    const std::string &value = args[++index];
    if (arg == "--key1") {
        condition.key1 = value;
        // Kept apart from the text so that callers can tell a missing --key1 from an empty one.
        condition.haveKey1 = true;
    } else if (arg == "--key2") {
        condition.key2 = value;
    } else if (arg == "--additions") {
        condition.additions = value;
    } else if (arg == SimilarArgument) {
        const std::optional<int> percent = similarityFromText(value);
        // 0 stands for no similarity matching, so a wrong threshold leaves it off.
        condition.comparison.similarPercent = percent.value_or(0);
        if (!percent)
            problem = "--similar needs a threshold from 0.50 to 0.99, not \"" + value + "\"";
    } else if (arg == "--op1") {
        condition.op1 = operatorFromText(value);
        if (!condition.op1)
            problem = "--op1 needs 等同, 包含, 不含 or 不等, not \"" + value + "\"";
    } else if (arg == "--op2") {
        // The second operator label offers 等同 and 包含 only.
        condition.op2 = operatorFromText(value);
        // operatorFromText also knows the negated operators, which is why they are refused here
        // separately.
        if (!condition.op2 || isNegated(*condition.op2))
            problem = "--op2 needs 等同 or 包含, not \"" + value + "\"";
    } else {
        condition.conjunction = conjunctionFromText(value);
        if (!condition.conjunction)
            problem = "--conj needs and or or, not \"" + value + "\"";
    }
    return true;
}

bool applyCondition(Workspace &workspace, CliPort &port, const ConditionArguments &arguments)
{
    ConditionControls &condition = workspace.condition;
    // The comparison options are replaced as a whole, so a switch not given ends up off.
    condition.comparison = arguments.comparison;
    typeKeyHeader1(workspace, arguments.key1);
    if (arguments.key2)
        typeKeyHeader2(workspace, *arguments.key2);
    if (arguments.op1)
        clickUntil(workspace, condition.operator1, *arguments.op1, clickOperator1);
    if (arguments.op2)
        clickUntil(workspace, condition.operator2, *arguments.op2, clickOperator2);
    if (arguments.conjunction)
        clickUntil(workspace, condition.conjunction, *arguments.conjunction, clickConjunction);
    // A box that is already checked is not clicked again.
    if (arguments.all && condition.allEqual.enabled && !condition.allEqual.checked)
        clickAllEqual(workspace);
    if (arguments.additions) {
        // The reason has gone out as the window's message would.
        if (!importAdditionsFromFile(workspace, port, *arguments.additions))
            return false;
        // Checked only once the file has been read, so a failed import does not turn the additions
        // on.
        condition.additions.checked = true;
    }
    return true;
}

}   // namespace veltrana

#include "cli/compare_command.h"

#include "cli/bank_printer.h"
#include "cli/cli_commands.h"
#include "extraction/additions_import.h"
#include "extraction/condition_controls.h"
#include "extraction/extraction_run.h"
#include "import/import_driver.h"

#include <functional>
#include <optional>
#include <ostream>

namespace veltrana {

namespace {

constexpr const char *CompareUsage
        = "usage: veltrana-cli compare --query FILE --source FILE --key1 HEADER [--key2 HEADER]\n"
          "           [--op1 等同|包含|不含|不等] [--op2 等同|包含] [--conj and|or] [--all]\n"
          "           [--additions TEXTFILE] [--json]\n";

struct CompareArguments
{
    std::string query;
    std::string source;
    std::string key1;
    std::optional<std::string> key2;
    std::optional<std::string> op1;
    std::optional<std::string> op2;
    std::optional<std::string> conjunction;
    std::optional<std::string> additions;
    bool all = false;
    bool json = false;
};

bool oneOf(const std::string &value, std::initializer_list<const char *> allowed)
{
    for (const char *candidate : allowed)
        if (value == candidate)
            return true;
    return false;
}

std::optional<CompareArguments> parseArguments(const std::vector<std::string> &args,
        std::string &problem)
{
    CompareArguments parsed;
    bool haveQuery = false, haveSource = false, haveKey1 = false;
    for (std::size_t index = 0; index < args.size(); ++index) {
        const std::string &arg = args[index];
        auto value = [&]() -> std::optional<std::string> {
            if (index + 1 >= args.size()) {
                problem = arg + " needs a value";
                return std::nullopt;
            }
            return args[++index];
        };
        if (arg == "--json") {
            parsed.json = true;
        } else if (arg == "--all") {
            parsed.all = true;
        } else if (oneOf(arg, { "--query", "--source", "--key1", "--key2", "--op1", "--op2", "--conj",
                           "--additions" })) {
            const std::optional<std::string> given = value();
            if (!given)
                return std::nullopt;
            if (arg == "--query") {
                parsed.query = *given;
                haveQuery = true;
            } else if (arg == "--source") {
                parsed.source = *given;
                haveSource = true;
            } else if (arg == "--key1") {
                parsed.key1 = *given;
                haveKey1 = true;
            } else if (arg == "--key2") {
                parsed.key2 = *given;
            } else if (arg == "--additions") {
                parsed.additions = *given;
            } else if (arg == "--op1") {
                if (!oneOf(*given, { "等同", "包含", "不含", "不等" })) {
                    problem = "--op1 needs 等同, 包含, 不含 or 不等, not \"" + *given + "\"";
                    return std::nullopt;
                }
                parsed.op1 = *given;
            } else if (arg == "--op2") {
                if (!oneOf(*given, { "等同", "包含" })) {
                    problem = "--op2 needs 等同 or 包含, not \"" + *given + "\"";
                    return std::nullopt;
                }
                parsed.op2 = *given;
            } else {
                if (!oneOf(*given, { "and", "or" })) {
                    problem = "--conj needs and or or, not \"" + *given + "\"";
                    return std::nullopt;
                }
                parsed.conjunction = *given;
            }
        } else {
            problem = "unknown argument \"" + arg + "\"";
            return std::nullopt;
        }
    }
    if (!haveQuery || parsed.query.empty())
        problem = "--query FILE is missing";
    else if (!haveSource || parsed.source.empty())
        problem = "--source FILE is missing";
    else if (!haveKey1)
        problem = "--key1 HEADER is missing";
    else
        return parsed;
    return std::nullopt;
}

// Clicks a label until it reads the wanted text; a disabled label does not react.
void clickUntil(Workspace &workspace, const LabelState &label, const std::string &wanted,
        const std::function<void(Workspace &)> &click)
{
    for (int clicks = 0; clicks < 4 && label.text != wanted && label.enabled; ++clicks)
        click(workspace);
}

} // namespace

int runCompareCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    std::string problem;
    const std::optional<CompareArguments> parsed = parseArguments(args, problem);
    if (!parsed) {
        err << "veltrana-cli compare: " << problem << '\n' << CompareUsage;
        return ExitUsage;
    }

    Workspace workspace;
    CliPort port(err, parsed->json);
    const FixedTextMeasurer measurer;
    ImportOptions options;
    options.measurer = &measurer;
    for (const auto &[side, file] : { std::pair { ImportSide::Query, parsed->query },
                 std::pair { ImportSide::Source, parsed->source } }) {
        if (importDocument(workspace, port, side, file, options) != ImportOutcome::Imported) {
            printBank(out, workspace, BankId::Result, port, parsed->json);
            return ExitFileError;
        }
    }

    ConditionControls &condition = workspace.condition;
    typeKeyHeader1(workspace, parsed->key1);
    if (parsed->key2)
        typeKeyHeader2(workspace, *parsed->key2);
    if (parsed->op1)
        clickUntil(workspace, condition.operator1, *parsed->op1, clickOperator1);
    if (parsed->op2)
        clickUntil(workspace, condition.operator2, *parsed->op2, clickOperator2);
    if (parsed->conjunction)
        clickUntil(workspace, condition.conjunction, *parsed->conjunction, clickConjunction);
    if (parsed->all && condition.allEqual.enabled && !condition.allEqual.checked)
        clickAllEqual(workspace);
    if (parsed->additions) {
        if (!importAdditionsFromFile(workspace, port, *parsed->additions)) {
            err << "veltrana-cli compare: cannot read the additions file " << *parsed->additions
                << '\n';
            return ExitFileError;
        }
        condition.additions.checked = true;
    }

    startExtraction(workspace, port, measurer);
    printBank(out, workspace, BankId::Result, port, parsed->json);
    return ExitOk;
}

} // namespace veltrana

#include "extraction/extraction_run.h"
#include "oracle_run.h"
#include "workspace_builder.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

using testing::describe;
using testing::firstDifference;
using testing::randomWorkspace;

// Runs the engine and the plain loops on copies of the workspace; what differs between them in
// words (results, messages, counters), empty when they agree.
std::string engineAgainstPlainLoops(const Workspace &original)
{
    const FixedTextMeasurer measurer;
    Workspace engineSide = original;
    Workspace oracleSide = original;
    ScriptedUiPort engineUi;
    ScriptedUiPort oracleUi;
    const ExtractionCounts engine = runExtraction(engineSide, engineUi, measurer);
    const ExtractionCounts oracle = oracle::runExtraction(oracleSide, oracleUi, measurer);
    std::string difference
            = firstDifference(engineSide, oracleSide) + firstDifference(engineUi, oracleUi);
    if (engine.found != oracle.found || engine.notFound != oracle.notFound)
        difference += " counts " + std::to_string(engine.found) + "/"
                + std::to_string(engine.notFound) + " vs " + std::to_string(oracle.found) + "/"
                + std::to_string(oracle.notFound);
    return difference;
}

// The engine and the plain row-by-row loops agree on thousands of small random workspaces: every
// result cell, colour, size and fixed row, the status line, the messages, boxes and counters.
TEST(ExtractionDifferential, EngineAgreesWithPlainLoops)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 4000; ++round) {
        const Workspace original = randomWorkspace(random);
        const std::string difference = engineAgainstPlainLoops(original);
        ASSERT_TRUE(difference.empty()) << "round " << round << ": " << difference << '\n'
                                        << describe(original);
    }
}

// The same with the comparison switches: every mode applies the forms exactly as the plain loops
// do when they compare each key in its form.
TEST(ExtractionDifferential, EngineAgreesWithPlainLoopsUnderComparisonSwitches)
{
    std::mt19937 random(20261215);
    for (int round = 0; round < 4000; ++round) {
        const Workspace original = testing::randomLooseWorkspace(random);
        const std::string difference = engineAgainstPlainLoops(original);
        ASSERT_TRUE(difference.empty()) << "round " << round << ": " << difference << '\n'
                                        << describe(original);
    }
}

// The same with 相似匹配: 等同 and 所有等同 take the most similar row and every similar row as
// comparing each key with every row by the Levenshtein distance does; the other modes are as
// without it.
TEST(ExtractionDifferential, EngineAgreesWithPlainLoopsUnderSimilarMatch)
{
    std::mt19937 random(20261218);
    for (int round = 0; round < 4000; ++round) {
        const Workspace original = testing::randomSimilarWorkspace(random);
        const std::string difference = engineAgainstPlainLoops(original);
        ASSERT_TRUE(difference.empty()) << "round " << round << ": " << difference << '\n'
                                        << describe(original);
    }
}

// Each mode and operator combination is reached by the random workspaces above; this pins the
// combinations so that a change of the generator cannot quietly drop one.
TEST(ExtractionDifferential, EveryConditionCombinationAgrees)
{
    std::mt19937 random(7);
    const MatchOperator operators1[] = { MatchOperator::Equals, MatchOperator::Contains,
        MatchOperator::NotContains, MatchOperator::NotEquals };
    const MatchOperator operators2[] = { MatchOperator::Equals, MatchOperator::Contains };
    const Conjunction conjunctions[] = { Conjunction::And, Conjunction::Or };
    for (int round = 0; round < 40; ++round) {
        const Workspace base = randomWorkspace(random);
        for (const MatchOperator op1 : operators1)
            for (const MatchOperator op2 : operators2)
                for (const Conjunction conjunction : conjunctions)
                    for (int flags = 0; flags < 8; ++flags) {
                        Workspace original = base;
                        ConditionControls &condition = original.condition;
                        condition.operator1.value = op1;
                        condition.operator2.value = op2;
                        condition.conjunction.value = conjunction;
                        condition.allEqual.checked = (flags & 1) != 0;
                        condition.additions.checked = (flags & 2) != 0;
                        if ((flags & 4) == 0)
                            condition.keyHeader2.text.clear();
                        const std::string difference = engineAgainstPlainLoops(original);
                        ASSERT_TRUE(difference.empty()) << difference << '\n' << describe(original);
                    }
    }
}

}   // namespace
}   // namespace veltrana

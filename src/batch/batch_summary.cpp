/*
 * Turns the outcome of batch pairs into text for the person. pairOutcomeText words one pair, and
 * batchTotalsText counts the pairs of a report by kind and joins the counts into one sentence.
 * Both switch over PairOutcome without a default, so a new outcome needs a case in each.
 */
#include "batch/batch_summary.h"

#include <array>

namespace veltrana {

std::string pairOutcomeText(const BatchPair &pair)
{
    using namespace BatchSummaryTexts;
    switch (pair.outcome) {
    case PairOutcome::Written:
        return std::string(Written) + (pair.written ? pair.written->filename().string() : "")
                + std::string(pair.cutShortByMissingHeader ? CutShortByMissingHeader : "");
    case PairOutcome::NothingFound: return std::string(NothingFound);
    case PairOutcome::Refused: return std::string(Refused);
    case PairOutcome::KeyHeaderMissing: return std::string(KeyHeaderMissing);
    case PairOutcome::Unreadable:
        return std::string(Unreadable) + pair.unreadableFile.filename().string();
    case PairOutcome::NotWritten: return std::string(NotWritten);
    case PairOutcome::Stopped: return std::string(Stopped);
    }
    // Reached only by a value outside the enumerators, which gives an empty text.
    return {};
}

std::string batchTotalsText(const BatchReport &report)
{
    // The kinds in the order the totals name them; both kinds of refusal count as refused.
    struct Total
    {
        std::string_view word;
        std::size_t count = 0;
    };
    // The order is fixed twice: the sentence follows it, and the switch below addresses the
    // entries by number. Moving a word means changing its index there too.
    std::array<Total, 6> totals { { { "已导出" }, { "未找到结果" }, { "比对被拒绝" },
            { "无法读取" }, { "无法写入" }, { "已停止" } } };
    for (const BatchPair &pair : report.pairs) {
        switch (pair.outcome) {
        case PairOutcome::Written: ++totals[0].count; break;
        case PairOutcome::NothingFound: ++totals[1].count; break;
        case PairOutcome::Refused:
        case PairOutcome::KeyHeaderMissing: ++totals[2].count; break;
        case PairOutcome::Unreadable: ++totals[3].count; break;
        case PairOutcome::NotWritten: ++totals[4].count; break;
        case PairOutcome::Stopped: ++totals[5].count; break;
        }
    }
    std::string text = "共 " + std::to_string(report.pairs.size()) + " 对：";
    // Two pairs, both unreadable, give "共 2 对：已导出 0 对，无法读取 2 对。": entry 0 appears despite its
    // zero, and the comma goes before each later entry that is named.
    for (std::size_t index = 0; index < totals.size(); ++index) {
        // The written ones are always named, the others when there are any.
        if (index > 0 && totals[index].count == 0)
            continue;
        if (index > 0)
            text += "，";
        text += std::string(totals[index].word) + " " + std::to_string(totals[index].count) + " 对";
    }
    text += "。";
    if (report.stopped)
        text += BatchSummaryTexts::RunStopped;
    return text;
}

}   // namespace veltrana

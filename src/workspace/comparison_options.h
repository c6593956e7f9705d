#pragma once

#include <array>
#include <string>
#include <string_view>

namespace veltrana {

// Switches that loosen how two keys are compared. They change only the form a key is compared
// in, never a cell, a result row or a file; all off compares exactly as the plain rules do. They
// start off at every program start.
struct ComparisonOptions
{
    bool ignoreCase = false;           // A-Z compare as a-z
    bool foldWidth = false;            // full-width ASCII forms compare as ASCII
    bool ignoreLeadingZeros = false;   // "0012" compares as "12" (whole keys only)
    bool numbersByValue = false;       // "1.0", "1", "1,000" vs "1000" (whole keys only)
    bool datesByValue = false;         // "2024/1/5", "2024年1月5日" (whole keys only)
    bool stripInvisible = false;       // zero-width characters and controls left out
    bool idNumbers = false;      // "…002x" vs "…002X", 15-digit IDs as 18 (whole keys only)
    bool phoneNumbers = false;   // "+86 138-0013-8000" vs "13800138000" (whole keys only)
    bool simplified = false;     // traditional characters compare as simplified ones
    // 相似匹配: 等同 also takes keys at least this similar, in hundredths (50..99); 0 is off.
    int similarPercent = 0;

    static constexpr int Count = 9;
    // The switches in menu order, so that callers can walk them as one list.
    std::array<bool *, Count> switches()
    {
        return { &ignoreCase, &foldWidth, &ignoreLeadingZeros, &numbersByValue, &datesByValue,
            &stripInvisible, &idNumbers, &phoneNumbers, &simplified };
    }
    std::array<bool, Count> values() const
    {
        return { ignoreCase, foldWidth, ignoreLeadingZeros, numbersByValue, datesByValue,
            stripInvisible, idNumbers, phoneNumbers, simplified };
    }
    bool any() const
    {
        if (similarPercent > 0)
            return true;
        for (const bool on : values())
            if (on)
                return true;
        return false;
    }
    // Folding only: what applies to keys searched inside other keys.
    bool anyFolding() const { return ignoreCase || foldWidth || stripInvisible || simplified; }
    bool operator==(const ComparisonOptions &) const = default;
};

// The switches' names, in menu order.
inline constexpr std::array<std::string_view, ComparisonOptions::Count> ComparisonOptionNames {
    "忽略大小写",
    "全角半角视为相同",
    "忽略前导零",
    "数字按数值比较",
    "日期视为相同",
    "去除不可见字符",
    "身份证号规范",
    "手机号规范",
    "繁简视为相同",
};
inline constexpr std::string_view SimilarMatchName = "相似匹配";
inline constexpr std::string_view ComparisonOptionsMenuTitle = "比对选项";
inline constexpr std::string_view ComparisonOptionsClearAll = "全部取消";

// A threshold in hundredths as a person writes it: 85 → "0.85".
inline std::string similarityText(int percent)
{
    std::string text = "0.00";
    text[2] = static_cast<char>('0' + percent / 10 % 10);
    text[3] = static_cast<char>('0' + percent % 10);
    return text;
}

// "（选项：忽略大小写、日期视为相同）" for the switches that are on, 相似匹配 with its threshold
// last ("相似匹配 0.85"); empty when none is.
inline std::string comparisonOptionsNote(const ComparisonOptions &options)
{
    std::string names;
    const auto values = options.values();
    for (std::size_t at = 0; at < values.size(); ++at) {
        if (!values[at])
            continue;
        if (!names.empty())
            names += "、";
        names += ComparisonOptionNames[at];
    }
    if (options.similarPercent > 0) {
        if (!names.empty())
            names += "、";
        names += std::string(SimilarMatchName) + " " + similarityText(options.similarPercent);
    }
    return names.empty() ? std::string() : "（选项：" + names + "）";
}

}   // namespace veltrana

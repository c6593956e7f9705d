#include "extraction/comparison_form.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

ComparisonOptions optionsOf(std::string_view letters)
{
    ComparisonOptions options;
    options.ignoreCase = letters.find('c') != std::string_view::npos;
    options.foldWidth = letters.find('w') != std::string_view::npos;
    options.ignoreLeadingZeros = letters.find('z') != std::string_view::npos;
    options.numbersByValue = letters.find('n') != std::string_view::npos;
    options.datesByValue = letters.find('d') != std::string_view::npos;
    return options;
}

struct FormCase
{
    std::string_view switches;   // c case, w width, z leading zeros, n numbers, d dates
    std::string_view key;
    std::string_view whole;   // the form compared whole
    std::string_view part;    // the form searched inside other keys
};

TEST(ComparisonForm, EachSwitchAloneAndCombined)
{
    const FormCase cases[] = {
        // No switch: every key is its own form.
        { "", "A01", "A01", "A01" },
        { "", "ａ０１", "ａ０１", "ａ０１" },
        { "", "0012", "0012", "0012" },
        // Case: ASCII letters only; full-width letters only together with width folding.
        { "c", "A01张Z", "a01张z", "a01张z" },
        { "c", "Ａ01", "Ａ01", "Ａ01" },
        { "cw", "Ａ０１", "a01", "a01" },
        // Width: U+FF01..U+FF5E to ASCII, other characters as they are.
        { "w", "ＡＢＣ１２３！～", "ABC123!~", "ABC123!~" },
        { "w", "张三　，", "张三　,", "张三　," },
        // Leading zeros: digits only, "0" stays "0", and never inside other keys.
        { "z", "0012", "12", "0012" },
        { "z", "000", "0", "000" },
        { "z", "0", "0", "0" },
        { "z", "00A1", "00A1", "00A1" },
        { "z", "-0012", "-0012", "-0012" },
        { "wz", "００１２", "12", "0012" },
        // Numbers by value.
        { "n", "1.0", "1", "1.0" },
        { "n", "1.00", "1", "1.00" },
        { "n", "1,000", "1000", "1,000" },
        { "n", "-001,234.500", "-1234.5", "-001,234.500" },
        { "n", "+7", "7", "+7" },
        { "n", "-0.0", "0", "-0.0" },
        { "n", "0012", "12", "0012" },
        { "n", "1.0.0", "1.0.0", "1.0.0" },
        { "n", "1,00", "1,00", "1,00" },
        { "n", "1234,567", "1234,567", "1234,567" },
        { "n", "1.", "1.", "1." },
        { "n", ".5", ".5", ".5" },
        { "n", "1e3", "1e3", "1e3" },
        { "n", "１,２３", "１,２３", "１,２３" },
        { "nw", "１,２３", "1,23", "1,23" },
        { "nw", "１，２３４", "1234", "1,234" },
        { "n", "123456789012345678901234567890.10", "123456789012345678901234567890.1",
                "123456789012345678901234567890.10" },
        // Dates by value.
        { "d", "2024/1/5", "2024-01-05", "2024/1/5" },
        { "d", "2024-01-05", "2024-01-05", "2024-01-05" },
        { "d", "2024.1.5", "2024-01-05", "2024.1.5" },
        { "d", "2024年1月5日", "2024-01-05", "2024年1月5日" },
        { "d", "2024-01-0500:00:00", "2024-01-05",
                "2024-01-0500:00:00" },                          // "2024-01-05 00:00:00"
        { "d", "2024/1/50:00", "2024-01-05", "2024/1/50:00" },   // "2024/1/5 0:00"
        { "d", "2024年1月5日00:00", "2024-01-05", "2024年1月5日00:00" },
        { "d", "2024/2/29", "2024-02-29", "2024/2/29" },
        { "d", "2023/2/29", "2023/2/29", "2023/2/29" },
        { "d", "2024/13/45", "2024/13/45", "2024/13/45" },
        { "d", "2024/1-5", "2024/1-5", "2024/1-5" },
        { "d", "2024/1/5 12:30", "2024/1/5 12:30", "2024/1/5 12:30" },
        { "d", "2024/1/512:30", "2024/1/512:30", "2024/1/512:30" },
        { "d", "2024/1/100:00", "2024/1/100:00",
                "2024/1/100:00" },   // the 1st at 00:00 or the 10th at 0:00
        { "d", "2024/1/1000:00", "2024-01-10", "2024/1/1000:00" },
        { "d", "0000/1/5", "0000/1/5", "0000/1/5" },
        { "d", "2024年1月5", "2024年1月5", "2024年1月5" },
        { "dw", "２０２４年１月５日", "2024-01-05", "2024年1月5日" },
        // Dates win over numbers; numbers over leading zeros.
        { "dnz", "2024.1.5", "2024-01-05", "2024.1.5" },
        { "nz", "007.50", "7.5", "007.50" },
        { "cwznd", "Ａb-0012", "ab-0012", "ab-0012" },
    };
    for (const FormCase &c : cases) {
        const ComparisonOptions options = optionsOf(c.switches);
        EXPECT_EQ(comparisonFormOf(c.key, options, KeyUse::Whole), c.whole)
                << "[" << c.switches << "] " << c.key;
        EXPECT_EQ(comparisonFormOf(c.key, options, KeyUse::Part), c.part)
                << "[" << c.switches << "] " << c.key;
    }
}

TEST(ComparisonForm, ValueFormsKeepTheValuesAndCopyOnlyWhenASwitchApplies)
{
    const std::vector<std::string> values { "A01", "0012", "" };
    const ValueForms untouched(values, optionsOf("zn"), KeyUse::Part);
    EXPECT_EQ(&untouched.all(), &values);
    const ValueForms folded(values, optionsOf("cz"), KeyUse::Whole);
    EXPECT_EQ(folded.all(), (std::vector<std::string> { "a01", "12", "" }));
    EXPECT_EQ(values[0], "A01");
}

TEST(ComparisonForm, NoteNamesTheSwitchesThatAreOn)
{
    EXPECT_EQ(comparisonOptionsNote({}), "");
    EXPECT_EQ(comparisonOptionsNote(optionsOf("c")), "（选项：忽略大小写）");
    EXPECT_EQ(comparisonOptionsNote(optionsOf("dwc")),
            "（选项：忽略大小写、全角半角视为相同、日期视为相同）");
    EXPECT_EQ(comparisonOptionsNote(optionsOf("cwznd")),
            "（选项：忽略大小写、全角半角视为相同、忽略前导零、数字按数值比较、日期视为相同）");
}

}   // namespace
}   // namespace veltrana

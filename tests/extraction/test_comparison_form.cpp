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
    options.stripInvisible = letters.find('v') != std::string_view::npos;
    options.idNumbers = letters.find('i') != std::string_view::npos;
    options.phoneNumbers = letters.find('p') != std::string_view::npos;
    options.simplified = letters.find('s') != std::string_view::npos;
    return options;
}

struct FormCase
{
    // c case, w width, z leading zeros, n numbers, d dates, v invisible, i IDs, p phones,
    // s simplified
    std::string_view switches;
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

TEST(ComparisonForm, DirtyKeysCleanedAndKeysThatMustNotChange)
{
    const FormCase cases[] = {
        // Invisible characters go anywhere, for every use; the no-break space counts as a space.
        { "v", "张\u200B三", "张三", "张三" },
        { "v", "\uFEFFA01\u2060", "A01", "A01" },
        { "v", "A\u200C0\u200D1", "A01", "A01" },
        { "v", "\u00A0A01\u00A0", "A01", "A01" },
        { "v", "A\t0\r\n1\x7F", "A01", "A01" },
        { "v",
                "A\xC2\x85"
                "01",
                "A01", "A01" },   // C1 control U+0085
        { "v", "张三\u200E", "张三\u200E",
                "张三\u200E" },                     // a direction mark is no zero-width space
        { "v", "\u200B", "\u200B", "\u200B" },      // never turns a key empty
        { "v", "A\xFF\u200B", "A\xFF", "A\xFF" },   // a stray byte stays
        { "", "张\u200B三", "张\u200B三", "张\u200B三" },
        // Resident IDs: whole keys only.
        { "i", "11010519491231002x", "11010519491231002X", "11010519491231002x" },
        { "i", "11010519491231002X", "11010519491231002X", "11010519491231002X" },
        { "i", "110105491231002", "11010519491231002X", "110105491231002" },
        { "i", "440524800101001", "440524198001010013", "440524800101001" },
        { "i", "110105491331002", "110105491331002", "110105491331002" },   // month 13
        { "i", "110105000229002", "110105000229002", "110105000229002" },   // 1900 is no leap year
        { "i", "110105960229002", "11010519960229002X", "110105960229002" },
        { "i", "1101051949A231002x", "1101051949A231002x", "1101051949A231002x" },
        { "i", "11010519491231002y", "11010519491231002y", "11010519491231002y" },
        { "i", "1101051949123100x", "1101051949123100x", "1101051949123100x" },
        { "i", "1101054912310021", "1101054912310021", "1101054912310021" },   // 16 digits
        { "", "11010519491231002x", "11010519491231002x", "11010519491231002x" },
        { "wi", "１１０１０５１９４９１２３１００２ｘ", "11010519491231002X",
                "11010519491231002x" },
        // Mobile numbers: whole keys only.
        { "p", "+86138-0013-8000", "13800138000", "+86138-0013-8000" },
        { "p", "008613800138000", "13800138000", "008613800138000" },
        { "p", "8613800138000", "13800138000", "8613800138000" },
        { "p", "138-0013-8000", "13800138000", "138-0013-8000" },
        { "p", "13800138000", "13800138000", "13800138000" },
        { "p", "+86", "+86", "+86" },
        { "p", "12800138000", "12800138000", "12800138000" },   // 12 is no mobile prefix
        { "p", "1380013800", "1380013800", "1380013800" },
        { "p", "+8713800138000", "+8713800138000", "+8713800138000" },
        { "p", "010-62345678", "010-62345678", "010-62345678" },
        { "p", "86-138001380001", "86-138001380001", "86-138001380001" },
        { "vp", "+86\u00A0138\u200B00138000", "13800138000", "+8613800138000" },
        // Traditional characters as simplified ones, for every use; simplified text stays.
        { "s", "張三", "张三", "张三" },
        { "s", "臺灣銀行", "台湾银行", "台湾银行" },
        { "s", "张三", "张三", "张三" },
        { "s", "A01", "A01", "A01" },
        { "", "張三", "張三", "張三" },
        { "sc", "張A", "张a", "张a" },
        { "vs", "張\u200B三", "张三", "张三" },
        // The new switches leave the old forms alone, and the old ones run after them.
        { "vn", "1,000\u200B", "1000", "1,000" },
        { "in", "110105194912310021", "110105194912310021", "110105194912310021" },
        { "pn", "+8613800138000", "13800138000", "+8613800138000" },
    };
    for (const FormCase &c : cases) {
        const ComparisonOptions options = optionsOf(c.switches);
        EXPECT_EQ(comparisonFormOf(c.key, options, KeyUse::Whole), c.whole)
                << "[" << c.switches << "] " << c.key;
        EXPECT_EQ(comparisonFormOf(c.key, options, KeyUse::Part), c.part)
                << "[" << c.switches << "] " << c.key;
    }
}

TEST(ComparisonForm, TraditionalCharactersTakeTheirSimplifiedFormOnce)
{
    // Characters one by one, by their first simplified form, with no phrase looked at.
    const ComparisonOptions options = optionsOf("s");
    for (const std::string_view key : { "張", "這", "發", "髮", "後", "裏", "乾", "麵", "鬱" }) {
        const std::string form = comparisonFormOf(key, options, KeyUse::Whole);
        EXPECT_NE(form, key) << key;
        EXPECT_EQ(comparisonFormOf(form, options, KeyUse::Whole), form) << key;
    }
}

// Keys strung together from pieces whose forms are known under each switch: common keys
// (ASCII and Chinese characters) and keys with a rarer piece anywhere in them must give the same
// form, whichever way the form is made.
TEST(ComparisonForm, RandomKeysTakeTheFormsOfTheirPieces)
{
    struct Piece
    {
        std::string_view text;
        std::string_view
                form;   // under the switches of the test: case, width, invisible, simplified
        bool visible;
    };
    const Piece pieces[] = {
        { "A", "a", true },
        { "z", "z", true },
        { "7", "7", true },
        { "張", "张", true },
        { "张", "张", true },
        { "發", "发", true },
        { "路", "路", true },
        { "Ｂ", "b", true },
        { "\u200B", "", false },
        { "\u00A0", "", false },
        { "\u3000", "\u3000", true },   // a space, which the spaces switch takes away before
        { "\x01", "", false },
        { "\xFF", "\xFF", true },   // a byte that is no character stays
        { "\xE4\xB8", "\xE4\xB8", true },
        { "é", "é", true },
        { "𠀀", "𠀀", true },
    };
    const std::size_t common = 7;   // the first pieces make the common keys
    const ComparisonOptions options = optionsOf("cwvs");
    std::uint32_t state = 12345;
    const auto next = [&state](std::uint32_t below) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % below;
    };
    for (int round = 0; round < 5000; ++round) {
        const bool rare = round % 2 == 1;
        std::string key;
        std::string form;
        bool visible = false;
        const std::uint32_t length = 1 + next(12);
        for (std::uint32_t at = 0; at < length; ++at) {
            const Piece &piece = pieces[rare ? next(std::size(pieces)) : next(common)];
            key += piece.text;
            form += piece.form;
            visible = visible || piece.visible;
        }
        if (!visible)
            form = key;   // a key of invisible characters alone is left as it is
        EXPECT_EQ(comparisonFormOf(key, options, KeyUse::Part), form) << key;
        // Case alone.
        std::string lower = key;
        for (char &c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        if (!rare) {
            EXPECT_EQ(comparisonFormOf(key, optionsOf("c"), KeyUse::Part), lower) << key;
        }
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
    EXPECT_EQ(comparisonOptionsNote(optionsOf("spiv")),
            "（选项：去除不可见字符、身份证号规范、手机号规范、繁简视为相同）");
    ComparisonOptions similar = optionsOf("c");
    similar.similarPercent = 85;
    EXPECT_EQ(comparisonOptionsNote(similar), "（选项：忽略大小写、相似匹配 0.85）");
    similar = {};
    similar.similarPercent = 50;
    EXPECT_EQ(comparisonOptionsNote(similar), "（选项：相似匹配 0.50）");
    similar.similarPercent = 99;
    EXPECT_EQ(comparisonOptionsNote(similar), "（选项：相似匹配 0.99）");
}

}   // namespace
}   // namespace veltrana

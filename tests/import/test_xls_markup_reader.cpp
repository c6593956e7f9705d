#include "import/office/xls_markup_reader.h"

#include "test_doc_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>

namespace veltrana {
namespace {

using namespace veltrana::testing;
using Rows = std::vector<std::vector<std::string>>;

Rows readPage(const std::string &body)
{
    TemporaryFolder folder;
    return onlySheetCells(
            readMarkupTable(folder.write("page.xls", "<html><body>" + body + "</body></html>")));
}

TEST(WebPageReader, ScriptsStylesAndEntities)
{
    struct Case
    {
        const char *what;
        std::string body;
        Rows expected;
    };
    const std::vector<Case> cases = {
        { "script and style text is not cell text, their end tags in any case",
                "<table><tr><td>a<script>x = '<td>no</td>';</SCRIPT>b</td>"
                "<td><Style>td { }</sTyLe>c</td></tr></table>",
                { { "ab", "c" } } },
        { "a script without an end tag hides the rest of the page",
                "<table><tr><td>a</td></tr><tr><td>b<script>c</td></tr></table>",
                { { "a" }, { "b" } } },
        { "entities; an ampersand without a near semicolon is text",
                "<table><tr><td>&lt;&#x41;&#66;&amp;&nbsp;x</td><td>R&D; a & b</td>"
                "<td>&#00000065;</td><td>&#000000065;</td></tr></table>",
                { { "<AB& x", "R&D; a & b", "A", "&#000000065;" } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readPage(c.body), c.expected);
    }
}

// A number of an XML spreadsheet shows as General shows it: never more than fifteen significant
// digits of the stored double.
TEST(XmlSpreadsheetReader, NumbersShowAtMostFifteenSignificantDigits)
{
    TemporaryFolder folder;
    const auto path = folder.write("sheet.xls",
            "<?xml version=\"1.0\"?><Workbook "
            "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
            "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
            "<Worksheet ss:Name=\"S\"><Table><Row>"
            "<Cell><Data ss:Type=\"Number\">440305197505032128</Data></Cell>"
            "<Cell><Data ss:Type=\"Number\">12345678901</Data></Cell>"
            "</Row></Table></Worksheet></Workbook>");
    EXPECT_EQ(onlySheetCells(readMarkupTable(path)), (Rows { { "4.40305E+17", "12345678901" } }));
}

// Skipping a script looks only at what follows it, and an ampersand only at a few characters after
// it: a page of many of either reads in time proportional to its size.
TEST(WebPageReader, ManyScriptsAndAmpersandsAreReadInLinearTime)
{
    constexpr std::size_t Count = 200'000;
    const std::vector<std::pair<const char *, std::string>> cases = {
        { "scripts", repeated("<script>s</script>", Count) },
        { "ampersands", "<table><tr><td>" + repeated("&", Count) + "</td></tr></table>" },
    };
    for (const auto &[what, filler] : cases) {
        SCOPED_TRACE(what);
        const auto start = std::chrono::steady_clock::now();
        const Rows rows = readPage(filler + "<table><tr><td>编号</td><td>姓名</td></tr></table>");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), (std::vector<std::string> { "编号", "姓名" }));
        EXPECT_LT(took.count(), 10.0);   // minutes when each one searched the rest of the page
    }
}

}   // namespace
}   // namespace veltrana

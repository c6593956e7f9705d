#include "test_xlsx_fixtures.h"

#include "import/office/xlsx_parts.h"
#include "import/office/xlsx_xml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace veltrana {
namespace {

using Rows = std::vector<std::vector<std::string>>;

enum class Place { CharacterData, Cdata, AttributeValue };

struct XmlTextCase
{
    const char *name;
    Place place;
    std::string raw;
    std::string expected;
};

std::string decoded(const XmlTextCase &c)
{
    std::string out;
    switch (c.place) {
    case Place::CharacterData: appendXmlText(c.raw, out); break;
    case Place::Cdata: appendXmlCdata(c.raw, out); break;
    case Place::AttributeValue: out = xmlAttributeValueText(c.raw); break;
    }
    return out;
}

class XmlTextTest : public ::testing::TestWithParam<XmlTextCase>
{
};

TEST_P(XmlTextTest, ReadsAsXmlOnePointZeroSays)
{
    EXPECT_EQ(decoded(GetParam()), GetParam().expected);
}

const std::string Replacement = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(Xml, XmlTextTest,
        ::testing::Values(
                // Line ends: CR LF and a lone CR are one LF before anything else is looked at.
                XmlTextCase { "CrLfIsOneLf", Place::CharacterData, "a\r\nb", "a\nb" },
                XmlTextCase { "LoneCrIsLf", Place::CharacterData, "a\rb", "a\nb" },
                XmlTextCase { "CrCrLfIsTwoLfs", Place::CharacterData, "a\r\r\nb", "a\n\nb" },
                XmlTextCase { "LfCrIsTwoLfs", Place::CharacterData, "a\n\rb", "a\n\nb" },
                XmlTextCase { "CrAtTheEnd", Place::CharacterData, "a\r", "a\n" },
                XmlTextCase { "TabAndLfStay", Place::CharacterData, "a\tb\nc", "a\tb\nc" },
                // References: the five entities and character references, decimal and hex.
                XmlTextCase {
                        "ReferencedCrLfStays", Place::CharacterData, "a&#13;&#10;b", "a\r\nb" },
                XmlTextCase {
                        "ReferencedCrBeforeRawLf", Place::CharacterData, "a&#13;\nb", "a\r\nb" },
                XmlTextCase { "PredefinedEntities", Place::CharacterData,
                        "&lt;&gt;&amp;&quot;&apos;", "<>&\"'" },
                XmlTextCase { "AmpersandEntityIsNotResolvedTwice", Place::CharacterData, "&amp;lt;",
                        "&lt;" },
                XmlTextCase {
                        "HexAndDecimal", Place::CharacterData, "&#x41;&#x4e2d;&#20013;", "A中中" },
                XmlTextCase { "LeadingZeros", Place::CharacterData, "&#x0000041;", "A" },
                XmlTextCase { "BeyondTheBasicPlane", Place::CharacterData, "&#x1F600;",
                        "\xF0\x9F\x98\x80" },
                // Characters XML does not allow, by reference, are replaced (never a NUL byte, and
                // a number that wraps around 32 bits is not taken for 'A').
                XmlTextCase {
                        "NulReference", Place::CharacterData, "a&#0;b", "a" + Replacement + "b" },
                XmlTextCase { "ControlReference", Place::CharacterData, "&#x1;", Replacement },
                XmlTextCase { "SurrogateReference", Place::CharacterData, "&#xD800;", Replacement },
                XmlTextCase { "BeyondUnicode", Place::CharacterData, "&#x110000;", Replacement },
                XmlTextCase {
                        "WrapsAround32Bits", Place::CharacterData, "&#4294967361;", Replacement },
                // What is no reference stays as written.
                XmlTextCase { "UnknownEntity", Place::CharacterData, "&nbsp;", "&nbsp;" },
                XmlTextCase { "LoneAmpersand", Place::CharacterData, "R & D", "R & D" },
                XmlTextCase {
                        "ReferenceWithoutDigits", Place::CharacterData, "&#x;&#;", "&#x;&#;" },
                XmlTextCase { "ReferenceNeverEnds", Place::CharacterData, "&#1234567890123456;",
                        "&#1234567890123456;" },
                // CDATA: taken literally, line ends aside.
                XmlTextCase { "CdataIsLiteral", Place::Cdata, "&amp;<b>&#13;", "&amp;<b>&#13;" },
                XmlTextCase { "CdataLineEnds", Place::Cdata, "a\r\nb\rc", "a\nb\nc" },
                // Attribute values: raw TAB, LF and CR (CR LF once) are spaces, referenced ones
                // stay.
                XmlTextCase { "AttributeTab", Place::AttributeValue, "a\tb", "a b" },
                XmlTextCase { "AttributeLf", Place::AttributeValue, "a\nb", "a b" },
                XmlTextCase { "AttributeCrLfIsOneSpace", Place::AttributeValue, "a\r\nb", "a b" },
                XmlTextCase { "AttributeLoneCr", Place::AttributeValue, "a\rb", "a b" },
                XmlTextCase { "AttributeReferencedWhiteSpace", Place::AttributeValue,
                        "&#9;&#10;&#13;&#x20;", "\t\n\r " },
                XmlTextCase { "AttributeSpacesAreNotCollapsed", Place::AttributeValue, "  a  b  ",
                        "  a  b  " },
                XmlTextCase { "AttributeEntities", Place::AttributeValue, "R&amp;D &lt;3&gt;",
                        "R&D <3>" }),
        [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

std::string sheetXml(const std::string &cells)
{
    return "<row r=\"1\">" + cells + "</row>";
}

// Shared strings in the plain shape <si><t>text</t></si> and in the shapes next to it read as
// the same strings, whichever way the reader takes them.
TEST(XmlTextInWorkbooks, SharedStringsOfEveryShape)
{
    const struct
    {
        const char *items;
        std::vector<std::string> texts;
        std::vector<std::uint32_t> whiteSpaceOnly;
    } cases[] = {
        { "<si><t>名</t></si><si><t> 张 三 </t></si>", { "名", "张 三" }, {} },
        { "<si><t>a&amp;b&#20013;</t></si><si><t>x\r\ny\rz</t></si>", { "a&b中", "x\ny\nz" }, {} },
        { "<si><t>a_x0042_c</t></si>", { "aBc" }, {} },
        { "<si><t>   </t></si><si><t></t></si><si/>", { "", "", "" }, { 0 } },
        { "<si><t>a</t><t>b</t></si><si><t>c</t ></si><si><t xml:space=\"preserve\">d</t></si>",
                { "ab", "c", "d" }, {} },
        { "<si><r><t>e</t></r></si><si><t>f</t><rPh><t>ふ</t></rPh></si>", { "e", "f" }, {} },
        // A phonetic run left open hides the texts after it, also of the plain shape.
        { "<si><rPh><t>x</t></si><si><t>y</t></si>", { "", "" }, {} },
    };
    // The text whole, and in windows of every size as it is inflated: the untaken rest of the
    // last window, then the next piece.
    const auto readInWindows = [](const std::string &xml, std::size_t piece, std::string &error) {
        SharedStringTable strings;
        SharedStringsReader reader(strings, xml.size());
        std::string window;
        for (std::size_t at = 0; at < xml.size();) {
            window += xml.substr(at, piece);
            at += piece;
            const std::optional<std::size_t> taken = reader.feed(window, at >= xml.size());
            if (!taken) {
                error = reader.error();
                break;
            }
            window.erase(0, *taken);
        }
        return strings;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.items);
        const std::string xml = std::string("<sst>") + c.items + "</sst>";
        SharedStringTable strings;
        std::string error;
        ASSERT_TRUE(parseSharedStrings(xml, strings, &error)) << error;
        std::vector<std::string> texts;
        for (const Text &text : strings.texts)
            texts.push_back(text.str());
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(strings.whiteSpaceOnly, c.whiteSpaceOnly);
        for (std::size_t piece = 1; piece < xml.size(); ++piece) {
            SCOPED_TRACE(piece);
            std::string windowError;
            const SharedStringTable windowed = readInWindows(xml, piece, windowError);
            EXPECT_EQ(windowError, "");
            ASSERT_EQ(windowed.texts, strings.texts);
            ASSERT_EQ(windowed.whiteSpaceOnly, strings.whiteSpaceOnly);
        }
    }
    // Damaged text is told in the same words, at the same byte, however it arrives.
    const std::string damaged = "<sst><si><t>a</t></si><si><t>b</t></si><!DOCTYPE x><si/></sst>";
    std::string wholeError;
    SharedStringTable wholeStrings;
    ASSERT_FALSE(parseSharedStrings(damaged, wholeStrings, &wholeError));
    EXPECT_NE(wholeError.find("at byte 39"), std::string::npos) << wholeError;
    for (std::size_t piece = 1; piece < damaged.size(); ++piece) {
        SCOPED_TRACE(piece);
        std::string windowError;
        readInWindows(damaged, piece, windowError);
        EXPECT_EQ(windowError, wholeError);
    }
}

// Workbook texts: shared and inline strings, formula texts, numbers, sheet names and cell
// references all read as XML gives them.
TEST(XmlTextInWorkbooks, EveryPlaceATextComesFrom)
{
    testing::FixtureWorkbook workbook;
    workbook.sharedStringsXml = "<?xml version=\"1.0\"?><sst>"
                                "<si><t>ABC_x000D_\r\nDEF</t></si>"                // 0
                                "<si><t><![CDATA[a\r\nb & <c>]]></t></si>"         // 1
                                "<si><r><t>x&#13;</t></r><r><t>\ry</t></r></si>"   // 2
                                "<si><t>_x005F_x000D_&#95;x0041_</t></si>"         // 3
                                "</sst>";
    workbook.sheets = {
        { "Q\r\n1",
                sheetXml("<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                         "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c>") },
        { "R\tS",
                sheetXml("<c r=\"A1\" t=\"inlineStr\"><is><t>x\ry\r\n</t>"
                         "<t><![CDATA[z\rw]]></t></is></c>"
                         "<c r=\"B1\" t=\"str\"><f>1</f><v>p&#13;&#10;q</v></c>"
                         "<c r=\"C1\"><v>1&#50;</v></c>"
                         "<c r=\"&#68;1\"><v>4</v></c>"
                         "<c r=\"E1\"><v>n/a &amp; x</v></c><c r=\"F1\"><v> abc\r\n</v></c>") },
    };
    const ImportedBook book = testing::readBook(
            testing::writeTempFile("xmltext.xlsx", testing::makeWorkbook(workbook)));
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[0].name, "Q 1");
    EXPECT_EQ(testing::rowsOf(book.sheets[0].table),
            (Rows { { "ABC\r\nDEF", "a\nb & <c>", "x\r\ny", "_x000D_A" } }));
    EXPECT_EQ(book.sheets[1].name, "R S");
    EXPECT_EQ(testing::rowsOf(book.sheets[1].table),
            (Rows { { "x\ny\nz\nw", "p\r\nq", "12", "4", "n/a & x", "abc" } }));
}

}   // namespace
}   // namespace veltrana

namespace veltrana {
namespace {

struct ScannedToken
{
    XmlTokenKind kind;
    std::string name;
    std::string attributes;
    std::string text;
    bool selfClosing;
    bool cdata;
    friend bool operator==(const ScannedToken &, const ScannedToken &) = default;
};

// The tokens of a document that arrives in pieces of the given size.
std::vector<ScannedToken> scanInPieces(const std::string &document, std::size_t piece)
{
    std::vector<ScannedToken> tokens;
    std::size_t available = std::min(piece, document.size());
    XmlScanner scanner(
            std::string_view(document).substr(0, available), available == document.size());
    while (true) {
        const XmlToken token = scanner.next();
        if (token.kind == XmlTokenKind::NeedMore) {
            available = std::min(available + piece, document.size());
            scanner.extend(
                    std::string_view(document).substr(0, available), available == document.size());
            continue;
        }
        tokens.push_back({ token.kind, std::string(token.name), std::string(token.attributes),
                std::string(token.text), token.selfClosing, token.cdata });
        if (token.kind == XmlTokenKind::End || token.kind == XmlTokenKind::Error)
            return tokens;
    }
}

// However the text is cut while it arrives, the tokens are those of the whole text.
TEST(XmlScanner, TextArrivingInPiecesGivesTheSameTokens)
{
    const std::string documents[] = {
        "<?xml version=\"1.0\"?><!-- a -- b --><sst count=\"2\"><si><t xml:space=\"preserve\"> "
        "a&amp;b </t></si>"
        "<si><t><![CDATA[x]]y]]]></t></si><!----><si/><e a='>\"' b=\"'>\"/></sst>",
        "<a><!---->text<?pi ?\?>?><b/></a>",
        "<a><![CDATA[]]></a>",
        "<a attr=\"unterminated",
        // Tags longer than the pieces they are looked through in, quotes and '>' at every offset.
        "<row r=\"1\" spans=\"1:10\" x14ac:dyDescent=\"0.25\" a='>\"' b=\">'>\"><c r=\"A1\" "
        "s=\"1\" t=\"s\"><v>0</v></c><c r=\"B1\" a=\"0123456789abcdef>\" "
        "b='0123456789abcdef\"0123456789'/></row>",
        "<!-- never ends -",
    };
    for (const std::string &document : documents) {
        SCOPED_TRACE(document);
        const std::vector<ScannedToken> whole = scanInPieces(document, document.size());
        for (std::size_t piece = 1; piece < document.size(); ++piece) {
            SCOPED_TRACE(piece);
            ASSERT_EQ(scanInPieces(document, piece), whole);
        }
    }
}

// A long token arriving in many pieces is looked through once, not again at every piece.
TEST(XmlScanner, LongTokensArrivingInPiecesTakeLinearTime)
{
    const std::size_t length = 32u << 20;
    const std::pair<std::string, std::string> shapes[] = {
        { "<a>", "</a>" },
        { "<a><!--", "--></a>" },
        { "<a><![CDATA[", "]]></a>" },
        { "<a b=\"", "\"/>" },
        { "<?pi ", "?><a/>" },
        { "<a", "/>" },
    };
    for (const auto &[head, tail] : shapes) {
        SCOPED_TRACE(head);
        const std::string document = head + std::string(length, ' ') + tail;
        const auto start = std::chrono::steady_clock::now();
        const std::vector<ScannedToken> tokens = scanInPieces(document, 8u << 10);
        const double seconds
                = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(tokens.back().kind, XmlTokenKind::End);
        // Starting over at each of the 4,096 pieces would look through 64 GB.
        EXPECT_LT(seconds, 2.0);
    }
}

}   // namespace
}   // namespace veltrana

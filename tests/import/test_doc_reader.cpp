#include "import/office/doc_reader.h"
#include "import/office/docx_reader.h"

#include "test_doc_fixtures.h"
#include "test_xlsx_fixtures.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

using namespace veltrana::testing;
using Rows = std::vector<std::vector<std::string>>;

std::string paragraph(const std::string &runs)
{
    return "<w:p>" + runs + "</w:p>";
}
std::string run(const std::string &text)
{
    return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}
std::string cell(const std::string &content)
{
    return "<w:tc>" + content + "</w:tc>";
}
std::string row(const std::string &cellsXml)
{
    return "<w:tr>" + cellsXml + "</w:tr>";
}
std::string table(const std::string &rows)
{
    return "<w:tbl>" + rows + "</w:tbl>";
}

Rows readDocxBody(const std::string &body)
{
    TemporaryFolder folder;
    return onlySheetCells(readDocx(folder.write("t.docx", docxPackage(body))));
}

TEST(WordReader, SampleDocuments)
{
    struct Case
    {
        const char *file;
        Rows expected;
    };
    const std::vector<Case> cases = {
        { "doc/simple-table.doc",
                { { "This is a Word document that was created using Word 97 – SR2.  It contains a "
                    "paragraph",
                          "a table consisting of 2 rows and 3 columns and a final paragraph.", "" },
                        { "Cell 1,1", "Cell 1,2", "Cell 1,3" },
                        { "Cell 2,1", "Cell 2,2", "Cell 2,3" },
                        { "This text is below the table.", "", "" } } },
        // Merged cells and a cell of two paragraphs.
        { "doc/table-merges.doc",
                { { "A", "B", "", "" }, { "C", "D", "E", "F" }, { "", "G", "H", "I\nJ" },
                        { "K", "", "", "" } } },
        { "docx/tables.docx",
                { { "Above", "" }, { "Top left", "Top right" }, { "Bottom left", "Bottom right" },
                        { "Below", "" } } },
        { "docx/utf8-bom.docx", { { "This XML has a byte order mark." } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path path = sample(c.file);
        const ImportResult result = path.extension() == ".doc" ? readDoc(path) : readDocx(path);
        ASSERT_EQ(book(result).sheets.size(), 1u);
        EXPECT_EQ(book(result).sheets[0].name, path.stem().string());
        EXPECT_EQ(cells(book(result).sheets[0].table), c.expected);
    }
}

TEST(WordReader, ParagraphsAndNestedTablesOfTheSampleDocx)
{
    const ImportResult result = readDocx(sample("docx/paragraphs_and_tables.docx"));
    const Table &body = book(result).sheets.at(0).table;
    ASSERT_EQ(body.rowCount(), 8);
    EXPECT_EQ(
            body.cellText(0, 0), "This is the paragraph before the table. It should appear first.");
    EXPECT_EQ(body.cellText(2, 2), "Row 1, Column 3");   // cells are not cut at commas
    EXPECT_EQ(body.cellText(4, 1), "INNER TABLE!\n\nInner 1,1\tInner 1,2\nInner 2,1\tInner 1,2");
    EXPECT_EQ(body.cellText(7, 0), "This is the paragraph after the table. It should appear last.");

    const ImportResult old = readDoc(sample("doc/raw_text.doc"));
    const Table &text = book(old).sheets.at(0).table;
    EXPECT_EQ(text.rowCount(), 10);
    EXPECT_EQ(text.cellText(4, 0), "Semiotics church-key VHS");   // a paragraph cut at its commas
    EXPECT_EQ(text.cellText(9, 0), "I bet you are still using Bootstrap too");
}

TEST(WordReader, DocxParagraphAndTableRules)
{
    struct Case
    {
        const char *what;
        std::string body;
        Rows expected;
    };
    const std::vector<Case> cases = {
        { "paragraph cut at TAB and comma, fields trimmed, full-width comma kept",
                paragraph(run(" 张三 , 李四") + "<w:r><w:tab/><w:t>王五，赵六 </w:t></w:r>"),
                { { "张三", "李四", "王五，赵六" } } },
        { "line break starts a row; empty paragraph is an empty row; trailing empty rows dropped",
                paragraph(run("a") + "<w:r><w:br/></w:r>" + run("b,c")) + paragraph("")
                        + paragraph(run("d")) + paragraph("") + paragraph(""),
                { { "a", "" }, { "b", "c" }, { "", "" }, { "d", "" } } },
        { "tab stops of paragraph properties are not text",
                "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
                        + run("x") + "</w:p>",
                { { "x" } } },
        { "table row cut only at cells; paragraphs of a cell joined; spanned cell is one",
                table(row(cell(paragraph(run("1,2")) + paragraph(run(" second ")))
                              + "<w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr>"
                              + paragraph(run("wide")) + "</w:tc>")
                        + row(cell(paragraph("")) + cell(paragraph(run("x")))
                                + cell(paragraph(run("y"))))),
                { { "1,2\nsecond", "wide", "" }, { "", "x", "y" } } },
        { "ruby: the base text is read, the reading above it is not",
                paragraph("<w:ruby><w:rubyPr><w:rubyAlign w:val=\"distributeSpace\"/>"
                          "<w:hps w:val=\"10\"/></w:rubyPr><w:rt>"
                        + run("ふりがな") + "</w:rt><w:rubyBase>" + run("担当者")
                        + "</w:rubyBase></w:ruby>" + run("氏名")),
                { { "担当者氏名" } } },
        { "deleted text, field codes, text boxes and fallbacks are not body text",
                paragraph(run("kept") + "<w:del><w:r><w:delText>gone</w:delText></w:r></w:del>"
                        + "<w:r><w:instrText>PAGE</w:instrText></w:r>"
                        + "<w:r><mc:AlternateContent><mc:Choice "
                          "Requires=\"wps\"><w:drawing><w:txbxContent>"
                        + paragraph(run("box"))
                        + "</w:txbxContent></w:drawing></mc:Choice><mc:Fallback>"
                        + paragraph(run("old")) + "</mc:Fallback></mc:AlternateContent></w:r>"),
                { { "kept" } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readDocxBody(c.body), c.expected);
    }
}

TEST(WordReader, DocxRefusesEntitiesAndOversizedParts)
{
    TemporaryFolder folder;
    const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaa\">"
                               "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><d>&b;</d>";
    const auto bomb = folder.write("bomb.docx", makeZip({ { "word/document.xml", laughs } }));
    EXPECT_EQ(error(readDocx(bomb)).kind, ImportErrorKind::Damaged);

    const auto big
            = folder.write("big.docx", docxPackage(paragraph(run(std::string(100'000, 'x')))));
    ReadLimits limits;
    limits.maxInflatedBytes = 50'000;
    EXPECT_EQ(error(readDocx(big, limits)).kind, ImportErrorKind::TooLarge);

    const auto noBody = folder.write("nobody.docx", makeZip({ { "other.xml", "<a/>" } }));
    EXPECT_EQ(error(readDocx(noBody)).kind, ImportErrorKind::Damaged);
    const auto badXml = folder.write(
            "bad.docx", makeZip({ { "word/document.xml", "<w:document><w:body>" } }));
    EXPECT_EQ(error(readDocx(badXml)).kind, ImportErrorKind::Damaged);
}

TEST(WordReader, DocTextFieldsAndEncryption)
{
    TemporaryFolder folder;
    const std::u16string text = u"标题,一\r"
                                u"\x13 HYPERLINK \"x\" \x14链接\x15 文字\r"
                                u"\x13 PAGE \x15\r";
    const auto path = folder.write("t.doc", wordFile(wordStreams(text)));
    EXPECT_EQ(cells(book(readDoc(path)).sheets.at(0).table),
            (Rows { { "标题", "一" }, { "链接 文字", "" } }));

    const auto lockedPath = folder.write("locked.doc", wordFile(wordStreams(text, 0x0100)));
    EXPECT_EQ(error(readDoc(lockedPath)).kind, ImportErrorKind::PasswordProtected);

    const auto noTable = folder.write(
            "notable.doc", compoundFile({ { "WordDocument", wordStreams(text).document } }));
    EXPECT_EQ(error(readDoc(noTable)).kind, ImportErrorKind::Damaged);

    const Bytes whole = readBytes(sample("doc/simple-table.doc"));
    for (const std::size_t size : { std::size_t(0), std::size_t(600), whole.size() / 2 }) {
        SCOPED_TRACE(size);
        const auto cut = folder.write(
                "cut.doc", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
        EXPECT_EQ(error(readDoc(cut)).kind, ImportErrorKind::Damaged);
    }
    EXPECT_EQ(error(readDoc(folder.file("missing.doc"))).kind, ImportErrorKind::Missing);
    EXPECT_EQ(error(readDocx(folder.file("missing.docx"))).kind, ImportErrorKind::Missing);
}

// What a field shows: its result when it has one; a phonetic guide, kept as an equation field
// without a result, shows its base text; any other field without a result shows nothing.
TEST(WordReader, DocFieldsShowWhatThePageShows)
{
    struct Case
    {
        const char *what;
        std::u16string text;
        Rows expected;
    };
    // Field marks: 0x13 opens a field, 0x14 ends its code, 0x15 closes it.
    const std::u16string open = u"\x13", separator = u"\x14", close = u"\x15";
    const std::vector<Case> cases = {
        { "phonetic guide as written by the word processor",
                open
                        + u"EQ \\* jc2 \\* \"Font:MS Mincho\" \\* hps10 \\o\\ad(\\s\\up "
                          u"9(ふりがな),担当者)"
                        + close + u"氏名\r",
                { { "担当者氏名" } } },
        { "semicolon between the arguments, no alignment, spaces, lower case",
                open + u" eq \\o (\\s\\up 9(たんとう); 担当 )" + close + u"者\r",
                { { "担当者" } } },
        { "escaped characters of the base text",
                open + u"EQ \\o\\ad(\\s\\up 9(a\\,b),x\\(y\\))" + close + u"\r", { { "x(y)" } } },
        { "a field with a result shows the result",
                open + u"EQ \\o\\ad(\\s\\up 9(よみ),読)" + separator + u"読" + close + u"み\r",
                { { "読み" } } },
        { "a phonetic guide in the result of another field shows its base text",
                open + u" HYPERLINK \"x\" " + separator + open + u"EQ \\o\\ad(\\s\\up 9(よみ),読)"
                        + close + close + u"み\r",
                { { "読み" } } },
        { "other equations and fields without a result show nothing",
                u"a" + open + u"EQ \\f(1,2)" + close + u"b" + open + u"EQ \\o\\ac(○,1)" + close
                        + u"c" + open + u" PAGE " + close + u"d\r",
                { { "abcd" } } },
        { "a phonetic guide inside another field's code is part of that code",
                open + u" IF " + open + u"EQ \\o(\\s\\up 9(r),基)" + close + u" " + separator
                        + u"結果" + close + u"\r",
                { { "結果" } } },
    };
    TemporaryFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = folder.write("fields.doc", wordFile(wordStreams(c.text)));
        EXPECT_EQ(cells(book(readDoc(path)).sheets.at(0).table), c.expected);
    }
}

}   // namespace
}   // namespace veltrana

#include "import/office/read_document.h"

#include "test_doc_fixtures.h"
#include "test_xlsx_fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace veltrana {
namespace {

using namespace veltrana::testing;
using Rows = std::vector<std::vector<std::string>>;

TEST(DocumentKind, ExtensionsIgnoreCase)
{
    const std::vector<std::pair<const char *, DocumentKind>> cases = {
        { "a.xls", DocumentKind::OldWorkbook },
        { "b/人员.XLS", DocumentKind::OldWorkbook },
        { "a.Xlsx", DocumentKind::Workbook },
        { "a.xlsm", DocumentKind::Workbook },
        { "a.doc", DocumentKind::OldWordDocument },
        { "a.DocX", DocumentKind::WordDocument },
        { "a.mdb", DocumentKind::Database },
        { "a.ACCDB", DocumentKind::Database },
        { "a.csv", DocumentKind::Text },
        { "a.TXT", DocumentKind::Text },
        { "a.xls.bak", DocumentKind::Unknown },
        { "a", DocumentKind::Unknown },
        { "a.pdf", DocumentKind::Unknown },
        { ".xls/a.b", DocumentKind::Unknown },
    };
    for (const auto &[name, kind] : cases)
        EXPECT_EQ(documentKindFromExtension(name), kind) << name;
}

TEST(DocumentKind, ReadsEachKindByItsExtension)
{
    const std::vector<std::pair<const char *, const char *>> cases = {
        { "xls/chinese-provinces.xls", "provinces" },
        { "xlsx/unicodeSheetName.xlsx", nullptr },
        { "doc/simple-table.doc", "simple-table" },
        { "docx/tables.docx", "tables" },
        { "mdb/testV1997.mdb", "Table1" },
        { "mdb/testEmoticonsV2010.accdb", "data" },
    };
    for (const auto &[file, firstName] : cases) {
        SCOPED_TRACE(file);
        const ImportResult result = readDocument(sample(file));
        ASSERT_FALSE(book(result).sheets.empty());
        if (firstName) {
            EXPECT_EQ(book(result).sheets[0].name, firstName);
        }
    }
}

TEST(DocumentKind, ContentDecidesWhereItDisagreesWithTheExtension)
{
    TemporaryFolder folder;
    // A workbook package and a Word 97 document under the wrong names.
    const auto zipAsXls = folder.write(
            "book.xls", readBytes(sample("xlsx/Test_num_double_date_bool_string.xlsx")));
    const ImportResult fromZip = readDocument(zipAsXls);
    ASSERT_FALSE(book(fromZip).sheets.empty());
    EXPECT_EQ(book(fromZip).sheets[0].table.cellText(0, 4), "next value is null");

    const auto xlsAsXlsx = folder.write("old.XLSX", readBytes(sample("xls/chinese-provinces.xls")));
    EXPECT_EQ(book(readDocument(xlsAsXlsx)).sheets.at(0).table.cellText(1, 1), "安徽省");

    const auto docxAsDoc = folder.write("text.doc", readBytes(sample("docx/tables.docx")));
    EXPECT_EQ(book(readDocument(docxAsDoc)).sheets.at(0).table.cellText(1, 0), "Top left");

    // An encrypted Office Open XML package is a compound file holding EncryptedPackage.
    const auto encrypted = folder.write("secret.docx",
            compoundFile({ { "EncryptionInfo", Bytes(600, 4) },
                    { "EncryptedPackage", Bytes(600, 7) } }));
    EXPECT_EQ(error(readDocument(encrypted)).kind, ImportErrorKind::PasswordProtected);
    const auto encryptedBook = folder.write("secret.xlsx",
            compoundFile({ { "EncryptionInfo", Bytes(600, 4) },
                    { "EncryptedPackage", Bytes(600, 7) } }));
    EXPECT_EQ(error(readDocument(encryptedBook)).kind, ImportErrorKind::PasswordProtected);
}

TEST(DocumentKind, WebPagesAndXmlSpreadsheetsSavedAsXls)
{
    TemporaryFolder folder;
    const auto html = folder.write("page.xls",
            "<html><head><meta charset=\"utf-8\"><style>td{}</style></head><body>"
            "<table><tr><th>姓名</th><th colspan=\"2\">地址</th><td>备注</td></tr>"
            "<tr><td> 张三 "
            "</td><td>北京&amp;上海</td><td>1,234</td><td>a<br>b</td></tr></table></body></html>");
    const ImportResult page = readDocument(html);
    EXPECT_EQ(cells(book(page).sheets.at(0).table),
            (Rows { { "姓名", "地址", "", "备注" }, { "张三", "北京&上海", "1,234", "a\nb" } }));

    const auto xml = folder.write("sheet.xls",
            "<?xml version=\"1.0\"?><?mso-application progid=\"Excel.Sheet\"?>"
            "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
            "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
            "<Worksheet ss:Name=\"名单\"><Table>"
            "<Row><Cell><Data ss:Type=\"String\">编号</Data></Cell><Cell ss:Index=\"3\"><Data "
            "ss:Type=\"String\">日期</Data></Cell></Row>"
            "<Row><Cell><Data ss:Type=\"Number\">7</Data></Cell><Cell><Data "
            "ss:Type=\"Boolean\">1</Data></Cell>"
            "<Cell><Data ss:Type=\"DateTime\">2012-05-10T00:00:00.000</Data></Cell></Row>"
            "</Table></Worksheet><Worksheet ss:Name=\"空\"/></Workbook>");
    const ImportResult spreadsheet = readDocument(xml);
    ASSERT_EQ(book(spreadsheet).sheets.size(), 2u);
    EXPECT_EQ(book(spreadsheet).sheets[0].name, "名单");
    EXPECT_EQ(cells(book(spreadsheet).sheets[0].table),
            (Rows { { "编号", "", "日期" }, { "7", "TRUE", "2012/5/10" } }));
}

TEST(DocumentKind, BrokenTextsArriveAsValidUtf8)
{
    // A damaged workbook whose sheet name and cells carry bytes that are not UTF-8.
    FixtureWorkbook workbook;
    workbook.sheets.push_back(FixtureSheet("人\xFF员",
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a\xC3(b</t></is></c>"
            "<c r=\"B1\" t=\"inlineStr\"><is><t>\xED\xA0\x80z</t></is></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>张三</t></is></c></row>"));
    TemporaryFolder folder;
    const auto path = folder.write("damaged.xlsx", makeWorkbook(workbook));
    const ImportResult result = readDocument(path);
    ASSERT_EQ(book(result).sheets.size(), 1u);
    EXPECT_EQ(book(result).sheets[0].name, "人\uFFFD员");
    EXPECT_EQ(cells(book(result).sheets[0].table),
            (Rows { { "a\uFFFD(b", "\uFFFD\uFFFD\uFFFDz", "张三" } }));
}

TEST(DocumentKind, FilesThatCannotBeRead)
{
    TemporaryFolder folder;
    struct Case
    {
        std::string name;
        std::string content;
        ImportErrorKind kind;
    };
    const std::vector<Case> cases = {
        { "empty.xls", "", ImportErrorKind::Damaged },
        { "empty.doc", "", ImportErrorKind::Damaged },
        { "empty.docx", "", ImportErrorKind::Damaged },
        { "empty.mdb", "", ImportErrorKind::Damaged },
        { "garbage.xls", std::string(3000, 'g'), ImportErrorKind::Damaged },
        { "garbage.doc", "this is not a Word document\n", ImportErrorKind::Damaged },
        { "garbage.docx", "PK\x03\x04 not really a zip", ImportErrorKind::Damaged },
        { "garbage.mdb", std::string(5000, '\x01'), ImportErrorKind::Damaged },
        { "notes.pdf", "%PDF-1.4", ImportErrorKind::UnknownKind },
        { "zip.mdb", "PK\x03\x04", ImportErrorKind::UnknownKind },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder.write(c.name, c.content);
        const ImportError failure = error(readDocument(path));
        EXPECT_EQ(failure.kind, c.kind) << failure.detail;
        EXPECT_EQ(failure.path, path.string());
    }
    EXPECT_EQ(error(readDocument(folder.file("nothing.xls"))).kind, ImportErrorKind::Missing);
    EXPECT_EQ(error(readDocument(folder.file(""))).kind, ImportErrorKind::Missing);

    // A FIFO without a writer or a device named like a document would block or never end: they
    // are refused at once.
    const auto fifo = folder.file("pipe.xlsx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(error(readDocument(fifo)).kind, ImportErrorKind::Missing);
    const auto linkToDevice = folder.file("zero.docx");
    std::filesystem::create_symlink("/dev/zero", linkToDevice);
    EXPECT_EQ(error(readDocument(linkToDevice)).kind, ImportErrorKind::Missing);

    // Truncated copies of every sample are refused, never read as something else.
    for (const char *file : { "xls/Test_MergedCell.xls", "doc/raw_text.doc",
                 "docx/paragraphs_and_tables.docx", "mdb/testV1997.mdb" }) {
        SCOPED_TRACE(file);
        const Bytes whole = readBytes(sample(file));
        const auto cut = folder.write("cut" + std::filesystem::path(file).extension().string(),
                Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 3)));
        EXPECT_EQ(error(readDocument(cut)).kind, ImportErrorKind::Damaged);
    }
}

// A file that is there but may not be read says so, rather than that it does not exist. (The
// superuser may read everything: nothing to see then.)
TEST(DocumentKind, FilesWeMayNotReadSaySo)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may read every file";
    TemporaryFolder folder;
    const auto locked = folder.write("locked.xlsx", std::string("PK\x03\x04"));
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_EQ(error(readDocument(locked)).kind, ImportErrorKind::NoPermission);
    std::filesystem::create_directory(folder.file("closed"));
    const auto inside = folder.write("closed/inside.xlsx", std::string("PK\x03\x04"));
    std::filesystem::permissions(folder.file("closed"), std::filesystem::perms::none);
    EXPECT_EQ(error(readDocument(inside)).kind, ImportErrorKind::NoPermission);
    std::filesystem::permissions(folder.file("closed"), std::filesystem::perms::owner_all);
}

}   // namespace
}   // namespace veltrana

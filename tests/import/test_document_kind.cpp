#include "import/office/read_document.h"

#include "test_doc_fixtures.h"
#include "test_ods_fixtures.h"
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
        { "a.et", DocumentKind::WpsSpreadsheet },
        { "模板.ETT", DocumentKind::WpsSpreadsheet },
        { "a.wps", DocumentKind::WpsDocument },
        { "a.Wpt", DocumentKind::WpsDocument },
        { "a.ods", DocumentKind::OpenDocumentSpreadsheet },
        { "a.FODS", DocumentKind::OpenDocumentSpreadsheet },
        { "a.xlsb", DocumentKind::Unknown },
        { "a.odt", DocumentKind::Unknown },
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

// WPS Office saves its spreadsheets (.et, .ett) and documents (.wps, .wpt) as the compound files of
// .xls and .doc or as the zip packages of .xlsx and .docx: each is read as what it holds.
TEST(DocumentKind, WpsFilesAreReadAsWhatTheyHold)
{
    TemporaryFolder folder;
    struct Case
    {
        const char *sample;
        const char *name;
        DocumentKind kind;
    };
    const std::vector<Case> cases = {
        { "xls/chinese-provinces.xls", "省份.et", DocumentKind::OldWorkbook },
        { "xls/Test_MergedCell.xls", "模板.ETT", DocumentKind::OldWorkbook },
        { "xlsx/unicodeSheetName.xlsx", "新版.et", DocumentKind::Workbook },
        { "xlsx/date_1904.xlsx", "新版模板.ett", DocumentKind::Workbook },
        { "doc/simple-table.doc", "表格.wps", DocumentKind::OldWordDocument },
        { "doc/table-merges.doc", "模板.wpt", DocumentKind::OldWordDocument },
        { "docx/tables.docx", "新版.WPS", DocumentKind::WordDocument },
        { "docx/utf8-bom.docx", "新版模板.wpt", DocumentKind::WordDocument },
        // The content decides where the WPS name says the other: a workbook named .wps.
        { "xls/sst_continue.xls", "其实是表格.wps", DocumentKind::OldWorkbook },
        { "docx/paragraphs_and_tables.docx", "其实是文档.et", DocumentKind::WordDocument },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult original = readDocument(sample(c.sample));
        const auto copy = folder.write(c.name, readBytes(sample(c.sample)));
        const ImportResult wps = readDocument(copy);
        ASSERT_EQ(book(wps).sheets.size(), book(original).sheets.size());
        EXPECT_EQ(book(wps).kind, c.kind);
        for (std::size_t index = 0; index < book(original).sheets.size(); ++index) {
            // A Word document's sheet is named after its file.
            if (c.kind == DocumentKind::OldWorkbook || c.kind == DocumentKind::Workbook) {
                EXPECT_EQ(book(wps).sheets[index].name, book(original).sheets[index].name);
            }
            EXPECT_EQ(cells(book(wps).sheets[index].table),
                    cells(book(original).sheets[index].table));
        }
    }
    // An OpenDocument spreadsheet named .et is one too.
    const auto ods = folder.write("开放.et", odsPackage(odsTable("表", odsRow(odsText("甲")))));
    EXPECT_EQ(book(readDocument(ods)).kind, DocumentKind::OpenDocumentSpreadsheet);
}

TEST(DocumentKind, WpsFilesOfContentWeDoNotKnowAreNamedInTheRefusal)
{
    TemporaryFolder folder;
    struct Case
    {
        std::string name;
        Bytes content;
        ImportErrorKind kind;
        const char *detail;
    };
    const auto text = [](std::string_view bytes) { return Bytes(bytes.begin(), bytes.end()); };
    const std::string presentation = makeZip({ { "[Content_Types].xml",
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/></"
            "Types>" } });
    const std::vector<Case> cases = {
        // A Works document is a compound file too, with streams of its own.
        { "works.wps",
                compoundFile({ { "CONTENTS", Bytes(700, 1) }, { "SPELLING", Bytes(80, 2) } }),
                ImportErrorKind::UnknownKind, "neither a workbook" },
        { "stream.et", compoundFile({ { "WksSSWorkBook", Bytes(700, 1) } }),
                ImportErrorKind::UnknownKind, "neither a workbook" },
        { "package.et", text(makeZip({ { "xl/workbook.xml", "<workbook/>" } })),
                ImportErrorKind::UnknownKind, "zip package" },
        { "slides.wpt", text(presentation), ImportErrorKind::UnknownKind, "zip package" },
        { "old.wps", text("\x0F\x00WPS 2000 document of its own kind"),
                ImportErrorKind::UnknownKind, "neither a compound document nor a zip package" },
        { "empty.et", {}, ImportErrorKind::Damaged, "empty" },
        { "cut.et",
                [] {
                    const Bytes whole = readBytes(sample("xls/Test_MergedCell.xls"));
                    return Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 3));
                }(),
                ImportErrorKind::Damaged, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder.write(c.name, c.content);
        const ImportError failure = error(readDocument(path));
        EXPECT_EQ(failure.kind, c.kind) << failure.detail;
        EXPECT_EQ(failure.path, path.string());
        EXPECT_NE(failure.detail.find(c.detail), std::string::npos) << failure.detail;
    }
}

// A zip package is read as what its [Content_Types].xml, or an OpenDocument package's mimetype,
// says it holds, whatever its name.
TEST(DocumentKind, ZipPackagesTellTheirKind)
{
    const auto types = [](const std::string &contentType) {
        return "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/"
               "2006/content-types\"><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
               "<Override PartName=\"/main.xml\" ContentType=\""
                + contentType + "\"/></Types>";
    };
    const std::vector<std::pair<std::string, PackageKind>> cases = {
        { "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
                PackageKind::Workbook },
        { "application/vnd.ms-excel.sheet.macroEnabled.main+xml", PackageKind::Workbook },
        { "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml",
                PackageKind::Workbook },
        { "application/vnd.ms-excel.sheet.binary.macroEnabled.main", PackageKind::BinaryWorkbook },
        { "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
                PackageKind::WordDocument },
        { "APPLICATION/VND.MS-WORD.DOCUMENT.MACROENABLED.MAIN+XML", PackageKind::WordDocument },
        { "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
                PackageKind::WordDocument },
        { "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",
                PackageKind::Other },
        { "application/xml", PackageKind::Undescribed },
    };
    for (const auto &[contentType, kind] : cases) {
        SCOPED_TRACE(contentType);
        EXPECT_EQ(packageKindFromContentTypes(types(contentType)), kind);
        const std::string zip = makeZip({ { "[Content_Types].xml", types(contentType) } });
        EXPECT_EQ(
                zipPackageKind({ reinterpret_cast<const std::uint8_t *>(zip.data()), zip.size() }),
                kind);
    }
    EXPECT_EQ(packageKindFromContentTypes("<!DOCTYPE x [<!ENTITY a \"b\">]><Types/>"),
            PackageKind::Undescribed);
    EXPECT_EQ(packageKindFromMimetype("application/vnd.oasis.opendocument.spreadsheet"),
            PackageKind::OpenDocumentSpreadsheet);
    EXPECT_EQ(packageKindFromMimetype("application/vnd.oasis.opendocument.spreadsheet-template\n"),
            PackageKind::OpenDocumentSpreadsheet);
    EXPECT_EQ(packageKindFromMimetype("application/vnd.oasis.opendocument.text"),
            PackageKind::OtherOpenDocument);
    EXPECT_EQ(packageKindFromMimetype("text/plain"), PackageKind::Undescribed);
    const std::uint8_t notZip[] = { 'P', 'K', 3, 4, 0 };
    EXPECT_EQ(zipPackageKind(notZip), PackageKind::Undescribed);

    TemporaryFolder folder;
    // A workbook named as a Word document, and the other way round.
    const auto workbook = folder.write(
            "book.docx", readBytes(sample("xlsx/Test_num_double_date_bool_string.xlsx")));
    EXPECT_EQ(book(readDocument(workbook)).kind, DocumentKind::Workbook);
    const auto document = folder.write("text.xlsx", readBytes(sample("docx/tables.docx")));
    EXPECT_EQ(book(readDocument(document)).kind, DocumentKind::WordDocument);
    // A binary workbook and an OpenDocument text say what they are.
    const auto binary = folder.write("binary.xlsx",
            makeZip({ { "[Content_Types].xml",
                    types("application/vnd.ms-excel.sheet.binary.macroEnabled.main") } }));
    const ImportError binaryFailure = error(readDocument(binary));
    EXPECT_EQ(binaryFailure.kind, ImportErrorKind::UnknownKind);
    EXPECT_NE(binaryFailure.detail.find(".xlsb"), std::string::npos);
    const auto text = folder.write("text.ods",
            makeZip({ { "mimetype", "application/vnd.oasis.opendocument.text", false } }));
    EXPECT_EQ(error(readDocument(text)).kind, ImportErrorKind::UnknownKind);
}

// OpenDocument spreadsheets by their names, and by their content where a name says otherwise.
TEST(DocumentKind, OpenDocumentSpreadsheetsByNameAndContent)
{
    const std::string table = odsTable("名单",
            odsRow(odsText("姓名") + odsText("编号"))
                    + odsRow(odsText("张三") + odsNumber("7", "007")));
    const Rows expected = { { "姓名", "编号" }, { "张三", "007" } };
    TemporaryFolder folder;
    for (const auto &path : { folder.write("名单.fods", flatOds(table)),
                 folder.write("名单.ODS", odsPackage(table)),
                 folder.write("package.xlsx", odsPackage(table)),
                 folder.write("flat.ods", flatOds(table)) }) {
        SCOPED_TRACE(path);
        const ImportResult read = readDocument(path);
        EXPECT_EQ(book(read).kind, DocumentKind::OpenDocumentSpreadsheet);
        EXPECT_EQ(cells(book(read).sheets.at(0).table), expected);
    }
    // The workbook saved by LibreOffice beside the workbook it was saved from (tests/data/ods).
    const std::filesystem::path fixtures = std::filesystem::path(VELTRANA_FIXTURE_DIR) / "ods";
    const ImportResult workbook = readDocument(fixtures / "roster.xlsx");
    EXPECT_EQ(book(workbook).kind, DocumentKind::Workbook);
    for (const char *name : { "roster.ods", "roster.fods" }) {
        SCOPED_TRACE(name);
        const ImportResult spreadsheet = readDocument(fixtures / name);
        EXPECT_EQ(book(spreadsheet).kind, DocumentKind::OpenDocumentSpreadsheet);
        ASSERT_EQ(book(spreadsheet).sheets.size(), book(workbook).sheets.size());
        for (std::size_t index = 0; index < book(workbook).sheets.size(); ++index)
            EXPECT_EQ(cells(book(spreadsheet).sheets[index].table),
                    cells(book(workbook).sheets[index].table));
    }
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

    // A sheet long enough to be looked at in parts: broken texts in the first and the last row
    // are mended all the same.
    constexpr int RowCount = 100'000;
    std::string rows;
    for (int row = 1; row <= RowCount; ++row)
        rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row)
                + "\" t=\"inlineStr\"><is><t>" + (row == 1 || row == RowCount ? "x\xFF" : "名")
                + "</t></is></c></row>";
    FixtureWorkbook longer;
    longer.sheets.push_back(FixtureSheet("长", rows));
    const ImportResult longRead = readDocument(folder.write("long.xlsx", makeWorkbook(longer)));
    const Table &table = book(longRead).sheets.at(0).table;
    ASSERT_EQ(table.rowCount(), RowCount);
    EXPECT_EQ(table.cellText(0, 0), "x\uFFFD");
    EXPECT_EQ(table.cellText(RowCount / 2, 0), "名");
    EXPECT_EQ(table.cellText(RowCount - 1, 0), "x\uFFFD");
}

// Broken bytes reach a workbook's cells by every road a text takes there: a shared string, the
// literal of a number format, a value that is no number after all, and the second half of a
// sheet large enough to be read in two halves at once. Each arrives mended.
TEST(DocumentKind, BrokenTextsArriveAsValidUtf8ByEveryRoad)
{
    const auto oneCell = [](std::string cellXml) {
        FixtureWorkbook workbook;
        workbook.sheets.push_back(FixtureSheet("表", "<row r=\"1\">" + cellXml + "</row>"));
        return workbook;
    };
    struct Case
    {
        std::string name;
        FixtureWorkbook workbook;
        std::string expected;   // cell A1
    };
    std::vector<Case> cases;
    {
        FixtureWorkbook workbook = oneCell("<c r=\"A1\" t=\"s\"><v>1</v></c>");
        workbook.sharedStrings = { "名",
            "a\xFF"
            "b" };
        cases.push_back({ "shared string", workbook, "a\uFFFDb" });
    }
    {
        FixtureWorkbook workbook = oneCell("<c r=\"A1\" t=\"s\" s=\"1\"><v>0</v></c>");
        workbook.sharedStrings = { "名" };
        workbook.numberFormats = { { 164, "\"\xFE\"@" } };
        workbook.cellFormats = { 164 };
        cases.push_back({ "text format literal", workbook, "\uFFFD名" });
    }
    {
        FixtureWorkbook workbook = oneCell("<c r=\"A1\" s=\"1\"><v>5</v></c>");
        workbook.numberFormats = { { 164, "0\"\xC3\"" } };
        workbook.cellFormats = { 164 };
        cases.push_back({ "number format literal", workbook, "5\uFFFD" });
    }
    cases.push_back({ "stored value that is no number", oneCell("<c r=\"A1\"><v>1\xFF</v></c>"),
            "1\uFFFD" });
    {
        // Only the sheet's last row is broken: it lies in the second half.
        constexpr int RowCount = 300'000;
        std::string rows;
        rows.reserve(std::size_t(RowCount) * 70);
        for (int row = 1; row <= RowCount; ++row) {
            const std::string number = std::to_string(row);
            rows += "<row r=\"" + number + "\"><c r=\"A" + number + "\" t=\"inlineStr\"><is><t>"
                    + (row == RowCount ? std::string("x\xFF") : "第" + number + "行")
                    + "</t></is></c></row>";
        }
        FixtureWorkbook workbook;
        workbook.sheets.push_back(FixtureSheet("大表", rows));
        cases.push_back({ "second half of a large sheet", workbook, "第1行" });
    }
    TemporaryFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result
                = readDocument(folder.write("broken.xlsx", makeWorkbook(c.workbook)));
        ASSERT_EQ(book(result).sheets.size(), 1u);
        const Table &table = book(result).sheets[0].table;
        EXPECT_EQ(table.cellText(0, 0), c.expected);
        if (table.rowCount() > 1) {
            EXPECT_EQ(table.cellText(table.rowCount() - 1, 0), "x\uFFFD");
        }
    }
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

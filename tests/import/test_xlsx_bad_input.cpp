/*
 * Feeds the workbook reader input that is damaged, oversized, encrypted or not a workbook at all,
 * and checks which kind of error comes back. A case typically starts from a FixtureWorkbook or a
 * list of zip members, alters the XML or the finished bytes, stores the result with writeTempFile
 * and passes the path to readError, or to readBook where reading must succeed. The edits on
 * finished bytes count offsets from the zip records that makeZip writes, so a change of layout
 * there shifts them. Some cases also look for text in the error detail, which ties them to the
 * reader's wording.
 */
#include "test_xlsx_fixtures.h"

#include "import/office/xlsx_reader.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

using testing::FixtureWorkbook;
using testing::readError;
using testing::writeTempFile;

// A1 and B1 are indexes into sharedStrings (t="s", so 0 gives 名称 and 1 gives 数量), while A2 holds
// its number directly. One valid sheet thus makes the reader use both the sheet part and the
// string part, and tests can damage either.
FixtureWorkbook smallWorkbook()
{
    FixtureWorkbook workbook;
    workbook.sharedStrings = { "名称", "数量" };
    workbook.sheets = { { "S",
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
            "<row r=\"2\"><c r=\"A2\"><v>12.5</v></c></row>" } };
    return workbook;
}

// Takes the members by value, so a caller's list stays intact and can serve several variants in a
// loop. Zipping happens after the swap, which keeps sizes and checksums right for the new data:
// the reader meets bad content, not a broken archive. A name that matches no member leaves the
// package unchanged.
std::string replaceMember(
        std::vector<testing::ZipMember> members, const std::string &name, const std::string &data)
{
    for (testing::ZipMember &member : members) {
        if (member.name == name)
            member.data = data;
    }
    return testing::makeZip(members);
}

TEST(XlsxBadInput, FilesThatAreNotWorkbooks)
{
    const struct
    {
        const char *name;
        // A std::string rather than a char pointer, because the bytes of a real zip contain zeros
        // that would end a C string early.
        std::string bytes;
        ImportErrorKind kind;
    } cases[] = {
        { "empty.xlsx", "", ImportErrorKind::Damaged },
        { "not_a_zip.xlsx", "名称,数量\r\n甲,1\r\n", ImportErrorKind::Damaged },
        { "only_magic.xlsx", "PK\x03\x04", ImportErrorKind::Damaged },
        { "zip_without_workbook.xlsx", testing::makeZip({ { "a.txt", "hello" } }),
                ImportErrorKind::Damaged },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readError(writeTempFile(c.name, c.bytes)).kind, c.kind);
    }
    // This path is never written, so the reader has to tell an absent file from a damaged one.
    EXPECT_EQ(readError("/nonexistent/folder/missing.xlsx").kind, ImportErrorKind::Missing);
}

TEST(XlsxBadInput, EveryTruncationIsReportedNotCrashed)
{
    const std::string whole = testing::makeWorkbook(smallWorkbook());
    // The length stays below the full size, so at least the last byte is missing. The archive ends
    // with its 22-byte end record, which means even the longest prefix has an incomplete one.
    // Length 0 covers the empty file.
    for (std::size_t length = 0; length < whole.size(); length += 7) {
        SCOPED_TRACE(length);
        const ImportResult result
                = readXlsx(writeTempFile("truncated.xlsx", whole.substr(0, length)));
        EXPECT_TRUE(std::holds_alternative<ImportError>(result));
    }
}

TEST(XlsxBadInput, CorruptedBytesNeverCrash)
{
    const std::string whole = testing::makeWorkbook(smallWorkbook());
    for (std::size_t at = 0; at < whole.size(); at += 3) {
        // A fresh copy in each round keeps the damage to a single byte; changing one string
        // throughout would pile up the flips.
        std::string damaged = whole;
        // XOR with a nonzero value changes the byte whatever it was, so no round tests the intact
        // file by accident.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        // Either read or refused; the sanitizer builds check that nothing goes astray.
        (void)readXlsx(writeTempFile("flipped.xlsx", damaged));
    }
}

TEST(XlsxBadInput, ZipBombs)
{
    std::vector<testing::ZipMember> members = testing::workbookMembers(smallWorkbook());
    ReadLimits limits;
    limits.maxInflatedBytes = 1 << 20;
    // An honest member larger than the limit: refused before inflating.
    {
        std::string sheet
                = "<worksheet><sheetData>" + std::string(4 << 20, ' ') + "</sheetData></worksheet>";
        const ImportError error
                = readError(writeTempFile("bomb.xlsx",
                                    replaceMember(members, "xl/worksheets/sheet1.xml", sheet)),
                        limits);
        EXPECT_EQ(error.kind, ImportErrorKind::TooLarge);
    }
    // A member whose header understates its size: inflating stops at the declared size.
    {
        std::string bytes;
        std::string sheet
                = "<worksheet><sheetData>" + std::string(4 << 20, ' ') + "</sheetData></worksheet>";
        bytes = replaceMember(members, "xl/worksheets/sheet1.xml", sheet);
        // Patch the declared uncompressed size (central directory) of the sheet to 100 bytes.
        const std::string name = "xl/worksheets/sheet1.xml";
        // The directory follows all member data, so the last occurrence of the name is the one in
        // the central directory, not the one in the local header.
        const std::size_t central = bytes.rfind(name);
        ASSERT_NE(central, std::string::npos);
        // The name follows the 46 fixed bytes of its directory entry, so stepping back 46 reaches
        // the entry's signature, and the uncompressed size lies 24 bytes after that.
        const std::size_t sizeField = central - 46 + 24;
        // The size is little-endian: 100 goes into the lowest byte and the other three are
        // cleared. The local header keeps the true size of over 4 MiB. No limits are passed below,
        // so the 1 MiB limit of the first block plays no part in the expected Damaged.
        bytes[sizeField] = 100;
        bytes[sizeField + 1] = bytes[sizeField + 2] = bytes[sizeField + 3] = 0;
        EXPECT_EQ(readError(writeTempFile("lying.xlsx", bytes)).kind, ImportErrorKind::Damaged);
    }
}

TEST(XlsxBadInput, SheetsSharingOneHugePartSpendOneBudget)
{
    // Ten worksheets whose relationships all name one sheet part of 300 KB: each part alone is
    // within the limit of 1 MiB, all ten together are not.
    FixtureWorkbook workbook;
    for (int i = 1; i <= 10; ++i)
        workbook.sheets.push_back(
                { "S" + std::to_string(i), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" });
    // Only the first sheet is padded. Four readings of it make 1,200,000 bytes, already above
    // 1,048,576, while all ten make about 3,000,000, which fits the 4 MiB allowed at the end of
    // the test.
    workbook.sheets[0].sheetData += std::string(300'000, ' ');
    std::vector<testing::ZipMember> members = testing::workbookMembers(workbook);
    for (testing::ZipMember &member : members) {
        if (member.name != "xl/_rels/workbook.xml.rels")
            continue;
        // Starts at 2 because the first relationship already names sheet1.xml. The search includes
        // ".xml", so "sheet1.xml" cannot match inside "sheet10.xml".
        for (int i = 2; i <= 10; ++i) {
            const std::string target = "sheet" + std::to_string(i) + ".xml";
            member.data.replace(member.data.find(target), target.size(), "sheet1.xml");
        }
    }
    const std::string bytes = testing::makeZip(members);
    ReadLimits limits;
    limits.maxInflatedBytes = 1 << 20;
    const ImportError error = readError(writeTempFile("shared_part.xlsx", bytes), limits);
    EXPECT_EQ(error.kind, ImportErrorKind::TooLarge);
    EXPECT_NE(error.detail.find("xl/worksheets/sheet1.xml"), std::string::npos) << error.detail;
    // The same bytes under a larger budget must give all ten sheets, which shows that sharing a
    // part is not an error in itself.
    limits.maxInflatedBytes = 4 << 20;
    EXPECT_EQ(
            testing::readBook(writeTempFile("shared_part.xlsx", bytes), limits).sheets.size(), 10u);
}

TEST(XlsxBadInput, DocumentTypeDeclarationsAreRefused)
{
    // Expanded, lol3 would be 10 x 10 x "lol", just 300 characters. That is far too small to hit a
    // size limit, so the expected error is Damaged and not TooLarge.
    const std::string laughs
            = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
              "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
              "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>";
    const std::vector<testing::ZipMember> members = testing::workbookMembers(smallWorkbook());
    for (const char *part :
            { "xl/workbook.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml" }) {
        SCOPED_TRACE(part);
        const std::string xml = laughs
                + "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
                  "t=\"str\"><v>&lol3;</v></c></row></sheetData></worksheet>";
        EXPECT_EQ(readError(writeTempFile("laughs.xlsx", replaceMember(members, part, xml))).kind,
                ImportErrorKind::Damaged);
    }
}

TEST(XlsxBadInput, AbsurdCellReferences)
{
    // A lone cell in the last row and column is a one-cell table, not 17 billion cells.
    FixtureWorkbook lone;
    lone.sheets = { { "S", "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>" } };
    const ImportedBook book
            = testing::readBook(writeTempFile("lone.xlsx", testing::makeWorkbook(lone)));
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].table.rowCount(), 1);
    EXPECT_EQ(book.sheets[0].table.columnCount(), 1);

    // Two cells far apart would make a grid of empty cells out of all proportion to the file:
    // refused before any of it is made, also below the cell limit of a sheet (A1 and XFD10000
    // span 163,840,000 cells). A shared string of spaces is a value like any other.
    for (const char *far : { "XFD1048576", "XFD10000", "Q1048576" }) {
        SCOPED_TRACE(far);
        FixtureWorkbook corners;
        corners.sharedStrings = { " " };
        // Cuts the row number out of the reference, "XFD10000" giving "10000", so that the row
        // element and its cell agree.
        const std::string row
                = std::string(far).substr(std::string(far).find_first_of("0123456789"));
        corners.sheets = { { "S",
                "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                "<row r=\""
                        + row + "\"><c r=\"" + far + "\"><v>1</v></c></row>" } };
        const ImportError error
                = readError(writeTempFile("corners.xlsx", testing::makeWorkbook(corners)));
        EXPECT_EQ(error.kind, ImportErrorKind::TooLarge);
        EXPECT_NE(error.detail.find("已用区域太大"), std::string::npos) << error.detail;
    }
    // Far apart but full enough: a column of 300,000 values 60 columns from its header is read.
    {
        // BH is column 2 x 26 + 8 = 60, so the grid has 300,000 x 60 = 18,000,000 cells, more than
        // the refused span to Q1048576. It is read because 300,000 of them hold values: the share
        // of filled cells decides, not the span alone.
        FixtureWorkbook tall;
        std::string rows = "<row r=\"1\"><c r=\"BH1\"><v>1</v></c></row>";
        for (int row = 2; row <= 300'000; ++row)
            rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row)
                    + "\"><v>1</v></c></row>";
        tall.sheets = { { "S", rows } };
        const ImportedBook tallBook
                = testing::readBook(writeTempFile("tall.xlsx", testing::makeWorkbook(tall)));
        ASSERT_EQ(tallBook.sheets.size(), 1u);
        EXPECT_EQ(tallBook.sheets[0].table.rowCount(), 300'000);
        EXPECT_EQ(tallBook.sheets[0].table.columnCount(), 60);
    }

    ReadLimits limits;
    // CV is column 3 x 26 + 22 = 100, so A1 to CV1 is one cell over this limit.
    limits.maxCellsPerSheet = 99;
    FixtureWorkbook wide;
    wide.sheets
            = { { "S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"CV1\"><v>1</v></c></row>" } };
    EXPECT_EQ(readError(writeTempFile("wide.xlsx", testing::makeWorkbook(wide)), limits).kind,
            ImportErrorKind::TooLarge);

    // In order: one column past XFD (16,384), one row past 1,048,576, row zero although rows count
    // from 1, four letters, digits before letters, and a row number too large for 32 bits.
    for (const char *reference : { "XFE1", "A1048577", "A0", "AAAA1", "1A", "A99999999999" }) {
        SCOPED_TRACE(reference);
        FixtureWorkbook bad;
        bad.sheets = { { "S", std::string("<row><c r=\"") + reference + "\"><v>1</v></c></row>" } };
        EXPECT_EQ(readError(writeTempFile("badref.xlsx", testing::makeWorkbook(bad))).kind,
                ImportErrorKind::Damaged);
    }
}

TEST(XlsxBadInput, SharedStringThatDoesNotExist)
{
    FixtureWorkbook workbook;
    workbook.sharedStrings = { "a" };
    // With one shared string, 0 is the only valid index; 5 must be refused rather than looked up.
    workbook.sheets = { { "S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>" } };
    EXPECT_EQ(readError(writeTempFile("sst.xlsx", testing::makeWorkbook(workbook))).kind,
            ImportErrorKind::Damaged);
}

TEST(XlsxBadInput, EncryptedWorkbooks)
{
    // An encrypted workbook is an OLE2 compound file holding an "EncryptedPackage" stream.
    std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    compound.resize(1024, '\0');
    // Stream names in a compound file are UTF-16, so a zero byte follows each ASCII letter. Apart
    // from the signature and this name the file is all zeros.
    for (const char c : std::string("EncryptedPackage")) {
        compound.push_back(c);
        compound.push_back('\0');
    }
    compound.resize(2048, '\0');
    EXPECT_EQ(readError(writeTempFile("encrypted.xlsx", compound)).kind,
            ImportErrorKind::PasswordProtected);

    // Zip members with the encryption flag (traditional zip passwords).
    std::string bytes = testing::makeWorkbook(smallWorkbook());
    // Bit 0 of the flags, 8 bytes into each directory entry, marks a member as encrypted. Moving
    // on by 4 steps past the signature just found; without it the search would find the same entry
    // forever.
    for (std::size_t at = 0; (at = bytes.find("PK\x01\x02", at)) != std::string::npos; at += 4)
        bytes[at + 8] = static_cast<char>(bytes[at + 8] | 1);
    EXPECT_EQ(readError(writeTempFile("zipcrypto.xlsx", bytes)).kind,
            ImportErrorKind::PasswordProtected);
}

// A workbook whose package opens but one of whose parts is encrypted is password-protected too,
// whichever part it is and however the reader comes to it.
TEST(XlsxBadInput, AnEncryptedPartInsideAWorkbookIsPasswordProtected)
{
    for (const std::string part :
            { "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml" }) {
        SCOPED_TRACE(part);
        std::string bytes = testing::makeWorkbook(smallWorkbook());
        bool flagged = false;
        for (std::size_t at = 0; (at = bytes.find("PK\x01\x02", at)) != std::string::npos;
                at += 4) {
            // Name length, little-endian at offset 28. The casts to unsigned char keep a byte of
            // 0x80 or more from being sign-extended and spoiling the sum.
            const std::size_t nameLength = static_cast<unsigned char>(bytes[at + 28])
                    | (static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 29])) << 8);
            // Compares the entry's whole name, so a member whose name merely begins with the
            // part's name is not flagged.
            if (bytes.compare(at + 46, nameLength, part) == 0) {
                bytes[at + 8] = static_cast<char>(bytes[at + 8] | 1);
                flagged = true;
            }
        }
        // Stops here if no entry matched; otherwise an unencrypted workbook would be read and the
        // failure would point at the reader.
        ASSERT_TRUE(flagged);
        const ImportError error = readError(writeTempFile("encrypted_part.xlsx", bytes));
        EXPECT_EQ(error.kind, ImportErrorKind::PasswordProtected);
        EXPECT_NE(error.detail.find(part + " is encrypted"), std::string::npos) << error.detail;
    }
}

}   // namespace
}   // namespace veltrana

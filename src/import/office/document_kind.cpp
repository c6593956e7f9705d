/*
 * Tells what a file holds in three ways: by its extension, by its first bytes, and, for a zip
 * archive, by the description the package carries. The first two only compare names and prefixes.
 * The third opens the archive, tries its "mimetype" member, then [Content_Types].xml, and hands
 * the text to two parsers that can also be called alone. Nothing is kept between calls, and input
 * that is not recognised gives a value (Unknown, Other or Undescribed), not an error.
 */
#include "import/office/document_kind.h"

#include "import/office/xlsx_xml.h"
#include "import/office/zip_archive.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace veltrana {

DocumentKind documentKindFromExtension(const std::filesystem::path &path)
{
    // Only the part from the last dot counts, dot included: "Report.XLSX" gives ".xlsx". A name
    // that is nothing but ".doc" has no extension and comes out Unknown.
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), lowerLatin);
    if (extension == ".xlsx" || extension == ".xlsm")
        return DocumentKind::Workbook;
    if (extension == ".xls")
        return DocumentKind::OldWorkbook;
    if (extension == ".docx")
        return DocumentKind::WordDocument;
    if (extension == ".doc")
        return DocumentKind::OldWordDocument;
    if (extension == ".mdb" || extension == ".accdb")
        return DocumentKind::Database;
    if (extension == ".csv" || extension == ".txt")
        return DocumentKind::Text;
    if (extension == ".et" || extension == ".ett")
        return DocumentKind::WpsSpreadsheet;
    if (extension == ".wps" || extension == ".wpt")
        return DocumentKind::WpsDocument;
    if (extension == ".ods" || extension == ".fods")
        return DocumentKind::OpenDocumentSpreadsheet;
    return DocumentKind::Unknown;
}

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    // The size test must come first, as it keeps memcmp inside a short head. A prefix made from a
    // plain literal ends at its first zero byte, so a signature holding zeros needs its length
    // given or a comparison of its own, as the Access header has.
    return bytes.size() >= prefix.size()
            && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// The head as lower-case ASCII, without a byte order mark and leading white space.
std::string lowerHead(std::span<const std::uint8_t> head)
{
    std::size_t start = 0;
    if (startsWith(head, "\xEF\xBB\xBF"))
        start = 3;
    std::string text;
    // The limit counts characters kept, so skipped white space does not use it up. White space is
    // dropped only while the text is still empty; later spaces stay, and the markers searched for
    // may contain them.
    for (std::size_t i = start; i < head.size() && text.size() < 2048; ++i) {
        const unsigned char c = head[i];
        if (text.empty() && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
            continue;
        text += lowerLatin(static_cast<char>(c));
    }
    return text;
}

}   // namespace

ContentSignature contentSignature(std::span<const std::uint8_t> head)
{
    if (head.empty())
        return ContentSignature::Empty;
    // A zip normally starts with a member's local header (3, 4); an archive without members starts
    // at once with its end record (5, 6).
    if (startsWith(head, "PK\x03\x04") || startsWith(head, std::string_view("PK\x05\x06", 4)))
        return ContentSignature::Zip;
    if (startsWith(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return ContentSignature::CompoundFile;
    // Four fixed bytes and a 15-character name make the 19 bytes required. The leading zero byte
    // rules out a plain string prefix here.
    if (head.size() >= 19 && head[0] == 0 && head[1] == 1 && head[2] == 0 && head[3] == 0
            && (std::memcmp(head.data() + 4, "Standard Jet DB", 15) == 0
                    || std::memcmp(head.data() + 4, "Standard ACE DB", 15) == 0))
        return ContentSignature::AccessDatabase;
    const std::string text = lowerHead(head);
    if (text.starts_with("<?xml") || text.starts_with("<workbook")) {
        // The head was lowered, so these needles must be lower case too. The spreadsheet marks are
        // tried before "<html", and a mark beyond the 2048 characters kept is not seen.
        if (text.find("urn:schemas-microsoft-com:office:spreadsheet") != std::string::npos
                || text.find("<?mso-application progid=\"excel.sheet\"?>") != std::string::npos)
            return ContentSignature::SpreadsheetXml;
        // A web page may open with an XML declaration, which the tests on the first tag below
        // would miss.
        if (text.find("<html") != std::string::npos)
            return ContentSignature::Html;
        return ContentSignature::Other;
    }
    if (text.starts_with("<!doctype html") || text.starts_with("<html")
            || text.starts_with("<table") || text.starts_with("<meta") || text.starts_with("<head"))
        return ContentSignature::Html;
    return ContentSignature::Other;
}

std::string_view documentKindName(DocumentKind kind)
{
    // There is no default case, so a compiler that warns about unhandled enumerators will point
    // here when a kind is added.
    switch (kind) {
    case DocumentKind::Workbook: return "Excel workbook (.xlsx)";
    case DocumentKind::OldWorkbook: return "Excel 97-2003 workbook (.xls)";
    case DocumentKind::WordDocument: return "Word document (.docx)";
    case DocumentKind::OldWordDocument: return "Word 97-2003 document (.doc)";
    case DocumentKind::Database: return "Access database (.mdb, .accdb)";
    case DocumentKind::Text: return "text table (.csv, .txt)";
    case DocumentKind::WpsSpreadsheet: return "WPS spreadsheet (.et, .ett)";
    case DocumentKind::WpsDocument: return "WPS document (.wps, .wpt)";
    case DocumentKind::OpenDocumentSpreadsheet: return "OpenDocument spreadsheet (.ods, .fods)";
    case DocumentKind::Unknown: break;
    }
    return "unknown";
}

namespace {

std::string lowerTrimmed(std::string_view text)
{
    std::string lower(trimWhiteSpace(text));
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerLatin);
    return lower;
}

// The main part's content type, lower case, as an Office Open XML package names it.
PackageKind packageKindOfContentType(std::string_view type)
{
    // This type has no "+xml" ending, so it must be matched before the test below, which would
    // call it Undescribed.
    if (type == "application/vnd.ms-excel.sheet.binary.macroenabled.main")
        return PackageKind::BinaryWorkbook;
    // Only main parts end this way. A type ending in "spreadsheetml.sheet.main+xml" goes on to
    // give Workbook, while one ending in "spreadsheetml.worksheet+xml" stops here.
    if (!type.ends_with(".main+xml"))
        return PackageKind::Undescribed;
    // Macro-enabled workbooks carry a vendor type without "spreadsheetml" in it, hence the second
    // test; the Word branch below does the same.
    if (type.find("spreadsheetml") != std::string_view::npos
            || type.starts_with("application/vnd.ms-excel."))
        return PackageKind::Workbook;
    if (type.find("wordprocessingml") != std::string_view::npos
            || type.starts_with("application/vnd.ms-word."))
        return PackageKind::WordDocument;
    return PackageKind::Other;
}

// Largest description read to tell a package's kind; a longer one leaves it to the name.
constexpr std::uint64_t MimetypeBytes = 256;
constexpr std::uint64_t ContentTypesBytes = 8u << 20;

}   // namespace

PackageKind packageKindFromMimetype(std::string_view mimetype)
{
    const std::string type = lowerTrimmed(mimetype);
    if (type == "application/vnd.oasis.opendocument.spreadsheet"
            || type == "application/vnd.oasis.opendocument.spreadsheet-template")
        return PackageKind::OpenDocumentSpreadsheet;
    // This prefix also fits the two spreadsheet types, so it has to come after them.
    if (type.starts_with("application/vnd.oasis.opendocument."))
        return PackageKind::OtherOpenDocument;
    return PackageKind::Undescribed;
}

PackageKind packageKindFromContentTypes(std::string_view xml)
{
    XmlScanner scanner(xml, true);
    PackageKind found = PackageKind::Undescribed;
    while (true) {
        const XmlToken token = scanner.next();
        // A syntax error ends the scan just as the end does: what was found before it still
        // stands.
        if (token.kind == XmlTokenKind::End || token.kind == XmlTokenKind::Error)
            return found;
        // Override names a type for one part, Default for a file extension; the main part's type
        // may be given by either.
        if (token.kind != XmlTokenKind::StartTag
                || (token.name != "Override" && token.name != "Default"))
            continue;
        const PackageKind kind = packageKindOfContentType(
                lowerTrimmed(xmlAttributeText(token.attributes, "ContentType")));
        // The first main part decides; a main part of another kind only when none is known.
        if (kind == PackageKind::Workbook || kind == PackageKind::BinaryWorkbook
                || kind == PackageKind::WordDocument)
            return kind;
        // The scan goes on after this, so a presentation's main part gives Other only if no
        // workbook or Word main part follows.
        if (kind == PackageKind::Other)
            found = kind;
    }
}

PackageKind zipPackageKind(std::span<const std::uint8_t> archive)
{
    ZipArchive zip;
    if (zip.open(archive, nullptr) != ZipStatus::Ok)
        return PackageKind::Undescribed;
    std::string text;
    if (const ZipEntry *mimetype = zip.find("mimetype")) {
        // A member that is too long, unreadable or of a foreign type does not settle the matter;
        // control falls through to the content types.
        if (zip.read(*mimetype, MimetypeBytes, text, nullptr) == ZipStatus::Ok) {
            const PackageKind kind = packageKindFromMimetype(text);
            if (kind != PackageKind::Undescribed)
                return kind;
        }
    }
    if (const ZipEntry *contentTypes = zip.find("[Content_Types].xml")) {
        if (zip.read(*contentTypes, ContentTypesBytes, text, nullptr) == ZipStatus::Ok)
            return packageKindFromContentTypes(text);
    }
    return PackageKind::Undescribed;
}

}   // namespace veltrana

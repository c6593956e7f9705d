#pragma once

#include "import/office/import_result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace veltrana {

// The kind a file's extension names, ignoring case: .xlsx/.xlsm Workbook, .xls OldWorkbook,
// .docx WordDocument, .doc OldWordDocument, .mdb/.accdb Database, .csv/.txt Text, .et/.ett
// WpsSpreadsheet, .wps/.wpt WpsDocument, .ods/.fods OpenDocumentSpreadsheet.
DocumentKind documentKindFromExtension(const std::filesystem::path &path);

// What the first bytes of a file are.
enum class ContentSignature {
    Empty,
    Zip,              // an Office Open XML package (or any zip)
    CompoundFile,     // OLE2: .xls, .doc, or an encrypted Office Open XML package
    AccessDatabase,   // a Jet or ACE database header
    Html,             // a web page, as spreadsheets save "Excel" files for the web
    SpreadsheetXml,   // an XML Spreadsheet 2003 document
    Other,
};
ContentSignature contentSignature(std::span<const std::uint8_t> head);

// Words for messages and the command line.
std::string_view documentKindName(DocumentKind kind);

// What a zip package says it holds: the "mimetype" member of an OpenDocument package, or the
// content type of the main part in the [Content_Types].xml of an Office Open XML package.
enum class PackageKind {
    Workbook,                  // .xlsx, .xlsm, .xltx, .xltm (and WPS's .et, .ett in zip form)
    BinaryWorkbook,            // .xlsb
    WordDocument,              // .docx, .docm, .dotx, .dotm (and WPS's .wps, .wpt in zip form)
    OpenDocumentSpreadsheet,   // .ods, .ots
    OtherOpenDocument,         // an OpenDocument text, presentation, drawing ...
    Other,                     // a package whose main part is none of these (.pptx ...)
    Undescribed,               // no description, or one that cannot be read: go by the name
};
// From the text of a "mimetype" member and of a [Content_Types].xml part.
PackageKind packageKindFromMimetype(std::string_view mimetype);
PackageKind packageKindFromContentTypes(std::string_view contentTypesXml);
// From the archive's own members (at most a few kilobytes of them inflated); Undescribed for
// bytes that are no zip archive.
PackageKind zipPackageKind(std::span<const std::uint8_t> archive);

}   // namespace veltrana

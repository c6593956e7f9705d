#pragma once

#include "import/office/import_result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace veltrana {

// The kind a file's extension names, ignoring case: .xlsx/.xlsm Workbook, .xls OldWorkbook,
// .docx WordDocument, .doc OldWordDocument, .mdb/.accdb Database, .csv/.txt Text.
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

}   // namespace veltrana

#pragma once

#include "import/office/document_kind.h"
#include "import/office/import_result.h"

#include <filesystem>

namespace veltrana {

// Reads any document the import knows: the kind comes from the extension (ignoring case) and,
// where the content says otherwise, from the content: a .xls that is really a zip package is read
// as a workbook, an encrypted package gives PasswordProtected, a web page or XML spreadsheet saved
// as .xls is read as its table. A zip package is read as what its [Content_Types].xml (or the
// mimetype of an OpenDocument package) says it holds. WPS Office's files (.et, .ett, .wps, .wpt)
// are read by their content alone: a compound file with a Workbook or Book stream as a .xls, with
// a WordDocument stream as a .doc, a zip package as a .xlsx or .docx; any other content gives
// UnknownKind. A missing file gives Missing, an unknown extension UnknownKind. The book says which
// kind the file was read as.
ImportResult readDocument(const std::filesystem::path &path, const ReadLimits &limits = {});

}   // namespace veltrana

#include "import/office/read_document.h"

#include "import/office/doc_reader.h"
#include "import/office/docx_reader.h"
#include "import/office/mdb_reader.h"
#include "import/office/ods_reader.h"
#include "import/office/ole2_storage.h"
#include "import/office/reader_support.h"
#include "import/office/text_file_reader.h"
#include "import/office/xls_markup_reader.h"
#include "import/office/xls_reader.h"
#include "import/office/xlsx_reader.h"
#include "import/office/zip_archive.h"
#include "workspace/parallel_rows.h"
#include "workspace/utf8.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrana {

namespace {

constexpr std::size_t HeadSize = 4096;

// The first bytes of a file, which tell its kind. Only a regular file is read: a FIFO or a device
// named like a document would block or never end. Opened without waiting, so a FIFO without a
// writer is refused instead of holding the import forever. A reason when it cannot be read.
struct HeadProblem
{
    ImportErrorKind kind = ImportErrorKind::Missing;
    std::string detail;
};

std::optional<HeadProblem> readHead(
        const std::filesystem::path &path, std::vector<std::uint8_t> &head)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM)
            return HeadProblem { ImportErrorKind::NoPermission, {} };
        return HeadProblem { ImportErrorKind::Missing, std::strerror(errno) };
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return HeadProblem { ImportErrorKind::Missing, "not a regular file" };
    }
    head.resize(HeadSize);
    std::size_t filled = 0;
    while (filled < head.size()) {
        const ssize_t got = ::read(fd, head.data() + filled, head.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int failure = errno;
            ::close(fd);
            return HeadProblem { ImportErrorKind::Missing, std::strerror(failure) };
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    head.resize(filled);
    return std::nullopt;
}

// The result of a reader, with the kind it read the file as.
ImportResult readAs(DocumentKind kind, ImportResult result)
{
    if (ImportedBook *book = std::get_if<ImportedBook>(&result))
        book->kind = kind;
    return result;
}

bool isWpsKind(DocumentKind kind)
{
    return kind == DocumentKind::WpsSpreadsheet || kind == DocumentKind::WpsDocument;
}

// The names under which a workbook is read whatever its container (compound file, zip, web page).
bool namesWorkbook(DocumentKind kind)
{
    return kind == DocumentKind::Workbook || kind == DocumentKind::OldWorkbook
            || kind == DocumentKind::WpsSpreadsheet
            || kind == DocumentKind::OpenDocumentSpreadsheet;
}

ImportResult readCompoundFile(
        const std::filesystem::path &path, DocumentKind kind, const ReadLimits &limits)
{
    return readFileWith(path, limits, [&](std::span<const std::uint8_t> bytes) -> ImportResult {
        std::string detail;
        const auto storage = Ole2Storage::open(bytes, detail);
        if (!storage)
            return makeError(ImportErrorKind::Damaged, path, detail);
        if (storage->hasStream("EncryptedPackage") || storage->hasStream("EncryptionInfo"))
            return makeError(ImportErrorKind::PasswordProtected, path, "the file is encrypted");
        const bool workbook = storage->hasStream("Workbook") || storage->hasStream("Book");
        const bool document = storage->hasStream("WordDocument");
        const bool prefersDocument
                = kind == DocumentKind::OldWordDocument || kind == DocumentKind::WpsDocument;
        if (workbook && (!document || !prefersDocument))
            return readAs(DocumentKind::OldWorkbook, readXlsData(bytes, path, limits));
        if (document)
            return readAs(DocumentKind::OldWordDocument, readDocData(bytes, path, limits));
        if (isWpsKind(kind))
            return makeError(ImportErrorKind::UnknownKind, path,
                    "a WPS file whose compound document holds neither a workbook (Workbook, Book) "
                    "nor a Word document (WordDocument)");
        return makeError(ImportErrorKind::UnknownKind, path,
                "a compound document that holds neither a workbook nor a Word document");
    });
}

// A zip package is read as what it says it holds (its mimetype or [Content_Types].xml); one that
// says nothing we know is read as its name says, and a WPS name, which says nothing of the
// content, is refused then.
ImportResult readZipPackage(
        const std::filesystem::path &path, DocumentKind kind, const ReadLimits &limits)
{
    if (kind == DocumentKind::Database || kind == DocumentKind::Text)
        return makeError(ImportErrorKind::UnknownKind, path,
                "a zip archive, not a " + std::string(documentKindName(kind)));
    PackageKind package = PackageKind::Undescribed;
    {
        MappedFile file;
        if (file.open(path))
            package = zipPackageKind(file.bytes());
    }
    switch (package) {
    case PackageKind::Workbook: return readAs(DocumentKind::Workbook, readXlsx(path, limits));
    case PackageKind::WordDocument:
        return readAs(DocumentKind::WordDocument, readDocx(path, limits));
    case PackageKind::OpenDocumentSpreadsheet:
        return readAs(DocumentKind::OpenDocumentSpreadsheet, readOds(path, limits));
    case PackageKind::BinaryWorkbook:
        return makeError(ImportErrorKind::UnknownKind, path,
                "an Excel binary workbook (.xlsb), which is not read: save it as .xlsx");
    case PackageKind::OtherOpenDocument:
        return makeError(ImportErrorKind::UnknownKind, path,
                "an OpenDocument file that is not a spreadsheet");
    case PackageKind::Other:
    case PackageKind::Undescribed: break;
    }
    switch (kind) {
    case DocumentKind::WordDocument:
    case DocumentKind::OldWordDocument:
        return readAs(DocumentKind::WordDocument, readDocx(path, limits));
    case DocumentKind::Workbook:
    case DocumentKind::OldWorkbook: return readAs(DocumentKind::Workbook, readXlsx(path, limits));
    case DocumentKind::OpenDocumentSpreadsheet:
        return readAs(DocumentKind::OpenDocumentSpreadsheet, readOds(path, limits));
    default: break;
    }
    return makeError(ImportErrorKind::UnknownKind, path,
            "a WPS file whose zip package holds neither a workbook nor a Word document");
}

// Damaged files can carry bytes that are not UTF-8 in their texts. Every cell and name leaves
// the readers as valid UTF-8, such bytes replaced by U+FFFD, so that nothing after the import
// (matching, sorting, the exported workbook) has to deal with them.
void makeTextsValid(ImportedBook &book)
{
    for (ImportedSheet &sheet : book.sheets) {
        if (!isValidUtf8(sheet.name))
            sheet.name = validUtf8(sheet.name);
        if (sheet.textsValid)
            continue;   // its reader looked at every cell as it read it
        // Every cell is looked at, the rows in parts on every core; the few cells to mend are
        // mended afterwards, here.
        Table &table = sheet.table;
        const int parts = partsFor(0, table.rowCount());
        std::vector<std::vector<std::pair<int, int>>> broken(static_cast<std::size_t>(parts));
        inParts(0, table.rowCount(), parts, [&table, &broken](int part, int from, int to) {
            for (int row = from; row < to; ++row) {
                const std::span<const Text> texts = table.rowTexts(row);
                for (std::size_t column = 0; column < texts.size(); ++column)
                    if (!isValidUtf8(texts[column].view()))
                        broken[static_cast<std::size_t>(part)].emplace_back(
                                row, static_cast<int>(column));
            }
        });
        for (const auto &cells : broken)
            for (const auto &[row, column] : cells)
                table.setCell(row, column, Text(validUtf8(table.cellText(row, column))));
    }
    for (std::string &name : book.skippedSheets)
        if (!isValidUtf8(name))
            name = validUtf8(name);
}

ImportResult readDocumentOfKind(const std::filesystem::path &path, const ReadLimits &limits)
{
    if (limits.stopRequested())
        return stoppedError(path);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        // A file in a folder we may not look into exists for all we know: say why it is not read.
        if (error == std::errc::permission_denied)
            return makeError(ImportErrorKind::NoPermission, path, {});
        return makeError(ImportErrorKind::Missing, path, "no such file");
    }
    if (std::filesystem::is_directory(path, error))
        return makeError(ImportErrorKind::Missing, path, "a folder, not a file");

    const DocumentKind kind = documentKindFromExtension(path);
    if (kind == DocumentKind::Unknown)
        return makeError(ImportErrorKind::UnknownKind, path,
                "only .xls, .xlsx, .xlsm, .et, .ett, .ods, .fods, .doc, .docx, .wps, .wpt, .mdb, "
                ".accdb, .csv and .txt files are read");

    std::vector<std::uint8_t> head;
    if (const std::optional<HeadProblem> problem = readHead(path, head))
        return makeError(problem->kind, path, problem->detail);

    switch (contentSignature(head)) {
    case ContentSignature::Empty:
        if (kind == DocumentKind::Text)
            return readAs(kind, readTextTable(path, limits));
        return makeError(ImportErrorKind::Damaged, path, "the file is empty");
    case ContentSignature::Zip: return readZipPackage(path, kind, limits);
    case ContentSignature::CompoundFile:
        if (kind == DocumentKind::Database || kind == DocumentKind::Text)
            return makeError(ImportErrorKind::UnknownKind, path,
                    "an Office 97-2003 file, not a " + std::string(documentKindName(kind)));
        return readCompoundFile(path, kind, limits);
    case ContentSignature::AccessDatabase:
        return readAs(DocumentKind::Database, readMdb(path, limits));
    case ContentSignature::Html:
    case ContentSignature::SpreadsheetXml:
        if (namesWorkbook(kind))
            return readAs(kind, readMarkupTable(path, limits));
        if (kind == DocumentKind::Text)
            return readAs(kind, readTextTable(path, limits));
        return makeError(ImportErrorKind::UnknownKind, path,
                "a web page, not a " + std::string(documentKindName(kind)));
    case ContentSignature::Other: break;
    }
    switch (kind) {
    case DocumentKind::Workbook: return readAs(kind, readXlsx(path, limits));
    case DocumentKind::OldWorkbook: return readAs(kind, readXls(path, limits));
    case DocumentKind::WordDocument: return readAs(kind, readDocx(path, limits));
    case DocumentKind::OldWordDocument: return readAs(kind, readDoc(path, limits));
    case DocumentKind::Database: return readAs(kind, readMdb(path, limits));
    case DocumentKind::Text: return readAs(kind, readTextTable(path, limits));
    case DocumentKind::OpenDocumentSpreadsheet: return readAs(kind, readOds(path, limits));
    case DocumentKind::WpsSpreadsheet:
    case DocumentKind::WpsDocument:
        return makeError(ImportErrorKind::UnknownKind, path,
                "a WPS file that is neither a compound document nor a zip package");
    case DocumentKind::Unknown: break;
    }
    return makeError(ImportErrorKind::UnknownKind, path, "unknown file kind");
}

}   // namespace

ImportResult readDocument(const std::filesystem::path &path, const ReadLimits &limits)
{
    ImportResult result = readDocumentOfKind(path, limits);
    if (ImportedBook *book = std::get_if<ImportedBook>(&result))
        makeTextsValid(*book);
    return result;
}

}   // namespace veltrana

#include "import/office/xlsx_reader.h"

#include "import/office/reader_support.h"
#include "import/office/xlsx_cells.h"
#include "import/office/xlsx_parts.h"
#include "import/office/xlsx_sheet.h"
#include "import/office/zip_archive.h"

#include <future>
#include <new>
#include <optional>
#include <system_error>

namespace veltrana {

namespace {

constexpr std::string_view WorksheetType = "/worksheet";
constexpr std::string_view OfficeDocumentType = "/officeDocument";
constexpr std::string_view SharedStringsType = "/sharedStrings";
constexpr std::string_view StylesType = "/styles";
// The shared strings are read through a window of this many bytes.
constexpr std::size_t SharedStringsWindow = 4u << 20;

struct SharedStrings
{
    SharedStringTable strings;
    std::optional<ImportError> error;
};

class WorkbookReader
{
public:
    WorkbookReader(
            std::span<const std::uint8_t> bytes, const std::string &path, const ReadLimits &limits)
        : m_bytes(bytes),
          m_path(path),
          m_limits(limits)
    {
    }

    ImportResult read();

private:
    // Inflates a small part whole. nullopt with m_error set on failure; an absent part is "".
    std::optional<std::string> readPart(const std::string &name, bool required);
    ImportError error(ImportErrorKind kind, std::string detail) const
    {
        if (kind == ImportErrorKind::Stopped)
            detail.clear();
        return makeError(kind, m_path, std::move(detail));
    }
    ImportError stopped() const { return error(ImportErrorKind::Stopped, {}); }

    std::span<const std::uint8_t> m_bytes;
    const std::string &m_path;
    const ReadLimits &m_limits;
    ZipArchive m_zip;
    std::optional<ImportError> m_error;
};

std::optional<std::string> WorkbookReader::readPart(const std::string &name, bool required)
{
    const ZipEntry *entry = m_zip.find(name);
    if (!entry) {
        if (required) {
            m_error = error(ImportErrorKind::Damaged, name + " is missing");
            return std::nullopt;
        }
        return std::string();
    }
    std::string text;
    std::string detail;
    const ZipStatus status
            = m_zip.read(*entry, m_limits.maxInflatedBytes, text, &detail, m_limits.stop);
    if (status != ZipStatus::Ok) {
        m_error = error(toImportErrorKind(status), detail);
        return std::nullopt;
    }
    return text;
}

ImportResult WorkbookReader::read()
{
    if (m_limits.stopRequested())
        return stopped();
    if (m_bytes.empty())
        return error(ImportErrorKind::Damaged, "the file is empty");
    if (looksLikeEncryptedPackage(m_bytes))
        return error(ImportErrorKind::PasswordProtected, "the workbook is encrypted");
    if (!looksLikeZip(m_bytes))
        return error(ImportErrorKind::Damaged, "not a zip package");
    std::string detail;
    if (const ZipStatus status = m_zip.open(m_bytes, &detail); status != ZipStatus::Ok)
        return error(toImportErrorKind(status), detail);

    // The package relationships name the workbook part.
    std::string workbookPart = "xl/workbook.xml";
    {
        const std::optional<std::string> rels = readPart("_rels/.rels", false);
        if (!rels)
            return *m_error;
        std::vector<PackageRelationship> relationships;
        if (!rels->empty() && parseRelationships(*rels, relationships, &detail)) {
            for (const PackageRelationship &relationship : relationships) {
                if (relationship.type.ends_with(OfficeDocumentType) && !relationship.external) {
                    workbookPart = resolvePartName("", relationship.target);
                    break;
                }
            }
        }
    }
    const std::optional<std::string> workbookXml = readPart(workbookPart, true);
    if (!workbookXml)
        return *m_error;
    WorkbookInfo workbook;
    if (!parseWorkbook(*workbookXml, workbook, &detail))
        return error(ImportErrorKind::Damaged, workbookPart + ": " + detail);

    const std::optional<std::string> workbookRelsXml
            = readPart(relationshipsPartName(workbookPart), false);
    if (!workbookRelsXml)
        return *m_error;
    std::vector<PackageRelationship> relationships;
    if (!workbookRelsXml->empty() && !parseRelationships(*workbookRelsXml, relationships, &detail))
        return error(ImportErrorKind::Damaged, relationshipsPartName(workbookPart) + ": " + detail);
    auto findRelationship = [&](std::string_view id) -> const PackageRelationship * {
        for (const PackageRelationship &relationship : relationships) {
            if (relationship.id == id)
                return &relationship;
        }
        return nullptr;
    };
    auto partOfType = [&](std::string_view type, const char *fallback) {
        for (const PackageRelationship &relationship : relationships) {
            if (relationship.type.ends_with(type) && !relationship.external)
                return resolvePartName(workbookPart, relationship.target);
        }
        return std::string(fallback);
    };

    // Shared strings are read on a thread of their own while styles and sheets get going.
    const std::string sharedStringsPart = partOfType(SharedStringsType, "xl/sharedStrings.xml");
    std::future<SharedStrings> sharedStringsFuture = std::async(std::launch::async, [&]() {
        SharedStrings result;
        try {
            const ZipEntry *entry = m_zip.find(sharedStringsPart);
            if (!entry)
                return result;
            // The text goes through one window, read as it is inflated: it is never held whole.
            SharedStringsReader reader(result.strings, entry->uncompressedSize, m_limits.stop);
            bool parsed = true;
            std::string partDetail;
            const ZipStatus status = m_zip.readThroughWindow(
                    *entry, m_limits.maxInflatedBytes, SharedStringsWindow,
                    [&](std::string_view text, bool complete) {
                        const std::optional<std::size_t> taken = reader.feed(text, complete);
                        parsed = parsed && taken.has_value();
                        return taken;
                    },
                    &partDetail, m_limits.stop);
            if (status != ZipStatus::Ok) {
                result.error = error(toImportErrorKind(status), partDetail);
                return result;
            }
            if (!parsed) {
                result.error = m_limits.stopRequested()
                        ? stopped()
                        : error(ImportErrorKind::Damaged,
                                sharedStringsPart + ": " + reader.error());
            }
        } catch (const std::bad_alloc &) {
            result.error = error(ImportErrorKind::TooLarge, "out of memory reading shared strings");
        } catch (const std::exception &exception) {
            result.error = error(ImportErrorKind::Damaged, exception.what());
        }
        return result;
    });
    std::optional<SharedStrings> sharedStrings;
    auto takeSharedStrings = [&]() -> const std::optional<ImportError> & {
        if (!sharedStrings)
            sharedStrings = sharedStringsFuture.get();
        return sharedStrings->error;
    };

    CellStyles styles;
    {
        const std::optional<std::string> stylesXml
                = readPart(partOfType(StylesType, "xl/styles.xml"), false);
        if (!stylesXml) {
            takeSharedStrings();
            return *m_error;
        }
        if (!stylesXml->empty() && !styles.parse(*stylesXml, &detail)) {
            takeSharedStrings();
            return error(ImportErrorKind::Damaged, "styles: " + detail);
        }
    }

    ImportedBook book;
    for (const WorkbookSheet &sheet : workbook.sheets) {
        if (m_limits.stopRequested()) {
            takeSharedStrings();
            return stopped();
        }
        const PackageRelationship *relationship = findRelationship(sheet.relationId);
        if (!relationship || !relationship->type.ends_with(WorksheetType))
            continue;   // chart sheets, dialog sheets, macro sheets
        if (static_cast<int>(book.sheets.size()) >= m_limits.maxSheets) {
            book.skippedSheets.push_back(sheet.name);
            continue;
        }
        const std::string part = resolvePartName(workbookPart, relationship->target);
        const ZipEntry *entry = m_zip.find(part);
        if (!entry) {
            takeSharedStrings();
            return error(ImportErrorKind::Damaged, "worksheet " + sheet.name + " is missing");
        }
        InflatedBuffer buffer;
        if (const ZipStatus status
                = m_zip.prepare(*entry, m_limits.maxInflatedBytes, buffer, &detail);
                status != ZipStatus::Ok) {
            takeSharedStrings();
            return error(toImportErrorKind(status), detail);
        }
        // The sheet inflates on another thread while this one reads what has arrived; where no
        // thread can be started, it inflates here first.
        std::future<void> inflating;
        try {
            inflating = std::async(
                    std::launch::async, [&]() { m_zip.inflate(*entry, buffer, m_limits.stop); });
        } catch (const std::system_error &) {
            m_zip.inflate(*entry, buffer, m_limits.stop);
            inflating = std::async(std::launch::deferred, [] {});
        }
        SheetContext context;
        context.styles = &styles;
        context.date1904 = workbook.date1904;
        context.stop = m_limits.stop;
        CellCollector cells(m_limits);
        // A stored cell takes some thirty bytes of XML at the least.
        cells.reserve(static_cast<std::size_t>(entry->uncompressedSize / 24));
        SheetProblem problem;
        bool ok = false;
        try {
            ok = readWorksheet(buffer, context, cells, problem);
        } catch (...) {
            buffer.cancel();
            inflating.get();
            throw;
        }
        inflating.get();
        if (!ok) {
            takeSharedStrings();
            return error(problem.kind, sheet.name + ": " + problem.detail);
        }
        if (const std::optional<ImportError> &stringsProblem = takeSharedStrings())
            return *stringsProblem;
        if (m_limits.stopRequested())
            return stopped();
        if (!resolveSharedStrings(cells, sharedStrings->strings, styles, problem))
            return error(problem.kind, sheet.name + ": " + problem.detail);
        if (m_limits.stopRequested())
            return stopped();
        ImportedSheet imported;
        imported.name = sheet.name;
        if (!cells.build(imported.table, &detail)) {
            if (m_limits.stopRequested())
                return stopped();
            return error(ImportErrorKind::TooLarge, "工作表“" + sheet.name + "”的" + detail);
        }
        imported.textsValid = cells.textsValid();
        book.sheets.push_back(std::move(imported));
    }
    if (const std::optional<ImportError> &problem = takeSharedStrings(); problem)
        return *problem;
    return book;
}

}   // namespace

ImportResult readXlsxBytes(std::span<const std::uint8_t> bytes, const std::string &pathForErrors,
        const ReadLimits &limits)
{
    return guardedRead(pathForErrors, [&] {
        WorkbookReader reader(bytes, pathForErrors, limits);
        return reader.read();
    });
}

ImportResult readXlsx(const std::filesystem::path &path, const ReadLimits &limits)
{
    return readMappedFile(path, limits, readXlsxBytes);
}

}   // namespace veltrana

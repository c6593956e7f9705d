#include "import/office/text_file_reader.h"

#include "import/office/stop_check.h"
#include "import/office/text_decoding.h"
#include "import/office/xlsx_cells.h"
#include "import/office/xlsx_xml.h"
#include "import/office/zip_archive.h"
#include "workspace/text_rules.h"

#include <new>

namespace veltrana {

namespace {

ImportError makeError(ImportErrorKind kind, const std::string &path, std::string detail)
{
    return ImportError { kind, path, std::move(detail) };
}

char chooseSeparator(std::string_view text)
{
    const std::size_t lineEnd = text.find_first_of("\r\n");
    const std::string_view firstLine = text.substr(0, lineEnd);
    return firstLine.find('\t') != std::string_view::npos ? '\t' : ',';
}

} // namespace

ImportResult readTextTableFromText(std::string_view text, const std::string &name,
        const std::string &pathForErrors, const ReadLimits &limits)
{
    try {
        const char separator = chooseSeparator(text);
        CellCollector cells(limits);
        office::StopCheck stop(limits);
        bool stopped = false;
        std::uint32_t row = 0;
        std::uint32_t column = 0;
        std::string field;
        std::size_t at = 0;
        const std::size_t size = text.size();
        auto endField = [&]() {
            if (stop.requested()) {
                stopped = true;
                return false;
            }
            if (column >= static_cast<std::uint32_t>(ReadLimits::SheetColumns))
                return false;
            const bool added = cells.add(row, column, Text(trimWhiteSpace(field)));
            field.clear();
            ++column;
            return added;
        };
        auto fieldError = [&]() {
            return stopped ? makeError(ImportErrorKind::Stopped, pathForErrors, {})
                           : makeError(ImportErrorKind::TooLarge, pathForErrors, "too many cells");
        };
        while (at < size) {
            // Start of a field: a double quote after optional spaces opens a quoted field.
            std::size_t probe = at;
            while (probe < size && text[probe] == ' ')
                ++probe;
            if (probe < size && text[probe] == '"') {
                at = probe + 1;
                while (at < size) {
                    const std::size_t quote = text.find('"', at);
                    if (quote == std::string_view::npos) {
                        field.append(text.substr(at));
                        at = size;
                        break;
                    }
                    field.append(text.substr(at, quote - at));
                    at = quote + 1;
                    if (at < size && text[at] == '"') {
                        field.push_back('"');
                        ++at;
                        continue;
                    }
                    break;
                }
                // Whatever follows the closing quote up to the separator belongs to the field.
                while (at < size && text[at] != separator && text[at] != '\n' && text[at] != '\r')
                    field.push_back(text[at++]);
            } else {
                while (at < size && text[at] != separator && text[at] != '\n' && text[at] != '\r')
                    field.push_back(text[at++]);
            }
            if (!endField())
                return fieldError();
            if (at >= size)
                break;
            if (text[at] == separator) {
                ++at;
                if (at >= size && !endField())
                    return fieldError();
                continue;
            }
            // Line end: CR LF, LF or CR.
            if (text[at] == '\r' && at + 1 < size && text[at + 1] == '\n')
                ++at;
            ++at;
            ++row;
            column = 0;
            if (row >= static_cast<std::uint32_t>(ReadLimits::SheetRows) && at < size)
                return makeError(ImportErrorKind::TooLarge, pathForErrors, "more than "
                                + std::to_string(ReadLimits::SheetRows) + " lines");
        }
        if (limits.stopRequested())
            return makeError(ImportErrorKind::Stopped, pathForErrors, {});
        ImportedBook book;
        ImportedSheet sheet;
        sheet.name = name;
        std::string detail;
        if (!cells.build(sheet.table, &detail)) {
            if (limits.stopRequested())
                return makeError(ImportErrorKind::Stopped, pathForErrors, {});
            return makeError(ImportErrorKind::TooLarge, pathForErrors, detail);
        }
        book.sheets.push_back(std::move(sheet));
        return book;
    } catch (const std::bad_alloc &) {
        return makeError(ImportErrorKind::TooLarge, pathForErrors, "out of memory");
    } catch (const std::exception &exception) {
        return makeError(ImportErrorKind::Damaged, pathForErrors, exception.what());
    }
}

ImportResult readTextTable(const std::filesystem::path &path, const ReadLimits &limits)
{
    const std::string pathText = path.string();
    if (limits.stopRequested())
        return makeError(ImportErrorKind::Stopped, pathText, {});
    try {
        MappedFile file;
        if (!file.open(path))
            return makeError(ImportErrorKind::Missing, pathText, file.errorText());
        const std::span<const std::uint8_t> bytes = file.bytes();
        if (bytes.size() > limits.maxInflatedBytes)
            return makeError(ImportErrorKind::TooLarge, pathText, "file of " + std::to_string(bytes.size()) + " bytes");
        const std::string_view raw(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        const std::optional<std::string> text = decodeTextFile(raw, limits.stop);
        if (!text)
            return makeError(ImportErrorKind::Stopped, pathText, {});
        return readTextTableFromText(*text, path.stem().string(), pathText, limits);
    } catch (const std::bad_alloc &) {
        return makeError(ImportErrorKind::TooLarge, pathText, "out of memory");
    } catch (const std::exception &exception) {
        return makeError(ImportErrorKind::Damaged, pathText, exception.what());
    }
}

} // namespace veltrana

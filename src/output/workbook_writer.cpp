#include "output/workbook_writer.h"

#include "output/staged_file.h"
#include "output/workbook_check.h"
#include "output/xlsx_text.h"
#include "workspace/text_rules.h"
#include "workspace/while_breathing.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <memory>
#include <system_error>

namespace veltrana {

namespace {

constexpr int SheetRows = 1'048'576;
constexpr std::size_t MaxSheetNameCharacters = 31;
constexpr std::string_view SheetNameForbidden = "[]:*?/\\";
constexpr double MaxColumnWidth = 255;

struct WorkbookCloser
{
    void operator()(lxw_workbook *workbook) const
    {
        if (workbook)
            workbook_close(workbook);
    }
};

// What went wrong in libxlsxwriter, with the system's reason when it left one.
std::string libraryErrorText(lxw_error error, int errorNumber)
{
    std::string text;
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: text = "内存不足"; break;
    case LXW_ERROR_CREATING_XLSX_FILE: text = "无法创建文件"; break;
    case LXW_ERROR_CREATING_TMPFILE: text = "无法创建临时文件"; break;
    case LXW_ERROR_READING_TMPFILE: text = "无法读取临时文件"; break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE: text = "写入文件出错"; break;
    default: text = std::string("写表格文件出错（") + lxw_strerror(error) + "）"; break;
    }
    if (errorNumber != 0)
        text += "：" + fileErrorText(errorNumber);
    return text;
}

std::string lowerAscii(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Cuts a UTF-8 text to at most a number of characters.
std::string firstCharacters(std::string_view text, std::size_t characters)
{
    std::size_t pos = 0;
    for (std::size_t count = 0; pos < text.size() && count < characters; ++count) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos;
    }
    return std::string(text.substr(0, pos));
}

// Column widths from the texts, in character units as the spreadsheet counts them.
// Every cell is measured, so progress (still at rowsWritten) is told every few thousand of them;
// nothing (a stop) when it answers false.
std::optional<std::vector<double>> fittedWidths(const Table &table, int firstColumn, int lastColumn,
        long long rowsWritten, const std::function<bool(long long)> &progress)
{
    std::vector<double> widths;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        std::size_t longest = 0;
        for (int row = 0; row < table.rowCount(); ++row) {
            longest = std::max(longest, legacyByteLength(table.cellText(row, column)));
            if ((row & 0xFFF) == 0 && progress && !progress(rowsWritten))
                return std::nullopt;
        }
        widths.push_back(std::min(MaxColumnWidth, static_cast<double>(longest) * 1.1 + 2));
    }
    return widths;
}

lxw_color_t colourOf(Rgb colour)
{
    return (static_cast<lxw_color_t>(colour.red) << 16)
            | (static_cast<lxw_color_t>(colour.green) << 8) | colour.blue;
}

// The text formats of a workbook by the colours they carry, each made once.
class ColouredFormats
{
public:
    explicit ColouredFormats(lxw_workbook *workbook) : m_workbook(workbook) { }
    lxw_format *format(Rgb text, std::optional<Rgb> back)
    {
        const std::int64_t key = (static_cast<std::int64_t>(colourOf(text)) << 25)
                | (back ? static_cast<std::int64_t>(colourOf(*back)) | (1 << 24) : 0);
        lxw_format *&format = m_formats[key];
        if (!format) {
            format = workbook_add_format(m_workbook);
            format_set_num_format(format, "@");
            format_set_font_color(format, colourOf(text));
            if (back) {
                format_set_pattern(format, LXW_PATTERN_SOLID);
                format_set_bg_color(format, colourOf(*back));
            }
        }
        return format;
    }

private:
    lxw_workbook *m_workbook;
    std::map<std::int64_t, lxw_format *> m_formats;
};

}   // namespace

std::string worksheetName(std::string_view caption, const std::vector<std::string> &taken)
{
    std::string name = toNameText(caption, SheetNameForbidden);
    while (!name.empty() && name.front() == '\'')
        name.erase(name.begin());
    while (!name.empty() && name.back() == '\'')
        name.pop_back();
    if (name.empty())
        name = "Sheet";
    name = firstCharacters(name, MaxSheetNameCharacters);
    const auto used = [&](const std::string &candidate) {
        return std::any_of(taken.begin(), taken.end(), [&](const std::string &other) {
            return lowerAscii(other) == lowerAscii(candidate);
        });
    };
    std::string candidate = name;
    for (int number = 2; used(candidate); ++number) {
        const std::string suffix = "(" + std::to_string(number) + ")";
        candidate = firstCharacters(name, MaxSheetNameCharacters - suffix.size()) + suffix;
    }
    return candidate;
}

std::optional<WorkbookWriteError> writeWorkbook(const std::filesystem::path &target,
        const std::vector<SheetBlock> &sheets, const std::function<bool(long long)> &progress,
        WorkbookWriteReport *report)
{
    std::error_code folderError;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    if (!std::filesystem::is_directory(folder, folderError))
        return WorkbookWriteError { "文件夹不存在：" + folder.string() };
    std::string problem;
    const std::unique_ptr<StagedFile> staged = StagedFile::create(target, problem);
    if (!staged)
        return WorkbookWriteError { "无法在目标文件夹中写入：" + problem };
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    // The library's temporary files go into the private folder too: on the target's disk, and
    // gone with the folder.
    std::string temporaryFolder = staged->folderPath();
    options.tmpdir = temporaryFolder.data();
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
            workbook_new_opt(staged->filePath().c_str(), &options));
    if (!workbook)
        return WorkbookWriteError { "无法创建文件" };

    std::vector<std::string> names;
    std::vector<long long> cellsPerSheet;
    std::string text;
    long long rowsWritten = 0;
    long long cutCells = 0;
    bool stopped = false;
    ColouredFormats coloured(workbook.get());
    for (const SheetBlock &block : sheets) {
        const int columns = block.table ? std::max(0, block.lastColumn - block.firstColumn + 1) : 0;
        const int rows = block.table && columns > 0 ? block.table->rowCount() : 0;
        lxw_format *format = workbook_add_format(workbook.get());
        format_set_num_format(format, "@");
        format_set_font_color(format,
                (static_cast<lxw_color_t>(block.fontColour.red) << 16)
                        | (static_cast<lxw_color_t>(block.fontColour.green) << 8)
                        | block.fontColour.blue);
        std::vector<double> widths;
        if (rows > 0) {
            auto fitted = fittedWidths(
                    *block.table, block.firstColumn, block.lastColumn, rowsWritten, progress);
            if (!fitted)
                return WorkbookWriteError { "导出已中止", true };
            widths = std::move(*fitted);
        }
        int row = 0;
        int part = 0;
        do {
            const std::string name = worksheetName(
                    part == 0 ? block.name : block.name + "(" + std::to_string(part + 1) + ")",
                    names);
            names.push_back(name);
            errno = 0;
            lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), name.c_str());
            if (!sheet)
                return WorkbookWriteError { "无法添加工作表 " + name
                    + (errno != 0 ? "：" + fileErrorText(errno) : std::string()) };
            cellsPerSheet.push_back(0);
            for (int column = 0; column < columns; ++column)
                worksheet_set_column(sheet, static_cast<lxw_col_t>(column),
                        static_cast<lxw_col_t>(column), widths[static_cast<std::size_t>(column)],
                        format);
            const int end = std::min(rows, row + SheetRows);
            for (int sheetRow = 0; row < end; ++row, ++sheetRow) {
                const bool rowColours = block.cellColours && block.table->rowHasFormat(row);
                for (int column = 0; column < columns; ++column) {
                    const int tableColumn = block.firstColumn + column;
                    const std::string_view cell = block.table->cellText(row, tableColumn);
                    lxw_format *cellFormat = format;
                    if (rowColours) {
                        const Rgb own = block.table->ownTextColour(row, tableColumn)
                                                .value_or(block.fontColour);
                        const std::optional<Rgb> back
                                = block.table->ownBackColour(row, tableColumn);
                        if (own != block.fontColour || back)
                            cellFormat = coloured.format(own, back);
                    }
                    if (cell.empty()) {
                        // An empty cell is written only to carry its colours.
                        if (cellFormat == format)
                            continue;
                        const lxw_error error
                                = worksheet_write_blank(sheet, static_cast<lxw_row_t>(sheetRow),
                                        static_cast<lxw_col_t>(column), cellFormat);
                        if (error != LXW_NO_ERROR)
                            return WorkbookWriteError { libraryErrorText(error, 0) };
                        ++cellsPerSheet.back();
                        continue;
                    }
                    cutCells += toCellText(cell, text) ? 1 : 0;
                    const lxw_error error
                            = worksheet_write_string(sheet, static_cast<lxw_row_t>(sheetRow),
                                    static_cast<lxw_col_t>(column), text.c_str(), cellFormat);
                    if (error != LXW_NO_ERROR)
                        return WorkbookWriteError { libraryErrorText(error, 0) };
                    ++cellsPerSheet.back();
                }
                // Every few rows: a row of long texts takes a while, and the progress decides
                // itself how often the window is let breathe.
                if ((++rowsWritten & 0x3F) == 0 && progress && !progress(rowsWritten)) {
                    stopped = true;
                    break;
                }
            }
            ++part;
        } while (row < rows && !stopped);
        if (stopped)
            return WorkbookWriteError { "导出已中止", true };
    }
    if (sheets.empty()) {
        if (!workbook_add_worksheet(workbook.get(), nullptr))
            return WorkbookWriteError { "无法添加工作表" };
        cellsPerSheet.push_back(0);
    }

    // When writing the package fails (a full disk, a file grown past the size allowed), the
    // library prints its own "[ERROR] ..." lines on standard error before it returns the error.
    // Version 1.1 has no way to turn them off or to hand them to us, and standard error belongs to
    // the whole process, so it is left alone: they only ever appear beside our own message saying
    // the export failed and why. A write that succeeds prints nothing.
    //
    // Packing the sheets and reading the package back take a while: they run on a thread of their
    // own while the caller's progress keeps the window breathing. A stop asked for meanwhile is
    // heard when they are done, and the target is then left as it was.
    const auto finish = [book = workbook.release(), path = staged->filePath(),
                                &cellsPerSheet]() -> std::optional<std::string> {
        errno = 0;
        const lxw_error closed = workbook_close(book);
        if (closed != LXW_NO_ERROR)
            return libraryErrorText(closed, errno);
        return checkWrittenWorkbook(path, cellsPerSheet);
    };
    const auto breathe = [&] {
        if (progress && !progress(rowsWritten))
            stopped = true;
    };
    if (const std::optional<std::string> finished = whileDoing(finish, breathe))
        return WorkbookWriteError { *finished };
    if (stopped)
        return WorkbookWriteError { "导出已中止", true };
    // Putting the file in place waits for the disk; past this point a stop is no longer heard:
    // the window breathes, and what the progress answers is let go.
    const auto breatheOnly = [&] {
        if (progress)
            progress(rowsWritten);
    };
    if (const auto failure = whileDoing([&staged] { return staged->commit(); }, breatheOnly))
        return WorkbookWriteError { "无法替换目标文件：" + *failure };
    if (report)
        report->cutCells = cutCells;
    return std::nullopt;
}

}   // namespace veltrana

#include "output/workbook_writer.h"

#include "output/xlsx_text.h"
#include "workspace/text_rules.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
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
std::vector<double> fittedWidths(const Table &table, int firstColumn, int lastColumn)
{
    std::vector<double> widths;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        std::size_t longest = 0;
        for (int row = 0; row < table.rowCount(); ++row)
            longest = std::max(longest, legacyByteLength(table.cellText(row, column)));
        widths.push_back(std::min(MaxColumnWidth, static_cast<double>(longest) * 1.1 + 2));
    }
    return widths;
}

} // namespace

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
    std::filesystem::path temporary = target;
    temporary += ".part";
    const std::string temporaryName = temporary.string();
    // The temporary file goes however the writing ends, also when the progress callback throws;
    // only a finished workbook is renamed over the target.
    struct TemporaryRemover
    {
        const std::filesystem::path &path;
        ~TemporaryRemover()
        {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } removeTemporary { temporary };
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    std::string tmpdir = target.has_parent_path() ? target.parent_path().string() : ".";
    options.tmpdir = tmpdir.data();
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
            workbook_new_opt(temporaryName.c_str(), &options));
    if (!workbook)
        return WorkbookWriteError { "无法创建文件" };

    std::vector<std::string> names;
    std::string text;
    long long rowsWritten = 0;
    long long cutCells = 0;
    bool stopped = false;
    for (const SheetBlock &block : sheets) {
        const int columns = block.table ? std::max(0, block.lastColumn - block.firstColumn + 1) : 0;
        const int rows = block.table && columns > 0 ? block.table->rowCount() : 0;
        lxw_format *format = workbook_add_format(workbook.get());
        format_set_num_format(format, "@");
        format_set_font_color(format, (static_cast<lxw_color_t>(block.fontColour.red) << 16)
                        | (static_cast<lxw_color_t>(block.fontColour.green) << 8)
                        | block.fontColour.blue);
        const std::vector<double> widths = rows > 0
                ? fittedWidths(*block.table, block.firstColumn, block.lastColumn)
                : std::vector<double>();
        int row = 0;
        int part = 0;
        do {
            const std::string name = worksheetName(
                    part == 0 ? block.name : block.name + "(" + std::to_string(part + 1) + ")", names);
            names.push_back(name);
            lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), name.c_str());
            if (!sheet)
                return WorkbookWriteError { "无法添加工作表 " + name };
            for (int column = 0; column < columns; ++column)
                worksheet_set_column(sheet, static_cast<lxw_col_t>(column),
                        static_cast<lxw_col_t>(column), widths[static_cast<std::size_t>(column)],
                        format);
            const int end = std::min(rows, row + SheetRows);
            for (int sheetRow = 0; row < end; ++row, ++sheetRow) {
                for (int column = 0; column < columns; ++column) {
                    const std::string_view cell = block.table->cellText(row, block.firstColumn + column);
                    if (cell.empty())
                        continue;
                    cutCells += toCellText(cell, text) ? 1 : 0;
                    const lxw_error error = worksheet_write_string(sheet,
                            static_cast<lxw_row_t>(sheetRow), static_cast<lxw_col_t>(column),
                            text.c_str(), format);
                    if (error != LXW_NO_ERROR)
                        return WorkbookWriteError { lxw_strerror(error) };
                }
                if ((++rowsWritten & 0xFFF) == 0 && progress && !progress(rowsWritten)) {
                    stopped = true;
                    break;
                }
            }
            ++part;
        } while (row < rows && !stopped);
        if (stopped)
            break;
    }
    if (sheets.empty())
        workbook_add_worksheet(workbook.get(), nullptr);

    const lxw_error closed = workbook_close(workbook.release());
    std::error_code ignored;
    if (stopped) {
        std::filesystem::remove(temporary, ignored);
        return WorkbookWriteError { "导出已中止" };
    }
    if (closed != LXW_NO_ERROR) {
        std::filesystem::remove(temporary, ignored);
        return WorkbookWriteError { lxw_strerror(closed) };
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, target, renamed);
    if (renamed) {
        std::filesystem::remove(temporary, ignored);
        return WorkbookWriteError { renamed.message() };
    }
    if (report)
        report->cutCells = cutCells;
    return std::nullopt;
}

} // namespace veltrana

// Reads a generated 200,000-row x 10-column workbook (shared strings, numbers, formatted dates),
// or the same rows as a CSV file, and reports the time and peak memory; the run script puts
// pandas beside it.
//
//   bench_import make OUT.xlsx [ROWS]    writes the workbook with libxlsxwriter
//   bench_import make-csv OUT.csv [ROWS] writes the same rows as comma-separated UTF-8 text
//   bench_import read IN.xlsx|IN.csv     reads it once and prints seconds, seconds per million
//                                        cells and peak memory

#include "import/office/text_file_reader.h"
#include "import/office/xlsx_reader.h"
#include "office_rows.h"

#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/resource.h>

namespace {

// Writes the header to sheet row 0 and the generated rows below it. Columns 5 and 6 become numbers
// and column 7 a date, while the others stay strings, so a reader meets several cell types.
// Returns 0 on success and 1 on failure, which main passes on as the exit code.
int makeWorkbook(const char *path, int rows)
{
    lxw_workbook *workbook = workbook_new(path);
    if (!workbook)
        return 1;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "表一");
    lxw_format *dateFormat = workbook_add_format(workbook);
    // A workbook stores a date as a plain number, and only the cell's number format marks it as a
    // date.
    format_set_num_format(dateFormat, "yyyy/m/d");
    const char *header[]
            = { "编号", "姓名", "城市", "地址", "类别", "数量", "单价", "日期", "邮箱", "备注" };
    for (int column = 0; column < 10; ++column)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column), header[column], nullptr);
    // The seed is the same as in makeCsv, and officeRow is called once per row in the same order.
    // Changing either in one function alone would make the two files differ.
    std::mt19937 random(20240611);
    for (int row = 0; row < rows; ++row) {
        const std::vector<std::string> cells = veltrana::bench::officeRow(random, row);
        const auto at = static_cast<lxw_row_t>(row + 1);
        for (int column = 0; column < 10; ++column) {
            const auto col = static_cast<lxw_col_t>(column);
            if (column == 5 || column == 6) {
                worksheet_write_number(sheet, at, col, std::atof(cells[column].c_str()), nullptr);
            } else if (column == 7) {
                // The braces set the time fields to zero, so "2024/6/11" fills in year 2024, month
                // 6 and day 11 and leaves midnight.
                lxw_datetime date {};
                std::sscanf(cells[column].c_str(), "%d/%d/%d", &date.year, &date.month, &date.day);
                worksheet_write_datetime(sheet, at, col, &date, dateFormat);
            } else {
                worksheet_write_string(sheet, at, col, cells[column].c_str(), nullptr);
            }
        }
    }
    // libxlsxwriter assembles the file and frees the workbook here, so a path that cannot be
    // written shows up only in this result.
    return workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1;
}

// The header and rows of makeWorkbook as CSV: fields with a comma or a quote are quoted.
int makeCsv(const char *path, int rows)
{
    // Binary mode keeps the "\r\n" written below unchanged on every platform.
    std::FILE *out = std::fopen(path, "wb");
    if (!out)
        return 1;
    const auto writeRecord = [&](const std::vector<std::string> &cells) {
        std::string line;
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (column > 0)
                line += ',';
            const std::string &cell = cells[column];
            // Line breaks also call for quotes, since a bare one would end the record early.
            if (cell.find_first_of(",\"\r\n") == std::string::npos) {
                line += cell;
                continue;
            }
            line += '"';
            // A quote inside a field is doubled: a"b,c is written as "a""b,c".
            for (const char c : cell)
                line += c == '"' ? std::string("\"\"") : std::string(1, c);
            line += '"';
        }
        line += "\r\n";
        return std::fwrite(line.data(), 1, line.size(), out) == line.size();
    };
    bool ok = writeRecord(
            { "编号", "姓名", "城市", "地址", "类别", "数量", "单价", "日期", "邮箱", "备注" });
    std::mt19937 random(20240611);
    // Stops at the first record that was not written in full.
    for (int row = 0; row < rows && ok; ++row)
        ok = writeRecord(veltrana::bench::officeRow(random, row));
    // fclose comes first in the condition so that the file is closed even after a failed write. It
    // also reports errors that appear only when buffered data is flushed.
    return std::fclose(out) == 0 && ok ? 0 : 1;
}

// Picks the reader by file ending, times one complete read and prints the figures with a few cells
// of row 1 as a check on the content. The table must have at least two rows and eight columns for
// those cells to exist.
int readWorkbook(const char *path)
{
    const auto start = std::chrono::steady_clock::now();
    const std::string name = path;
    // The length is tested first, because size() - 4 would wrap around for a shorter name. The
    // comparison is case-sensitive, so only a lower-case ".csv" selects the text reader.
    const bool text = name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0;
    const veltrana::ImportResult result
            = text ? veltrana::readTextTable(path) : veltrana::readXlsx(path);
    const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (const auto *error = std::get_if<veltrana::ImportError>(&result)) {
        std::fprintf(stderr, "error: %s\n", error->detail.c_str());
        return 1;
    }
    const veltrana::ImportedBook &book = std::get<veltrana::ImportedBook>(result);
    // Both references point into result, which therefore has to stay alive until the printing is
    // done. at(0) throws if the book has no sheet.
    const veltrana::Table &table = book.sheets.at(0).table;
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // The conversion comes before the multiplication, so a large table does not overflow int. For
    // 200,001 rows of 10 columns read in 3 s, this gives 2,000,010 cells and about 1.5 s per
    // million.
    const double cells = static_cast<double>(table.rowCount()) * table.columnCount();
    // The std::string copies supply the terminating zero that %s needs, and these temporaries live
    // until printf returns.
    std::printf("veltrana  %.3f s  %.3f s per million cells  %d rows x %d columns  peak %.0f MB  "
                "(row 1: %s | %s | %s | %s)\n",
            seconds, seconds / cells * 1e6, table.rowCount(), table.columnCount(),
            static_cast<double>(usage.ru_maxrss) / 1024.0,
            std::string(table.cellText(1, 0)).c_str(), std::string(table.cellText(1, 1)).c_str(),
            std::string(table.cellText(1, 6)).c_str(), std::string(table.cellText(1, 7)).c_str());
    return 0;
}

}   // namespace

// Each branch checks argc before it touches argv[1] and argv[2]. Without ROWS the workbook gets
// 200,000 rows and the CSV file 1,000,000. Anything unrecognised prints the usage and exits with
// 2, apart from the 1 of a failed run.
int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "make") == 0)
        return makeWorkbook(argv[2], argc >= 4 ? std::atoi(argv[3]) : 200000);
    if (argc >= 3 && std::strcmp(argv[1], "make-csv") == 0)
        return makeCsv(argv[2], argc >= 4 ? std::atoi(argv[3]) : 1000000);
    if (argc >= 3 && std::strcmp(argv[1], "read") == 0)
        return readWorkbook(argv[2]);
    std::fprintf(stderr,
            "usage: bench_import make OUT.xlsx [ROWS] | make-csv OUT.csv [ROWS] | "
            "read IN.xlsx|IN.csv\n");
    return 2;
}

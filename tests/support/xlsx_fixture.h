/*
 * Makes .xlsx files for tests with libxlsxwriter: each FixtureSheet becomes a worksheet, in the
 * order given, and its rows are written from the top left cell on.
 */
#pragma once

#include "support/temporary_folder.h"

#include <xlsxwriter.h>

#include <filesystem>
#include <string>
#include <vector>

namespace veltrana::testing {

struct FixtureSheet
{
    std::string name;
    // Rows may differ in length; the indices here are the zero-based row and column in the sheet.
    std::vector<std::vector<std::string>> rows;
};

// Writes a small workbook of text cells.
inline bool writeXlsxFixture(
        const std::filesystem::path &path, const std::vector<FixtureSheet> &sheets)
{
    lxw_workbook *workbook = workbook_new(path.string().c_str());
    if (!workbook)
        return false;
    for (const FixtureSheet &sheet : sheets) {
        lxw_worksheet *worksheet = workbook_add_worksheet(workbook, sheet.name.c_str());
        // An empty text writes no cell at all, so the position stays absent from the sheet.
        for (std::size_t row = 0; row < sheet.rows.size(); ++row)
            for (std::size_t column = 0; column < sheet.rows[row].size(); ++column)
                if (!sheet.rows[row][column].empty())
                    worksheet_write_string(worksheet, static_cast<lxw_row_t>(row),
                            static_cast<lxw_col_t>(column), sheet.rows[row][column].c_str(),
                            nullptr);
    }
    // Closing is what writes the file and frees the workbook, so its result decides whether the
    // fixture exists.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

}   // namespace veltrana::testing

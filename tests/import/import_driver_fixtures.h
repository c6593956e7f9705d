/*
 * Writes small input files for the import tests, either real workbooks through libxlsxwriter or
 * plain bytes, and hands back the given path so that a call can stand directly as an argument.
 */
#pragma once

#include "support/temporary_folder.h"

#include <xlsxwriter.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace veltrana::testing {

using Rows = std::vector<std::vector<std::string>>;
using Sheets = std::vector<std::pair<std::string, Rows>>;

// Writes a workbook whose sheets hold the given texts from A1 (empty texts are left out).
inline std::filesystem::path writeWorkbook(const std::filesystem::path &path, const Sheets &sheets)
{
    std::filesystem::create_directories(path.parent_path());
    lxw_workbook *workbook = workbook_new(path.c_str());
    for (const auto &[name, rows] : sheets) {
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, name.c_str());
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // Indices count from 0, so rows[0][0] lands in A1. An empty text leaves a gap and the
            // later cells keep their columns.
            for (std::size_t column = 0; column < rows[row].size(); ++column) {
                if (!rows[row][column].empty())
                    worksheet_write_string(sheet, static_cast<lxw_row_t>(row),
                            static_cast<lxw_col_t>(column), rows[row][column].c_str(), nullptr);
            }
        }
    }
    // Closing is what writes the file and frees the workbook. A failure is recorded but does not
    // stop the test.
    EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR) << path;
    return path;
}

// Unlike writeWorkbook it creates no folders, so the parent must exist.
inline std::filesystem::path writeBytes(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    return path;
}

}   // namespace veltrana::testing

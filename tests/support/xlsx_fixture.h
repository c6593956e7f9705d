#pragma once

#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <string>
#include <vector>

namespace veltrana::testing {

struct FixtureSheet
{
    std::string name;
    std::vector<std::vector<std::string>> rows;
};

// Writes a small workbook of text cells.
inline bool writeXlsxFixture(const std::filesystem::path &path, const std::vector<FixtureSheet> &sheets)
{
    lxw_workbook *workbook = workbook_new(path.string().c_str());
    if (!workbook)
        return false;
    for (const FixtureSheet &sheet : sheets) {
        lxw_worksheet *worksheet = workbook_add_worksheet(workbook, sheet.name.c_str());
        for (std::size_t row = 0; row < sheet.rows.size(); ++row)
            for (std::size_t column = 0; column < sheet.rows[row].size(); ++column)
                if (!sheet.rows[row][column].empty())
                    worksheet_write_string(worksheet, static_cast<lxw_row_t>(row),
                            static_cast<lxw_col_t>(column), sheet.rows[row][column].c_str(), nullptr);
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// A fresh folder for one test, removed with the object.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string &name)
        : m_path(std::filesystem::temp_directory_path()
                  / ("veltrana-" + name + "-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace veltrana::testing

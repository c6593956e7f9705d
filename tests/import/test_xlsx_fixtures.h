#pragma once

#include "import/office/import_result.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace veltrana::testing {

struct ZipMember
{
    ZipMember(std::string memberName, std::string memberData, bool deflated = true)
        : name(std::move(memberName)),
          data(std::move(memberData)),
          deflate(deflated)
    {
    }

    std::string name;
    std::string data;
    bool deflate = true;
};

// A zip archive in memory, members deflated with zlib (or stored).
std::string makeZip(const std::vector<ZipMember> &members);

struct FixtureSheet
{
    FixtureSheet(std::string sheetName, std::string data, bool isChart = false,
            std::string sheetState = {})
        : name(std::move(sheetName)),
          sheetData(std::move(data)),
          chart(isChart),
          state(std::move(sheetState))
    {
    }

    std::string name;
    std::string sheetData;    // the content of <sheetData>
    bool chart = false;       // a chart sheet instead of a worksheet
    std::string state = {};   // "", "hidden", "veryHidden"
};

struct FixtureWorkbook
{
    std::vector<FixtureSheet> sheets;
    std::vector<std::string> sharedStrings;                   // plain texts, escaped here
    std::string sharedStringsXml;                             // used instead when not empty
    std::vector<std::pair<int, std::string>> numberFormats;   // custom id and code
    std::vector<int> cellFormats;   // numFmtId of each cellXfs entry (style index)
    bool date1904 = false;
};

std::vector<ZipMember> workbookMembers(const FixtureWorkbook &workbook);
std::string makeWorkbook(const FixtureWorkbook &workbook);

// A file in a fresh temporary folder, removed with the folder when the test program ends.
std::filesystem::path writeTempFile(const std::string &name, const std::string &bytes);

// Reads the file and fails the test when the reader reports an error.
ImportedBook readBook(const std::filesystem::path &path, const ReadLimits &limits = {});
ImportError readError(const std::filesystem::path &path, const ReadLimits &limits = {});

// The table as rows of texts, for comparisons.
std::vector<std::vector<std::string>> rowsOf(const Table &table);

}   // namespace veltrana::testing

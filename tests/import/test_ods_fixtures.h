#pragma once

#include "test_xlsx_fixtures.h"

#include <string>
#include <vector>

namespace veltrana::testing {

// The office:spreadsheet element of a document whose tables are the given XML, with the
// namespaces a spreadsheet declares.
std::string odsContentXml(const std::string &tables);
// The same tables as a flat document (.fods).
std::string flatOds(const std::string &tables);
// The members of an .ods package holding the content (its mimetype first and stored, as
// OpenDocument requires), and the package itself.
std::vector<ZipMember> odsMembers(const std::string &contentXml);
std::string odsPackage(const std::string &tables);

// A table and a row of cells, for short fixtures: odsTable("名单", odsRow(odsText("姓名"))).
std::string odsTable(const std::string &name, const std::string &rows);
std::string odsRow(const std::string &cells, int repeated = 1);
std::string odsText(const std::string &text, int repeated = 1);
// A number cell: its value and the text the spreadsheet shows for it.
std::string odsNumber(const std::string &value, const std::string &shown);

}   // namespace veltrana::testing

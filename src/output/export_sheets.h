#pragma once

#include "output/workbook_writer.h"
#include "workspace/ui_port.h"
#include "workspace/workspace.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace veltrana {

namespace ExportSheetsTexts {
inline constexpr std::string_view Written = "已导出到\r\n";
}   // namespace ExportSheetsTexts

// Writes tables of the program's own (a report, not the result bank) into a new workbook the
// person names in the save dialog, one worksheet per block. The workbook never replaces a
// document a bank was read from nor a read-only file; a failure is told with the reason, a
// success with the path. Returns the workbook written, if any.
std::optional<std::filesystem::path> exportSheets(Workspace &workspace, UiPort &ui,
        std::string_view proposedName, const std::vector<SheetBlock> &sheets);

}   // namespace veltrana

#pragma once

#include "workspace/message_texts.h"
#include "workspace/ui_port.h"
#include "workspace/workspace.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace veltrana {

namespace ExportTexts {
inline constexpr std::string_view Title = MessageTitles::Notice;
inline constexpr std::string_view NoData = "没有可导出数据，程序已返回！";
inline constexpr std::string_view SaveFilter
        = "*.xls (Excel文档)|*.xls|*.xlsx (Excel2007-2010文档)|*.xlsx";
inline constexpr std::string_view DefaultFolderWord = "比对结果";
inline constexpr std::string_view Marker = "◇";
inline constexpr std::string_view Stopped = "导出已停止，没有写出文件";
// A failed export: this, then the target path and the reason on lines of their own.
inline constexpr std::string_view WriteFailed = "导出失败，文件没有写成：";
inline constexpr std::string_view TargetIsInput = "目标文件是本次比对读入的文件，不能覆盖";
inline constexpr std::string_view TargetIsReadOnly = "目标文件是只读的，不能覆盖";
// Added to the status line of a successful export when cells were cut: before and after the count.
inline constexpr std::string_view CutCellsBefore = "（有 ";
inline constexpr std::string_view CutCellsAfter = " 个单元格超过 32767 个字符，已截断）";
}   // namespace ExportTexts

struct ExportOptions
{
    // Today, for the dated default folder of batch runs.
    std::chrono::year_month_day today = std::chrono::year_month_day(
            std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    // The folder the dated default folder is made in; the user's documents folder when empty.
    std::filesystem::path defaultFolderParent;
    // Paths already written by this batch run: a new workbook never takes one of them.
    std::set<std::filesystem::path> *takenPaths = nullptr;
    // Set by the batch run, which exports while its own running flag is up.
    bool partOfBatch = false;
    // Files the run has read besides the documents of the two banks (the batch lists, an
    // additions file): an export never replaces one of them, nor those documents.
    std::vector<std::filesystem::path> inputFiles;
};

// How an export ended.
struct ExportOutcome
{
    // The workbook this export has just written; empty when it wrote nothing.
    std::optional<std::filesystem::path> written;
    // The workbook could not be written (the person was told why).
    bool failed = false;
    // The person stopped the export: nothing was written and the target is as it was.
    bool stopped = false;
};

// "导出": writes the result bank into a new workbook, one worksheet per query slot of the last
// run. Interactively the person confirms the proposed name; in a batch run the workbook goes into
// the result folder without a dialog.
ExportOutcome exportResults(Workspace &workspace, UiPort &ui, const ExportOptions &options = {});

// Why a workbook must not be written to target: it is a file the banks were read from or one of
// options.inputFiles, or it is read-only. Nothing when it may be written.
std::optional<std::string_view> refusedTarget(const Workspace &workspace,
        const std::filesystem::path &target, const ExportOptions &options = {});

// Tells the person that the workbook what names could not be written, and why.
void tellWriteFailed(UiPort &ui, const std::string &what, std::string_view reason);

// The name the save dialog proposes: every "◇" of the proposed export name surrounded by the
// condition text.
std::string proposedSaveName(std::string_view proposedExportName, std::string_view conditionText);

// "<year><month><day>比对结果" without leading zeros, e.g. 2013年1月3日 gives 201313比对结果.
std::string datedFolderName(std::chrono::year_month_day day);

// The folder a batch run's workbooks go into: the chosen result folder, or the dated default
// folder when none was chosen.
std::filesystem::path batchResultFolder(
        std::string_view resultFolder, const ExportOptions &options);

// The user's documents folder, or the home folder when there is none.
std::filesystem::path documentsFolder();

// The same path with the extension ".xlsx": the workbook we write is always a real .xlsx.
std::filesystem::path withWorkbookExtension(std::filesystem::path path);

}   // namespace veltrana

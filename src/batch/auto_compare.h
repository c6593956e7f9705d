#pragma once

#include "import/import_driver.h"
#include "output/export_results.h"
#include "workspace/long_command.h"
#include "workspace/message_texts.h"
#include "workspace/ui_port.h"
#include "workspace/workspace.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace veltrana {

namespace BatchTexts {
inline constexpr std::string_view Title = MessageTitles::RunNotice;
inline constexpr std::string_view NoKeyHeader = "你还未填入比对列头条件！";
inline constexpr std::string_view NoFiles = "你还未添加需提取或被提取的文件！";
inline constexpr std::string_view FolderPrompt
        = "请选择比对结果保存的目录，如果未选择默认在文档目录下";
inline constexpr std::string_view Busy = LongCommandTexts::Busy;
}   // namespace BatchTexts

struct AutoCompareOptions
{
    const TextMeasurer *measurer = nullptr;   // a FixedTextMeasurer when null
    ImportOptions import;
    ExportOptions exportOptions;
};

// What became of one pair of files.
enum class PairOutcome {
    Written,            // its workbook was written (BatchPair::written)
    NothingFound,       // the comparison found nothing, so nothing was exported
    Refused,            // the comparison was refused: no table to compare, or the tables were busy
    KeyHeaderMissing,   // a table lacked the key header, and nothing was found before it
    Unreadable,         // a file could not be read (BatchPair::unreadableFile)
    NotWritten,         // the workbook could not be written (the person was told why)
    Stopped,            // the person stopped the run during this pair
};

// What one pair of files gave.
struct BatchPair
{
    std::filesystem::path queryFile;
    std::filesystem::path sourceFile;
    std::optional<std::filesystem::path> written;   // empty: nothing was exported for the pair
    bool failed = false;   // a file could not be read or the workbook could not be written
    PairOutcome outcome = PairOutcome::NothingFound;
    // Written, but the run stopped at a table without the key header: the workbook holds what
    // was found before it.
    bool cutShortByMissingHeader = false;
    std::filesystem::path unreadableFile;   // the query or the source file, when Unreadable
};

struct BatchReport
{
    bool started = false;           // false when the run was refused before any file was read
    bool stopped = false;           // the person stopped the run
    std::vector<BatchPair> pairs;   // every pair visited, in order
    // The folder the workbooks go into: the chosen one or the dated default folder. It exists
    // only once a workbook was written into it.
    std::filesystem::path resultFolder;
};

// "自动比对": every checked query file against every checked source file, each pair imported,
// compared and exported into the chosen folder without further dialogs.
BatchReport autoCompare(Workspace &workspace, UiPort &ui, const AutoCompareOptions &options = {});

}   // namespace veltrana

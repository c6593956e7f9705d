#pragma once

#include "workspace/comparison_options.h"
#include "workspace/message_texts.h"
#include "workspace/workspace.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// A comparison people run again and again: the files it reads and every control of the condition,
// as one small file of their own ("比对方案").
namespace SetupTexts {
inline constexpr std::string_view Title = MessageTitles::Notice;
inline constexpr std::string_view SaveItem = "保存比对方案…";
inline constexpr std::string_view OpenItem = "打开比对方案…";
inline constexpr std::string_view RecentMenu = "最近的比对方案";
inline constexpr std::string_view SaveDialogTitle = "保存比对方案";
inline constexpr std::string_view OpenDialogTitle = "打开比对方案";
inline constexpr std::string_view MovedFileDialogTitle
        = "找不到比对方案中的文件，请指出它现在的位置";
inline constexpr std::string_view DialogFilter = "比对方案 (*.json)|*.json";
inline constexpr std::string_view ProposedName = "比对方案.json";
inline constexpr std::string_view Extension = ".json";
inline constexpr std::string_view Unchanged = "表格和比对条件都没有改变。";
}   // namespace SetupTexts

// A file the setup names: where it was when the setup was saved, and the same place relative to
// the setup file's folder, so that a folder moved as a whole still finds its files.
struct SetupFile
{
    std::filesystem::path absolute;
    std::filesystem::path relative;   // empty when the file is on another root
    bool checked = true;              // a batch list's box
    bool operator==(const SetupFile &) const = default;
};

enum class SetupMode { Single, Batch };

struct ComparisonSetup
{
    // The version this program writes and the newest it reads.
    static constexpr int Version = 1;

    SetupMode mode = SetupMode::Single;
    // One comparison: the documents of the two banks (either may be missing).
    std::optional<SetupFile> queryFile;
    std::optional<SetupFile> sourceFile;
    // Batch mode: the two file lists, top to bottom.
    std::vector<SetupFile> queryFiles;
    std::vector<SetupFile> sourceFiles;

    std::string keyHeader1;
    std::string keyHeader2;
    MatchOperator operator1 = MatchOperator::Equals;
    MatchOperator operator2 = MatchOperator::Equals;
    Conjunction conjunction = Conjunction::And;
    bool allEqual = false;            // `选择框所有`
    bool additionsIncluded = false;   // `选择框增添`
    std::string additionsList;        // the additions editor's text, as it stands
    ComparisonOptions comparison;     // "比对选项"
    bool macroOption = false;         // `选择框_宏`
    std::string macroNames;           // the macro strip's names

    bool operator==(const ComparisonSetup &) const = default;
};

// What the window holds now, as a setup: the batch lists while batch mode is on, otherwise the
// documents of the query and the source bank.
ComparisonSetup captureSetup(const Workspace &workspace);

}   // namespace veltrana

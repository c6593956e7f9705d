#pragma once

#include "import/office/import_result.h"
#include "workspace/long_command.h"
#include "workspace/message_texts.h"
#include "workspace/ui_port.h"
#include "workspace/workspace.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

class ProgramLauncher;

enum class ImportSide { Query, Source };

// How an import ended, for callers that go on with the document (batch mode, the command line).
enum class ImportOutcome {
    Imported,     // the document is in the bank
    Refused,      // another long command was running; nothing changed
    Unreadable,   // the file could not be read; the bank kept what it held
    Stopped,      // the person stopped it while the file was read; the bank kept what it held
};

struct ImportOptions
{
    // Measures texts for the column widths; a FixedTextMeasurer when null.
    const TextMeasurer *measurer = nullptr;
    // Starts the office suite that runs workbook macros; the real processes when null.
    ProgramLauncher *launcher = nullptr;
    ReadLimits limits;
    // Set by the batch run, which imports while its own running flag is up; it also silences the
    // note about sheets that were not read.
    bool partOfBatch = false;
    // Reads the file; readDocument when empty. Tests put a reader of their own here.
    std::function<ImportResult(const std::filesystem::path &, const ReadLimits &)> reader;
};

inline constexpr std::string_view ImportMessageTitle = MessageTitles::Notice;
// The detail of a file whose reading ran out of memory.
inline constexpr std::string_view OutOfMemoryDetail = "内存不足";
inline constexpr std::string_view BusyMessage = LongCommandTexts::Busy;

// Loads a document into the query or the source bank: every worksheet or database table into a
// slot (the first ten), or a Word document's text into slot 1. The file is read whole, on a
// thread of its own while the window breathes, before the bank is touched; a file that cannot be
// read leaves the bank as it was and is named in one message, and a stop while it is read leaves
// the bank as it was without one.
ImportOutcome importDocument(Workspace &workspace, UiPort &ui, ImportSide side,
        const std::filesystem::path &path, const ImportOptions &options = {});

// The "导入" item of a bank's context menu: asks for a file and imports it.
void importCommand(
        Workspace &workspace, UiPort &ui, ImportSide side, const ImportOptions &options = {});

// A file dropped on a bank's tab control; ignored while an import runs.
void dropFile(Workspace &workspace, UiPort &ui, ImportSide side, const std::filesystem::path &path,
        const ImportOptions &options = {});

// The first entry of every dialog that chooses documents to read: all the kinds an import reads.
inline constexpr std::string_view SupportedFilesFilterEntry
        = "所有支持的文件|*.xlsx *.xlsm *.xls *.et *.ett *.ods *.fods *.docx *.doc *.wps *.wpt "
          "*.mdb *.accdb *.csv *.txt";
// A dialog's filter with that entry before its own entries.
std::string withSupportedFilesEntry(std::string_view filter);

// The open-file filter of the side's "导入" dialog.
std::string importFilter(ImportSide side);

// Why a file could not be read, in the person's words; one text for every kind of failure.
std::string_view importErrorReason(ImportErrorKind kind);
// The whole message for a file that could not be read: the file, the reason, and what stayed as
// it was (the tables, unless another text says what).
inline constexpr std::string_view TablesUnchanged = "原有的表格内容没有改变。";
std::string importErrorMessage(
        const ImportError &error, std::string_view unchanged = TablesUnchanged);
// The note shown after a workbook or database with more than ten sheets or tables.
std::string skippedSheetsMessage(std::string_view fileName, bool database, int readCount,
        const std::vector<std::string> &skipped);

BankId bankOf(ImportSide side);

}   // namespace veltrana

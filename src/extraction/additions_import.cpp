#include "extraction/additions_import.h"

#include "extraction/result_procedures.h"
#include "import/import_driver.h"
#include "import/office/reader_support.h"
#include "import/office/text_decoding.h"
#include "workspace/long_command.h"
#include "workspace/text_rules.h"
#include "workspace/ui_port.h"

#include <sstream>
#include <vector>

namespace veltrana {

namespace {

constexpr std::string_view LineBreak = "\r\n";

// Every LF, CR LF or lone CR becomes CR LF.
std::string withWindowsLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '\r') {
            out += LineBreak;
            if (pos + 1 < text.size() && text[pos + 1] == '\n')
                ++pos;
        } else if (c == '\n') {
            out += LineBreak;
        } else {
            out += c;
        }
    }
    return out;
}

// A value the person typed into the list without ending its line stays a value of its own: what is
// appended starts on a new line.
void appendToList(Workspace &workspace, std::string_view lines)
{
    std::string &list = workspace.additionsList;
    if (!list.empty() && list.back() != '\n' && list.back() != '\r')
        list += LineBreak;
    list += lines;
}

// Says why a file gave no additions, in the words used for every other file.
std::string additionsFileMessage(const std::filesystem::path &path, FileReadStatus status,
        const std::string &detail)
{
    return importErrorMessage(toImportError(status, path, detail), AdditionsTexts::ListUnchanged);
}

} // namespace

void removeEmptyAdditionLines(Workspace &workspace)
{
    std::string &list = workspace.additionsList;
    constexpr std::string_view Doubled = "\r\n\r\n";
    std::string out;
    out.reserve(list.size());
    std::size_t start = 0;
    for (std::size_t found = list.find(Doubled); found != std::string::npos;
            found = list.find(Doubled, start)) {
        out.append(list, start, found - start);
        out += LineBreak;
        start = found + Doubled.size();
    }
    out.append(list, start, std::string::npos);
    list = std::move(out);
}

void appendAdditions(Workspace &workspace, std::string_view text)
{
    std::string lines = stripSpaces(withWindowsLineEnds(text));
    lines += LineBreak;
    appendToList(workspace, lines);
    removeEmptyAdditionLines(workspace);
    workspace.notifyChanged();
}

bool importAdditionsFromFile(Workspace &workspace, UiPort &ui, const std::filesystem::path &path)
{
    // Only a regular file of a sensible size: a FIFO would block and a device such as /dev/zero
    // would never end.
    std::vector<std::uint8_t> bytes;
    std::string detail;
    const FileReadStatus status
            = readWholeFile(path, MaxAdditionsFileBytes, bytes, detail, nullptr);
    if (status != FileReadStatus::Ok) {
        removeEmptyAdditionLines(workspace);
        ui.message(AdditionsTexts::Title, additionsFileMessage(path, status, detail), Buttons::Ok);
        return false;
    }
    appendAdditions(workspace, decodeTextFile(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size())));
    return true;
}

void importAdditionsCommand(Workspace &workspace, UiPort &ui)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    FileDialogRequest request;
    request.title = "欲打开的文件";
    request.filter = "txt文件 (*.txt)|*.txt";
    request.proposedPath = "添加项文件.txt";
    const auto path = ui.chooseOpenFile(request);
    if (path)
        importAdditionsFromFile(workspace, ui, *path);
    else
        removeEmptyAdditionLines(workspace);
}

bool addAdditionValue(Workspace &workspace, UiPort &ui, std::string_view typed)
{
    if (refuseWhileBusy(workspace, ui))
        return false;
    std::vector<std::string> values;
    appendLines(values, stripSpaces(withWindowsLineEnds(typed)));
    std::string added;
    for (const std::string &value : values) {
        if (!value.empty()) {
            added += value;
            added += LineBreak;
        }
    }
    if (added.empty()) {
        ui.message(AdditionsTexts::Title, AdditionsTexts::EmptyValue, Buttons::Ok);
        return false;
    }
    appendToList(workspace, added);
    workspace.notifyChanged();
    return true;
}

void clearAdditions(Workspace &workspace, UiPort &ui)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    workspace.additionsList.clear();
    workspace.notifyChanged();
}

} // namespace veltrana

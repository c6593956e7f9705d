#include "import/additions_file.h"

#include "import/import_driver.h"
#include "import/office/reader_support.h"
#include "import/office/text_decoding.h"
#include "workspace/additions_list.h"
#include "workspace/long_command.h"
#include "workspace/ui_port.h"

#include <string>
#include <vector>

namespace veltrana {

namespace {

// Says why a file gave no additions, in the words used for every other file.
std::string additionsFileMessage(
        const std::filesystem::path &path, FileReadStatus status, const std::string &detail)
{
    return importErrorMessage(toImportError(status, path, detail), AdditionsTexts::ListUnchanged);
}

}   // namespace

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
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    appendAdditions(workspace, decodeTextFile(text));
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

}   // namespace veltrana

/*
 * Checks what the additions list holds after values are imported from files in several encodings
 * and line-break styles, after failed or cancelled imports, and after commands given while a long
 * one runs. Each check sets the list by hand, calls the import or edit function with a
 * ScriptedUiPort in place of the real dialogs, and compares the list byte for byte. The messages
 * and dialog requests the port recorded show what the person would have seen.
 */
#include "import/additions_file.h"
#include "support/scripted_ui_port.h"
#include "workspace/additions_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace veltrana {
namespace {

// The stream is a temporary that closes at the end of its statement, so the bytes are on disk
// before the path is returned. The same name overwrites the earlier file.
std::filesystem::path writeFile(const std::string &name, const std::string &bytes)
{
    const auto path = std::filesystem::temp_directory_path() / ("veltrana_additions_" + name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The list before, the text appended to it (a file's bytes or what was typed), the list after.
struct AppendCase
{
    // Labels the case in a failure and also names its file, so it has to be unique and usable in a
    // file name.
    const char *name;
    std::string before;
    std::string text;
    std::string after;
};

TEST(AdditionsImport, EveryLineEndsInCrLfWithoutEmptyLines)
{
    // Some literals are split because a hex escape swallows every hex digit after it: "\xE9"
    // followed by "al" would take the a as well. The Utf16 text gives its length, 6, because it
    // holds zero bytes at which a plain literal would end.
    const AppendCase cases[] = {
        { "Lf", "", "甲\n乙 丙\n", "甲\r\n乙丙\r\n" },
        { "CrLf", "", "a\r\nb\r\n", "a\r\nb\r\n" },
        { "Cr", "", "a\rb", "a\r\nb\r\n" },
        { "NoFinalBreak", "x\r\n", "y", "x\r\ny\r\n" },
        { "FullWidthSpaces", "", "\u3000a b\u3000\n", "ab\r\n" },
        { "Utf8Bom", "", "\xEF\xBB\xBF编号\n", "编号\r\n" },
        { "Gb18030", "", "\xD5\xC5\xC8\xFD\r\n", "张三\r\n" },   // 张三 in GBK
        { "Windows1252", "",
                "Montr\xE9"
                "al\nQu\xE9"
                "bec\nZ\xFCrich\nM\xFCnchen\ncaf\xE9\n",
                "Montréal\r\nQuébec\r\nZürich\r\nMünchen\r\ncafé\r\n" },
        { "Utf16", "",
                std::string("\xFF\xFE"
                            "a\0\n\0",
                        6),
                "a\r\n" },
        { "EmptyLinesOnce", "", "a\n\nb\n", "a\r\nb\r\n" },
        { "UnendedValueKeptApart", "x", "y\n", "x\r\ny\r\n" },
    };
    for (const AppendCase &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace workspace;
        ScriptedUiPort ui;
        workspace.additionsList = c.before;
        EXPECT_TRUE(importAdditionsFromFile(workspace, ui, writeFile(c.name, c.text)));
        // Spaces inside a line go as well as those around it, so "乙 丙" becomes 乙丙. An earlier
        // value without a line break is ended first; otherwise x and y would join into xy.
        EXPECT_EQ(workspace.additionsList, c.after);
    }
}

TEST(AdditionsImport, UnreadableFileAddsNothingAndACancelledDialogStillTidies)
{
    Workspace workspace;
    ScriptedUiPort ui;
    // The empty line is there to show that the list is tidied even when the import fails.
    workspace.additionsList = "a\r\n\r\nb\r\n";
    EXPECT_FALSE(importAdditionsFromFile(workspace, ui, "/nonexistent/veltrana/values.txt"));
    EXPECT_EQ(workspace.additionsList, "a\r\nb\r\n");
    // Neither a device that never ends nor a FIFO that would block is read.
    EXPECT_FALSE(importAdditionsFromFile(workspace, ui, "/dev/zero"));
    // The process id keeps runs at the same time apart, since mkfifo fails if the name exists.
    const std::filesystem::path fifo = std::filesystem::temp_directory_path()
            / ("veltrana-additions-" + std::to_string(::getpid()) + ".fifo");
    // Without the FIFO the next import would fail merely because the path is missing, and the
    // check would prove nothing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(importAdditionsFromFile(workspace, ui, fifo));
    std::filesystem::remove(fifo);
    EXPECT_EQ(workspace.additionsList, "a\r\nb\r\n");
    // Each failure told the person why, in the words used for every other file.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text,
            "无法导入“/nonexistent/veltrana/values.txt”：文件不存在或无法打开（no such file）。"
            "增添列表没有改变。");
    EXPECT_NE(ui.messages[1].text.find("“/dev/zero”：文件不存在或无法打开"), std::string::npos);
    ui.messages.clear();

    // No file is queued in ui.openFiles, so the dialog returns none. The empty line shows that the
    // command tidies the list all the same.
    workspace.additionsList = "c\r\n\r\n";
    importAdditionsCommand(workspace, ui);   // the dialog is cancelled
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests[0].title, "欲打开的文件");
    EXPECT_EQ(workspace.additionsList, "c\r\n");
}

// An extraction run reads the list slot by slot and a batch pair by pair: while a long command
// runs, nothing may change it.
TEST(AdditionsCommands, ALongCommandRefusesEveryChange)
{
    const std::filesystem::path file = writeFile("busy.txt", "new\n");
    // Wrapped in one signature so that each command can be tried under each flag.
    const std::pair<const char *, std::function<void(Workspace &, UiPort &)>> commands[] = {
        { "add", [](Workspace &ws, UiPort &ui) { EXPECT_FALSE(addAdditionValue(ws, ui, "new")); } },
        { "clear", [](Workspace &ws, UiPort &ui) { clearAdditions(ws, ui); } },
        { "import", [](Workspace &ws, UiPort &ui) { importAdditionsCommand(ws, ui); } },
    };
    // Pointers to members let one loop set a different flag each time: 4 flags by 3 commands make
    // 12 cases, each with a fresh workspace.
    for (bool Workspace::*flag : { &Workspace::busy, &Workspace::importInProgress,
                 &Workspace::exportInProgress, &Workspace::batchRunning }) {
        for (const auto &[name, command] : commands) {
            SCOPED_TRACE(name);
            Workspace workspace;
            ScriptedUiPort ui;
            // Gives the import a file to read, so a command that slipped through would visibly
            // change the list.
            ui.openFiles.push_back(file);
            // An untidy list on purpose: mere tidying would already alter it, so equal bytes show
            // that the command did not touch it.
            workspace.additionsList = "a\r\n\r\nb";
            workspace.*flag = true;
            command(workspace, ui);
            EXPECT_EQ(workspace.additionsList, "a\r\n\r\nb");
            // The refusal has to come before the file dialog opens, not after a file has been
            // chosen.
            EXPECT_TRUE(ui.requests.empty());
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, "正在导入或导出，请稍候继续……");
        }
    }
}

}   // namespace
}   // namespace veltrana

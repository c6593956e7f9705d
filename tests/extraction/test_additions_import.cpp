/*
 * Imports files with different encodings and line breaks and checks the whole text that ends up in
 * workspace.additionsList. Each case gets a fresh Workspace, whose list is filled first, so the
 * result shows both the old lines and the converted new ones.
 */
#include "extraction/additions_import.h"
#include "workspace/scripted_ui_port.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace veltrana {
namespace {

std::filesystem::path writeFile(const std::string &name, const std::string &bytes)
{
    const auto path = std::filesystem::temp_directory_path() / ("veltrana_additions_" + name);
    // The unnamed stream is destroyed at the end of this statement, so the bytes are written and
    // the file is closed before the path is handed to the import. Binary mode keeps "\r" and "\n"
    // exactly as the case gives them.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct ImportCase
{
    const char *name;
    std::string before;
    // Needs its own length: the UTF-16 case is six bytes with zeros among them, and a C string
    // would end after the first three.
    std::string bytes;
    std::string after;
};

TEST(AdditionsImport, EveryLineEndsInCrLfWithoutEmptyLines)
{
    const ImportCase cases[] = {
        { "Lf", "", "甲\n乙 丙\n", "甲\r\n乙丙\r\n" },
        { "CrLf", "", "a\r\nb\r\n", "a\r\nb\r\n" },
        { "Cr", "", "a\rb", "a\r\nb\r\n" },
        { "NoFinalBreak", "x\r\n", "y", "x\r\ny\r\n" },
        { "FullWidthSpaces", "", "\u3000a b\u3000\n", "ab\r\n" },
        { "Utf8Bom", "", "\xEF\xBB\xBF编号\n", "编号\r\n" },
        { "Gb18030", "", "\xD5\xC5\xC8\xFD\r\n", "张三\r\n" },   // 张三 in GBK
        { "Utf16", "", std::string("\xFF\xFE" "a\0\n\0", 6), "a\r\n" },
        { "EmptyLinesOnce", "", "a\n\nb\n", "a\r\nb\r\n" },
    };
    for (const ImportCase &c : cases) {
        SCOPED_TRACE(c.name);
        Workspace workspace;
        ScriptedUiPort ui;
        workspace.additionsList = c.before;
        EXPECT_TRUE(importAdditionsFromFile(workspace, ui, writeFile(c.name, c.bytes)));
        EXPECT_EQ(workspace.additionsList, c.after);
    }
}

TEST(AdditionsImport, UnreadableFileAddsNothingAndACancelledDialogStillTidies)
{
    Workspace workspace;
    ScriptedUiPort ui;
    workspace.additionsList = "a\r\n\r\nb\r\n";
    EXPECT_FALSE(importAdditionsFromFile(workspace, ui, "/nonexistent/veltrana/values.txt"));
    EXPECT_EQ(workspace.additionsList, "a\r\nb\r\n");

    workspace.additionsList = "c\r\n\r\n";
    importAdditionsCommand(workspace, ui);   // the dialog is cancelled
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests[0].title, "欲打开的文件");
    EXPECT_EQ(workspace.additionsList, "c\r\n");
}

} // namespace
} // namespace veltrana

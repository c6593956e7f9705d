// The "表包含宏" option against a real LibreOffice: a workbook whose VBA macro writes a cell is
// read with the macro's change, a missing macro is passed over, a hanging office suite is ended.
// Run by scripts/integration.sh, which installs LibreOffice; not part of the normal test run.
#include "import/import_driver.h"
#include "import/macro_runner.h"
#include "support/scripted_ui_port.h"
#include "support/temporary_folder.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <xlsxwriter.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace veltrana {
namespace {

using testing::TemporaryFolder;

// --- A VBA project (vbaProject.bin) written from scratch ---------------------------------------

// The compressed container of the VBA storage format with literal tokens only: a signature byte,
// then chunks of up to 4096 bytes, each a flag byte (0: eight literals follow) and the bytes.
std::string vbaCompressed(const std::string &text)
{
    std::string out(1, '\x01');
    for (std::size_t chunkStart = 0; chunkStart < text.size(); chunkStart += 4096) {
        const std::string chunk = text.substr(chunkStart, 4096);
        std::string body;
        for (std::size_t at = 0; at < chunk.size(); at += 8) {
            body.push_back('\0');
            body += chunk.substr(at, 8);
        }
        const auto header = static_cast<std::uint16_t>(0xB000 | ((body.size() + 2 - 3) & 0x0FFF));
        out.push_back(static_cast<char>(header & 0xFF));
        out.push_back(static_cast<char>(header >> 8));
        out += body;
    }
    return out;
}

void appendRecord(std::string &dir, std::uint16_t id, const std::string &data)
{
    const auto size = static_cast<std::uint32_t>(data.size());
    dir.push_back(static_cast<char>(id & 0xFF));
    dir.push_back(static_cast<char>(id >> 8));
    for (int shift = 0; shift < 32; shift += 8)
        dir.push_back(static_cast<char>((size >> shift) & 0xFF));
    dir += data;
}

std::string littleEndian(std::uint32_t value, int bytes)
{
    std::string data;
    for (int i = 0; i < bytes; ++i)
        data.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return data;
}

struct VbaModule
{
    std::string name;
    std::string source;   // without the VB_Name attribute
};

// The directory stream: code page, project name, then one entry per module, whose compressed
// source starts at offset 0 of a stream named like the module.
std::string vbaDirectory(const std::vector<VbaModule> &modules)
{
    std::string dir;
    appendRecord(dir, 0x0001, littleEndian(1, 4));        // PROJECTSYSKIND: 32-bit Windows
    appendRecord(dir, 0x0002, littleEndian(0x0804, 4));   // PROJECTLCID
    appendRecord(dir, 0x0003, littleEndian(936, 2));      // PROJECTCODEPAGE: GBK
    appendRecord(dir, 0x0004, "VBAProject");              // PROJECTNAME
    appendRecord(dir, 0x000F, littleEndian(static_cast<std::uint32_t>(modules.size()), 2));
    for (const VbaModule &module : modules) {
        appendRecord(dir, 0x0019, module.name);          // MODULENAME
        appendRecord(dir, 0x001A, module.name);          // MODULESTREAMNAME
        appendRecord(dir, 0x0031, littleEndian(0, 4));   // MODULEOFFSET
        appendRecord(dir, 0x0021, "");                   // MODULETYPEPROCEDURAL
        appendRecord(dir, 0x002B, "");                   // MODULEEND
    }
    appendRecord(dir, 0x0010, "");   // PROJECTEND
    return dir;
}

bool writeStream(GsfOutfile *parent, const char *name, const std::string &bytes)
{
    GsfOutput *stream = gsf_outfile_new_child(parent, name, FALSE);
    if (!stream)
        return false;
    const bool written = gsf_output_write(
            stream, bytes.size(), reinterpret_cast<const guint8 *>(bytes.data()));
    const bool closed = gsf_output_close(stream);
    g_object_unref(stream);
    return written && closed;
}

bool writeVbaProject(const std::filesystem::path &path, const std::vector<VbaModule> &modules)
{
    gsf_init();
    GsfOutput *file = gsf_output_stdio_new(path.c_str(), nullptr);
    if (!file)
        return false;
    GsfOutfile *root = gsf_outfile_msole_new(file);
    g_object_unref(file);
    std::string project = "ID=\"{00000000-0000-0000-0000-000000000000}\"\r\n";
    for (const VbaModule &module : modules)
        project += "Module=" + module.name + "\r\n";
    project += "Name=\"VBAProject\"\r\n";
    bool ok = writeStream(root, "PROJECT", project);
    GsfOutput *vba = gsf_outfile_new_child(root, "VBA", TRUE);
    ok = ok && vba && writeStream(GSF_OUTFILE(vba), "dir", vbaCompressed(vbaDirectory(modules)));
    for (const VbaModule &module : modules) {
        const std::string source
                = "Attribute VB_Name = \"" + module.name + "\"\r\n" + module.source;
        ok = ok && writeStream(GSF_OUTFILE(vba), module.name.c_str(), vbaCompressed(source));
    }
    const std::string header("\xCC\x61\xFF\xFF\x00\x00\x00", 7);   // no cached compiled code
    ok = ok && writeStream(GSF_OUTFILE(vba), "_VBA_PROJECT", header);
    if (vba) {
        ok = gsf_output_close(vba) && ok;
        g_object_unref(vba);
    }
    ok = gsf_output_close(GSF_OUTPUT(root)) && ok;
    g_object_unref(root);
    return ok;
}

// A macro-enabled workbook whose first sheet holds "原值" in A1 and whose VBA project holds the
// macros 填表 (writes "宏已运行" into A1 of the first sheet) and 不停 (never ends).
std::filesystem::path writeMacroWorkbook(const std::filesystem::path &folder)
{
    // The module source is in the project's code page, GBK.
    const std::string fill = "\xCC\xEE\xB1\xED";                  // 填表
    const std::string ran = "\xBA\xEA\xD2\xD1\xD4\xCB\xD0\xD0";   // 宏已运行
    const std::string hang = "\xB2\xBB\xCD\xA3";                  // 不停
    const VbaModule module { "Module1",
        "Sub " + fill + "()\r\n    Worksheets(1).Range(\"A1\").Value = \"" + ran
                + "\"\r\nEnd Sub\r\n" + "Sub " + hang + "()\r\n    Do\r\n    Loop\r\nEnd Sub\r\n" };
    const std::filesystem::path project = folder / "vbaProject.bin";
    EXPECT_TRUE(writeVbaProject(project, { module }));
    const std::filesystem::path path = folder / "带宏.xlsm";
    lxw_workbook *workbook = workbook_new(path.c_str());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "表一");
    worksheet_write_string(sheet, 0, 0, "原值", nullptr);
    EXPECT_EQ(workbook_add_vba_project(workbook, project.c_str()), LXW_NO_ERROR);
    EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    return path;
}

// --- The tests ---------------------------------------------------------------------------------

// The real launcher with a shorter guard, so that a hanging office suite costs seconds.
class ShortGuardLauncher : public ProgramLauncher
{
public:
    explicit ShortGuardLauncher(std::chrono::seconds timeout) : m_timeout(timeout) { }
    std::optional<std::filesystem::path> findProgram(std::string_view name) const override
    {
        return m_real.findProgram(name);
    }
    int run(const std::vector<std::string> &argv, std::chrono::seconds, UiPort &ui) override
    {
        return m_real.run(argv, m_timeout, ui);
    }

private:
    SystemProgramLauncher m_real;
    std::chrono::seconds m_timeout;
};

// Processes whose command line names a private folder of the macro runner.
int officeProcessesLeft()
{
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream file(entry.path() / "cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(file)), {});
        count += line.find("veltrana-macro-") != std::string::npos;
    }
    return count;
}

class RealOfficeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!SystemProgramLauncher().findProgram("soffice"))
            GTEST_SKIP() << "LibreOffice is not installed (scripts/integration.sh installs it)";
        workbook = writeMacroWorkbook(folder.path());
        workspace.macroOption = true;
    }
    std::string firstCell() { return std::string(workspace.queryTable(0).cellText(0, 0)); }
    void import(ProgramLauncher &launcher)
    {
        ImportOptions options;
        options.launcher = &launcher;
        importDocument(workspace, ui, ImportSide::Query, workbook, options);
    }

    TemporaryFolder folder;
    std::filesystem::path workbook;
    Workspace workspace;
    ScriptedUiPort ui;
};

TEST_F(RealOfficeTest, WithoutTheOptionTheStoredValueIsRead)
{
    workspace.macroOption = false;
    SystemProgramLauncher launcher;
    import(launcher);
    EXPECT_EQ(firstCell(), "原值");
}

TEST_F(RealOfficeTest, AMacroThatWritesACellIsReadWithItsChange)
{
    workspace.macroNames = "填表";
    SystemProgramLauncher launcher;
    const auto start = std::chrono::steady_clock::now();
    import(launcher);
    std::printf("macro run and import: %.1f s\n",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_EQ(firstCell(), "宏已运行");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(workspace.queryBank().fileNameLabel, "带宏.xlsm");
    EXPECT_EQ(officeProcessesLeft(), 0);
}

TEST_F(RealOfficeTest, AMacroNamedWithItsModuleRunsToo)
{
    workspace.macroNames = "Module1.填表";
    SystemProgramLauncher launcher;
    import(launcher);
    EXPECT_EQ(firstCell(), "宏已运行");
}

TEST_F(RealOfficeTest, AMissingMacroIsPassedOver)
{
    workspace.macroNames = "没有这个宏, 填表";
    SystemProgramLauncher launcher;
    import(launcher);
    EXPECT_EQ(firstCell(), "宏已运行");   // the names after it still run
    EXPECT_TRUE(ui.messages.empty());

    workspace.macroNames = "没有这个宏";
    import(launcher);
    EXPECT_EQ(firstCell(), "原值");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(officeProcessesLeft(), 0);
}

TEST_F(RealOfficeTest, AHangingOfficeSuiteIsEndedByTheGuard)
{
    workspace.macroNames = "不停";
    ShortGuardLauncher launcher(std::chrono::seconds(20));
    const auto start = std::chrono::steady_clock::now();
    import(launcher);
    const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("hanging macro ended after %.1f s\n", seconds);
    EXPECT_EQ(firstCell(), "原值");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_LT(seconds, 60);
    EXPECT_EQ(officeProcessesLeft(), 0);
}

}   // namespace
}   // namespace veltrana

#include "import/office/xlsx_reader.h"
#include "import/office/zip_archive.h"
#include "output/temporary_paths.h"
#include "output/workbook_writer.h"
#include "support/table_builder.h"
#include "support/temporary_folder.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace veltrana;
using veltrana::testing::tableFromRows;
using veltrana::testing::TemporaryFolder;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Every entry of a folder by name, hidden ones and links included.
std::vector<std::string> entriesOf(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string contentOf(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The parts of a workbook package by name.
std::map<std::string, std::string> partsOf(const std::filesystem::path &path)
{
    std::map<std::string, std::string> parts;
    MappedFile file;
    EXPECT_TRUE(file.open(path)) << path;
    ZipArchive archive;
    EXPECT_EQ(archive.open(file.bytes(), nullptr), ZipStatus::Ok) << path;
    for (const ZipEntry &entry : archive.entries())
        EXPECT_EQ(archive.read(entry, 1u << 30, parts[entry.name], nullptr), ZipStatus::Ok);
    return parts;
}

// Empty when the text is well-formed XML; otherwise what expat says and where.
std::string xmlProblem(const std::string &xml)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    std::string problem;
    if (XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_ERROR)
        problem = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at byte "
                + std::to_string(XML_GetCurrentByteIndex(parser));
    XML_ParserFree(parser);
    return problem;
}

ImportedBook readBack(const std::filesystem::path &path)
{
    ImportResult result = readXlsx(path);
    if (!std::holds_alternative<ImportedBook>(result)) {
        ADD_FAILURE() << "cannot read back " << path;
        return {};
    }
    return std::get<ImportedBook>(std::move(result));
}

// Files may grow only to the given size while this lives: a write beyond it fails as on a
// full disk (EFBIG instead of ENOSPC), in the temporary files as well as in the workbook.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved {};
    void (*m_handler)(int) = SIG_DFL;
};

// Rows of numbered texts: a sheet part of some megabytes that packs into a few hundred KB.
Table numberedRows(int count)
{
    Table table = tableFromRows({ { "编号", "姓名", "地址" } });
    for (int row = 1; row < count; ++row) {
        const std::string number = std::to_string(row);
        table.appendRow(
                { Text("A" + number), Text("张三" + number), Text("北京市海淀区" + number) });
    }
    return table;
}

// Rows of random letters, which hardly pack at all.
Table randomRows(int count)
{
    Table table = tableFromRows({ { "随机" } });
    std::uint64_t state = 12345;
    for (int row = 1; row < count; ++row) {
        std::string text;
        for (int letter = 0; letter < 40; ++letter) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            text += static_cast<char>('a' + (state >> 59) % 26);
        }
        table.appendRow({ Text(text) });
    }
    return table;
}

}   // namespace

TEST(WorkbookWriter, HostileTextsGiveAWorkbookEveryReaderOpens)
{
    // Texts as damaged files deliver them; each reads back as written, broken UTF-8 as U+FFFD.
    const std::vector<std::pair<std::string, std::string>> cells = {
        { "a\xFF\xFE z", "a\uFFFD\uFFFD z" },
        { "\xE4\xBA\xBA\xE5", "人\uFFFD" },
        { "x\x01y\x08z\x1F", "x\x01y\x08z\x1F" },
        { std::string("nul\0here", 8), std::string("nul\0here", 8) },
        { "a\rb\r\nc", "a\rb\r\nc" },
        { "\uFFFE-\uFFFF", "\uFFFE-\uFFFF" },
        { "_x0041_", "_x0041_" },
        { "甲\t乙\n丙", "甲\t乙\n丙" },
    };
    Rows rows;
    for (const auto &cell : cells)
        rows.push_back({ cell.first });
    const Table table = tableFromRows(rows);
    TemporaryFolder folder("hostile");
    const auto target = folder / "结果.xlsx";
    ::testing::internal::CaptureStderr();
    const auto failure = writeWorkbook(target, { SheetBlock { "人员\xFF\x01", &table, 0, 0 } });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");   // nothing from the library
    ASSERT_FALSE(failure) << failure->detail;

    for (const auto &[name, xml] : partsOf(target))
        EXPECT_EQ(xmlProblem(xml), "") << name;
    const ImportedBook book = readBack(target);
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "人员\uFFFD_");
    for (std::size_t row = 0; row < cells.size(); ++row)
        EXPECT_EQ(book.sheets[0].table.cellText(static_cast<int>(row), 0), cells[row].second)
                << "row " << row;
}

TEST(WorkbookWriter, CountsTheCellsItHadToCut)
{
    const Table table = tableFromRows({ { std::string(40'000, 'a'), "甲" },
            { "短", std::string(32'767, 'b') }, { std::string(32'768, 'c'), "" } });
    TemporaryFolder folder("cut");
    WorkbookWriteReport report;
    ::testing::internal::CaptureStderr();
    const auto failure = writeWorkbook(
            folder / "cut.xlsx", { SheetBlock { "长", &table, 0, 1 } }, {}, &report);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");   // no warning about long strings
    ASSERT_FALSE(failure) << failure->detail;
    EXPECT_EQ(report.cutCells, 2);
    const ImportedBook book = readBack(folder / "cut.xlsx");
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].table.cellText(0, 0), std::string(32'767, 'a'));
    EXPECT_EQ(book.sheets[0].table.cellText(1, 1), std::string(32'767, 'b'));
    EXPECT_EQ(book.sheets[0].table.cellText(2, 0), std::string(32'767, 'c'));
}

TEST(WorkbookWriter, FullDiskLeavesTheOldTargetAndNothingElse)
{
    const Table numbered = numberedRows(60'000);
    const Table random = randomRows(20'000);
    struct Case
    {
        const char *name;
        std::vector<SheetBlock> sheets;
        std::string_view reason;
    };
    const Case cases[] = {
        // The library's temporary files fill up, and it does not notice: the sheet part is cut
        // short inside a package that closes without an error.
        { "TemporaryFilesFull", { SheetBlock { "人员", &numbered, 0, 2 } }, "写出的文件不完整" },
        // Sheets that hardly pack: the workbook itself outgrows the disk.
        { "WorkbookFull", std::vector<SheetBlock>(6, SheetBlock { "随机", &random, 0, 0 }),
                "文件超过了允许的大小" },
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder("full");
        const auto target = folder / "结果.xlsx";
        std::ofstream(target) << "old workbook";
        std::optional<WorkbookWriteError> failure;
        {
            const FileSizeLimit full(256u << 10);
            failure = writeWorkbook(target, testCase.sheets);
        }
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->detail.find(testCase.reason), std::string::npos) << failure->detail;
        EXPECT_EQ(contentOf(target), "old workbook");
        EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string> { "结果.xlsx" });
    }
}

TEST(WorkbookWriter, PlantedLinksAreNeverFollowed)
{
    TemporaryFolder folder("links");
    TemporaryFolder elsewhere("victim");
    const auto victim = elsewhere.write("victim.txt", "precious");
    const auto target = folder / "结果.xlsx";
    // Links at the names a writer might use beside its target.
    const std::vector<std::string> planted = { "结果.xlsx.part", "结果.xlsx.tmp", ".结果.xlsx.swp",
        "~$结果.xlsx", "结果.xlsx~", ".veltrana-XXXXXX", "export.xlsx" };
    for (const std::string &name : planted)
        std::filesystem::create_symlink(victim, folder / name);
    const Table table = tableFromRows({ { "编号" }, { "A01" } });

    const auto failure = writeWorkbook(target, { SheetBlock { "人员", &table, 0, 0 } });
    ASSERT_FALSE(failure) << failure->detail;
    EXPECT_EQ(contentOf(victim), "precious");
    for (const std::string &name : planted)
        EXPECT_TRUE(std::filesystem::is_symlink(folder / name)) << name;
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    EXPECT_EQ(readBack(target).sheets.at(0).table.cellText(1, 0), "A01");
    EXPECT_EQ(entriesOf(folder.path()).size(), planted.size() + 1);
}

// A stop the progress asks for is told as a stop, apart from the failures, and leaves the target as
// it was: the callers take the stop from here, not from the last answer of the progress, which
// may come while the written file is put in place.
TEST(WorkbookWriter, AStopIsToldApartFromFailures)
{
    TemporaryFolder folder("stop");
    const auto target = folder / "结果.xlsx";
    std::ofstream(target) << "old workbook";
    const Table table = numberedRows(10'000);
    const auto stopped = writeWorkbook(target, { SheetBlock { "人员", &table, 0, 2 } },
            [](long long rowsWritten) { return rowsWritten < 1000; });
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->stopped);
    EXPECT_EQ(contentOf(target), "old workbook");
    EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string> { "结果.xlsx" });

    const auto missing = writeWorkbook(
            folder / "无此文件夹" / "结果.xlsx", { SheetBlock { "人员", &table, 0, 2 } });
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->stopped);
}

TEST(WorkbookWriter, ASignalRemovesTheUnfinishedWorkbook)
{
    TemporaryFolder folder("signal");
    const auto target = folder / "结果.xlsx";
    std::ofstream(target) << "old workbook";
    const Table table = numberedRows(10'000);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        removeTemporaryPathsOnSignals();
        writeWorkbook(target, { SheetBlock { "人员", &table, 0, 2 } }, [](long long) {
            std::raise(SIGTERM);
            return true;
        });
        ::_exit(0);   // not reached: the signal ends the program
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(contentOf(target), "old workbook");
    EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string> { "结果.xlsx" });
}

TEST(WorkbookWriter, TemporaryPathsGoWithTheirOwnerOrOnRequest)
{
    TemporaryFolder folder("registry");
    const auto inner = folder / "inner";
    std::filesystem::create_directory(inner);
    const auto file = folder.write("inner/file", "x");
    const auto kept = folder.write("kept", "y");
    {
        const TemporaryPath registeredFolder(inner.string());
        const TemporaryPath registeredFile(file.string());
        removeTemporaryPaths();
        EXPECT_FALSE(std::filesystem::exists(inner));
    }
    // Once their owners are gone, paths are no longer touched.
    std::filesystem::create_directory(inner);
    removeTemporaryPaths();
    EXPECT_TRUE(std::filesystem::exists(inner));
    EXPECT_TRUE(std::filesystem::exists(kept));
}

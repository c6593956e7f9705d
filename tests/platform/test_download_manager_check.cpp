/*
 * Tests the startup question about a running download manager and the process list behind it. The
 * question is driven with a fake process source and a scripted user interface, so each case states
 * the snapshots, the answer and the pids that must be ended. The real source is then read from a
 * made-up proc folder, from the live system and against a child process started for the purpose.
 * The last test covers the cutting of a program path down to its file name.
 */
#include "platform/download_manager_check.h"
#include "platform/process_list.h"
#include "support/scripted_ui_port.h"
#include "support/temporary_folder.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace veltrana;
using veltrana::testing::TemporaryFolder;
using namespace std::string_literals;

namespace {

// Stands for the test program's own id in the tables below.
constexpr int Self = -1000;

// A machine whose snapshots are given in turn (the last one stays) and whose ends are recorded.
class FakeProcesses : public ProcessSource
{
public:
    // Replaces Self with the running program's pid in each snapshot, so that a table of constants
    // can name a pid known only at run time.
    explicit FakeProcesses(std::deque<std::vector<ProcessEntry>> snapshots)
        : m_snapshots(std::move(snapshots))
    {
        for (auto &snapshot : m_snapshots)
            for (ProcessEntry &entry : snapshot)
                if (entry.pid == Self)
                    entry.pid = static_cast<int>(::getpid());
    }

    std::vector<ProcessEntry> processes() const override
    {
        ++snapshotsTaken;
        // With two snapshots the first call gets the first and later calls get the second. A case
        // with a single snapshot therefore shows the same machine before and after the question.
        if (m_snapshots.size() > 1) {
            auto snapshot = m_snapshots.front();
            m_snapshots.pop_front();
            return snapshot;
        }
        return m_snapshots.empty() ? std::vector<ProcessEntry>() : m_snapshots.front();
    }
    // Only records the pid and reports success. No signal is sent, so pids such as 300 in the
    // tables never reach a real process.
    bool terminate(int pid) const override
    {
        ended.push_back(pid);
        return true;
    }

    // Mutable because the interface's methods are const, and the test holds the fake as a const
    // object.
    mutable std::vector<int> ended;
    mutable int snapshotsTaken = 0;

private:
    mutable std::deque<std::vector<ProcessEntry>> m_snapshots;
};

struct CheckCase
{
    const char *name;
    std::deque<std::vector<ProcessEntry>> snapshots;
    std::optional<Answer> answer;   // none: no question may be asked
    std::vector<int> ended;
};

// GoogleTest calls this to print a parameter; without it a failure would show the raw bytes of the
// struct.
void PrintTo(const CheckCase &check, std::ostream *out)
{
    *out << check.name;
}

class DownloadManagerCheck : public ::testing::TestWithParam<CheckCase>
{
};

}   // namespace

TEST_P(DownloadManagerCheck, AsksOnlyForTheExactNameAndEndsOneProcessOnYes)
{
    const CheckCase &check = GetParam();
    const FakeProcesses processes(check.snapshots);
    ScriptedUiPort ui;
    // The answer must be queued before the check runs, since the question is asked and answered
    // inside that call.
    if (check.answer)
        ui.answers.push_back(*check.answer);

    checkDownloadManager(processes, ui);

    if (check.answer) {
        // Asserted rather than expected, because the next lines read the first message and would
        // run past an empty list.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "温馨提示");
        EXPECT_EQ(ui.messages[0].text, "系统中迅雷已开启，将影响程序正确操作，请问是否关闭迅雷？");
        EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNo);
    } else {
        EXPECT_TRUE(ui.messages.empty());
    }
    // Comparing the whole list also catches a second process being ended, not just a wrong one.
    EXPECT_EQ(processes.ended, check.ended);
    // No second snapshot unless the person said Yes.
    EXPECT_EQ(processes.snapshotsTaken, check.answer == Answer::Yes ? 2 : 1);
}

// The first walk decides by the exact name whether to ask, the second picks what to end. With
// THUNDER.EXE at 150 and Thunder.exe at 300, the entry at 300 raises the question, yet 150 is
// ended because it comes first. In the last case pids 0, 1 and the program's own are passed over,
// which leaves 420.
INSTANTIATE_TEST_SUITE_P(Startup, DownloadManagerCheck,
        ::testing::Values(CheckCase { "NothingRunning", { { { 100, "bash" } } }, std::nullopt, {} },
                CheckCase { "LowerCaseNameIsNotAsked", { { { 100, "thunder.exe" } } }, std::nullopt,
                        {} },
                CheckCase { "OtherSpellingIsNotAsked",
                        { { { 100, "Thunder.exe.bak" }, { 101, "Thunder" } } }, std::nullopt, {} },
                CheckCase { "PidZeroIsPassedOver", { { { 0, "Thunder.exe" } } }, std::nullopt, {} },
                CheckCase { "YesEndsIt", { { { 100, "bash" }, { 300, "Thunder.exe" } } },
                        Answer::Yes, { 300 } },
                CheckCase { "NoLeavesItRunning", { { { 100, "bash" }, { 300, "Thunder.exe" } } },
                        Answer::No, {} },
                // The second walk ignores case and ends the first it meets, and only that one.
                CheckCase { "YesEndsTheFirstOfAnySpelling",
                        { { { 150, "THUNDER.EXE" }, { 300, "Thunder.exe" },
                                { 400, "thunder.exe" } } },
                        Answer::Yes, { 150 } },
                CheckCase { "GoneBeforeTheAnswer",
                        { { { 300, "Thunder.exe" } }, { { 100, "bash" } } }, Answer::Yes, {} },
                CheckCase { "NeverEndsInitOrTheProgramItself",
                        { { { 300, "Thunder.exe" } },
                                { { 0, "Thunder.exe" }, { 1, "thunder.exe" },
                                        { Self, "Thunder.exe" }, { 420, "Thunder.exe" } } },
                        Answer::Yes, { 420 } }),
        [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

namespace {

struct FakeProcess
{
    const char *folder;
    std::optional<std::string> comm;   // none: no comm file
    // Words are separated by zero bytes as in the kernel's cmdline file, so the literals need the
    // s suffix to keep what follows the first zero.
    std::string commandLine;
};

}   // namespace

TEST(ProcProcessSource, NamesEachProcessByItsProgramsFileName)
{
    const TemporaryFolder proc("proc");
    // The kernel cuts comm to 15 bytes, so veltrana_shell_ has to be completed from the command
    // line. That is done only where the two agree: process 106 has rewritten its command line to
    // something else and keeps its comm. The last three folders are no usable pids: one is a word,
    // one exceeds the range of int and one mixes digits with a letter.
    const FakeProcess fakes[] = {
        { "101", "bash\n", "-bash\0"s },   // a login shell: comm is whole
        { "102", "Thunder.exe\n", "C:\\Program Files\\Thunder\\Program\\Thunder.exe\0/S\0"s },
        { "103", "veltrana_shell_\n", "/opt/bin/veltrana_shell_tests\0--gtest_brief\0"s },
        { "104", "LongWindowsProg\n", "D:\\tools\\LongWindowsProgramName.exe\0"s },
        { "105", "kworker/0:1-eve\n", "" },   // a kernel thread has no command line
        { "106", "chrome_crashpad\n", "renamed: by itself\0"s },
        { "107", std::nullopt, "/usr/bin/gone\0"s },              // ended while read
        { "108", "aaaaaaaaaaaaaaa\n", std::string(5000, 'a') },   // a first word without end
        { "self", "selfie\n", "" },
        { "99999999999", "toolarge\n", "" },
        { "12a", "mixed\n", "" },
    };
    for (const FakeProcess &fake : fakes) {
        std::filesystem::create_directory(proc / fake.folder);
        if (fake.comm)
            proc.write(std::string(fake.folder) + "/comm", *fake.comm);
        proc.write(std::string(fake.folder) + "/cmdline", fake.commandLine);
    }

    const std::vector<ProcessEntry> entries = ProcProcessSource(proc.path()).processes();

    const std::vector<std::pair<int, std::string>> expected = {
        { 101, "bash" },
        { 102, "Thunder.exe" },
        { 103, "veltrana_shell_tests" },
        { 104, "LongWindowsProgramName.exe" },
        { 105, "kworker/0:1-eve" },
        { 106, "chrome_crashpad" },
        { 108, "aaaaaaaaaaaaaaa" },
    };
    std::vector<std::pair<int, std::string>> actual;
    for (const ProcessEntry &entry : entries)
        actual.emplace_back(entry.pid, entry.executableName);
    // The order is compared too, so the entries must come sorted by pid.
    EXPECT_EQ(actual, expected);
}

TEST(ProcProcessSource, FindsThisProgramByItsFileName)
{
    // The test program's name is longer than the kernel's 15 bytes of comm.
    const std::string ownName = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    // With a shorter name comm alone would give the right answer, and the test would no longer
    // show that the command line is read.
    ASSERT_GT(ownName.size(), 15u);

    const std::vector<ProcessEntry> entries = ProcProcessSource().processes();

    const auto self = std::ranges::find(entries, static_cast<int>(::getpid()), &ProcessEntry::pid);
    // Stops the test before the iterator is dereferenced if the program is not in its own list.
    ASSERT_NE(self, entries.end());
    EXPECT_EQ(self->executableName, ownName);
    EXPECT_TRUE(std::ranges::is_sorted(entries, {}, &ProcessEntry::pid));
}

TEST(ProcProcessSource, EndsAnotherProcessPolitelyButNeverItself)
{
    const ProcProcessSource processes;
    // A signal sent here would end the test program itself, so the refusal must come before any
    // kill.
    EXPECT_FALSE(processes.terminate(static_cast<int>(::getpid())));

    pid_t child = 0;
    // Thirty seconds bound the wait: if no signal arrived, sleep would exit normally and the
    // WIFSIGNALED check would fail instead of the test hanging.
    const char *argv[] = { "sleep", "30", nullptr };
    ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char **>(argv), environ),
            0);
    EXPECT_TRUE(processes.terminate(static_cast<int>(child)));
    int status = 0;
    // Collects the child, so no zombie stays behind, and yields the status that tells a signal
    // from a normal exit.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(ProcessList, ProgramFileNameTakesThePartAfterEitherSeparator)
{
    // The last separator of either kind counts, so a path mixing both still gives Thunder.exe, and
    // one that ends in a separator gives an empty name.
    const std::pair<std::string_view, std::string_view> cases[] = {
        { "/usr/bin/bash", "bash" },
        { "C:\\Program Files\\Thunder\\Thunder.exe", "Thunder.exe" },
        { "/home/wine/.wine/drive_c/x\\Thunder.exe", "Thunder.exe" },
        { "Thunder.exe", "Thunder.exe" },
        { "folder/", "" },
        { "", "" },
    };
    for (const auto &[argv0, expected] : cases)
        EXPECT_EQ(programFileName(argv0), expected) << argv0;
}

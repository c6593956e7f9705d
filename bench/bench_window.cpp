// The window in a person's hands on a million rows, offscreen: how long the event loop goes without
// a turn while the window imports a workbook of a million rows and a query workbook, compares them
// by 等同 and by 包含, sorts a result, exports the results, runs deep extraction, takes it back and
// imports the workbook of a million rows again over the one the window holds, and takes that back.
// A timer that asks to run every millisecond notes every turn of the loop; the longest gap between
// two turns is what a person feels as a frozen window. Goal: no gap over 50 ms.
//
// bench_window SOURCE.xlsx QUERY.xlsx OUT.xlsx   (the workbooks from bench_import make)
//
// With VELTRANA_STALL_MS=N, a watcher prints the stack of the window's thread whenever the loop
// has not turned for N ms, and again every 5 ms while the stall lasts, each sample headed by how
// long the loop has stood still: the samples of one stall show what filled it. The addresses are
// resolved with addr2line -f -C -e bench_window OFFSET.

#include "extraction/condition_controls.h"
#include "shell/grid_view.h"
#include "shell/main_window.h"
#include "shell/qt_ui_port.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

using namespace veltrana;

namespace {

// Answers the dialogs the commands ask: the save dialog gets the output path, every message OK.
class Answers : public UiPort
{
public:
    explicit Answers(std::filesystem::path out) : m_out(std::move(out)) { }
    Answer message(std::string_view, std::string_view text, Buttons) override
    {
        std::printf("  message: %.*s\n", static_cast<int>(text.size()), text.data());
        return Answer::Ok;
    }
    std::optional<std::filesystem::path> chooseOpenFile(const FileDialogRequest &) override
    {
        return std::nullopt;
    }
    std::vector<std::filesystem::path> chooseOpenFiles(const FileDialogRequest &) override
    {
        return {};
    }
    std::optional<std::filesystem::path> chooseSavePath(const FileDialogRequest &) override
    {
        return m_out;
    }
    std::optional<std::filesystem::path> chooseFolder(const FileDialogRequest &) override
    {
        return std::nullopt;
    }
    std::optional<std::string> askText(std::string_view, std::string_view) override
    {
        return std::nullopt;
    }
    bool pump(const Progress &) override { return true; }

private:
    std::filesystem::path m_out;
};

// The stall watcher: the loop's last turn in steady-clock nanoseconds, and a signal that makes the
// window's thread write its own stack.
std::atomic<long long> lastTurn { 0 };

long long steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

// Notes the time between turns of the event loop.
class GapRecorder
{
public:
    GapRecorder()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
        m_timer.start();
        m_clock.start();
    }
    void reset()
    {
        m_longest = 0;
        m_turns = 0;
        m_last = m_clock.nsecsElapsed();
    }
    void turn()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        lastTurn.store(steadyNow());
        ++m_turns;
    }
    double longestMs() const { return static_cast<double>(m_longest) / 1e6; }
    long long turns() const { return m_turns; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    long long m_turns = 0;
};

double worst = 0;

void writeOwnStack(int)
{
    void *frames[48];
    const int count = backtrace(frames, 48);
    static const char line[] = "  -- stalled here:\n";
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, line, sizeof line - 1);
    backtrace_symbols_fd(frames, count, STDOUT_FILENO);
}

void watchStalls(pthread_t window, long long stallMs)
{
    std::signal(SIGUSR1, writeOwnStack);
    void *warm[2];
    backtrace(warm, 2);   // loads the unwinder before any signal needs it
    std::thread([window, stallMs] {
        while (true) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const long long stood = steadyNow() - lastTurn.load();
            if (stood > stallMs * 1'000'000) {
                std::printf("  -- still for %lld ms\n", stood / 1'000'000);
                std::fflush(stdout);
                pthread_kill(window, SIGUSR1);
            }
        }
    }).detach();
}

// Runs a step the way a click runs it, from inside the event loop, and reports its time and the
// longest gap the loop had meanwhile.
void measure(GapRecorder &gaps, const char *what, const std::function<void()> &step)
{
    QElapsedTimer clock;
    bool done = false;
    gaps.reset();
    clock.start();
    QTimer::singleShot(0, [&] {
        step();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // What the step left for the loop (a refresh, a repaint) belongs to it too.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9 - 0.2;
    worst = std::max(worst, gaps.longestMs());
    std::printf("%-24s %8.3f s   longest gap %7.1f ms   %lld turns\n", what, seconds,
            gaps.longestMs(), gaps.turns());
    std::fflush(stdout);
}

}   // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_window SOURCE.xlsx QUERY.xlsx OUT.xlsx\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::filesystem::path source = argv[1];
    const std::filesystem::path query = argv[2];
    const std::filesystem::path out = argv[3];

    MainWindow window;
    Answers answers(out);
    window.port().answerDialogsWith(&answers);
    window.resize(1024, 768);
    window.show();
    QCoreApplication::processEvents();
    GapRecorder gaps;
    if (const char *stall = std::getenv("VELTRANA_STALL_MS"))
        watchStalls(pthread_self(), std::atoll(stall));
    Workspace &ws = window.workspace();
    auto *extract = window.findChild<QPushButton *>(QStringLiteral("按钮_比对提取"));
    auto *deep = window.findChild<QPushButton *>(QStringLiteral("按钮_深入提取"));

    measure(gaps, "import source", [&] { window.importFile(ImportSide::Source, source); });
    measure(gaps, "import query", [&] { window.importFile(ImportSide::Query, query); });
    typeKeyHeader1(ws, "编号");
    measure(gaps, "equality", [&] { extract->click(); });
    std::printf("  %s\n", ws.statusLine.text.c_str());
    measure(gaps, "sort a result", [&] {
        GridView *grid = window.grid(BankId::Result, 0);
        emit grid->headerDoubleClicked(0, 4);
    });
    measure(gaps, "export", [&] { window.runMenuCommand(MenuId::Result, MenuCommand::Export); });
    clickOperator1(ws);   // 等同 -> 包含
    measure(gaps, "containment", [&] { extract->click(); });
    std::printf("  %s\n", ws.statusLine.text.c_str());
    measure(gaps, "deep extraction", [&] { deep->click(); });
    measure(gaps, "undo deep extraction",
            [&] { window.runMenuCommand(MenuId::Source, MenuCommand::Undo); });
    // A second import first clears the million rows the bank holds.
    measure(gaps, "import source again", [&] { window.importFile(ImportSide::Source, source); });
    measure(gaps, "undo the import",
            [&] { window.runMenuCommand(MenuId::Source, MenuCommand::Undo); });
    std::printf("longest gap of all %.1f ms (goal: at most 50 ms)\n", worst);
    window.port().answerDialogsWith(nullptr);
    return 0;
}

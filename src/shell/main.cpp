#include "extraction/condition_controls.h"
#include "output/temporary_paths.h"
#include "platform/download_manager_check.h"
#include "platform/process_list.h"
#include "shell/app_icon.h"
#include "shell/main_window.h"
#include "shell/qt_ui_port.h"
#include "shell/splash_window.h"
#include "shell/themes.h"
#include "shell/window_settings.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using veltrana::ImportSide;

constexpr const char *Usage
        = "用法: veltrana [--query 文件] [--source 文件] [文件...]\n"
          "  --query 文件    启动后导入到需提取的表格\n"
          "  --source 文件   启动后导入到被提取的表格\n"
          "  文件...         第一个导入到需提取的表格，第二个导入到被提取的表格\n"
          "  --key1 列头     填入提取条件1的列头\n"
          "  --compare       导入后按条件比对提取\n"
          "  --screenshot 图片  比对后把窗口存为 PNG 图片并退出\n"
          "  --no-splash     不显示启动画面，直接打开主窗口\n"
          "  --reset         恢复默认设置：忘记保存的窗口大小、位置、布局、皮肤和文件夹\n"
          "  --themes 编号,…  与 --screenshot "
          "同用：依次换成这些皮肤（1..33），截图并排存入一张图片\n";

struct StartRequest
{
    std::vector<std::pair<ImportSide, std::string>> imports;
    std::string keyHeader1;
    bool compare = false;
    std::string screenshot;
    std::vector<int> themes;   // the screenshot shows the window in each of these, side by side
    bool noSplash = false;     // straight to the main window
    bool reset = false;        // the remembered settings are forgotten before the window is made
    bool skipChecks = false;   // no start-up questions: unattended runs
    std::vector<std::string> ignoredFiles;   // files beyond the two banks
};

std::optional<StartRequest> parse(int argc, char **argv)
{
    StartRequest request;
    std::vector<std::string> loose;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const auto value = [&]() -> std::optional<std::string> {
            if (index + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++index]);
        };
        if (argument == "--query" || argument == "--source") {
            const auto path = value();
            if (!path)
                return std::nullopt;
            request.imports.emplace_back(
                    argument == "--query" ? ImportSide::Query : ImportSide::Source, *path);
        } else if (argument == "--key1") {
            const auto header = value();
            if (!header)
                return std::nullopt;
            request.keyHeader1 = *header;
        } else if (argument == "--compare") {
            request.compare = true;
        } else if (argument == "--themes") {
            const auto list = value();
            if (!list)
                return std::nullopt;
            for (const QString &number : QString::fromStdString(*list).split(QLatin1Char(','))) {
                bool isNumber = false;
                const int theme = number.toInt(&isNumber);
                if (!isNumber || !veltrana::isThemeNumber(theme))
                    return std::nullopt;
                request.themes.push_back(theme);
            }
        } else if (argument == "--no-splash") {
            request.noSplash = true;
        } else if (argument == "--reset") {
            request.reset = true;
        } else if (argument == "--screenshot") {
            const auto path = value();
            if (!path)
                return std::nullopt;
            request.screenshot = *path;
        } else if (argument.starts_with("--")) {
            return std::nullopt;
        } else {
            loose.push_back(argument);
        }
    }
    // A file manager passes every file chosen: a bank holds one document.
    for (std::size_t position = 0; position < loose.size(); ++position) {
        if (position < 2)
            request.imports.emplace_back(
                    position == 0 ? ImportSide::Query : ImportSide::Source, loose[position]);
        else
            request.ignoredFiles.push_back(loose[position]);
    }
    // A picture or a comparison asked for runs unattended.
    if (request.compare || !request.screenshot.empty())
        request.noSplash = request.skipChecks = true;
    return request;
}

bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

bool hasDisplay()
{
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

// A Wayland compositor ignores the moves a window makes of itself, and the small windows dock to
// the main window by moving: in a Wayland session the program runs through its X server instead.
// A platform the person chose is kept, and without an X server the session's own one is used.
void preferX11OnWayland()
{
    // Should the variable not take, the session's platform is used: the program still runs.
    if (isSet("WAYLAND_DISPLAY") && isSet("DISPLAY") && !isSet("QT_QPA_PLATFORM")
            && setenv("QT_QPA_PLATFORM", "xcb", 1) != 0)
        std::fputs("无法改用 X11 显示，窗口停靠可能不准。\n", stderr);
}

// The window as it looks now, or in each of the themes side by side.
QImage windowPicture(QWidget &window, const std::vector<int> &themes)
{
    if (themes.empty())
        return window.grab().toImage();
    std::vector<QImage> pictures;
    for (int theme : themes) {
        veltrana::applyTheme(*qApp, theme);
        QCoreApplication::processEvents();
        pictures.push_back(window.grab().toImage());
    }
    const int gap = 8;
    QImage sideBySide(static_cast<int>(pictures.size()) * (window.width() + gap) - gap,
            window.height(), QImage::Format_RGB32);
    sideBySide.fill(Qt::white);
    QPainter painter(&sideBySide);
    for (std::size_t place = 0; place < pictures.size(); ++place)
        painter.drawImage(static_cast<int>(place) * (window.width() + gap), 0, pictures[place]);
    return sideBySide;
}

// What the main window does once it is up: the start-up check for a download manager, then the
// files and steps asked for on the command line.
void startWork(veltrana::MainWindow &window, const StartRequest &request)
{
    if (!request.skipChecks)
        veltrana::checkDownloadManager(veltrana::ProcProcessSource(), window.port());
    for (const auto &[side, path] : request.imports)
        window.importFile(side, std::filesystem::path(path));
    if (!request.keyHeader1.empty())
        veltrana::typeKeyHeader1(window.workspace(), request.keyHeader1);
    if (request.compare)
        window.findChild<QPushButton *>(QStringLiteral("按钮_比对提取"))->click();
    if (!request.screenshot.empty()) {
        QTimer::singleShot(
                300, &window, [&window, path = request.screenshot, themes = request.themes] {
                    const bool saved = windowPicture(window, themes)
                                               .save(QString::fromStdString(path), "PNG");
                    QApplication::exit(saved ? 0 : 1);
                });
    }
}

}   // namespace

int main(int argc, char **argv)
{
    for (int index = 1; index < argc; ++index)
        if (std::string(argv[index]) == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        }
    std::optional<StartRequest> request = parse(argc, argv);
    if (!request) {
        std::fputs(Usage, stderr);
        return 2;
    }
    for (const std::string &ignored : request->ignoredFiles)
        std::fprintf(stderr, "只导入前两个文件，未导入：%s\n", ignored.c_str());
    if (!hasDisplay()) {
        std::fputs("没有可用的图形显示，窗口无法打开；可以使用命令行程序 veltrana-cli。\n", stderr);
        return 1;
    }

    // An export cut short by the end of the program leaves nothing behind.
    veltrana::removeTemporaryPathsOnSignals();
    preferX11OnWayland();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veltrana"));
    QApplication::setWindowIcon(veltrana::veltranaIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("veltrana"));
    // The window remembers the person's settings; a picture shows it as designed.
    veltrana::setWindowSettingsEnabled(true);
    if (request->reset && !veltrana::clearWindowSettings())
        std::fputs("无法清除保存的设置。\n", stderr);
    veltrana::setWindowSettingsEnabled(request->screenshot.empty());

    std::unique_ptr<veltrana::MainWindow> window;
    const auto createMainWindow = [&] {
        if (!window)
            window = std::make_unique<veltrana::MainWindow>();
        window->show();
        QTimer::singleShot(0, window.get(), [&] { startWork(*window, *request); });
        return true;
    };
    if (request->noSplash) {
        createMainWindow();
        return QApplication::exec();
    }
    veltrana::SplashWindow splash;
    QObject::connect(
            &splash, &veltrana::SplashWindow::quitRequested, [] { QApplication::exit(0); });
    QObject::connect(&splash, &veltrana::SplashWindow::enterRequested,
            [&] { veltrana::enterProgram(splash, createMainWindow); });
    splash.show();
    return QApplication::exec();
}

#include "shell/main_window.h"
#include "extraction/condition_controls.h"
#include "output/temporary_paths.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using veltrana::ImportSide;

constexpr const char *Usage =
        "用法: veltrana [--query 文件] [--source 文件] [文件...]\n"
        "  --query 文件    启动后导入到需提取的表格\n"
        "  --source 文件   启动后导入到被提取的表格\n"
        "  文件...         第一个导入到需提取的表格，第二个导入到被提取的表格\n"
        "  --key1 列头     填入提取条件1的列头\n"
        "  --compare       导入后按条件比对提取\n"
        "  --screenshot 图片  比对后把窗口存为 PNG 图片并退出\n";

struct StartRequest
{
    std::vector<std::pair<ImportSide, std::string>> imports;
    std::string keyHeader1;
    bool compare = false;
    std::string screenshot;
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
            request.imports.emplace_back(argument == "--query" ? ImportSide::Query : ImportSide::Source, *path);
        } else if (argument == "--key1") {
            const auto header = value();
            if (!header)
                return std::nullopt;
            request.keyHeader1 = *header;
        } else if (argument == "--compare") {
            request.compare = true;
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
    if (loose.size() > 2)
        return std::nullopt;
    for (std::size_t position = 0; position < loose.size(); ++position)
        request.imports.emplace_back(position == 0 ? ImportSide::Query : ImportSide::Source, loose[position]);
    return request;
}

bool hasDisplay()
{
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char **argv)
{
    for (int index = 1; index < argc; ++index)
        if (std::string(argv[index]) == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        }
    const std::optional<StartRequest> request = parse(argc, argv);
    if (!request) {
        std::fputs(Usage, stderr);
        return 2;
    }
    if (!hasDisplay()) {
        std::fputs("没有可用的图形显示，窗口无法打开；可以使用命令行程序 veltrana-cli。\n", stderr);
        return 1;
    }

    // An export cut short by the end of the program leaves nothing behind.
    veltrana::removeTemporaryPathsOnSignals();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veltrana"));
    veltrana::MainWindow window;
    window.show();

    // The files named on the command line are imported once the window is up.
    QTimer::singleShot(0, &window, [&window, &request] {
        for (const auto &[side, path] : request->imports)
            window.importFile(side, std::filesystem::path(path));
        if (!request->keyHeader1.empty())
            veltrana::typeKeyHeader1(window.workspace(), request->keyHeader1);
        if (request->compare)
            window.findChild<QPushButton *>(QStringLiteral("按钮_比对提取"))->click();
        if (!request->screenshot.empty()) {
            QTimer::singleShot(300, &window, [&window, &request] {
                const bool saved = window.grab().save(QString::fromStdString(request->screenshot), "PNG");
                QApplication::exit(saved ? 0 : 1);
            });
        }
    });
    return QApplication::exec();
}

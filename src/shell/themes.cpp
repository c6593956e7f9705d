#include "shell/themes.h"

#include "shell/qt_colours.h"

#include <QApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <array>
#include <utility>

namespace veltrana {

namespace {

// How a theme dresses the window: light ones tint everything softly, coloured ones put the colour
// on the buttons and tabs, ink ones make buttons, tabs, menus and tips dark; high-contrast ones
// are black, white and one strong colour.
enum class Family { Light, Coloured, Ink, HighContrast };

struct ThemeSeed
{
    const char *name;
    Family family;
    QRgb accent;      // the theme's colour
    QRgb highlight;   // what selection is drawn in, before it is made dark enough for white text
};

constexpr std::array<ThemeSeed, ThemeCount> Seeds { {
        { "经典灰", Family::Light, 0x7a7a7a, 0x3d6fa8 },
        { "象牙白", Family::Light, 0xb89b5e, 0x8a6d2f },
        { "晴空", Family::Light, 0x3a7bd5, 0x3a7bd5 },
        { "薄荷", Family::Light, 0x2e9e6a, 0x2e9e6a },
        { "丁香", Family::Light, 0x8a6fcf, 0x8a6fcf },
        { "杏黄", Family::Light, 0xd98a2b, 0xb06a10 },
        { "樱粉", Family::Light, 0xd8668f, 0xc24b77 },
        { "青瓷", Family::Light, 0x3f9c9c, 0x2f8585 },
        { "天蓝", Family::Coloured, 0x1e88e5, 0x1e88e5 },
        { "海蓝", Family::Coloured, 0x1565c0, 0x1565c0 },
        { "翠绿", Family::Coloured, 0x2e7d32, 0x2e7d32 },
        { "橄榄", Family::Coloured, 0x6b8e23, 0x6b8e23 },
        { "湖蓝", Family::Coloured, 0x0077b6, 0x0077b6 },
        { "青碧", Family::Coloured, 0x00897b, 0x00897b },
        { "金秋", Family::Coloured, 0xc77800, 0xc77800 },
        { "橙红", Family::Coloured, 0xe65100, 0xe65100 },
        { "珊瑚", Family::Coloured, 0xe0564e, 0xe0564e },
        { "玫红", Family::Coloured, 0xc2185b, 0xc2185b },
        { "紫罗兰", Family::Coloured, 0x7b1fa2, 0x7b1fa2 },
        { "靛青", Family::Coloured, 0x3949ab, 0x3949ab },
        { "酒红", Family::Coloured, 0x8e2435, 0x8e2435 },
        { "咖啡", Family::Coloured, 0x795548, 0x795548 },
        { "石板蓝", Family::Coloured, 0x546e7a, 0x546e7a },
        { "竹青", Family::Coloured, 0x558b2f, 0x558b2f },
        { "墨黑", Family::Ink, 0x3c3c3c, 0x2f6fb0 },
        { "石墨", Family::Ink, 0x5f6b7a, 0x4a78a8 },
        { "午夜蓝", Family::Ink, 0x1a3a6b, 0x2a62b0 },
        { "深林", Family::Ink, 0x1b5e20, 0x2e7d32 },
        { "暗紫", Family::Ink, 0x4a148c, 0x7040b0 },
        { "暗红", Family::Ink, 0x6d1b2d, 0xa0304a },
        { "高对比黑", Family::HighContrast, 0x000000, 0xffff00 },
        { "高对比白", Family::HighContrast, 0xffffff, 0x000080 },
        { "高对比蓝", Family::HighContrast, 0x00007f, 0xffff00 },
} };

// The window surfaces are at least as light as the classic grey window, on which the window's
// own coloured texts (red, blue, magenta, dark green, black) were meant to be read.
const QColor ClassicWindow(240, 240, 240);
// Text against its background, with a margin over the 4.5 that ordinary text needs.
constexpr double TextContrast = 4.6;

// The seed of a theme; a number that names none gives the start-up theme's.
const ThemeSeed &seedOf(int number)
{
    return Seeds[static_cast<std::size_t>((isThemeNumber(number) ? number : StartUpTheme) - 1)];
}

QColor mix(const QColor &from, const QColor &to, double share)
{
    const auto channel = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(static_cast<float>(channel(from.redF(), to.redF())),
            static_cast<float>(channel(from.greenF(), to.greenF())),
            static_cast<float>(channel(from.blueF(), to.blueF())));
}

// The colour's hue at the given saturation (at most the colour's own) and lightness.
QColor shade(const QColor &colour, double saturationCap, double lightness)
{
    const double hue = std::max(0.0, static_cast<double>(colour.hslHueF()));
    const double saturation = std::min(static_cast<double>(colour.hslSaturationF()), saturationCap);
    return QColor::fromHslF(static_cast<float>(hue), static_cast<float>(saturation),
            static_cast<float>(std::clamp(lightness, 0.0, 1.0)));
}

// The background made darker (under light text) or lighter (under dark text) until the text
// reads on it.
QColor readableUnder(QColor background, const QColor &text)
{
    const bool lightText = relativeLuminance(text) > 0.5;
    for (int step = 0; step < 100 && contrastRatio(background, text) < TextContrast; ++step) {
        const double lightness = background.lightnessF() + (lightText ? -0.01 : 0.01);
        background = QColor::fromHslF(std::max(0.0f, background.hslHueF()),
                background.hslSaturationF(), static_cast<float>(std::clamp(lightness, 0.0, 1.0)));
    }
    return background;
}

// A window surface no darker than the classic one.
QColor lightSurface(QColor colour)
{
    const double floor = relativeLuminance(ClassicWindow);
    for (int step = 0; step < 100 && relativeLuminance(colour) < floor; ++step)
        colour = QColor::fromHslF(std::max(0.0f, colour.hslHueF()), colour.hslSaturationF(),
                std::min(1.0f, colour.lightnessF() + 0.01f));
    return colour;
}

ThemeColours highContrastColours(const ThemeSeed &seed)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor accent(seed.accent);
    const QColor highlight(seed.highlight);
    const QColor onAccent = accent == white ? black : white;
    const QColor onHighlight = relativeLuminance(highlight) > 0.5 ? black : white;
    // Tips stand out in the strong colour; on black they are yellow.
    const QColor tipText = accent == black ? QColor(Qt::yellow) : onAccent;
    return { .window = white,
        .windowText = black,
        .base = white,
        .text = black,
        .button = accent,
        .buttonText = onAccent,
        .highlight = highlight,
        .highlightedText = onHighlight,
        .toolTipBase = accent,
        .toolTipText = tipText,
        .menu = accent,
        .menuText = onAccent,
        .frame = accent == white ? black : accent };
}

ThemeColours derivedColours(const ThemeSeed &seed)
{
    const QColor accent(seed.accent);
    const QColor white(Qt::white);
    const QColor ink = shade(accent, 0.25, 0.10);
    const QColor selection = readableUnder(QColor(seed.highlight), white);
    ThemeColours colours;
    colours.base = white;
    colours.text = ink;
    colours.windowText = ink;
    colours.highlight = selection;
    colours.highlightedText = white;
    switch (seed.family) {
    case Family::Light:
        colours.window = lightSurface(shade(accent, 0.30, 0.955));
        colours.button = readableUnder(shade(accent, 0.35, 0.85), ink);
        colours.buttonText = ink;
        colours.toolTipBase = readableUnder(shade(accent, 0.60, 0.96), ink);
        colours.toolTipText = ink;
        colours.menu = white;
        colours.menuText = ink;
        colours.frame = shade(accent, 0.30, 0.62);
        break;
    case Family::Coloured:
        colours.window = lightSurface(shade(accent, 0.50, 0.94));
        colours.button = readableUnder(
                shade(accent, 1.0, std::min(0.42, double(accent.lightnessF()))), white);
        colours.buttonText = white;
        colours.toolTipBase = readableUnder(shade(accent, 0.50, 0.18), white);
        colours.toolTipText = white;
        colours.menu = white;
        colours.menuText = ink;
        colours.frame = colours.button;
        break;
    case Family::Ink: {
        const QColor paleText(242, 242, 242);
        colours.window = lightSurface(shade(accent, 0.10, 0.94));
        colours.button = readableUnder(shade(accent, 0.30, 0.21), paleText);
        colours.buttonText = paleText;
        colours.toolTipBase = readableUnder(shade(accent, 0.30, 0.13), paleText);
        colours.toolTipText = paleText;
        colours.menu = colours.button;
        colours.menuText = paleText;
        colours.frame = shade(accent, 0.30, 0.30);
        break;
    }
    case Family::HighContrast: return highContrastColours(seed);
    }
    return colours;
}

// Greyed text: halfway to its background.
QColor greyed(const QColor &text, const QColor &background)
{
    return mix(text, background, 0.5);
}

// The classic look the tables are drawn in, whatever the theme: their header cells take the
// button face and their cells the tables' own colours.
QPalette gridPalette()
{
    QPalette palette(ClassicWindow, ClassicWindow);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    return palette;
}

// The Fusion style this module installed; null until it did, or once someone replaced it.
QPointer<QStyle> &installedStyle()
{
    static QPointer<QStyle> style;
    return style;
}

void useFusion()
{
    if (installedStyle())
        return;
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
        installedStyle() = fusion;
    }
}

int &appliedTheme()
{
    static int number = 0;
    return number;
}

}   // namespace

bool isThemeNumber(int number)
{
    return number >= 1 && number <= ThemeCount;
}

QString themeName(int number)
{
    return isThemeNumber(number) ? QString::fromUtf8(seedOf(number).name) : QString();
}

ThemeColours themeColours(int number)
{
    return derivedColours(seedOf(number));
}

QPalette themePalette(int number)
{
    const ThemeColours colours = themeColours(number);
    QPalette palette(colours.button, colours.window);
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        { QPalette::Window, colours.window },
        { QPalette::WindowText, colours.windowText },
        { QPalette::Base, colours.base },
        { QPalette::AlternateBase, mix(colours.base, colours.window, 0.5) },
        { QPalette::Text, colours.text },
        { QPalette::PlaceholderText, greyed(colours.text, colours.base) },
        { QPalette::Button, colours.button },
        { QPalette::ButtonText, colours.buttonText },
        { QPalette::Highlight, colours.highlight },
        { QPalette::HighlightedText, colours.highlightedText },
        { QPalette::ToolTipBase, colours.toolTipBase },
        { QPalette::ToolTipText, colours.toolTipText },
    };
    for (const auto &[role, colour] : roles)
        palette.setColor(role, colour);
    const std::pair<QPalette::ColorRole, QColor> greyedRoles[] = {
        { QPalette::WindowText, greyed(colours.windowText, colours.window) },
        { QPalette::Text, greyed(colours.text, colours.base) },
        { QPalette::ButtonText, greyed(colours.buttonText, colours.button) },
    };
    for (const auto &[role, colour] : greyedRoles)
        palette.setColor(QPalette::Disabled, role, colour);
    return palette;
}

QString themeStyleSheet(int number)
{
    const ThemeColours colours = themeColours(number);
    // Only the general controls: the grids and labels take their colours from their own palettes
    // and style sheets, which no rule here may override.
    QString sheet = QStringLiteral(
            "QToolTip { color: @toolTipText; background-color: @toolTipBase; "
            "border: 1px solid @frame; padding: 2px; }\n"
            "QMenu { color: @menuText; background-color: @menu; border: 1px solid @frame; "
            "padding: 3px 0px; }\n"
            "QMenu::item { padding: 4px 22px 4px 22px; background-color: transparent; }\n"
            "QMenu::item:selected { color: @highlightedText; background-color: @highlight; }\n"
            "QMenu::item:disabled { color: @menuGreyed; }\n"
            "QMenu::item:disabled:selected { background-color: transparent; }\n"
            "QMenu::separator { height: 1px; background-color: @frame; margin: 3px 8px; }\n"
            "QTabWidget::pane { border: 1px solid @frame; }\n"
            "QTabBar::tab { color: @buttonText; background-color: @button; "
            "border: 1px solid @frame; border-top-width: 2px; border-bottom: none; "
            "padding: 3px 10px; margin-right: 1px; }\n"
            "QTabBar::tab:selected { color: @windowText; background-color: @window; "
            "border-top-color: @highlight; }\n"
            "QTabBar::tab:disabled { color: @buttonGreyed; }\n");
    const std::pair<const char *, QColor> values[] = {
        { "@toolTipText", colours.toolTipText },
        { "@toolTipBase", colours.toolTipBase },
        { "@menuText", colours.menuText },
        { "@menuGreyed", greyed(colours.menuText, colours.menu) },
        { "@menu", colours.menu },
        { "@highlightedText", colours.highlightedText },
        { "@highlight", colours.highlight },
        { "@frame", colours.frame },
        { "@buttonText", colours.buttonText },
        { "@buttonGreyed", greyed(colours.buttonText, colours.button) },
        { "@button", colours.button },
        { "@windowText", colours.windowText },
        { "@window", colours.window },
    };
    // Longer names first where one name begins another (@menuText before @menu).
    for (const auto &[name, colour] : values)
        sheet.replace(QLatin1String(name), colour.name());
    return sheet;
}

void applyTheme(QApplication &application, int number)
{
    if (!isThemeNumber(number))
        return;
    // A new application style sheet polishes every widget again; with this attribute that keeps
    // the palettes widgets were given by the window (a label's colour) instead of restoring the
    // ones they had when they were first polished.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
    useFusion();
    QApplication::setPalette(themePalette(number));
    // After the application palette, which drops the palettes given to classes of widgets.
    QApplication::setPalette(gridPalette(), "QTableView");
    const QString sheet = themeStyleSheet(number);
    if (application.styleSheet() != sheet)
        application.setStyleSheet(sheet);
    appliedTheme() = number;
}

int currentTheme()
{
    return appliedTheme();
}

int randomTheme()
{
    return QRandomGenerator::global()->bounded(1, ThemeCount + 1);
}

}   // namespace veltrana

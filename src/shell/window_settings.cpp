/*
 * Keeps the window's state, theme, dialog folders and recent setups in a per-user INI store that
 * each public call opens for itself. Reading goes on only when the stored version equals
 * WindowSettings::Version, and a value that fails its check falls back to the default or is
 * dropped. Writers leave a store of a newer version as it is; otherwise they stamp the current
 * version next to their values, because values without it would not be read back. They then sync
 * and report whether that worked.
 */
#include "shell/window_settings.h"

#include "shell/window_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QVariant>

#include <memory>

namespace veltrana {

namespace {

// Tested by the calls that open the person's own store. readWindowSettings and writeWindowSettings
// don't look at it, so they work on whatever store they are handed.
bool settingsEnabled = false;

// Bounds width, height and the distance of x and y from zero, so that x + width stays at or below
// 32768, far from int overflow.
constexpr int LargestSide = 16384;
// So much of the window's top edge must lie on a screen for the person to grab it.
constexpr int GrabbableWidth = 100;
constexpr int GrabbableHeight = 20;

// These names are the stored format: renaming one leaves the values already saved under the old
// name unread.
const QString VersionKey = QStringLiteral("version");
const QString XKey = QStringLiteral("window/x");
const QString YKey = QStringLiteral("window/y");
const QString WidthKey = QStringLiteral("window/width");
const QString HeightKey = QStringLiteral("window/height");
const QString MaximizedKey = QStringLiteral("window/maximized");
const QString EnlargedKey = QStringLiteral("window/resultAreaEnlarged");
const QString ThemeKey = QStringLiteral("window/theme");
const QString FoldersGroup = QStringLiteral("lastFolders");
const QString RecentSetupsGroup = QStringLiteral("recentSetups");

std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
            QStringLiteral("veltrana"), QStringLiteral("veltrana"));
}

// A parsed INI file gives numbers as text, while a value set in this run may still be an int, so
// both are taken. A missing key gives an invalid variant and ends as nullopt, like text that is no
// number.
std::optional<int> readInt(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::Int)
        return std::nullopt;
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    return isNumber ? std::optional<int>(number) : std::nullopt;
}

std::optional<bool> readBool(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // Compared by hand because QVariant::toBool takes nearly any non-empty text as true. "1" or
    // "True" gives nullopt here.
    const QString text = value.toString();
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return text == QLatin1String("true");
    return std::nullopt;
}

// The stored version: none for a store that has none or an unreadable one.
std::optional<int> storedVersion(const QSettings &settings)
{
    return readInt(settings, VersionKey);
}

// The strip must show enough on one single screen; parts on two screens are not added up. On a
// screen spanning x 0 to 1919, a window at x = 1820 shows 100 columns and passes, one at 1821
// shows 99 and fails.
bool onSomeScreen(const QRect &window, const std::vector<QRect> &screens)
{
    const QRect topEdge(window.left(), window.top(), window.width(), GrabbableHeight);
    for (const QRect &screen : screens) {
        const QRect visible = topEdge.intersected(screen);
        // The strip is itself GrabbableHeight high, so it passes only with its full height on the
        // screen: a window one pixel above the top edge fails.
        if (visible.width() >= GrabbableWidth && visible.height() >= GrabbableHeight)
            return true;
    }
    return false;
}

// The four numbers stand or fall together, since a stored place with a default size would be a
// window nobody had.
std::optional<QRect> readGeometry(const QSettings &settings, const std::vector<QRect> &screens)
{
    const auto x = readInt(settings, XKey);
    const auto y = readInt(settings, YKey);
    const auto width = readInt(settings, WidthKey);
    const auto height = readInt(settings, HeightKey);
    if (!x || !y || !width || !height)
        return std::nullopt;
    const QSize smallest = WindowDesign::MinimumSize;
    if (*width < smallest.width() || *height < smallest.height() || *width > LargestSide
            || *height > LargestSide || *x < -LargestSide || *x > LargestSide || *y < -LargestSide
            || *y > LargestSide)
        return std::nullopt;
    const QRect geometry(*x, *y, *width, *height);
    if (!onSomeScreen(geometry, screens))
        return std::nullopt;
    return geometry;
}

bool written(QSettings &settings)
{
    // setValue and remove change only the copy in memory; status() can tell of a failed write only
    // after sync().
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool newerVersion(const QSettings &settings)
{
    const auto version = storedVersion(settings);
    // A store without a readable version does not count as newer, so writers may fill it.
    return version && *version > WindowSettings::Version;
}

}   // namespace

void setWindowSettingsEnabled(bool enabled)
{
    settingsEnabled = enabled;
}

bool windowSettingsEnabled()
{
    return settingsEnabled;
}

WindowSettings readWindowSettings(QSettings &settings, const std::vector<QRect> &screens)
{
    WindowSettings values;
    // An empty optional differs from any number, so a missing version gives the defaults just as
    // an older or newer one does.
    if (storedVersion(settings) != WindowSettings::Version)
        return values;
    values.geometry = readGeometry(settings, screens);
    values.maximized = readBool(settings, MaximizedKey).value_or(false);
    values.resultAreaEnlarged = readBool(settings, EnlargedKey).value_or(false);
    if (const auto theme = readInt(settings, ThemeKey); theme && isThemeNumber(*theme))
        values.theme = *theme;
    settings.beginGroup(FoldersGroup);
    for (const QString &dialog : settings.childKeys()) {
        const QVariant folder = settings.value(dialog);
        // A relative folder would depend on the directory the program was started in, so it is
        // dropped.
        if (folder.typeId() == QMetaType::QString && QDir::isAbsolutePath(folder.toString()))
            values.lastFolders[dialog] = folder.toString();
    }
    settings.endGroup();
    return values;
}

bool writeWindowSettings(QSettings &settings, const WindowSettings &values)
{
    // Leaving a newer store alone counts as success, so the caller gets no failure to report.
    if (newerVersion(settings))
        return true;
    settings.setValue(VersionKey, WindowSettings::Version);
    if (values.geometry) {
        settings.setValue(XKey, values.geometry->x());
        settings.setValue(YKey, values.geometry->y());
        settings.setValue(WidthKey, values.geometry->width());
        settings.setValue(HeightKey, values.geometry->height());
    } else {
        // Without the removal, the next read would bring back the place saved earlier.
        for (const QString &key : { XKey, YKey, WidthKey, HeightKey })
            settings.remove(key);
    }
    settings.setValue(MaximizedKey, values.maximized);
    settings.setValue(EnlargedKey, values.resultAreaEnlarged);
    settings.setValue(ThemeKey, values.theme);
    settings.beginGroup(FoldersGroup);
    // Only adds or overwrites: a dialog missing from the map keeps the folder it has in the store.
    for (const auto &[dialog, folder] : values.lastFolders)
        settings.setValue(dialog, folder);
    settings.endGroup();
    return written(settings);
}

WindowSettings loadWindowSettings()
{
    if (!settingsEnabled)
        return {};
    std::vector<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    const auto settings = userSettings();
    return readWindowSettings(*settings, screens);
}

bool saveWindowSettings(const WindowSettings &values)
{
    if (!settingsEnabled)
        return true;
    const auto settings = userSettings();
    return writeWindowSettings(*settings, values);
}

bool clearWindowSettings()
{
    // The version is not checked here, so a newer store is emptied too. The version goes with the
    // rest, and later reads give defaults until something is saved.
    if (!settingsEnabled)
        return true;
    const auto settings = userSettings();
    settings->clear();
    return written(*settings);
}

bool saveTheme(int theme)
{
    if (!settingsEnabled || !isThemeNumber(theme))
        return true;
    const auto settings = userSettings();
    if (newerVersion(*settings))
        return true;
    settings->setValue(VersionKey, WindowSettings::Version);
    settings->setValue(ThemeKey, theme);
    return written(*settings);
}

QString lastFolder(const QString &dialog)
{
    if (!settingsEnabled)
        return {};
    const auto settings = userSettings();
    if (storedVersion(*settings) != WindowSettings::Version)
        return {};
    // Spells out the same key that beginGroup(FoldersGroup) and the dialog's name make in
    // readWindowSettings, so both reach one entry.
    const QVariant folder = settings->value(FoldersGroup + QLatin1Char('/') + dialog);
    if (folder.typeId() != QMetaType::QString || !QDir::isAbsolutePath(folder.toString()))
        return {};
    return folder.toString();
}

bool rememberFolder(const QString &dialog, const QString &folder)
{
    if (!settingsEnabled || folder.isEmpty())
        return true;
    const auto settings = userSettings();
    if (newerVersion(*settings))
        return true;
    settings->setValue(VersionKey, WindowSettings::Version);
    settings->setValue(FoldersGroup + QLatin1Char('/') + dialog, folder);
    return written(*settings);
}

QStringList recentSetups()
{
    if (!settingsEnabled)
        return {};
    const auto settings = userSettings();
    if (storedVersion(*settings) != WindowSettings::Version)
        return {};
    QStringList files;
    // A place that is empty, not an absolute path or a repeat is skipped, and the later ones move
    // up.
    for (int place = 1; place <= RecentSetupCount; ++place) {
        const QVariant file
                = settings->value(RecentSetupsGroup + QLatin1Char('/') + QString::number(place));
        if (file.typeId() == QMetaType::QString && QDir::isAbsolutePath(file.toString())
                && !files.contains(file.toString()))
            files.append(file.toString());
    }
    return files;
}

bool rememberSetup(const QString &path)
{
    if (!settingsEnabled || !QDir::isAbsolutePath(path))
        return true;
    // The old list has to be read before its group is removed below. With A, B, C, D, E stored,
    // remembering C gives C, A, B, D, E; remembering F gives F, A, B, C, D and drops E.
    QStringList files = recentSetups();
    files.removeAll(path);
    files.prepend(path);
    const auto settings = userSettings();
    if (newerVersion(*settings))
        return true;
    settings->setValue(VersionKey, WindowSettings::Version);
    // Clears all old places first, so that a shorter list leaves no stale entry behind it.
    settings->remove(RecentSetupsGroup);
    for (int place = 1; place <= RecentSetupCount && place <= files.size(); ++place)
        settings->setValue(
                RecentSetupsGroup + QLatin1Char('/') + QString::number(place), files[place - 1]);
    return written(*settings);
}

std::filesystem::path startingPath(
        const QString &rememberedFolder, const std::filesystem::path &proposed)
{
    if (rememberedFolder.isEmpty() || proposed.has_parent_path()
            || !QFileInfo(rememberedFolder).isDir())
        return proposed;
    // "a.txt" with the folder "/data" gives "/data/a.txt"; an empty proposal gives "/data/", the
    // folder itself.
    return std::filesystem::path(rememberedFolder.toStdString()) / proposed;
}

}   // namespace veltrana

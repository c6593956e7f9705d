#pragma once

#include "shell/themes.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

class QSettings;

namespace veltrana {

// What the window remembers of the person's between runs. Every value left out is the design's.
struct WindowSettings
{
    static constexpr int Version = 1;

    std::optional<QRect> geometry;   // the window's place and size (when not maximized)
    bool maximized = false;
    bool resultAreaEnlarged = false;
    int theme = StartUpTheme;
    std::map<QString, QString> lastFolders;   // by file dialog
};

// The remembered settings are read and written only once turned on: the program does so at
// start, and the window's tests leave them off unless a test turns them on.
void setWindowSettingsEnabled(bool enabled);
bool windowSettingsEnabled();

// The settings stored in `settings`, each value checked on its own: one unreadable, of the wrong
// type or out of range gives the design's value, and so does a place off every one of `screens`.
// Settings written by a newer version are not read at all.
WindowSettings readWindowSettings(QSettings &settings, const std::vector<QRect> &screens);
// Stores the values; settings written by a newer version are kept as they are. False when the
// store could not be written.
bool writeWindowSettings(QSettings &settings, const WindowSettings &values);

// The person's own settings (in their configuration folder): the design's values while turned off.
WindowSettings loadWindowSettings();
// Stores the window's values, keeping the folders remembered; true while turned off.
bool saveWindowSettings(const WindowSettings &values);
// Forgets every remembered setting; true while turned off.
bool clearWindowSettings();
// Remembers the theme chosen.
bool saveTheme(int theme);

// The folder a file dialog was left in last, empty when none is remembered; and remembering it.
QString lastFolder(const QString &dialog);
bool rememberFolder(const QString &dialog, const QString &folder);

// The comparison setups opened or saved last, newest first; and remembering one (it goes first,
// and the oldest beyond RecentSetupCount is forgotten).
inline constexpr int RecentSetupCount = 5;
QStringList recentSetups();
bool rememberSetup(const QString &path);

// Where a file dialog opens: a file name or nothing proposed goes into the folder remembered (when
// it still exists); a proposed path with a folder of its own is kept.
std::filesystem::path startingPath(
        const QString &rememberedFolder, const std::filesystem::path &proposed);

}   // namespace veltrana

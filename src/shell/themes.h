#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;

namespace veltrana {

// The window's looks are numbered 1..ThemeCount.
inline constexpr int ThemeCount = 33;
// The look the window starts with.
inline constexpr int StartUpTheme = 13;

// The colours of one theme. Window surfaces stay light in every theme: the window writes its
// own coloured texts on them (the condition labels, the status line), and those colours are the
// condition's and the result's, not the theme's. The grids keep the tables' own colours.
struct ThemeColours
{
    QColor window;   // the window, its panels, the selected tab
    QColor windowText;
    QColor base;   // edit boxes and lists
    QColor text;
    QColor button;   // buttons, tabs that are not selected, scroll bars
    QColor buttonText;
    QColor highlight;   // what is selected in edit boxes, lists and menus
    QColor highlightedText;
    QColor toolTipBase;
    QColor toolTipText;
    QColor menu;   // the background of context menus
    QColor menuText;
    QColor frame;   // borders of tabs, menus and tips
};

bool isThemeNumber(int number);
// The theme's name, empty for a number outside 1..ThemeCount.
QString themeName(int number);
// The colours, palette and style sheet of a theme; a number outside 1..ThemeCount gives those of
// the start-up theme.
ThemeColours themeColours(int number);
QPalette themePalette(int number);
QString themeStyleSheet(int number);

// Gives the whole application theme `number` on the Fusion style; other numbers are ignored.
// Widgets keep the palettes and style sheets they set themselves, and the grids keep the look of
// their tables.
void applyTheme(QApplication &application, int number);
// The theme applied last; 0 before any.
int currentTheme();
// A theme drawn at random, every number from 1 to ThemeCount alike (the current one included).
int randomTheme();

}   // namespace veltrana

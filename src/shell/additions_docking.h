#pragma once

#include <QRect>
#include <QSize>

#include <optional>

namespace veltrana {

// Where the additions editor stands beside the main window. Every rectangle is a window's frame
// (its title bar and borders included) in desktop coordinates; screen is the available area of
// the screen the main window is on, whose left edge the rules take as 0.

struct DockedPlacement
{
    QRect editor;
    std::optional<QRect> mainWindow;   // the main window's new frame, when it changes

    friend bool operator==(const DockedPlacement &, const DockedPlacement &) = default;
};

// "增添" shows the editor: it takes the main window's top and height. A main window wider than the
// screen less the editor is narrowed to that and moved right of the editor, which goes to the
// screen's left edge. A narrower one keeps its place and the editor touches its left edge; where
// that would push the editor off the screen, it touches the right edge instead, or failing that
// stands at the screen's left edge. A main window exactly as wide as that leaves the editor's left
// where it was.
DockedPlacement placementOnShow(const QRect &mainWindow, const QRect &editor, const QRect &screen);

// Hiding the editor gives a main window it had narrowed the screen's whole width again, from the
// screen's left edge; nullopt when the main window keeps its frame.
std::optional<QRect> mainWindowOnHide(const QRect &mainWindow, QSize editor, const QRect &screen);

// The main window was resized while the editor shows. Wider than the screen less the editor: the
// editor goes to the screen's left edge and the main window, narrowed to that width, right of it.
// Narrower: the pair is centred on the screen, the editor on the left. Either way the editor takes
// the main window's top and height. Exactly that wide: nothing moves (nullopt).
std::optional<DockedPlacement> placementOnResize(
        const QRect &mainWindow, QSize editor, const QRect &screen);

// The main window moved while the editor shows. Once the main window's right edge has passed two
// editor widths beyond the editor's left, the editor goes to its left side; once the main window's
// left edge lies more than an editor width left of the editor, to its right side; otherwise it
// stays (nullopt). The editor takes the main window's top when it goes; its size stays.
std::optional<QRect> editorOnMove(const QRect &mainWindow, const QRect &editor);

}   // namespace veltrana

/*
 * Works out frames for the editor and the main window from the rectangles passed in; nothing is
 * stored and no window is touched, so the caller applies the result. Showing, hiding and resizing
 * all turn on one number, the screen's width less the editor's, while moving ignores the screen.
 * An empty optional means that the frame or frames it stands for stay as they are.
 */
#include "shell/additions_docking.h"

namespace veltrana {

namespace {

// The edge just past the frame, where a neighbour begins. QRect::right() is one less, so using it
// would make two docked windows overlap by a pixel.
int rightOf(const QRect &frame)
{
    return frame.left() + frame.width();
}

// The width a main window may keep with the editor beside it on the screen.
int roomBesideEditor(const QRect &screen, int editorWidth)
{
    return screen.width() - editorWidth;
}

}   // namespace

DockedPlacement placementOnShow(const QRect &mainWindow, const QRect &editor, const QRect &screen)
{
    const int editorWidth = editor.width();
    const int room = roomBesideEditor(screen, editorWidth);
    DockedPlacement placement {
        QRect(editor.left(), mainWindow.top(), editorWidth, mainWindow.height()), std::nullopt
    };
    if (mainWindow.width() > room) {
        placement.editor.moveLeft(screen.left());
        placement.mainWindow
                = QRect(screen.left() + editorWidth, mainWindow.top(), room, mainWindow.height());
    } else if (mainWindow.width() < room) {
        int left = mainWindow.left() - editorWidth;
        // With the screen from 0 to 1920, an editor 215 wide and a main window from 100 to 1100,
        // the left side would need -115; 1100 + 215 still fits, so the editor goes to 1100.
        if (left < screen.left())
            left = rightOf(mainWindow) + editorWidth <= rightOf(screen) ? rightOf(mainWindow)
                                                                        : screen.left();
        placement.editor.moveLeft(left);
    }
    return placement;
}

std::optional<QRect> mainWindowOnHide(const QRect &mainWindow, QSize editor, const QRect &screen)
{
    // Nothing records that the main window was narrowed: its width being exactly the room left is
    // the sign, so this must match the width set on show or resize.
    if (mainWindow.width() != roomBesideEditor(screen, editor.width()))
        return std::nullopt;
    return QRect(screen.left(), mainWindow.top(), screen.width(), mainWindow.height());
}

std::optional<DockedPlacement> placementOnResize(
        const QRect &mainWindow, QSize editor, const QRect &screen)
{
    const int editorWidth = editor.width();
    const int room = roomBesideEditor(screen, editorWidth);
    if (mainWindow.width() == room)
        return std::nullopt;
    int editorLeft = screen.left();
    int mainWidth = room;
    if (mainWindow.width() < room) {
        // Half of the spare width goes on each side: with 1705 of room and a main window 1005
        // wide, the editor starts 350 from the screen's left and 350 stay free on the right.
        editorLeft += (room - mainWindow.width()) / 2;
        mainWidth = mainWindow.width();
    }
    return DockedPlacement { QRect(editorLeft, mainWindow.top(), editorWidth, mainWindow.height()),
        QRect(editorLeft + editorWidth, mainWindow.top(), mainWidth, mainWindow.height()) };
}

std::optional<QRect> editorOnMove(const QRect &mainWindow, const QRect &editor)
{
    const int editorWidth = editor.width();
    if (rightOf(mainWindow) > editor.left() + 2 * editorWidth)
        return QRect(QPoint(mainWindow.left() - editorWidth, mainWindow.top()), editor.size());
    if (mainWindow.left() < editor.left() - editorWidth)
        return QRect(QPoint(rightOf(mainWindow), mainWindow.top()), editor.size());
    return std::nullopt;
}

}   // namespace veltrana

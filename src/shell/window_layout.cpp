/*
 * Computes the window's rectangles as plain numbers, without touching a widget. designLayout gives
 * the fixed starting figures; resizedLayout starts from them and recomputes what depends on the
 * window's size, query tabs first, since the other areas are measured from those. toggleResultArea
 * instead changes an existing layout in place. Both share the helpers that put the result area in
 * its normal or enlarged place and then let its dependants follow.
 */
#include "shell/window_layout.h"

#include <algorithm>

namespace veltrana {

namespace {

using namespace WindowDesign;

// A figure computed in floating point and stored: cut toward zero.
int cut(double value)
{
    return static_cast<int>(value);
}

// The left edge that centres a box of the given width over another.
int centredOver(const QRect &under, int width)
{
    // Over a box at left 8 and 375 wide, a width of 100 gives 8 + cut(137.5) = 145. A wider box
    // than the one under it starts further left, and its half is cut toward zero too: -2.5 becomes
    // -2.
    return under.left() + cut((under.width() - width) / 2.0);
}

QSize tableIn(const QRect &tabs)
{
    // The size alone, without a position: tabs of 376 by 160 hold a table of 371 by 138.
    return { tabs.width() - 5, tabs.height() - 22 };
}

// The result area and the status line in the normal place for the window's height.
void placeResultArea(WindowLayout &layout, int height)
{
    // Needs the final height of the query tabs. One label's height is left free beneath them for
    // the status line.
    layout.resultTabs.setTop(layout.queryTabs.height() + LabelHeight + HeaderBoxHeight
            + layout.sourceFileName.height());
    // QRect::setTop keeps the bottom edge and so alters the height; the height must therefore be
    // set after it.
    layout.resultTabs.setHeight(
            cut((height - HeaderBoxHeight - LabelHeight) / 2.0) - CommandPanelHeight);
    layout.statusLine.moveTop(layout.resultTabs.top() - LabelHeight + 1);
}

// The result area over the query and source tabs; the status line moves up to the file names.
void enlargeResultArea(WindowLayout &layout)
{
    layout.resultTabs.setTop(layout.queryTabs.top());
    // Measured from the query tabs and not from the present result area, so enlarging twice
    // changes nothing more.
    layout.resultTabs.setHeight(2 * layout.queryTabs.height() - LabelHeight);
    layout.statusLine.moveTop(layout.queryFileName.top());
}

// What follows the result area wherever it goes.
void followResultArea(WindowLayout &layout)
{
    // setLeft keeps the right edge, so the width has to be set afterwards.
    layout.statusLine.setLeft(layout.resultTabs.left());
    layout.statusLine.setWidth(layout.resultTabs.width());
    layout.fileListPanel.setTop(layout.resultTabs.top());
    layout.fileListPanel.setHeight(layout.resultTabs.height());
    layout.resultTable = tableIn(layout.resultTabs);
}

}   // namespace

WindowLayout designLayout()
{
    WindowLayout layout;
    layout.queryHeader = { 2, -5, HeaderBoxWidth, HeaderBoxHeight };
    layout.sourceHeader = { 379, -5, HeaderBoxWidth, HeaderBoxHeight };
    layout.queryFileName = { 10, 55, 368, LabelHeight };
    layout.sourceFileName = { 379, 55, 368, LabelHeight };
    layout.enlargedStatus = { 67, 55, 624, LabelHeight };
    layout.queryTabs = { 8, 75, 376, 160 };
    layout.sourceTabs = { 379, 75, 376, 160 };
    layout.statusLine = { 68, 266, 624, LabelHeight };
    layout.resultTabs = { 8, 288, 744, 160 };
    layout.fileListPanel = layout.resultTabs;
    layout.commandPanel = { 8, 454, 744, CommandPanelHeight };
    // Placed within the command panel, not the window; likewise the file lists and their captions
    // are placed within the file list panel.
    layout.conditionPanel = { 46, 0, ConditionPanelWidth, CommandPanelHeight };
    layout.queryFileList = { 2, FileListTop, 366, 160 };
    layout.sourceFileList = { 376, FileListTop, 366, 160 };
    layout.queryListCaption
            = { QPoint(centredOver(layout.queryFileList, FileListCaptionSize.width()), 4),
                  FileListCaptionSize };
    layout.sourceListCaption
            = { QPoint(centredOver(layout.sourceFileList, FileListCaptionSize.width()), 4),
                  FileListCaptionSize };
    layout.queryTable = tableIn(layout.queryTabs);
    layout.sourceTable = tableIn(layout.sourceTabs);
    layout.resultTable = tableIn(layout.resultTabs);
    // The same margin as in resizedLayout: 366 - 45 = 321 here.
    layout.fileListPathWidth = layout.queryFileList.width() - 45;
    return layout;
}

QSize boundedWindowSize(QSize size)
{
    // Each side is raised on its own, so a wide but low window keeps its width.
    return { std::max(size.width(), MinimumSize.width()),
        std::max(size.height(), MinimumSize.height()) };
}

WindowLayout resizedLayout(QSize window, bool enlarged)
{
    const QSize bounded = boundedWindowSize(window);
    const int width = bounded.width();
    const int height = bounded.height();
    WindowLayout layout = designLayout();

    layout.queryHeader.moveTop(0);

    layout.queryTabs.setLeft(8);
    // For a bounded width of 1000 both tab areas are 490 wide: the query tabs start at 8, the
    // source tabs at 498 and end at 988, where the result area, 980 wide from 8, ends too.
    layout.queryTabs.setWidth(cut(width / 2.0) - 10);
    layout.queryTabs.setTop(HeaderBoxHeight + layout.sourceFileName.height());
    layout.queryTabs.setHeight(cut((height - HeaderBoxHeight - LabelHeight) / 2.0) - 50);

    layout.sourceTabs = layout.queryTabs;
    // Left plus width, since QRect::right() is one pixel less and would make the two areas
    // overlap.
    layout.sourceTabs.moveLeft(layout.queryTabs.left() + layout.queryTabs.width());

    layout.resultTabs.setLeft(layout.queryTabs.left());
    layout.resultTabs.setWidth(width - 20);
    if (enlarged)
        enlargeResultArea(layout);
    else
        placeResultArea(layout, height);
    followResultArea(layout);
    // followResultArea sets the panel's top and height; this gives it the new left edge and width
    // as well.
    layout.fileListPanel = layout.resultTabs;

    layout.queryHeader.moveLeft(centredOver(layout.queryTabs, layout.queryHeader.width()));

    // The file names start right below the header boxes, so the query header must already be at
    // its final top.
    const int fileNameTop = layout.queryHeader.top() + layout.queryHeader.height();
    layout.enlargedStatus
            = { layout.statusLine.left(), fileNameTop, layout.statusLine.width(), LabelHeight };
    layout.queryFileName
            = { layout.queryTabs.left(), fileNameTop, layout.queryTabs.width() - 10, LabelHeight };
    layout.sourceFileName = { layout.sourceTabs.left(), fileNameTop, layout.sourceTabs.width() - 10,
        LabelHeight };

    layout.sourceHeader.moveTop(layout.queryHeader.top());
    layout.sourceHeader.moveLeft(centredOver(layout.sourceTabs, layout.sourceHeader.width()));

    layout.commandPanel
            = { layout.resultTabs.left(), layout.resultTabs.top() + layout.resultTabs.height(),
                  layout.resultTabs.width(), CommandPanelHeight };
    // No left edge of the command panel is added, because the position is relative to that panel.
    layout.conditionPanel.moveLeft(
            cut((layout.commandPanel.width() - layout.conditionPanel.width()) / 2.0));

    layout.queryTable = tableIn(layout.queryTabs);
    layout.sourceTable = tableIn(layout.sourceTabs);

    // The lists stand under the query and the source tables, edge for edge in the window; their
    // panel starts where the result area does.
    const int queryListLeft
            = layout.queryTabs.left() + TableInTabs.x() - layout.fileListPanel.left();
    const int sourceListLeft
            = layout.sourceTabs.left() + TableInTabs.x() - 3 - layout.fileListPanel.left();
    const int listHeight = layout.resultTable.height() - 20;
    layout.queryFileList = { queryListLeft, FileListTop, layout.queryTable.width(), listHeight };
    layout.sourceFileList = { sourceListLeft, FileListTop, layout.sourceTable.width(), listHeight };
    layout.queryListCaption.moveLeft(
            centredOver(layout.queryFileList, layout.queryListCaption.width()));
    layout.sourceListCaption.moveLeft(
            centredOver(layout.sourceFileList, layout.sourceListCaption.width()));
    // Recomputed because the list's width now follows the window.
    layout.fileListPathWidth = layout.queryFileList.width() - 45;
    return layout;
}

void toggleResultArea(WindowLayout &layout, QSize window, bool enlarge)
{
    if (enlarge) {
        // The window's size is not used here: the query tabs already in the layout decide the
        // place.
        enlargeResultArea(layout);
    } else {
        // Bounded as in resizedLayout, so that going back gives the same result area as a fresh
        // layout of that window.
        const QSize bounded = boundedWindowSize(window);
        layout.resultTabs.setLeft(layout.queryTabs.left());
        layout.resultTabs.setWidth(bounded.width() - 20);
        placeResultArea(layout, bounded.height());
    }
    // Comes last in both cases, as it copies the final edges of the result area. The tabs above,
    // the command panel and the file lists keep their rectangles.
    followResultArea(layout);
}

}   // namespace veltrana

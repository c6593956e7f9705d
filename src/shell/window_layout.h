#pragma once

#include <QRect>
#include <QSize>

namespace veltrana {

// Sizes of the main window's parts that the layout rules read but never change.
namespace WindowDesign {
inline constexpr QSize InitialSize { 765, 582 };
inline constexpr QPoint InitialPosition { 50, 50 };
inline constexpr QSize MinimumSize { 765, 580 };
inline constexpr int HeaderBoxWidth = 376;   // `分组框2`, `分组框3`
inline constexpr int HeaderBoxHeight = 53;
inline constexpr int LabelHeight = 16;            // file-name labels, status line, `透明标签16`
inline constexpr int CommandPanelHeight = 73;     // `分组框4`
inline constexpr int ConditionPanelWidth = 651;   // `分组框1`
inline constexpr QPoint TableInTabs { 3, 20 };    // a table's place on its tab page
inline constexpr QPoint ResultTableInTabs { 2, 21 };
inline constexpr int FileListTop = 38;                    // the file lists inside `分组框5`
inline constexpr QSize FileListCaptionSize { 120, 30 };   // `分组框6`, `分组框7`
}   // namespace WindowDesign

// Where the main window's resizable parts stand. Rectangles are in the window's coordinates,
// except the condition panel (inside the command panel) and the file lists and their captions
// (inside the file-list panel). Every figure is computed in floating point and cut toward zero.
struct WindowLayout
{
    QRect queryHeader;           // `分组框2`
    QRect sourceHeader;          // `分组框3`
    QRect queryFileName;         // `导入的需文件名`
    QRect sourceFileName;        // `导入的被文件名`
    QRect enlargedStatus;        // `透明标签16`
    QRect queryTabs;             // `选择夹1`
    QRect sourceTabs;            // `选择夹2`
    QRect resultTabs;            // `选择夹3`
    QRect statusLine;            // `透明标签3`
    QRect commandPanel;          // `分组框4`
    QRect conditionPanel;        // `分组框1`
    QRect fileListPanel;         // `分组框5`
    QRect queryFileList;         // `高级表格多文档需提取`
    QRect sourceFileList;        // `高级表格多文档被提取`
    QRect queryListCaption;      // `分组框6`
    QRect sourceListCaption;     // `分组框7`
    QSize queryTable;            // every query table
    QSize sourceTable;           // every source table
    QSize resultTable;           // every result table
    int fileListPathWidth = 0;   // column 1 of each file list

    friend bool operator==(const WindowLayout &, const WindowLayout &) = default;
};

// The layout of the window as it is designed, before the first resize.
WindowLayout designLayout();

// The smallest size the window keeps.
QSize boundedWindowSize(QSize size);

// The rules run on every resize: the whole layout for a window of the given size, with the result
// area enlarged over the query and source tabs or not. The command panel follows the result area.
WindowLayout resizedLayout(QSize window, bool enlarged);

// "最大化" / "还原": the result area covers the query and source tabs, or returns to its place for
// the window's present size. The command panel stays where it is.
void toggleResultArea(WindowLayout &layout, QSize window, bool enlarge);

}   // namespace veltrana

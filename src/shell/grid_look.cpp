/*
 * Turns a table's design settings into the look of a Qt view: section sizes and scrolling are set
 * by calls, grid-line and selection colours by a style sheet. The text colour of a selection is
 * picked by contrast with its background.
 */
#include "shell/grid_look.h"

#include "shell/qt_colours.h"

#include <QHeaderView>
#include <QTableView>

namespace veltrana {

QColor readableTextColour(const QColor &background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Equal contrast goes to black.
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

void prepareGridSections(QTableView &view, const DesignSettings &settings)
{
    for (QHeaderView *header : { view.horizontalHeader(), view.verticalHeader() }) {
        header->hide();
        // Qt raises a size above 0 to the header's minimum; with the minimum at 0, a column set to
        // 3 pixels stays 3.
        header->setMinimumSectionSize(0);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    view.verticalHeader()->setDefaultSectionSize(settings.rowHeight);
    view.horizontalHeader()->setDefaultSectionSize(settings.columnWidth);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

QString gridStyleSheet(const DesignSettings &settings)
{
    const QColor selected = toQColor(settings.selectedBackground);
    return QStringLiteral("QTableView { gridline-color: %1; selection-background-color: %2; "
                          "selection-color: %3; }")
            .arg(toQColor(settings.gridLines).name(), selected.name(),
                    readableTextColour(selected).name());
}

}   // namespace veltrana

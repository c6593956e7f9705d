#include "shell/grid_look.h"

#include "shell/qt_colours.h"

#include <QHeaderView>
#include <QTableView>

#include <cmath>

namespace veltrana {

namespace {

// Relative luminance as the web's contrast rules define it.
double luminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
            + 0.0722 * linear(colour.blueF());
}

} // namespace

QColor readableTextColour(const QColor &background)
{
    const double light = luminance(background);
    const double againstWhite = 1.05 / (light + 0.05);
    const double againstBlack = (light + 0.05) / 0.05;
    return againstBlack >= againstWhite ? QColor(Qt::black) : QColor(Qt::white);
}

void prepareGridSections(QTableView &view, const DesignSettings &settings)
{
    for (QHeaderView *header : { view.horizontalHeader(), view.verticalHeader() }) {
        header->hide();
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

} // namespace veltrana

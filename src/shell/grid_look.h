#pragma once

#include "workspace/table.h"

#include <QColor>
#include <QString>

class QTableView;

namespace veltrana {

// Black or white, whichever reads better on the background.
QColor readableTextColour(const QColor &background);

// Sets up the rows and columns of a view of a table as the table's design wants them: no Qt
// headers (the table's fixed rows and columns are its headers), rows of the design's height that
// only the table resizes, columns of the design's width that may be as narrow as 0, and smooth
// scrolling. Nothing here depends on the number of rows.
void prepareGridSections(QTableView &view, const DesignSettings &settings);

// Grid lines and selection in the design's colours, for a grid and the views inside it.
QString gridStyleSheet(const DesignSettings &settings);

}   // namespace veltrana

#pragma once

#include "workspace/cell_format.h"

#include <QColor>

namespace veltrana {

inline QColor toQColor(Rgb colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

} // namespace veltrana

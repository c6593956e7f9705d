#pragma once

#include "workspace/cell_format.h"

#include <QColor>

namespace veltrana {

inline QColor toQColor(Rgb colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

// Relative luminance as the web's contrast rules define it: 0 for black, 1 for white.
double relativeLuminance(const QColor &colour);

// How far apart two colours read, from 1 (the same) to 21 (black on white); 4.5 is enough for
// text of ordinary size.
double contrastRatio(const QColor &first, const QColor &second);

}   // namespace veltrana

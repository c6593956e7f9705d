#pragma once

#include <QIcon>

namespace veltrana {

// The program's own icon, drawn from the SVG held in the program's resources; the same picture
// the desktop shows for the installed program. Needs Qt's SVG icon engine at run time.
QIcon veltranaIcon();

}   // namespace veltrana

#include "shell/app_icon.h"

#include <QString>

// The resources live in a static library: a program that links it keeps them only when they are
// asked for by name, and Q_INIT_RESOURCE may not stand inside a namespace.
static void initIconResources()
{
    Q_INIT_RESOURCE(veltrana);
}

namespace veltrana {

QIcon veltranaIcon()
{
    static const bool registered = (initIconResources(), true);
    Q_UNUSED(registered);
    return QIcon(QStringLiteral(":/icons/veltrana.svg"));
}

}   // namespace veltrana

#pragma once

#include <QString>

#include <string_view>

namespace veltrana {

// A text of the core (UTF-8, not necessarily ended by a NUL) as Qt holds it.
inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}   // namespace veltrana

#include "import/export_name.h"

#include <algorithm>

namespace veltrana {

namespace {

// The text before the last full stop; empty when there is none.
std::string_view baseName(std::string_view fileName)
{
    const auto dot = fileName.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : fileName.substr(0, dot);
}

}   // namespace

bool hasContent(const Table &table)
{
    return table.holdsText(0, 2);
}

std::string proposedExportName(
        std::string_view lastPath, std::string_view queryLabel, std::string_view sourceLabel)
{
    const auto slash = lastPath.rfind('/');
    const std::string_view folder
            = slash == std::string_view::npos ? std::string_view() : lastPath.substr(0, slash + 1);
    // The extension is taken from the file name only: a dot in a folder name is not one.
    const std::string_view fileName = lastPath.substr(folder.size());
    const auto dot = fileName.rfind('.');
    const std::string_view extension
            = dot == std::string_view::npos ? std::string_view() : fileName.substr(dot);
    std::string name;
    name.reserve(lastPath.size() + queryLabel.size() + sourceLabel.size() + 3);
    name.append(folder);
    name.append(baseName(queryLabel));
    name.append("◇");
    name.append(baseName(sourceLabel));
    name.append(extension);
    return name;
}

}   // namespace veltrana

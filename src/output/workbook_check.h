#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veltrana {

// Reads back a workbook just written and tells what is wrong with it, if anything: every part
// of the package must inflate to its declared size and checksum and end with the closing tag of
// the element it opened with, and worksheet n (from 1) must hold cellsPerSheet[n - 1] cells.
// libxlsxwriter assembles each part in a temporary file whose writes it does not check, so a
// disk that fills up meanwhile can leave a part cut short inside an archive that closed without
// an error; this is where that shows.
std::optional<std::string> checkWrittenWorkbook(
        const std::string &path, const std::vector<long long> &cellsPerSheet);

}   // namespace veltrana

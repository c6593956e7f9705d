#include "import/office/text_decoding.h"
#include "import/office/text_file_reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Any bytes must decode and split into a table or an error, and never crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    veltrana::ReadLimits limits;
    limits.maxCellsPerSheet = 1'000'000;
    const std::string text = veltrana::decodeTextFile({ reinterpret_cast<const char *>(data), size });
    const veltrana::ImportResult result = veltrana::readTextTableFromText(text, "fuzz", "fuzz.csv", limits);
    (void)result;
    return 0;
}

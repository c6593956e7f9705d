#include "import/office/text_decoding.h"
#include "import/office/text_encoding.h"
#include "import/office/text_file_reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Any bytes must decode and split into a table or an error, and never crash; the code page
// detection must take any bytes, whether or not they are UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    veltrana::ReadLimits limits;
    limits.maxCellsPerSheet = 1'000'000;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    (void)veltrana::detectCodePage(bytes);
    const std::string text = veltrana::decodeTextFile(bytes);
    const veltrana::ImportResult result
            = veltrana::readTextTableFromText(text, "fuzz", "fuzz.csv", limits);
    (void)result;
    return 0;
}

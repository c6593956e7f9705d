#include "import/office/ods_reader.h"

#include <cstddef>
#include <cstdint>

// Any bytes, an .ods package or a flat .fods document, must give a book or an error, within the
// limits, and never crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    veltrana::ReadLimits limits;
    limits.maxCellsPerSheet = 1'000'000;
    limits.maxInflatedBytes = 64ull << 20;
    const veltrana::ImportResult result = veltrana::readOdsData({ data, size }, "fuzz.ods", limits);
    (void)result;
    return 0;
}

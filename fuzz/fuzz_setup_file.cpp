#include "setup/setup_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Any bytes must give a setup or an error, and never crash; a setup that was read must be
// written and read back to the same setup.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const veltrana::SetupReadResult read = veltrana::parseSetup(bytes);
    const auto *setup = std::get_if<veltrana::ComparisonSetup>(&read);
    if (!setup)
        return 0;
    const veltrana::SetupReadResult again
            = veltrana::parseSetup(veltrana::setupToJson(*setup, "/fuzz/setup.json"));
    const auto *back = std::get_if<veltrana::ComparisonSetup>(&again);
    if (!back || back->keyHeader1 != setup->keyHeader1 || back->comparison != setup->comparison
            || back->additionsList != setup->additionsList || back->mode != setup->mode)
        std::abort();
    return 0;
}

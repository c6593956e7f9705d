#include "import/office/mdb_messages.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Whatever the Access reader's helper program sends, cut anywhere, must give a book, an error or
// a refused stream, within the limits, and never crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    veltrana::ReadLimits limits;
    limits.maxCellsPerSheet = 100'000;
    const std::filesystem::path path = "fuzz.mdb";
    veltrana::MdbMessageDecoder decoder(path, limits);
    const std::string_view stream(reinterpret_cast<const char *>(data), size);
    // The first byte says where the stream is cut in two.
    const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    decoder.feed(stream.substr(0, cut));
    decoder.feed(stream.substr(cut));
    if (decoder.state() == veltrana::MdbMessageDecoder::State::Done) {
        const veltrana::ImportResult result = decoder.takeResult();
        (void)result;
    }
    return 0;
}

#include "import/office/ole2_storage.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <mutex>

namespace veltrana::office {

namespace {

constexpr std::uint8_t Signature[8] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };

void initialiseGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

} // namespace

bool hasOle2Signature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= sizeof Signature && std::memcmp(bytes.data(), Signature, sizeof Signature) == 0;
}

std::unique_ptr<Ole2Storage> Ole2Storage::open(std::span<const std::uint8_t> bytes,
        std::string &detail)
{
    if (!hasOle2Signature(bytes) || bytes.size() < 512) {
        detail = "not a compound document";
        return nullptr;
    }
    initialiseGsf();
    GsfInput *input = gsf_input_memory_new(bytes.data(), gsf_off_t(bytes.size()), FALSE);
    if (!input) {
        detail = "cannot read the compound document";
        return nullptr;
    }
    GError *error = nullptr;
    GsfInfile *infile = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (!infile) {
        detail = error && error->message ? error->message : "damaged compound document";
        if (error)
            g_error_free(error);
        return nullptr;
    }
    return std::unique_ptr<Ole2Storage>(new Ole2Storage(infile));
}

Ole2Storage::~Ole2Storage()
{
    g_object_unref(static_cast<GsfInfile *>(m_infile));
}

bool Ole2Storage::hasStream(const char *name) const
{
    GsfInput *child = gsf_infile_child_by_name(static_cast<GsfInfile *>(m_infile), name);
    if (!child)
        return false;
    g_object_unref(child);
    return true;
}

Ole2Storage::StreamStatus Ole2Storage::readStream(const char *name, std::uint64_t maxBytes,
        std::vector<std::uint8_t> &out, const std::atomic<bool> *stop) const
{
    out.clear();
    GsfInput *child = gsf_infile_child_by_name(static_cast<GsfInfile *>(m_infile), name);
    if (!child)
        return StreamStatus::Missing;
    const gsf_off_t size = gsf_input_size(child);
    StreamStatus status = StreamStatus::Ok;
    if (size < 0) {
        status = StreamStatus::ReadError;
    } else if (std::uint64_t(size) > maxBytes) {
        status = StreamStatus::TooLarge;
    } else {
        out.resize(std::size_t(size));
        std::size_t done = 0;
        while (done < out.size()) {
            if (stop && stop->load(std::memory_order_relaxed)) {
                status = StreamStatus::Stopped;
                break;
            }
            const std::size_t chunk = std::min<std::size_t>(out.size() - done, 1 << 16);
            if (!gsf_input_read(child, chunk, out.data() + done)) {
                status = StreamStatus::ReadError;
                break;
            }
            done += chunk;
        }
    }
    g_object_unref(child);
    if (status != StreamStatus::Ok)
        out.clear();
    return status;
}

} // namespace veltrana::office

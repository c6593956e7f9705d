#include "import/office/ole2_storage.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace veltrana {

namespace {

constexpr std::uint8_t Signature[8] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };

// Set while this thread is inside a call of the library.
thread_local bool t_inLibrary = false;

// The library reports the damage it meets in a compound file (failed checks, sectors it cannot
// read) as GLib log messages on standard error, some in its own log domains and some in none.
// We say what is wrong with a file ourselves, so those messages are dropped: all of the library's
// domains, and messages without a domain while a call of ours into the library runs; any other
// message without a domain goes to GLib's usual handler.
void dropLibraryMessage(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer)
{
    if (domain == nullptr && !t_inLibrary)
        g_log_default_handler(domain, level, message, nullptr);
}

// Marks a call into the library for the log handler.
class LibraryCall
{
public:
    LibraryCall() : m_outer(t_inLibrary) { t_inLibrary = true; }
    ~LibraryCall() { t_inLibrary = m_outer; }
    LibraryCall(const LibraryCall &) = delete;
    LibraryCall &operator=(const LibraryCall &) = delete;

private:
    bool m_outer;
};

void initialiseGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr auto everyLevel
                = GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        for (const char *domain :
                { "libgsf", "libgsf:msole", "libgsf:zip", "libgsf:open_pkg", "libgsf:tar" })
            g_log_set_handler(domain, everyLevel, dropLibraryMessage, nullptr);
        g_log_set_handler(nullptr, everyLevel, dropLibraryMessage, nullptr);
        gsf_init();
    });
}

std::uint32_t read32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
            | (std::uint32_t(p[3]) << 24);
}

// Sector numbers of the allocation table that mark no sector.
constexpr std::uint32_t FreeSector = 0xFFFFFFFF;
constexpr std::uint32_t LastRegularSector = 0xFFFFFFF9;
constexpr std::size_t HeaderSize = 512;
constexpr std::size_t HeaderTableEntries = 109;   // allocation table sectors named in the header

// Whether a compound file was cut short (a download or a copy that stopped): its allocation table
// says which sectors hold data, and each of them must be in the file. The reason when one is not;
// nothing when all are, or when the header is not one this check reads (the library then judges
// the file). Time in proportion to the file: the table has a few bytes for each sector.
std::optional<std::string> cutShort(std::span<const std::uint8_t> bytes)
{
    const std::uint8_t *header = bytes.data();
    const unsigned shift = header[0x1E] | (header[0x1F] << 8);
    if (shift != 9 && shift != 12)
        return std::nullopt;
    const std::size_t sectorSize = std::size_t(1) << shift;
    const std::size_t perSector = sectorSize / 4;
    // Sector n starts at (n + 1) x sectorSize, after the header. A sector must be whole: the
    // library reads none that is not (a last sector cut in the middle may have been free).
    const std::uint64_t sectors = bytes.size() < sectorSize ? 0 : bytes.size() / sectorSize - 1;
    const auto entry = [&](std::uint32_t sector, std::size_t index) {
        return read32(header + (std::size_t(sector) + 1) * sectorSize + 4 * index);
    };
    const auto cut = [&](std::uint64_t neededSectors) {
        return std::optional<std::string>("文件不完整：只有 " + std::to_string(bytes.size())
                + " 字节，其中的数据应当延续到第 "
                + std::to_string((neededSectors + 1) * sectorSize) + " 字节");
    };
    const std::uint32_t tableSectors = read32(header + 0x2C);
    // The numbers of the table's own sectors: 109 in the header, the rest in a chain of
    // extension sectors, each ending with the number of the next one.
    std::uint32_t extension = read32(header + 0x44);
    std::size_t inExtension = 0;
    std::uint64_t highestAllocated = 0;
    bool anyAllocated = false;
    for (std::uint64_t index = 0; index < tableSectors; ++index) {
        // Every table sector is a sector of its own: more of them than sectors is a file cut short.
        if (index >= sectors)
            return cut(index + 1);
        std::uint32_t tableSector = 0;
        if (index < HeaderTableEntries) {
            tableSector = read32(header + 0x4C + 4 * index);
        } else {
            if (inExtension == perSector - 1) {
                extension = entry(extension, perSector - 1);
                inExtension = 0;
            }
            if (extension > LastRegularSector)
                return std::nullopt;
            if (extension >= sectors)
                return cut(std::uint64_t(extension) + 1);
            tableSector = entry(extension, inExtension++);
        }
        if (tableSector > LastRegularSector)
            return std::nullopt;
        if (tableSector >= sectors)
            return cut(std::uint64_t(tableSector) + 1);
        // A zero for a sector past the end is taken for the filling of a careless writer, not for
        // a chain leading back to the first sector.
        for (std::size_t at = 0; at < perSector; ++at) {
            const std::uint32_t next = entry(tableSector, at);
            if (next != FreeSector && next != 0) {
                highestAllocated = index * perSector + at;
                anyAllocated = true;
            }
        }
    }
    if (anyAllocated && highestAllocated >= sectors)
        return cut(highestAllocated + 1);
    return std::nullopt;
}

}   // namespace

bool hasOle2Signature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= sizeof Signature
            && std::memcmp(bytes.data(), Signature, sizeof Signature) == 0;
}

std::unique_ptr<Ole2Storage> Ole2Storage::open(
        std::span<const std::uint8_t> bytes, std::string &detail)
{
    if (!hasOle2Signature(bytes) || bytes.size() < HeaderSize) {
        detail = hasOle2Signature(bytes)
                ? "文件不完整：只有 " + std::to_string(bytes.size()) + " 字节，连文件头都不全"
                : "not a compound document";
        return nullptr;
    }
    if (std::optional<std::string> cut = cutShort(bytes)) {
        detail = std::move(*cut);
        return nullptr;
    }
    initialiseGsf();
    const LibraryCall call;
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
    const LibraryCall call;
    g_object_unref(static_cast<GsfInfile *>(m_infile));
}

bool Ole2Storage::hasStream(const char *name) const
{
    const LibraryCall call;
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
    const LibraryCall call;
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

}   // namespace veltrana

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltrana {

// The first eight bytes of every compound (OLE2) file.
bool hasOle2Signature(std::span<const std::uint8_t> bytes);

// Read-only view of the streams at the root of a compound (OLE2) file held in memory.
// The bytes must outlive the storage.
class Ole2Storage
{
public:
    // Empty when the bytes are not a readable compound file; detail then says why.
    static std::unique_ptr<Ole2Storage> open(
            std::span<const std::uint8_t> bytes, std::string &detail);
    ~Ole2Storage();
    Ole2Storage(const Ole2Storage &) = delete;
    Ole2Storage &operator=(const Ole2Storage &) = delete;

    bool hasStream(const char *name) const;
    enum class StreamStatus { Ok, Missing, TooLarge, ReadError, Stopped };
    // Reads a root stream whole, refusing streams larger than maxBytes; gives up soon after the
    // stop flag (when given) rises.
    StreamStatus readStream(const char *name, std::uint64_t maxBytes,
            std::vector<std::uint8_t> &out, const std::atomic<bool> *stop = nullptr) const;

private:
    explicit Ole2Storage(void *infile) : m_infile(infile) { }
    void *m_infile;   // GsfInfile
};

}   // namespace veltrana

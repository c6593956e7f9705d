#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// A whole file, read-only, mapped into memory (or read into it when mapping fails).
class MappedFile
{
public:
    MappedFile() = default;
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
    MappedFile(MappedFile &&other) noexcept;
    MappedFile &operator=(MappedFile &&other) noexcept;
    ~MappedFile();

    // False when the file cannot be opened or read; errorText() then tells why.
    bool open(const std::filesystem::path &path);
    std::span<const std::uint8_t> bytes() const { return { m_data, m_size }; }
    const std::string &errorText() const { return m_error; }

private:
    void close();

    const std::uint8_t *m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
    std::unique_ptr<std::uint8_t[]> m_owned;
    std::string m_error;
};

bool looksLikeZip(std::span<const std::uint8_t> bytes);
// An OLE2 compound file (old Office formats, and the container of encrypted Office Open XML files).
bool looksLikeCompoundFile(std::span<const std::uint8_t> bytes);
// An OLE2 container holding an "EncryptedPackage" stream: a password-protected .xlsx/.docx.
bool looksLikeEncryptedPackage(std::span<const std::uint8_t> bytes);

enum class ZipStatus { Ok, Damaged, TooLarge, Encrypted, Unsupported, Stopped };

struct ZipEntry
{
    std::string name;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t localHeaderOffset = 0;
    std::uint32_t crc32 = 0;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    bool encrypted() const { return (flags & 1u) != 0; }
};

// Frees what InflatedBuffer allocated (heap or mapped pages, by size).
struct BufferRelease
{
    std::size_t size = 0;
    void operator()(char *memory) const;
};

// Inflated member text, filled progressively. The buffer never moves once created, so a reader
// may scan the part already written while the rest is still being inflated on another thread.
class InflatedBuffer
{
public:
    // Bit set in progress() once inflating has ended (successfully or not).
    static constexpr std::uint64_t FinishedBit = 1ull << 63;

    const char *data() const { return m_data; }
    std::uint64_t capacity() const { return m_capacity; }
    // Bytes written so far, with FinishedBit once done.
    std::uint64_t progress() const { return m_progress.load(std::memory_order_acquire); }
    // Blocks until progress() differs from the given value.
    void waitPast(std::uint64_t seen) const { m_progress.wait(seen, std::memory_order_acquire); }
    ZipStatus status() const { return m_status; }   // valid once finished
    // Asks the inflater to stop early (the reader gave up on the member).
    void cancel() const { m_cancelled.store(true, std::memory_order_relaxed); }
    const std::string &detail() const { return m_detail; }
    // Gives the pages wholly within [from, to) back to the system: the reader has read past them
    // and keeps nothing of them, so a sheet's text costs memory only while it is being read. Bytes
    // there must not be looked at again. Does nothing for small buffers or members used in place.
    void release(std::uint64_t from, std::uint64_t to) const;
    std::string_view view() const
    {
        return { m_data, static_cast<std::size_t>(progress() & ~FinishedBit) };
    }

private:
    friend class ZipArchive;
    void publish(std::uint64_t size, bool finished);

    std::unique_ptr<char, BufferRelease> m_owned;
    const char *m_data = nullptr;
    std::uint64_t m_capacity = 0;
    std::atomic<std::uint64_t> m_progress { 0 };
    mutable std::atomic<bool> m_cancelled { false };
    ZipStatus m_status = ZipStatus::Ok;
    std::string m_detail;
};

// The central directory of a zip archive held in memory, and inflating of its members.
// Every size and offset is checked against the archive's bytes; nothing in it is trusted.
//
// One archive has one inflate budget: maxInflatedBytes bounds what all the members read from it
// inflate to together, the one asked for included, not each member alone. A package whose parts
// all point at one huge member (ten worksheets naming the same sheet part) is refused once the
// total passes the limit, instead of inflating it again for every part.
class ZipArchive
{
public:
    ZipArchive() = default;
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Reads the central directory. On failure returns Damaged (or Unsupported) and fills detail.
    ZipStatus open(std::span<const std::uint8_t> bytes, std::string *detail);

    const std::vector<ZipEntry> &entries() const { return m_entries; }
    // Member names compare without regard to ASCII case and without a leading '/'.
    const ZipEntry *find(std::string_view name) const;

    // Checks the member before any byte is inflated: encryption, method, sizes against the
    // archive bounds and the budget (what the archive inflated so far plus this member's declared
    // size, at most maxInflatedBytes: TooLarge otherwise), and counts the member against the
    // budget. The returned buffer is then filled by inflate().
    ZipStatus prepare(const ZipEntry &entry, std::uint64_t maxInflatedBytes, InflatedBuffer &buffer,
            std::string *detail) const;
    // Inflates a prepared member into its buffer, publishing progress as it goes. Safe to run on
    // a thread of its own. Output beyond the declared size is refused (zip bombs that lie). Ends
    // with Stopped soon after the stop flag (when given) rises.
    void inflate(const ZipEntry &entry, InflatedBuffer &buffer,
            const std::atomic<bool> *stop = nullptr) const;

    // Inflates a member through one window of text used again and again, so that a member of any
    // size holds about the window's bytes at a time. sink(text, complete) is given the text it
    // has not taken yet, then what was inflated since, and says how much of it it took (the rest
    // comes again, with more after it; a window mostly left untaken grows), or nothing when it
    // gives up: the member is then inflated on to its end untaken, so that a damaged member is
    // told as inflate() tells it. Checked and counted against the budget as by prepare() and
    // inflate(); ends with Stopped soon after the stop flag (when given) rises.
    ZipStatus readThroughWindow(const ZipEntry &entry, std::uint64_t maxInflatedBytes,
            std::size_t window,
            const std::function<std::optional<std::size_t>(std::string_view text, bool complete)>
                    &sink,
            std::string *detail, const std::atomic<bool> *stop = nullptr) const;

    // Inflates a member a piece at a time into the sink, however large it is (it counts against no
    // budget), and checks it against its declared size and CRC-32.
    ZipStatus readPieces(const ZipEntry &entry,
            const std::function<void(std::string_view piece)> &sink, std::string *detail) const;

    // Both steps at once, into a string.
    ZipStatus read(const ZipEntry &entry, std::uint64_t maxInflatedBytes, std::string &out,
            std::string *detail, const std::atomic<bool> *stop = nullptr) const;

private:
    std::span<const std::uint8_t> memberData(const ZipEntry &entry) const;
    // The member's stored bytes when it can be read (not encrypted, a known method, within the
    // size limit, inside the archive); otherwise the status and detail say why not.
    ZipStatus readableData(const ZipEntry &entry, std::uint64_t maxInflatedBytes,
            std::span<const std::uint8_t> &member, std::string *detail) const;

    // Counts the member's declared size against the budget; false when it would pass the limit.
    bool spend(const ZipEntry &entry, std::uint64_t maxInflatedBytes, std::string *detail) const;

    std::span<const std::uint8_t> m_bytes;
    std::vector<ZipEntry> m_entries;
    // Bytes the members prepared so far inflate to (parts may be read on several threads).
    mutable std::atomic<std::uint64_t> m_inflatedBytes { 0 };
};

}   // namespace veltrana

#include "import/office/zip_archive.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <type_traits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrana {

namespace {

constexpr std::uint32_t LocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t CentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t EndSignature = 0x06054b50;
constexpr std::uint32_t Zip64EndSignature = 0x06064b50;
constexpr std::uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr std::size_t EndRecordSize = 22;
constexpr std::size_t CentralHeaderSize = 46;
constexpr std::size_t LocalHeaderSize = 30;
constexpr std::uint64_t InflateStep = 256 * 1024;

std::uint16_t read16(const std::uint8_t *p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t read32(const std::uint8_t *p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
            | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t read64(const std::uint8_t *p)
{
    return static_cast<std::uint64_t>(read32(p))
            | (static_cast<std::uint64_t>(read32(p + 4)) << 32);
}

bool fits(std::uint64_t offset, std::uint64_t length, std::size_t total)
{
    return offset <= total && length <= total - offset;
}

std::string_view canonicalName(std::string_view name)
{
    while (!name.empty() && (name.front() == '/' || name.front() == '\\'))
        name.remove_prefix(1);
    return name;
}

bool sameName(std::string_view a, std::string_view b)
{
    a = canonicalName(a);
    b = canonicalName(b);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x == '\\')
            x = '/';
        if (y == '\\')
            y = '/';
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Hands a member's bytes to zlib, whose counters are 32 bits wide: at most 1 GiB at a time.
struct InflateInput
{
    const std::uint8_t *next;
    std::uint64_t left;

    // For zlib's stream and the fast inflater's alike.
    template <typename Stream>
    void refill(Stream &stream)
    {
        if (stream.avail_in != 0 || left == 0)
            return;
        const std::uint64_t step = std::min<std::uint64_t>(left, 1u << 30);
        stream.next_in = const_cast<std::remove_pointer_t<decltype(stream.next_in)> *>(
                reinterpret_cast<const std::remove_pointer_t<decltype(stream.next_in)> *>(next));
        stream.avail_in = static_cast<decltype(stream.avail_in)>(step);
        next += step;
        left -= step;
    }
};

std::string inflateErrorText(int result)
{
    switch (result) {
    case ISAL_INVALID_BLOCK: return "invalid block type";
    case ISAL_INVALID_SYMBOL: return "invalid code";
    case ISAL_INVALID_LOOKBACK: return "invalid distance too far back";
    default: return "data error";
    }
}

void setDetail(std::string *detail, std::string text)
{
    if (detail)
        *detail = std::move(text);
}

}   // namespace

MappedFile::MappedFile(MappedFile &&other) noexcept
    : m_data(other.m_data),
      m_size(other.m_size),
      m_mapped(other.m_mapped),
      m_owned(std::move(other.m_owned)),
      m_error(std::move(other.m_error))
{
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_mapped = false;
}

MappedFile &MappedFile::operator=(MappedFile &&other) noexcept
{
    if (this != &other) {
        close();
        m_data = other.m_data;
        m_size = other.m_size;
        m_mapped = other.m_mapped;
        m_owned = std::move(other.m_owned);
        m_error = std::move(other.m_error);
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_mapped = false;
    }
    return *this;
}

MappedFile::~MappedFile()
{
    close();
}

void MappedFile::close()
{
    if (m_mapped && m_data)
        ::munmap(const_cast<std::uint8_t *>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
    m_owned.reset();
}

bool MappedFile::open(const std::filesystem::path &path)
{
    close();
    // Without waiting: a FIFO is refused below instead of blocking here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = "not a regular file";
        ::close(fd);
        return false;
    }
    m_size = static_cast<std::size_t>(info.st_size);
    if (m_size == 0) {
        ::close(fd);
        return true;
    }
    void *mapped = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
        m_data = static_cast<const std::uint8_t *>(mapped);
        m_mapped = true;
        ::close(fd);
        return true;
    }
    // Some file systems cannot be mapped: read the file instead.
    m_owned.reset(new (std::nothrow) std::uint8_t[m_size]);
    if (!m_owned) {
        m_error = "out of memory";
        ::close(fd);
        m_size = 0;
        return false;
    }
    std::size_t done = 0;
    while (done < m_size) {
        const ssize_t got = ::read(fd, m_owned.get() + done, m_size - done);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    m_size = done;
    m_data = m_owned.get();
    return true;
}

bool looksLikeZip(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K'
            && ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6));
}

bool looksLikeCompoundFile(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t Magic[8] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };
    return bytes.size() >= 8 && std::memcmp(bytes.data(), Magic, 8) == 0;
}

bool looksLikeEncryptedPackage(std::span<const std::uint8_t> bytes)
{
    if (!looksLikeCompoundFile(bytes))
        return false;
    // The directory entry names are UTF-16LE; the stream name is what marks encryption.
    static constexpr char Name[] = "EncryptedPackage";
    std::uint8_t wide[2 * (sizeof(Name) - 1)];
    for (std::size_t i = 0; i + 1 < sizeof(Name); ++i) {
        wide[2 * i] = static_cast<std::uint8_t>(Name[i]);
        wide[2 * i + 1] = 0;
    }
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(wide), std::end(wide));
    return found != bytes.end();
}

namespace {

// Large buffers come straight from the kernel, in huge pages where it offers them: a sheet of
// a hundred megabytes then costs a few hundred page faults instead of tens of thousands.
constexpr std::size_t LargeBuffer = 4u << 20;

char *allocateBuffer(std::size_t size)
{
    if (size < LargeBuffer)
        return new (std::nothrow) char[size];
    void *memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
#ifdef MADV_HUGEPAGE
    ::madvise(memory, size, MADV_HUGEPAGE);
#endif
    return static_cast<char *>(memory);
}

}   // namespace

void BufferRelease::operator()(char *memory) const
{
    if (size < LargeBuffer)
        delete[] memory;
    else
        ::munmap(memory, size);
}

void InflatedBuffer::release(std::uint64_t from, std::uint64_t to) const
{
    // Only mapped buffers give pages back, in whole huge pages so that none is split.
    constexpr std::uint64_t Step = 2u << 20;
    if (!m_owned || m_owned.get_deleter().size < LargeBuffer)
        return;
    const std::uint64_t first = (from + Step - 1) / Step * Step;
    const std::uint64_t end = std::min(to, m_capacity) / Step * Step;
    if (end > first)
        ::madvise(m_owned.get() + first, static_cast<std::size_t>(end - first), MADV_DONTNEED);
}

void InflatedBuffer::publish(std::uint64_t size, bool finished)
{
    m_progress.store(size | (finished ? FinishedBit : 0), std::memory_order_release);
    m_progress.notify_all();
}

ZipStatus ZipArchive::open(std::span<const std::uint8_t> bytes, std::string *detail)
{
    m_bytes = bytes;
    m_entries.clear();
    const std::size_t size = bytes.size();
    const std::uint8_t *data = bytes.data();
    if (size < EndRecordSize) {
        setDetail(detail, "too short for a zip archive");
        return ZipStatus::Damaged;
    }
    // The end record sits in the last 64 KiB + 22 bytes (its comment is at most 65535 bytes).
    const std::size_t searchStart = size > EndRecordSize + 65535 ? size - EndRecordSize - 65535 : 0;
    std::size_t endOffset = size;
    for (std::size_t at = size - EndRecordSize + 1; at-- > searchStart;) {
        if (read32(data + at) == EndSignature) {
            endOffset = at;
            break;
        }
    }
    if (endOffset == size) {
        setDetail(detail, "no zip end record");
        return ZipStatus::Damaged;
    }
    const std::uint8_t *end = data + endOffset;
    std::uint64_t entryCount = read16(end + 10);
    std::uint64_t directorySize = read32(end + 12);
    std::uint64_t directoryOffset = read32(end + 16);
    if (entryCount == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
        if (endOffset < 20 || read32(end - 20) != Zip64LocatorSignature) {
            setDetail(detail, "zip64 locator missing");
            return ZipStatus::Damaged;
        }
        const std::uint64_t zip64Offset = read64(end - 20 + 8);
        if (!fits(zip64Offset, 56, size) || read32(data + zip64Offset) != Zip64EndSignature) {
            setDetail(detail, "zip64 end record damaged");
            return ZipStatus::Damaged;
        }
        const std::uint8_t *end64 = data + zip64Offset;
        entryCount = read64(end64 + 32);
        directorySize = read64(end64 + 40);
        directoryOffset = read64(end64 + 48);
    }
    if (!fits(directoryOffset, directorySize, size)
            || entryCount > directorySize / CentralHeaderSize) {
        setDetail(detail, "central directory out of bounds");
        return ZipStatus::Damaged;
    }
    m_entries.reserve(static_cast<std::size_t>(entryCount));
    std::uint64_t at = directoryOffset;
    const std::uint64_t directoryEnd = directoryOffset + directorySize;
    for (std::uint64_t index = 0; index < entryCount; ++index) {
        if (!fits(at, CentralHeaderSize, size) || at + CentralHeaderSize > directoryEnd
                || read32(data + at) != CentralHeaderSignature) {
            setDetail(detail, "central directory entry damaged");
            return ZipStatus::Damaged;
        }
        const std::uint8_t *header = data + at;
        ZipEntry entry;
        entry.flags = read16(header + 8);
        entry.method = read16(header + 10);
        entry.crc32 = read32(header + 16);
        entry.compressedSize = read32(header + 20);
        entry.uncompressedSize = read32(header + 24);
        const std::uint16_t nameLength = read16(header + 28);
        const std::uint16_t extraLength = read16(header + 30);
        const std::uint16_t commentLength = read16(header + 32);
        entry.localHeaderOffset = read32(header + 42);
        const std::uint64_t recordLength
                = CentralHeaderSize + nameLength + extraLength + commentLength;
        if (!fits(at, recordLength, size) || at + recordLength > directoryEnd) {
            setDetail(detail, "central directory entry damaged");
            return ZipStatus::Damaged;
        }
        entry.name.assign(reinterpret_cast<const char *>(header + CentralHeaderSize), nameLength);
        // Zip64 extended information: the fields that overflowed, in a fixed order.
        const std::uint8_t *extra = header + CentralHeaderSize + nameLength;
        std::size_t extraAt = 0;
        while (extraAt + 4 <= extraLength) {
            const std::uint16_t id = read16(extra + extraAt);
            const std::uint16_t length = read16(extra + extraAt + 2);
            if (extraAt + 4 + length > extraLength)
                break;
            if (id == 0x0001) {
                const std::uint8_t *field = extra + extraAt + 4;
                std::size_t used = 0;
                auto take = [&](std::uint64_t &value) {
                    if (value == 0xFFFFFFFF && used + 8 <= length) {
                        value = read64(field + used);
                        used += 8;
                    }
                };
                take(entry.uncompressedSize);
                take(entry.compressedSize);
                take(entry.localHeaderOffset);
            }
            extraAt += 4 + static_cast<std::size_t>(length);
        }
        m_entries.push_back(std::move(entry));
        at += recordLength;
    }
    return ZipStatus::Ok;
}

const ZipEntry *ZipArchive::find(std::string_view name) const
{
    for (const ZipEntry &entry : m_entries) {
        if (sameName(entry.name, name))
            return &entry;
    }
    return nullptr;
}

std::span<const std::uint8_t> ZipArchive::memberData(const ZipEntry &entry) const
{
    const std::size_t size = m_bytes.size();
    if (!fits(entry.localHeaderOffset, LocalHeaderSize, size))
        return {};
    const std::uint8_t *local = m_bytes.data() + entry.localHeaderOffset;
    if (read32(local) != LocalHeaderSignature)
        return {};
    const std::uint64_t dataOffset
            = entry.localHeaderOffset + LocalHeaderSize + read16(local + 26) + read16(local + 28);
    if (!fits(dataOffset, entry.compressedSize, size))
        return {};
    return m_bytes.subspan(
            static_cast<std::size_t>(dataOffset), static_cast<std::size_t>(entry.compressedSize));
}

bool ZipArchive::spend(
        const ZipEntry &entry, std::uint64_t maxInflatedBytes, std::string *detail) const
{
    std::uint64_t spent = m_inflatedBytes.load(std::memory_order_relaxed);
    do {
        if (spent > maxInflatedBytes || entry.uncompressedSize > maxInflatedBytes - spent) {
            std::string text
                    = entry.name + " 解压后有 " + std::to_string(entry.uncompressedSize) + " 字节";
            if (spent > 0)
                text += "，加上同一文件中已解压的 " + std::to_string(spent) + " 字节";
            setDetail(detail,
                    text + "，超过了一个文件最多 " + std::to_string(maxInflatedBytes)
                            + " 字节的上限");
            return false;
        }
    } while (!m_inflatedBytes.compare_exchange_weak(
            spent, spent + entry.uncompressedSize, std::memory_order_relaxed));
    return true;
}

ZipStatus ZipArchive::readableData(const ZipEntry &entry, std::uint64_t maxInflatedBytes,
        std::span<const std::uint8_t> &member, std::string *detail) const
{
    if (entry.encrypted()) {
        setDetail(detail, entry.name + " is encrypted");
        return ZipStatus::Encrypted;
    }
    if (entry.method != 0 && entry.method != 8) {
        setDetail(detail, entry.name + ": compression method " + std::to_string(entry.method));
        return ZipStatus::Unsupported;
    }
    member = memberData(entry);
    if (member.data() == nullptr) {
        setDetail(detail, entry.name + ": member out of bounds");
        return ZipStatus::Damaged;
    }
    if (entry.method == 0 && entry.compressedSize != entry.uncompressedSize) {
        setDetail(detail, entry.name + ": stored sizes disagree");
        return ZipStatus::Damaged;
    }
    // No limit (readPieces) means no budget either.
    if (maxInflatedBytes != UINT64_MAX && !spend(entry, maxInflatedBytes, detail))
        return ZipStatus::TooLarge;
    return ZipStatus::Ok;
}

ZipStatus ZipArchive::prepare(const ZipEntry &entry, std::uint64_t maxInflatedBytes,
        InflatedBuffer &buffer, std::string *detail) const
{
    std::span<const std::uint8_t> member;
    const ZipStatus readable = readableData(entry, maxInflatedBytes, member, detail);
    if (readable != ZipStatus::Ok)
        return readable;
    buffer.m_capacity = entry.uncompressedSize;
    buffer.m_status = ZipStatus::Ok;
    buffer.m_detail.clear();
    buffer.m_progress.store(0);
    if (entry.method == 0) {
        // Stored members are used in place.
        buffer.m_data = reinterpret_cast<const char *>(member.data());
        return ZipStatus::Ok;
    }
    // Pages are only committed as the inflater writes them, so a large declared size costs
    // nothing until the data is really there.
    const std::size_t bufferSize = static_cast<std::size_t>(entry.uncompressedSize) + 1;
    buffer.m_owned = std::unique_ptr<char, BufferRelease>(
            allocateBuffer(bufferSize), BufferRelease { bufferSize });
    if (!buffer.m_owned) {
        setDetail(detail, entry.name + ": out of memory");
        return ZipStatus::TooLarge;
    }
    buffer.m_data = buffer.m_owned.get();
    return ZipStatus::Ok;
}

void ZipArchive::inflate(
        const ZipEntry &entry, InflatedBuffer &buffer, const std::atomic<bool> *stop) const
{
    if (entry.method == 0) {
        buffer.publish(entry.uncompressedSize, true);
        return;
    }
    const std::span<const std::uint8_t> member = memberData(entry);
    // The members of a workbook are what an import mostly waits for: they go through the fast
    // inflater, which reads the same raw deflate streams.
    inflate_state stream;
    isal_inflate_init(&stream);
    stream.crc_flag = ISAL_DEFLATE;
    char *out = buffer.m_owned.get();
    const std::uint64_t capacity = buffer.m_capacity;
    InflateInput input { member.data(), member.size() };
    std::uint64_t written = 0;
    // One spare byte past the declared size tells a stream that is longer than it claims.
    while (true) {
        input.refill(stream);
        const std::uint64_t room = capacity + 1 - written;
        const std::uint64_t step = std::min(room, InflateStep);
        stream.next_out = reinterpret_cast<std::uint8_t *>(out + written);
        stream.avail_out = static_cast<std::uint32_t>(step);
        const int result = isal_inflate(&stream);
        written += step - stream.avail_out;
        if (written > capacity) {
            buffer.m_status = ZipStatus::Damaged;
            buffer.m_detail = entry.name + " inflates to more than its declared size";
            break;
        }
        if (result < 0) {
            buffer.m_status = ZipStatus::Damaged;
            buffer.m_detail = entry.name + ": " + inflateErrorText(result);
            break;
        }
        if (stream.block_state == ISAL_BLOCK_FINISH) {
            if (written != capacity) {
                buffer.m_status = ZipStatus::Damaged;
                buffer.m_detail = entry.name + " is shorter than its declared size";
            }
            break;
        }
        if (stream.avail_in == 0 && input.left == 0 && step - stream.avail_out == 0) {
            buffer.m_status = ZipStatus::Damaged;
            buffer.m_detail = entry.name + " is truncated";
            break;
        }
        if (buffer.m_cancelled.load(std::memory_order_relaxed)) {
            buffer.m_status = ZipStatus::Damaged;
            buffer.m_detail = "cancelled";
            break;
        }
        if (stop && stop->load(std::memory_order_relaxed)) {
            buffer.m_status = ZipStatus::Stopped;
            buffer.m_detail = "stopped";
            break;
        }
        buffer.publish(written, false);
    }
    buffer.publish(std::min(written, capacity), true);
}

ZipStatus ZipArchive::readThroughWindow(const ZipEntry &entry, std::uint64_t maxInflatedBytes,
        std::size_t window,
        const std::function<std::optional<std::size_t>(std::string_view text, bool complete)> &sink,
        std::string *detail, const std::atomic<bool> *stop) const
{
    std::span<const std::uint8_t> member;
    const ZipStatus readable = readableData(entry, maxInflatedBytes, member, detail);
    if (readable != ZipStatus::Ok)
        return readable;
    if (entry.method == 0) {
        // Stored members are read in place.
        sink({ reinterpret_cast<const char *>(member.data()), member.size() }, true);
        return ZipStatus::Ok;
    }
    window = std::max<std::size_t>(window, 1);
    std::unique_ptr<char[]> text(new (std::nothrow) char[window]);
    if (!text) {
        setDetail(detail, entry.name + ": out of memory");
        return ZipStatus::TooLarge;
    }
    inflate_state stream;
    isal_inflate_init(&stream);
    stream.crc_flag = ISAL_DEFLATE;
    const std::uint64_t capacity = entry.uncompressedSize;
    InflateInput input { member.data(), member.size() };
    std::uint64_t written = 0;
    std::size_t held = 0;   // bytes at the window's start that the sink has not taken
    bool feeding = true;
    // Hands the window to the sink and keeps what it leaves; false when out of memory.
    const auto feed = [&](bool complete) {
        if (feeding) {
            const std::optional<std::size_t> taken = sink({ text.get(), held }, complete);
            if (!taken) {
                feeding = false;
                held = 0;
            } else {
                const std::size_t left = held - std::min(*taken, held);
                std::memmove(text.get(), text.get() + (held - left), left);
                held = left;
            }
        } else {
            held = 0;
        }
        // A window more than half full of what the sink could not take yet grows, so that a
        // long piece of text is looked at a bounded number of times.
        if (!complete && held > window / 2) {
            const std::size_t larger = window * 2;
            std::unique_ptr<char[]> grown(new (std::nothrow) char[larger]);
            if (!grown)
                return false;
            std::memcpy(grown.get(), text.get(), held);
            text = std::move(grown);
            window = larger;
        }
        return true;
    };
    // One spare byte past the declared size tells a stream that is longer than it claims.
    while (true) {
        if (held == window && !feed(false)) {
            setDetail(detail, entry.name + ": out of memory");
            return ZipStatus::TooLarge;
        }
        input.refill(stream);
        const std::uint64_t step = std::min<std::uint64_t>(window - held, capacity + 1 - written);
        stream.next_out = reinterpret_cast<std::uint8_t *>(text.get() + held);
        stream.avail_out = static_cast<std::uint32_t>(std::min<std::uint64_t>(step, 1u << 30));
        const std::uint32_t offered = stream.avail_out;
        const int result = isal_inflate(&stream);
        const std::uint32_t produced = offered - stream.avail_out;
        written += produced;
        held += produced;
        if (written > capacity) {
            setDetail(detail, entry.name + " inflates to more than its declared size");
            return ZipStatus::Damaged;
        }
        if (result < 0) {
            setDetail(detail, entry.name + ": " + inflateErrorText(result));
            return ZipStatus::Damaged;
        }
        if (stream.block_state == ISAL_BLOCK_FINISH) {
            if (written != capacity) {
                setDetail(detail, entry.name + " is shorter than its declared size");
                return ZipStatus::Damaged;
            }
            feed(true);
            return ZipStatus::Ok;
        }
        if (stream.avail_in == 0 && input.left == 0 && produced == 0) {
            setDetail(detail, entry.name + " is truncated");
            return ZipStatus::Damaged;
        }
        if (stop && stop->load(std::memory_order_relaxed)) {
            setDetail(detail, "stopped");
            return ZipStatus::Stopped;
        }
    }
}

ZipStatus ZipArchive::readPieces(const ZipEntry &entry,
        const std::function<void(std::string_view piece)> &sink, std::string *detail) const
{
    std::span<const std::uint8_t> member;
    const ZipStatus readable = readableData(entry, UINT64_MAX, member, detail);
    if (readable != ZipStatus::Ok)
        return readable;
    uLong crc = ::crc32(0, nullptr, 0);
    std::uint64_t total = 0;
    const auto take = [&](const std::uint8_t *piece, std::size_t size) {
        crc = ::crc32_z(crc, piece, size);
        total += size;
        sink({ reinterpret_cast<const char *>(piece), size });
    };
    if (entry.method == 0) {
        take(member.data(), member.size());
    } else {
        z_stream stream {};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
            setDetail(detail, "inflate cannot start");
            return ZipStatus::Damaged;
        }
        std::vector<std::uint8_t> piece(static_cast<std::size_t>(InflateStep));
        InflateInput input { member.data(), member.size() };
        int result = Z_OK;
        while (result == Z_OK) {
            input.refill(stream);
            stream.next_out = piece.data();
            stream.avail_out = static_cast<uInt>(piece.size());
            result = ::inflate(&stream, Z_NO_FLUSH);
            const std::size_t produced = piece.size() - stream.avail_out;
            take(piece.data(), produced);
            if (result == Z_OK && produced == 0 && stream.avail_in == 0 && input.left == 0)
                result = Z_BUF_ERROR;   // the data ends before the stream does
        }
        inflateEnd(&stream);
        if (result != Z_STREAM_END) {
            setDetail(detail, entry.name + " does not inflate");
            return ZipStatus::Damaged;
        }
    }
    if (total != entry.uncompressedSize || crc != entry.crc32) {
        setDetail(detail, entry.name + " does not match its size or checksum");
        return ZipStatus::Damaged;
    }
    return ZipStatus::Ok;
}

ZipStatus ZipArchive::read(const ZipEntry &entry, std::uint64_t maxInflatedBytes, std::string &out,
        std::string *detail, const std::atomic<bool> *stop) const
{
    InflatedBuffer buffer;
    const ZipStatus status = prepare(entry, maxInflatedBytes, buffer, detail);
    if (status != ZipStatus::Ok)
        return status;
    inflate(entry, buffer, stop);
    if (buffer.status() != ZipStatus::Ok) {
        setDetail(detail, buffer.detail());
        return buffer.status();
    }
    out.assign(buffer.view());
    return ZipStatus::Ok;
}

}   // namespace veltrana

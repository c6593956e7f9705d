#pragma once

#include "import/office/import_result.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

// What the Access reader's helper program (veltrana-mdb-reader) tells the reader through its
// standard output. Each message is one frame: a type byte, the payload's length (32 bits, little
// endian) and the payload. The helper starts with Hello and ends with Done; in between come the
// tables, each as Table, its Rows and TableEnd, the names of the tables that were Skipped, and at
// most one Failure, after which only Done follows. Alive, anywhere after Hello, says that the
// helper is still at work (reading a large file) and is otherwise ignored.
//
//   Hello     u32 protocol version
//   Alive     (empty)
//   Table     u32 name length, name, u32 column count, per column: u8 kind, u32 length, name
//   Row       u32 cell count (the table's column count), per cell: u32 length, bytes
//   TableEnd  (empty)
//   Skipped   name
//   Failure   u8 ImportErrorKind, detail
//   Done      (empty)
//
// Texts are UTF-8 as libmdb renders them, dates their stored number as shortest decimal text; the
// reader trims them and shows numbers and dates as a spreadsheet does. The encoder is header-only:
// the helper links no library of ours.
namespace veltrana {

inline constexpr std::uint32_t MdbProtocolVersion = 2;
// No frame is larger: a record of 255 fields of 16 KiB each is a quarter of it.
inline constexpr std::uint32_t MdbMaxFrameBytes = 16u << 20;

enum class MdbMessage : std::uint8_t {
    Hello = 'H',
    Alive = 'A',
    Table = 'T',
    Row = 'R',
    TableEnd = 'E',
    Skipped = 'S',
    Failure = 'X',
    Done = 'D',
};

// How a field's text is shown.
enum class MdbFieldKind : std::uint8_t { Text = 0, Number = 1, DateTime = 2 };

struct MdbField
{
    std::string name;
    MdbFieldKind kind = MdbFieldKind::Text;
};

// Appends messages to a buffer that the caller sends on.
class MdbMessageEncoder
{
public:
    std::string &buffer() { return m_buffer; }

    void hello()
    {
        const std::size_t at = begin(MdbMessage::Hello);
        appendU32(MdbProtocolVersion);
        end(at);
    }
    void table(std::string_view name, std::span<const MdbField> columns)
    {
        const std::size_t at = begin(MdbMessage::Table);
        appendText(name);
        appendU32(std::uint32_t(columns.size()));
        for (const MdbField &column : columns) {
            m_buffer.push_back(char(column.kind));
            appendText(column.name);
        }
        end(at);
    }
    // False, with nothing appended, when the record would not fit in one frame.
    bool row(std::span<const std::string_view> cells)
    {
        std::size_t size = 4;
        for (const std::string_view cell : cells)
            size += 4 + cell.size();
        if (size > MdbMaxFrameBytes)
            return false;
        const std::size_t at = begin(MdbMessage::Row);
        appendU32(std::uint32_t(cells.size()));
        for (const std::string_view cell : cells)
            appendText(cell);
        end(at);
        return true;
    }
    void alive() { end(begin(MdbMessage::Alive)); }
    void tableEnd() { end(begin(MdbMessage::TableEnd)); }
    void skipped(std::string_view name)
    {
        const std::size_t at = begin(MdbMessage::Skipped);
        m_buffer.append(name);
        end(at);
    }
    void failure(ImportErrorKind kind, std::string_view detail)
    {
        const std::size_t at = begin(MdbMessage::Failure);
        m_buffer.push_back(char(kind));
        m_buffer.append(detail.substr(0, MdbMaxFrameBytes - 1));
        end(at);
    }
    void done() { end(begin(MdbMessage::Done)); }

private:
    std::size_t begin(MdbMessage type)
    {
        m_buffer.push_back(char(type));
        const std::size_t lengthAt = m_buffer.size();
        m_buffer.append(4, '\0');
        return lengthAt;
    }
    void end(std::size_t lengthAt)
    {
        const auto length = std::uint32_t(m_buffer.size() - lengthAt - 4);
        for (int i = 0; i < 4; ++i)
            m_buffer[lengthAt + std::size_t(i)] = char(length >> (8 * i));
    }
    void appendU32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_buffer.push_back(char(value >> (8 * i)));
    }
    void appendText(std::string_view text)
    {
        appendU32(std::uint32_t(text.size()));
        m_buffer.append(text);
    }

    std::string m_buffer;
};

// Writes all the bytes to a descriptor, going on after interruptions; false when it cannot.
inline bool writeAll(int descriptor, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Writes what the encoder holds to standard output and empties it; false when the reader is gone.
inline bool sendToReader(MdbMessageEncoder &encoder)
{
    if (!writeAll(STDOUT_FILENO, encoder.buffer()))
        return false;
    encoder.buffer().clear();
    return true;
}

// Turns the helper's messages back into a book, as they arrive. Nothing in them is trusted: a
// stream that breaks the protocol or the read limits is refused.
class MdbMessageDecoder
{
public:
    enum class State { Reading, Done, Broken };

    MdbMessageDecoder(const std::filesystem::path &path, const ReadLimits &limits);

    // Takes the next bytes of the stream (cut anywhere).
    State feed(std::string_view bytes);
    State state() const { return m_state; }
    // Whether the helper has said which protocol it speaks: one that has not never really ran.
    bool helloSeen() const { return m_helloSeen; }
    // Why the stream was refused, once Broken.
    const std::string &problem() const { return m_problem; }
    // Once Done: the book, or the failure the helper reported.
    ImportResult takeResult();

private:
    bool take(MdbMessage type, std::string_view payload);
    bool fail(std::string problem);

    const std::filesystem::path &m_path;
    const ReadLimits &m_limits;
    State m_state = State::Reading;
    std::string m_problem;
    std::string m_pending;   // bytes of frames not yet complete
    std::size_t m_pendingStart = 0;
    bool m_helloSeen = false;
    bool m_inTable = false;
    std::optional<ImportError> m_failure;
    ImportedBook m_book;
    std::string m_tableName;
    std::vector<MdbFieldKind> m_kinds;
    std::vector<std::vector<Text>> m_rows;
};

// A field's text as a spreadsheet shows it: trimmed; numbers without trailing zeros (a decimal
// comma read as a point); dates from their stored number, as mdbDateText shows them.
std::string mdbCellText(MdbFieldKind kind, std::string_view stored);

// A date as Access stores it (days since 1899-12-30, the fraction the time of day) shown as
// 2012/5/10 or 2012/5/10 13:45:00, the year in four digits, for every day from 100-01-01 to
// 9999-12-31. A number outside that range is no date Access holds: it is shown as a number.
std::string mdbDateText(double stored);

}   // namespace veltrana

/*
 * Turns the byte stream of the helper process into an ImportedBook, one frame at a time. feed()
 * gathers bytes, cuts out complete frames and hands them to take(), which checks a message against
 * the current state (greeting seen, inside a table, failure reported) and collects rows until
 * TableEnd makes a sheet of them. Cell texts pass through mdbCellText() on the way, so rows are
 * stored in display form. A refused message goes through fail(), which drops the gathered book and
 * leaves the decoder Broken. takeResult() moves the book out, so it is good for one call.
 */
#include "import/office/mdb_messages.h"

#include "import/office/number_format.h"
#include "import/office/reader_support.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace veltrana {

namespace {

constexpr std::size_t FrameHeaderSize = 5;

// Reads the fields of one payload; every length is checked against what is left.
class PayloadCursor
{
public:
    explicit PayloadCursor(std::string_view payload) : m_payload(payload) { }

    bool u8(std::uint8_t &value)
    {
        if (m_payload.empty())
            return false;
        value = std::uint8_t(m_payload.front());
        m_payload.remove_prefix(1);
        return true;
    }
    bool u32(std::uint32_t &value)
    {
        if (m_payload.size() < 4)
            return false;
        value = readU32(reinterpret_cast<const std::uint8_t *>(m_payload.data()));
        m_payload.remove_prefix(4);
        return true;
    }
    bool text(std::string_view &value)
    {
        std::uint32_t size = 0;
        // On failure the length bytes may already be consumed, so a caller has to give up on the
        // whole message.
        if (!u32(size) || m_payload.size() < size)
            return false;
        value = m_payload.substr(0, size);
        m_payload.remove_prefix(size);
        return true;
    }
    std::string_view rest() const { return m_payload; }
    bool atEnd() const { return m_payload.empty(); }

private:
    // A view into the decoder's pending buffer: texts handed out stay valid only until that buffer
    // changes.
    std::string_view m_payload;
};

std::string numberText(std::string_view stored)
{
    std::string normal(stored);
    // A comma is a decimal sign only when there is no point: "3,50" is parsed as 3.5, while
    // "1,234.5" keeps its comma, is not consumed to the end and comes back as stored.
    if (normal.find('.') == std::string::npos)
        std::replace(normal.begin(), normal.end(), ',', '.');
    double value = 0;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (error != std::errc() || end != normal.data() + normal.size())
        return std::string(stored);
    std::string out;
    appendGeneralNumber(value, out);
    return out;
}

std::string dateText(std::string_view stored)
{
    double value = 0;
    // Takes the stored text as it is, without the comma replacement of numberText(); what does not
    // parse to its end is returned unchanged.
    const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
    if (error != std::errc() || end != stored.data() + stored.size())
        return std::string(stored);
    return mdbDateText(value);
}

// Pads on the left and never cuts: 5 in width 2 gives "05", 123 stays "123". The number must not
// be negative, since the sign would count as a digit and land behind the zeros.
void appendPadded(long long number, int width, std::string &out)
{
    const std::string digits = std::to_string(number);
    if (int(digits.size()) < width)
        out.append(std::size_t(width) - digits.size(), '0');
    out += digits;
}

}   // namespace

std::string mdbDateText(double stored)
{
    // 100-01-01 and 9999-12-31, the first and last days Access holds.
    constexpr long long FirstDay = -657'434;
    constexpr long long LastDay = 2'958'465;
    constexpr long long SecondsPerDay = 86'400;
    std::string out;
    // The bounds lie a whole day outside the range because the fraction still belongs to the day:
    // 2958465.5 is noon of the last day and -657434.75 is 18:00 on the first. NaN and infinity
    // give an empty text.
    if (!std::isfinite(stored) || stored <= double(FirstDay - 1) || stored >= double(LastDay + 1)) {
        if (std::isfinite(stored))
            appendGeneralNumber(stored, out);
        return out;
    }
    // Before 1899-12-30 the day counts back and the time of day still counts forward: -1.25 is
    // 1899-12-29 6:00.
    const double whole = std::trunc(stored);
    long long day = static_cast<long long>(whole);
    // Rounding can yield a full day: 0.999999 is 86399.91 seconds, which becomes 86400. The
    // branches below then carry it into the next day at midnight, or hold it back on the last day.
    long long seconds = std::llround(std::fabs(stored - whole) * double(SecondsPerDay));
    if (seconds >= SecondsPerDay && day < LastDay) {
        seconds -= SecondsPerDay;
        ++day;
    } else if (seconds >= SecondsPerDay) {
        seconds = SecondsPerDay - 1;   // the last second there is
    }
    static const long long Epoch = daysFromCivil(1899, 12, 30);
    const CivilDate date = civilFromDays(Epoch + day);
    appendPadded(date.year, 4, out);
    out += '/' + std::to_string(date.month) + '/' + std::to_string(date.day);
    // Midnight is shown as the date alone. Otherwise 49500 seconds give 13:45:00, from 49500 /
    // 3600 = 13 and 825 % 60 = 45; the hour is not padded.
    if (seconds != 0) {
        out += ' ' + std::to_string(seconds / 3600) + ':';
        appendPadded(seconds / 60 % 60, 2, out);
        out += ':';
        appendPadded(seconds % 60, 2, out);
    }
    return out;
}

std::string mdbCellText(MdbFieldKind kind, std::string_view stored)
{
    // Trimming comes first because from_chars does not skip leading blanks, and a number with
    // blanks around it would be left unconverted.
    stored = trimWhiteSpace(stored);
    switch (kind) {
    case MdbFieldKind::Number: return numberText(stored);
    case MdbFieldKind::DateTime: return dateText(stored);
    case MdbFieldKind::Text: break;
    }
    return std::string(stored);
}

// Both arguments are kept as references and must outlive the decoder.
MdbMessageDecoder::MdbMessageDecoder(const std::filesystem::path &path, const ReadLimits &limits)
    : m_path(path),
      m_limits(limits)
{
}

MdbMessageDecoder::State MdbMessageDecoder::feed(std::string_view bytes)
{
    // Covers bytes that arrive in a later call; those that follow Done in the same call are caught
    // after the loop.
    if (m_state == State::Done && !bytes.empty())
        fail("bytes after the end");
    if (m_state != State::Reading)
        return m_state;
    m_pending.append(bytes);
    while (m_state == State::Reading) {
        const std::string_view waiting = std::string_view(m_pending).substr(m_pendingStart);
        if (waiting.size() < FrameHeaderSize)
            break;
        const std::uint32_t length
                = readU32(reinterpret_cast<const std::uint8_t *>(waiting.data() + 1));
        // Checked before the payload has arrived, so an oversized frame is refused at once instead
        // of being buffered.
        if (length > MdbMaxFrameBytes) {
            fail("a message of " + std::to_string(length) + " bytes");
            break;
        }
        if (waiting.size() - FrameHeaderSize < length)
            break;
        // Moved before take() runs, because fail() resets this offset together with the buffer.
        m_pendingStart += FrameHeaderSize + length;
        if (!take(MdbMessage(waiting[0]), waiting.substr(FrameHeaderSize, length)))
            break;
    }
    if (m_state == State::Done && m_pendingStart < m_pending.size())
        fail("bytes after the end");
    // Keep only the incomplete frame.
    m_pending.erase(0, m_pendingStart);
    m_pendingStart = 0;
    return m_state;
}

// Returns false so that take() can return its result directly. The problem is passed by value,
// since the texts it was built from may lie in the buffer cleared here.
bool MdbMessageDecoder::fail(std::string problem)
{
    m_state = State::Broken;
    m_problem = std::move(problem);
    m_pending.clear();
    m_pendingStart = 0;
    m_rows.clear();
    m_book = {};
    return false;
}

bool MdbMessageDecoder::take(MdbMessage type, std::string_view payload)
{
    PayloadCursor cursor(payload);
    if (!m_helloSeen) {
        std::uint32_t version = 0;
        // The first frame has to be Hello with exactly four payload bytes; a second Hello later
        // ends up as an unknown message.
        if (type != MdbMessage::Hello || !cursor.u32(version) || !cursor.atEnd())
            return fail("the helper program does not speak the reader's protocol");
        if (version != MdbProtocolVersion)
            return fail("the helper program speaks protocol " + std::to_string(version)
                    + ", the reader " + std::to_string(MdbProtocolVersion));
        m_helloSeen = true;
        return true;
    }
    // Handled before the failure check, so Alive is still accepted after a Failure.
    if (type == MdbMessage::Alive)
        return cursor.atEnd() || fail("a bad alive message");
    if (m_failure && type != MdbMessage::Done)
        return fail("a message after a failure");
    switch (type) {
    case MdbMessage::Table: {
        std::string_view name;
        std::uint32_t count = 0;
        // The reads run in wire order, and the column count is bounded before reserve() uses it.
        if (m_inTable || !cursor.text(name) || !cursor.u32(count)
                || count > std::uint32_t(ReadLimits::SheetColumns))
            return fail("a bad table message");
        if (int(m_book.sheets.size()) >= m_limits.maxSheets)
            return fail("more tables than the limit");
        std::vector<Text> header;
        header.reserve(count);
        m_kinds.clear();
        for (std::uint32_t column = 0; column < count; ++column) {
            std::uint8_t kind = 0;
            std::string_view columnName;
            // The range check makes the cast below valid and relies on DateTime being the highest
            // kind.
            if (!cursor.u8(kind) || kind > std::uint8_t(MdbFieldKind::DateTime)
                    || !cursor.text(columnName))
                return fail("a bad column in table \"" + std::string(name) + "\"");
            m_kinds.push_back(MdbFieldKind(kind));
            header.emplace_back(trimWhiteSpace(columnName));
        }
        if (!cursor.atEnd())
            return fail("a bad table message");
        m_inTable = true;
        m_tableName = name;
        m_rows.clear();
        // The header is the first row, so it counts towards the row and cell limits.
        m_rows.push_back(std::move(header));
        return true;
    }
    case MdbMessage::Row: {
        std::uint32_t count = 0;
        if (!m_inTable || !cursor.u32(count) || count != m_kinds.size())
            return fail("a bad row message");
        // Includes the header and the new row: with 10 columns and a limit of 1000 cells, 99
        // records fit and the hundredth is refused (101 * 10 = 1010). A table without columns
        // counts one cell per row, so it is bounded too.
        const std::uint64_t rows = m_rows.size() + 1;
        if (rows > std::uint64_t(ReadLimits::SheetRows)
                || rows * std::max<std::uint64_t>(1, count) > m_limits.maxCellsPerSheet)
            return fail("more rows than the limit");
        std::vector<Text> row;
        row.reserve(count);
        for (std::uint32_t column = 0; column < count; ++column) {
            std::string_view stored;
            if (!cursor.text(stored))
                return fail("a bad row message");
            row.emplace_back(mdbCellText(m_kinds[column], stored));
        }
        if (!cursor.atEnd())
            return fail("a bad row message");
        m_rows.push_back(std::move(row));
        return true;
    }
    case MdbMessage::TableEnd: {
        if (!m_inTable || !cursor.atEnd())
            return fail("a table ends that did not begin");
        ImportedSheet sheet;
        sheet.name = std::move(m_tableName);
        sheet.table = tableFromRows(std::move(m_rows));
        m_book.sheets.push_back(std::move(sheet));
        m_rows.clear();
        m_inTable = false;
        return true;
    }
    case MdbMessage::Skipped:
        if (m_inTable)
            return fail("a skipped table inside a table");
        m_book.skippedSheets.emplace_back(cursor.rest());
        return true;
    case MdbMessage::Failure: {
        std::uint8_t kind = 0;
        if (!cursor.u8(kind) || kind > std::uint8_t(ImportErrorKind::NoPermission))
            return fail("a bad failure message");
        // May arrive inside a table; Done is then accepted without a TableEnd and the unfinished
        // rows are dropped.
        m_failure = makeError(ImportErrorKind(kind), m_path, std::string(cursor.rest()));
        return true;
    }
    case MdbMessage::Done:
        if ((m_inTable && !m_failure) || !cursor.atEnd())
            return fail("the end came inside a table");
        m_state = State::Done;
        m_rows.clear();
        return true;
    case MdbMessage::Hello:
    case MdbMessage::Alive: break;
    }
    return fail("an unknown message");
}

ImportResult MdbMessageDecoder::takeResult()
{
    // A reported failure wins over sheets that were completed before it.
    if (m_failure)
        return *m_failure;
    return std::move(m_book);
}

}   // namespace veltrana

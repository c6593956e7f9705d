/*
 * Turns the bytes of a text file into UTF-8. decodeTextFileView goes by a byte-order mark first,
 * then tries the bytes as UTF-8, and only then has a code page detected and converted. Text that
 * is already UTF-8 comes back as a view, so the caller's bytes must outlive it. The loops over
 * long text look at the stop flag before each piece, and nullopt means that it had risen.
 */
#include "import/office/text_decoding.h"

#include "import/office/xlsx_xml.h"
#include "workspace/utf8.h"

#include <algorithm>
#include <cerrno>

#include <iconv.h>

namespace veltrana {

namespace {

// Long texts are decoded in pieces of this size, looking at the stop flag between them.
constexpr std::size_t PieceSize = std::size_t(1) << 20;

bool stopRequested(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

std::optional<std::string> decodeUtf16(
        std::string_view bytes, bool bigEndian, const std::atomic<bool> *stop)
{
    std::string out;
    // Two bytes of UTF-16 become at most three of UTF-8, and a four-byte surrogate pair becomes
    // four, so whole units fit without growing.
    out.reserve(bytes.size() * 3 / 2);
    auto unit = [&](std::size_t at) {
        const auto high = static_cast<unsigned char>(bytes[at + (bigEndian ? 0 : 1)]);
        const auto low = static_cast<unsigned char>(bytes[at + (bigEndian ? 1 : 0)]);
        return static_cast<char32_t>((high << 8) | low);
    };
    std::size_t at = 0;
    while (at + 1 < bytes.size()) {
        if (stopRequested(stop))
            return std::nullopt;
        // The piece end only sets when the flag is looked at next: a surrogate pair may run past
        // it, since the bounds checks inside use the whole text.
        const std::size_t pieceEnd = std::min(bytes.size(), at + PieceSize);
        while (at < pieceEnd && at + 1 < bytes.size()) {
            char32_t c = unit(at);
            at += 2;
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (at + 1 < bytes.size()) {
                    const char32_t next = unit(at);
                    if (next >= 0xDC00 && next <= 0xDFFF) {
                        // For example, D83D DE00 gives 10000 + F400 + 200 = 1F600 (hexadecimal).
                        c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                        at += 2;
                    } else {
                        // The following unit is not consumed, so an ordinary letter after a lone
                        // high surrogate is still decoded on the next turn.
                        c = 0xFFFD;
                    }
                } else {
                    c = 0xFFFD;
                }
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                c = 0xFFFD;
            }
            appendUtf8(out, c);
        }
    }
    if (at < bytes.size())
        out.append(ReplacementText);
    return out;
}

enum class Utf8Scan { Valid, Invalid, Stopped };

Utf8Scan scanUtf8(std::string_view bytes, const std::atomic<bool> *stop)
{
    const std::size_t size = bytes.size();
    for (std::size_t at = 0; at < size;) {
        if (stopRequested(stop))
            return Utf8Scan::Stopped;
        // A piece ends before the first byte of a character, not inside one.
        std::size_t pieceEnd = std::min(size, at + PieceSize);
        // Three steps back are enough, as a character has at most three continuation bytes. With
        // E4 B8 AD and the end falling on AD, two steps reach E4, which then opens the next piece.
        // Keeping at least one byte in the piece makes the loop advance even on malformed text.
        for (int back = 0; back < 3 && pieceEnd < size && pieceEnd > at + 1
                && (static_cast<unsigned char>(bytes[pieceEnd]) & 0xC0) == 0x80;
                ++back)
            --pieceEnd;
        if (!isValidUtf8(bytes.substr(at, pieceEnd - at)))
            return Utf8Scan::Invalid;
        at = pieceEnd;
    }
    return Utf8Scan::Valid;
}

}   // namespace

std::optional<std::string> decodeCodePage(
        std::string_view bytes, CodePage page, const std::atomic<bool> *stop)
{
    iconv_t converter = iconv_open("UTF-8", iconvName(page));
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::string(bytes);
    std::string out;
    // Only a first guess at the room needed; it doubles when iconv runs out, and written tells how
    // much of it is text.
    out.resize(bytes.size() * 2 + 16);
    char *input = const_cast<char *>(bytes.data());
    std::size_t inputLeft = bytes.size();
    std::size_t written = 0;
    while (inputLeft > 0) {
        if (stopRequested(stop)) {
            iconv_close(converter);
            return std::nullopt;
        }
        const std::size_t piece = std::min(inputLeft, PieceSize);
        std::size_t pieceLeft = piece;
        // Worked out anew on each turn, because a resize may have moved the buffer.
        char *output = out.data() + written;
        std::size_t outputLeft = out.size() - written;
        const std::size_t result = iconv(converter, &input, &pieceLeft, &output, &outputLeft);
        written = out.size() - outputLeft;
        // iconv moves input past what it converted even when it reports an error. With a piece of
        // 1000 and 3 bytes unread, 997 are taken off and the next turn resumes at those 3.
        inputLeft -= piece - pieceLeft;
        if (result != static_cast<std::size_t>(-1))
            continue;
        // inputLeft still counts the unread tail of the piece, so it exceeds pieceLeft only when
        // more text follows the piece. At the real end both are equal, and a cut-off character is
        // marked instead.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else if (errno == EINVAL && inputLeft > pieceLeft) {
            // A character cut by the end of the piece: the next piece starts with it.
        } else {
            // A byte that does not decode (or a sequence cut off at the end): mark it, go on.
            if (out.size() - written < ReplacementText.size())
                out.resize(out.size() * 2);
            out.replace(written, ReplacementText.size(), ReplacementText);
            written += ReplacementText.size();
            // Just one byte is skipped, since the next may start a good character; the call below
            // returns the converter to its initial state.
            ++input;
            --inputLeft;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(converter);
    out.resize(written);
    return out;
}

std::optional<DecodedText> decodeTextFileView(std::string_view bytes, const std::atomic<bool> *stop)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return DecodedText::borrowed(bytes.substr(3));
    std::optional<std::string> decoded;
    if (bytes.starts_with("\xFF\xFE")) {
        decoded = decodeUtf16(bytes.substr(2), false, stop);
    } else if (bytes.starts_with("\xFE\xFF")) {
        decoded = decodeUtf16(bytes.substr(2), true, stop);
    } else {
        // Pure ASCII passes this scan too, so it never reaches the code page detection.
        switch (scanUtf8(bytes, stop)) {
        case Utf8Scan::Valid: return DecodedText::borrowed(bytes);
        case Utf8Scan::Stopped: return std::nullopt;
        case Utf8Scan::Invalid: break;
        }
        decoded = decodeCodePage(bytes, detectCodePage(bytes), stop);
    }
    if (!decoded)
        return std::nullopt;
    return DecodedText::owned(std::move(*decoded));
}

std::optional<std::string> decodeTextFile(std::string_view bytes, const std::atomic<bool> *stop)
{
    std::optional<DecodedText> decoded = decodeTextFileView(bytes, stop);
    if (!decoded)
        return std::nullopt;
    // An owned text is moved out; a borrowed one is copied here, so the result does not depend on
    // bytes.
    return std::move(*decoded).take();
}

std::string decodeTextFile(std::string_view bytes)
{
    // Without a stop flag nothing gives up early, so the optional holds a text.
    return *decodeTextFile(bytes, nullptr);
}

}   // namespace veltrana

#pragma once

#include "import/office/text_encoding.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace veltrana {

// A file's text in UTF-8: a view of the file's own bytes when they already are UTF-8 (without the
// byte-order mark), otherwise a decoded copy.
class DecodedText
{
public:
    static DecodedText borrowed(std::string_view text) { return DecodedText(text, {}, true); }
    static DecodedText owned(std::string text) { return DecodedText({}, std::move(text), false); }
    std::string_view view() const { return m_borrowed ? m_view : std::string_view(m_owned); }
    std::string take() && { return m_borrowed ? std::string(m_view) : std::move(m_owned); }

private:
    DecodedText(std::string_view view, std::string owned, bool borrowed)
        : m_view(view),
          m_owned(std::move(owned)),
          m_borrowed(borrowed)
    {
    }
    std::string_view m_view;
    std::string m_owned;
    bool m_borrowed;
};

// The text of a file in UTF-8, as decodeTextFile reads it, without a copy where none is needed;
// nullopt soon after the stop flag rises.
std::optional<DecodedText> decodeTextFileView(
        std::string_view bytes, const std::atomic<bool> *stop);

// The text of a file in UTF-8: UTF-8 when it has a UTF-8 byte-order mark or is valid UTF-8,
// UTF-16 (little or big endian) when it has that byte-order mark, otherwise the code page that
// detectCodePage finds (GB18030, which covers GBK, when in doubt). The byte-order mark is removed;
// bytes that do not decode become U+FFFD.
std::string decodeTextFile(std::string_view bytes);
// The same, giving up (nullopt) soon after the stop flag rises; long texts are decoded a
// megabyte at a time.
std::optional<std::string> decodeTextFile(std::string_view bytes, const std::atomic<bool> *stop);

// Text of a code page to UTF-8, bytes that do not decode as U+FFFD; nullopt once the stop flag
// (when given) rises.
std::optional<std::string> decodeCodePage(
        std::string_view bytes, CodePage page, const std::atomic<bool> *stop = nullptr);
inline std::optional<std::string> decodeGb18030(
        std::string_view bytes, const std::atomic<bool> *stop = nullptr)
{
    return decodeCodePage(bytes, CodePage::Gb18030, stop);
}

}   // namespace veltrana

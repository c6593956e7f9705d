#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace veltrana {

// The text of a file in UTF-8: UTF-8 when it has a UTF-8 byte-order mark or is valid UTF-8,
// UTF-16 (little or big endian) when it has that byte-order mark, otherwise GB18030 (which
// covers GBK). The byte-order mark is removed; bytes that do not decode become U+FFFD.
std::string decodeTextFile(std::string_view bytes);
// The same, giving up (nullopt) soon after the stop flag rises; long texts are decoded a
// megabyte at a time.
std::optional<std::string> decodeTextFile(std::string_view bytes, const std::atomic<bool> *stop);

// GB18030 (which covers GBK) to UTF-8, bytes that do not decode as U+FFFD; nullopt once the stop
// flag (when given) rises.
std::optional<std::string> decodeGb18030(std::string_view bytes,
        const std::atomic<bool> *stop = nullptr);

} // namespace veltrana

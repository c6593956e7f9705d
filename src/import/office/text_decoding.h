#pragma once

#include <string>
#include <string_view>

namespace veltrana {

// The text of a file in UTF-8: UTF-8 when it has a UTF-8 byte-order mark or is valid UTF-8,
// UTF-16 (little or big endian) when it has that byte-order mark, otherwise GB18030 (which
// covers GBK). The byte-order mark is removed; bytes that do not decode become U+FFFD.
std::string decodeTextFile(std::string_view bytes);

bool isValidUtf8(std::string_view bytes);

} // namespace veltrana

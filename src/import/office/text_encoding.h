#pragma once

#include <cstddef>
#include <string_view>

// Which code page 8-bit text is written in. Plain C++ without any library of ours, so that the
// Access reader's helper program can use it too.
namespace veltrana {

// The code pages of text without a byte-order mark that is not UTF-8: Chinese, the traditional
// Chinese of Taiwan and Hong Kong, and the Windows code pages of Europe and the Middle East.
enum class CodePage {
    Gb18030,   // covers GBK and GB2312
    Big5,
    Windows1250,   // Central European
    Windows1251,   // Cyrillic
    Windows1252,   // Western European
    Windows1253,   // Greek
    Windows1254,   // Turkish
    Windows1255,   // Hebrew
    Windows1256,   // Arabic
    Windows1257,   // Baltic
    Windows1258,   // Vietnamese
};

// The name iconv knows the code page by.
const char *iconvName(CodePage page);

// How much text the detection looks at: the rest of a long text is written the same way.
inline constexpr std::size_t CodePageSampleBytes = std::size_t(256) << 10;

// The code page of a text, decided from its bytes (the first CodePageSampleBytes of them). Chinese
// (GB18030) unless the text is clearly something else: text that is pure ASCII or too short to
// tell, and text whose byte pairs read as the common Chinese characters, stay Chinese, whatever a
// statistical guess says.
CodePage detectCodePage(std::string_view text);

}   // namespace veltrana

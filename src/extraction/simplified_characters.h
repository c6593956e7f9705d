#pragma once

namespace veltrana {

// The simplified form of a traditional Chinese character by OpenCC's character table; any other
// character is its own form. Characters only: each maps one way, whatever stands beside it.
char32_t simplifiedCharacter(char32_t character);

}   // namespace veltrana

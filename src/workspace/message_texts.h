#pragma once

#include <string_view>

namespace veltrana {

// The titles of the message boxes. Each command keeps its own texts beside it; the titles are
// shared, so one list says which kind of message carries which.
namespace MessageTitles {
// Refusals before a run, and the messages of import, export, deep extraction and editing.
inline constexpr std::string_view Notice = "温馨提示！";
// The missing-header messages of a run, and the messages of the batch run.
inline constexpr std::string_view RunNotice = "温馨提示";
}   // namespace MessageTitles

}   // namespace veltrana

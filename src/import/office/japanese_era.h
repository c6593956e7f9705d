#pragma once

#include "import/office/number_format.h"

#include <string_view>

namespace veltrana {

// The Japanese era of a date ([$-411] formats with g, gg, ggg, e and ee): 2019-05-01 is 令和
// (Reiwa) 1. Earlier dates count in 明治 (Meiji).
struct JapaneseEra
{
    std::string_view initial;   // g: R
    std::string_view first;     // gg: 令
    std::string_view name;      // ggg: 令和
    int year = 0;               // e: 1 in the era's first year (shown as 1, not 元)
};

JapaneseEra japaneseEraOf(const CivilDate &date);

}   // namespace veltrana

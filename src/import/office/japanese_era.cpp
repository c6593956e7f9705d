/*
 * Finds the Japanese era of a date in a fixed table of first days and counts the year within that
 * era.
 */
#include "import/office/japanese_era.h"

#include <array>

namespace veltrana {

namespace {

struct EraStart
{
    int year;
    int month;
    int day;
    std::string_view initial;
    std::string_view first;
    std::string_view name;
};

// The first day of each era, as the system's Japanese calendar keeps them; the latest first.
constexpr std::array<EraStart, 5> Eras { {
        { 2019, 5, 1, "R", "令", "令和" },
        { 1989, 1, 8, "H", "平", "平成" },
        { 1926, 12, 25, "S", "昭", "昭和" },
        { 1912, 7, 30, "T", "大", "大正" },
        { 1868, 1, 1, "M", "明", "明治" },
} };

bool onOrAfter(const CivilDate &date, const EraStart &start)
{
    if (date.year != start.year)
        return date.year > start.year;
    if (date.month != start.month)
        return date.month > start.month;
    return date.day >= start.day;
}

}   // namespace

JapaneseEra japaneseEraOf(const CivilDate &date)
{
    const EraStart *era = &Eras.back();
    // The first match is right only because the latest era comes first. A date before them all
    // keeps the oldest.
    for (const EraStart &start : Eras) {
        if (onOrAfter(date, start)) {
            era = &start;
            break;
        }
    }
    // Years change on 1 January: 1989-01-07 is still 昭和, 1989 - 1926 + 1 = 64, and the next day is
    // 平成 1.
    return { era->initial, era->first, era->name, date.year - era->year + 1 };
}

}   // namespace veltrana

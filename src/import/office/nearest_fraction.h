#pragma once

#include <cstdint>

namespace veltrana {

// The largest denominator a fraction format may ask for: eighteen placeholders (999 999 999 999
// 999 999). Longer placeholders are shown with this many.
inline constexpr int MaxFractionDenominatorDigits = 18;
// Numerators above this do not fit the display; callers show such values without a fraction.
inline constexpr std::uint64_t MaxFractionNumerator = INT64_MAX;

struct Fraction
{
    std::uint64_t numerator = 0;
    std::uint64_t denominator = 1;
};

// The fraction with denominator at most maxDenominator (>= 1) and numerator at most
// MaxFractionNumerator that lies nearest to value (finite, 0 <= value < 2^63), in lowest terms.
// Of two fractions equally near (within 1e-12), the one with the smaller denominator. Time is
// proportional to the number of bits of value, whatever maxDenominator is.
Fraction nearestFraction(double value, std::uint64_t maxDenominator);

}   // namespace veltrana

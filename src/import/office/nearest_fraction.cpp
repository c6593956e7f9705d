#include "import/office/nearest_fraction.h"

#include <algorithm>
#include <cmath>

namespace veltrana {

namespace {

using Wide = unsigned __int128;

// Two fractions whose distances to the value differ by less than this are equally near.
constexpr double NearTie = 1e-12;

double distance(double value, const Fraction &fraction)
{
    return std::fabs(value
            - static_cast<double>(fraction.numerator) / static_cast<double>(fraction.denominator));
}

// The last two convergents of a continued fraction, as its terms come in.
struct Convergents
{
    Wide before = 0, beforeDenominator = 1;   // the one before last
    Wide last = 1, lastDenominator = 0;

    // The convergent that the term would give next, without taking it.
    Fraction with(Wide term) const
    {
        return { static_cast<std::uint64_t>(term * last + before),
            static_cast<std::uint64_t>(term * lastDenominator + beforeDenominator) };
    }
    void push(Wide term)
    {
        const Wide next = term * last + before;
        const Wide nextDenominator = term * lastDenominator + beforeDenominator;
        before = last;
        beforeDenominator = lastDenominator;
        last = next;
        lastDenominator = nextDenominator;
    }
};

// The exact value of a double 2^-64 <= value < 2^53 as top / bottom.
void exactRatio(double value, Wide &top, Wide &bottom)
{
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent);
    top = static_cast<Wide>(std::ldexp(mantissa, 53));
    bottom = Wide(1) << (53 - exponent);
}

// The fraction with the smallest denominator in [low, high] (0 <= low < high < 2^53), found by
// expanding both ends as continued fractions until they part. Its numerator and denominator are
// the smallest of all fractions in the interval.
Fraction simplestBetween(double low, double high)
{
    if (low < 0x1p-64)
        return {};
    Wide lowTop, lowBottom, highTop, highBottom;
    exactRatio(low, lowTop, lowBottom);
    exactRatio(high, highTop, highBottom);
    Convergents convergents;
    for (;;) {
        Wide term = lowTop / lowBottom;
        const bool lowIsWhole = lowTop % lowBottom == 0;
        // A whole number in the interval ends the expansion.
        if (!lowIsWhole && (term + 1) * highBottom <= highTop)
            ++term;
        if (lowIsWhole || term * lowBottom > lowTop)
            return convergents.with(term);
        convergents.push(term);
        // Both ends share the whole part: go on with the reciprocals of what remains, which swaps
        // them.
        const Wide newLowTop = highBottom, newLowBottom = highTop - term * highBottom;
        const Wide newHighTop = lowBottom, newHighBottom = lowTop - term * lowBottom;
        lowTop = newLowTop;
        lowBottom = newLowBottom;
        highTop = newHighTop;
        highBottom = newHighBottom;
    }
}

// The fraction nearest to value, exactly, within the bounds; see nearestFraction.
Fraction bestFraction(double value, std::uint64_t maxDenominator)
{
    if (!(value > 0))
        return {};
    // Every double from 2^53 up is a whole number.
    if (value >= 0x1p53)
        return { static_cast<std::uint64_t>(value), 1 };
    // Below 2^-64 no fraction with a denominator under 10^18 comes nearer than 0/1.
    if (value < 0x1p-64)
        return {};

    Wide remainderTop, remainderBottom;
    exactRatio(value, remainderTop, remainderBottom);

    Convergents convergents;
    const Wide &last = convergents.last, &lastDenominator = convergents.lastDenominator;
    while (remainderBottom != 0) {
        const Wide term = remainderTop / remainderBottom;
        Wide allowed = term;
        if (lastDenominator != 0)
            allowed = std::min(
                    allowed, (maxDenominator - convergents.beforeDenominator) / lastDenominator);
        if (last != 0)
            allowed = std::min(allowed, (MaxFractionNumerator - convergents.before) / last);
        if (allowed < term) {
            // The next convergent is too large: the best is the last convergent or the largest
            // intermediate fraction between it and the one before, whichever is nearer.
            const Fraction intermediate = convergents.with(allowed);
            if (lastDenominator == 0)
                return intermediate;
            const Fraction convergent { static_cast<std::uint64_t>(last),
                static_cast<std::uint64_t>(lastDenominator) };
            const bool intermediateSmaller = intermediate.denominator < convergent.denominator;
            const Fraction &smaller = intermediateSmaller ? intermediate : convergent;
            const Fraction &larger = intermediateSmaller ? convergent : intermediate;
            return distance(value, larger) < distance(value, smaller) - NearTie ? larger : smaller;
        }
        convergents.push(term);
        const Wide rest = remainderTop - term * remainderBottom;
        remainderTop = remainderBottom;
        remainderBottom = rest;
    }
    return { static_cast<std::uint64_t>(last), static_cast<std::uint64_t>(lastDenominator) };
}

}   // namespace

Fraction nearestFraction(double value, std::uint64_t maxDenominator)
{
    maxDenominator = std::max<std::uint64_t>(maxDenominator, 1);
    const Fraction best = bestFraction(value, maxDenominator);
    if (best.denominator == 1 || !(value < 0x1p53))
        return best;
    // A value a hair away from a simple fraction (0.1 is not exactly 1/10) shows that fraction: a
    // larger denominator has to come nearer by more than 1e-12 to be preferred.
    const double reach = distance(value, best) + NearTie;
    const Fraction simplest = simplestBetween(std::max(0.0, value - reach), value + reach);
    return simplest.denominator <= best.denominator ? simplest : best;
}

}   // namespace veltrana

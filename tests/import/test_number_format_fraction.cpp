#include "import/office/nearest_fraction.h"
#include "import/office/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>

namespace veltrana {
namespace {

std::string formatted(std::string_view code, double value)
{
    std::string out;
    NumberFormat::fromCode(code).appendNumber(value, false, out);
    return out;
}

TEST(FractionFormat, ShowsTheNearestFractionThatFits)
{
    const std::string nine(9, '?');
    const std::string eighteen(18, '?');
    const std::string thirty(30, '?');
    const struct
    {
        std::string code;
        double value;
        const char *expected;
    } cases[] = {
        { "# ?/?", 0, "0" }, { "# ?/?", 0.5, "1/2" }, { "# ?/?", 1.25, "1 1/4" },
        { "# ?/?", 3, "3" }, { "# ?/?", 0.99, "1" }, { "# ?/?", -1.25, "-1 1/4" },
        { "# ?/?", 5.0 / 12.0, "3/7" }, { "# ?/?", std::numbers::pi, "3 1/7" },
        { "# ?\?/?\?", std::numbers::pi, "3 14/99" },
        { "# ??\?/??\?", std::numbers::pi, "3 16/113" }, { "?/?", 2.5, "5/2" },
        { "?/?", 1e17, "100000000000000000/1" },
        { "# " + nine + "/" + nine, std::numbers::pi, "3 192583/1360120" },
        { "# " + nine + "/" + nine, 0.1, "1/10" },   // not the double's own value
        { "# " + nine + "/" + nine, 1.0 / 3.0, "1/3" },
        { "# " + nine + "/" + nine, 0.123456789,
                "1355469/10979299" },   // nearer ones gain less than 1e-12
        { "# " + eighteen + "/" + eighteen, 0.1, "1/10" },
        { "# " + eighteen + "/" + eighteen, 0.7, "7/10" },
        { "# " + thirty + "/" + thirty, 0.1,
                "1/10" },   // more than eighteen digits count as eighteen
        { "# " + thirty + "/" + thirty, 1e-300, "0" }, { "# ?/8", 0.3, "2/8" },
        { "# ?/16", 1.5, "1 8/16" },
        { "# ?/10", 0.37, "4/10" },                           // the zero belongs to the denominator
        { "# ?/?", 1e300, "1E+300" },                         // no whole number that large
        { "?/999999999999999999999", 1e10, "10000000000" },   // no numerator that large
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.code + " " + std::to_string(entry.value));
        EXPECT_EQ(formatted(entry.code, entry.value), entry.expected);
    }
}

// The plain search over every denominator, as the formatter once did it: the first denominator
// whose fraction comes nearer than every smaller one by more than 1e-12.
Fraction searchEveryDenominator(double value, long long largestDenominator)
{
    Fraction best;
    double bestError = 2.0;
    for (long long denominator = 1; denominator <= largestDenominator; ++denominator) {
        const long long numerator = std::llround(value * static_cast<double>(denominator));
        const double error = std::fabs(
                value - static_cast<double>(numerator) / static_cast<double>(denominator));
        if (error < bestError - 1e-12) {
            bestError = error;
            best = { static_cast<std::uint64_t>(numerator),
                static_cast<std::uint64_t>(denominator) };
        }
    }
    return best;
}

TEST(FractionFormat, AgreesWithTheSearchOverEveryDenominator)
{
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> anyValue(0.0, 3.0);
    for (int digits = 1; digits <= 4; ++digits) {
        long long largest = 1;
        for (int i = 0; i < digits; ++i)
            largest *= 10;
        --largest;
        std::uniform_int_distribution<long long> anyDenominator(1, largest);
        const int rounds = digits == 4 ? 400 : 2000;
        for (int round = 0; round < rounds; ++round) {
            // Plain values, fractions that fit exactly and values halfway between two fractions.
            const long long q1 = anyDenominator(random), q2 = anyDenominator(random);
            const double fractionValue = std::floor(anyValue(random) * static_cast<double>(q1))
                    / static_cast<double>(q1);
            const double otherValue = std::floor(anyValue(random) * static_cast<double>(q2))
                    / static_cast<double>(q2);
            for (const double value :
                    { anyValue(random), fractionValue, (fractionValue + otherValue) / 2 }) {
                const Fraction expected = searchEveryDenominator(value, largest);
                const Fraction actual = nearestFraction(value, static_cast<std::uint64_t>(largest));
                ASSERT_EQ(actual.numerator, expected.numerator)
                        << value << " with " << digits << " digits";
                ASSERT_EQ(actual.denominator, expected.denominator)
                        << value << " with " << digits << " digits";
            }
        }
    }
}

TEST(FractionFormat, LongDenominatorsStayWithinTheirBounds)
{
    // Eighteen-digit denominators on hostile values: every call ends at once, and what it gives
    // fits its bounds and comes at least as near as the plain decimal of the value.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-70.0, 62.0);
    const std::uint64_t largest = 999'999'999'999'999'999ULL;
    for (int round = 0; round < 20000; ++round) {
        const double value = std::pow(2.0, exponent(random));
        const Fraction fraction = nearestFraction(value, largest);
        ASSERT_GE(fraction.denominator, 1u);
        ASSERT_LE(fraction.denominator, largest);
        ASSERT_LE(fraction.numerator, MaxFractionNumerator);
        const double shown = static_cast<double>(fraction.numerator)
                / static_cast<double>(fraction.denominator);
        ASSERT_LE(std::fabs(shown - value), std::max(1e-12, value * 1e-9)) << value;
    }
}

}   // namespace
}   // namespace veltrana

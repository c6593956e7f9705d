#pragma once

#include "workspace/comparison_options.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// How a key takes part in a comparison: as a whole (等同, 不等) or as text searched inside other
// keys (包含, 不含). Case and width folding apply to both; leading zeros, numbers and dates only to
// whole keys, since "1.0" cannot be found inside "21.05" by its value.
enum class KeyUse { Whole, Part };

// True when some switch can change a key used so.
bool formsDiffer(const ComparisonOptions &options, KeyUse use);

// The form a key (spaces already stripped) is compared in. Returns false, leaving out alone, when
// the key is its own form; otherwise out holds the form.
bool comparisonForm(
        std::string_view key, const ComparisonOptions &options, KeyUse use, std::string &out);
std::string comparisonFormOf(std::string_view key, const ComparisonOptions &options, KeyUse use);
// Turns every value into its form, in place.
void toComparisonForms(
        std::vector<std::string> &values, const ComparisonOptions &options, KeyUse use);

// The pieces of the forms that the key check uses too.
// A character nobody sees: a C0 or C1 control, a zero-width character or the no-break space.
bool isInvisibleCharacter(char32_t character);
bool holdsInvisibleCharacters(std::string_view key);
// The check character of a resident ID's first seventeen digits (ISO 7064 MOD 11-2).
char idCheckCharacter(std::string_view seventeenDigits);
bool isCalendarDate(int year, int month, int day);
bool isDigit(char c);
// How many ASCII digits stand in text from position from on.
std::size_t digitRun(std::string_view text, std::size_t from = 0);
// The value of a run of ASCII digits short enough for an int.
int numberOf(std::string_view digits);

// Lookup values and the forms they are compared in; the values themselves stay as they are for
// the rows that repeat them. Without a switch that applies, the forms are the values (no copy).
class ValueForms
{
public:
    ValueForms(
            const std::vector<std::string> &values, const ComparisonOptions &options, KeyUse use);
    const std::string &operator[](std::size_t position) const { return (*m_forms)[position]; }
    const std::vector<std::string> &all() const { return *m_forms; }

private:
    std::vector<std::string> m_own;
    const std::vector<std::string> *m_forms;
};

}   // namespace veltrana

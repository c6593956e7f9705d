#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// A spreadsheet number format ("0.00", "#,##0", "yyyy/m/d", ...), compiled once and applied to
// cell values to give the text the spreadsheet shows.
class NumberFormat
{
public:
    NumberFormat();   // General
    // The built-in formats by id, as a Chinese (PRC) spreadsheet shows them.
    static NumberFormat builtIn(int id);
    static NumberFormat fromCode(std::string_view code);
    // True for the ids the file format reserves for built-in formats.
    static bool isBuiltInId(int id);

    bool isGeneral() const { return m_general; }
    // The format shows dates or times (for positive numbers).
    bool isDate() const;

    // Appends the display text of a number. date1904 selects the workbook's date system.
    void appendNumber(double value, bool date1904, std::string &out) const;
    // Appends the display text of a text value (formats rarely change texts).
    void appendText(std::string_view text, std::string &out) const;

    struct Token;
    struct Section;

private:
    const std::vector<Section> &sections() const;

    bool m_general = true;
    std::shared_ptr<const std::vector<Section>> m_sections;   // compiled once, shared by copies
};

// The spreadsheet's "General" display of a number: at most eleven characters of digits, integers
// without a decimal point, very large and very small numbers in E notation.
void appendGeneralNumber(double value, std::string &out);
// Appends a number stored as decimal text when General would show that text unchanged (a plain
// decimal of at most eleven characters), which saves converting it back and forth. Returns false,
// appending nothing, when the value must be converted and shown with appendGeneralNumber.
bool appendStoredGeneralNumber(std::string_view stored, std::string &out);

// Days since the epoch of the date system to year, month, day (for tests and readers).
struct CivilDate
{
    int year = 0;
    int month = 0;
    int day = 0;
};
// Serial day numbers of the spreadsheet: 1 is 1900-01-01 (1904-01-02 with date1904), with the
// spreadsheet's 1900-02-29 kept as serial 60. False for serials outside 0 .. 9999-12-31.
bool serialToDate(long long serial, bool date1904, CivilDate &date);
// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back.
long long daysFromCivil(long long year, unsigned month, unsigned day);
CivilDate civilFromDays(long long days);

}   // namespace veltrana

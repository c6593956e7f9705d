#pragma once

#include "import/office/number_format.h"
#include "import/office/stop_check.h"
#include "workspace/text.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

// The small parts of a workbook package: relationships, the workbook, styles, shared strings.

struct PackageRelationship
{
    std::string id;
    std::string type;     // full relationship type URI
    std::string target;   // as written, relative to the source part's folder
    bool external = false;
};

bool parseRelationships(
        std::string_view xml, std::vector<PackageRelationship> &relationships, std::string *error);

// The member name a relationship target points to, from the folder of its source part.
std::string resolvePartName(std::string_view sourcePart, std::string_view target);
// The relationships part that belongs to a part ("xl/workbook.xml" ->
// "xl/_rels/workbook.xml.rels").
std::string relationshipsPartName(std::string_view part);

struct WorkbookSheet
{
    std::string name;
    std::string relationId;
};

struct WorkbookInfo
{
    std::vector<WorkbookSheet> sheets;   // in the workbook's order
    bool date1904 = false;
};

bool parseWorkbook(std::string_view xml, WorkbookInfo &workbook, std::string *error);

// What the cell formats (cellXfs) of styles.xml say about showing values.
class CellStyles
{
public:
    enum class Display : std::uint8_t { General, Date, Formatted };

    struct Style
    {
        Display display = Display::General;
        bool formatsText = false;   // the format has a section for texts
        int format = -1;            // index into formats(), -1 for General
    };

    // A style index that is not in the table shows like General.
    const Style &style(std::uint32_t index) const
    {
        return index < m_styles.size() ? m_styles[index] : m_general;
    }
    const NumberFormat &format(int index) const
    {
        return m_formats[static_cast<std::size_t>(index)];
    }

    bool parse(std::string_view xml, std::string *error);

private:
    std::vector<Style> m_styles;
    std::vector<NumberFormat> m_formats;
    Style m_general;
};

// The shared strings of a workbook, each trimmed of white space at both ends. A string of white
// space alone trims to nothing but is a value all the same (its cells count in the used range);
// an empty string is none.
struct SharedStringTable
{
    std::vector<Text> texts;
    std::vector<std::uint32_t> whiteSpaceOnly;   // indexes of the strings of white space alone
    bool textsValid = true;                      // every text is valid UTF-8

    // For an index within texts.
    bool holdsValue(std::uint32_t index) const;
};

// Reads the shared strings a window of their text at a time, as the window comes (see
// ZipArchive::readThroughWindow), so that their text is never held whole.
class SharedStringsReader
{
public:
    // expectedSize: how long the whole text says it is, for room ahead.
    SharedStringsReader(SharedStringTable &strings, std::uint64_t expectedSize,
            const std::atomic<bool> *stop = nullptr);

    // Reads what it can of the text that follows what it took so far (the whole rest when
    // complete): how many bytes it took, or nothing when the text is damaged or a stop was asked
    // for; error() then says which.
    std::optional<std::size_t> feed(std::string_view text, bool complete);
    const std::string &error() const { return m_error; }

private:
    std::optional<std::size_t> failed(std::string error)
    {
        m_error = std::move(error);
        return std::nullopt;
    }
    // The string read since its <si> ends with </si>; false when a stop was asked for.
    bool finishItem();

    SharedStringTable &m_strings;
    StopCheck m_stopCheck;
    std::size_t m_taken = 0;   // bytes of the text taken by earlier windows
    std::string m_current;
    bool m_inItem = false;
    bool m_inText = false;
    int m_phoneticDepth = 0;
    std::string m_error;
};

// Reads the shared strings from their whole text. Gives up, returning false, soon after the stop
// flag (when given) rises.
bool parseSharedStrings(std::string_view xml, SharedStringTable &strings, std::string *error,
        const std::atomic<bool> *stop = nullptr);

}   // namespace veltrana

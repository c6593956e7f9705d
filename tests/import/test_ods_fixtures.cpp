/*
 * Builds small OpenDocument spreadsheets as strings for import tests. Callers work from the inside
 * out: cells are joined into rows, rows into tables, and the tables go either into flatOds, for a
 * single XML document, or into odsPackage, which wraps them as content.xml and zips them.
 * Everything is plain concatenation without escaping, so text and names must already be valid XML.
 */
#include "test_ods_fixtures.h"

namespace veltrana::testing {

namespace {

// Starts with a space because it is appended directly to the root element's name. Both document
// forms share it, so a prefix used in a cell is declared in either.
constexpr const char *Namespaces
        = " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
          " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
          " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
          " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\""
          " office:version=\"1.3\"";

// A count of 1 is the default in the format and writes nothing. Otherwise ("number-rows-repeated",
// 3) gives table:number-rows-repeated="3" with a space in front.
std::string repeatAttribute(const char *name, int repeated)
{
    return repeated == 1 ? std::string()
                         : " table:" + std::string(name) + "=\"" + std::to_string(repeated) + "\"";
}

}   // namespace

std::string odsContentXml(const std::string &tables)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content"
            + std::string(Namespaces)
            + "><office:automatic-styles/><office:body><office:spreadsheet>" + tables
            + "<table:named-expressions/></office:spreadsheet></office:body>"
              "</office:document-content>";
}

// Unlike odsContentXml it puts line breaks and indentation between elements, so a reader meets
// whitespace there. The type stands on the root element, as there is no mimetype member.
std::string flatOds(const std::string &tables)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document" + std::string(Namespaces)
            + " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
              " <office:meta/>\n <office:styles/>\n <office:body>\n  <office:spreadsheet>\n"
            + tables + "\n  </office:spreadsheet>\n </office:body>\n</office:document>\n";
}

// The mimetype member must stay first, where programs look to recognise the package. The list is
// returned unzipped so a caller can change members before makeZip.
std::vector<ZipMember> odsMembers(const std::string &contentXml)
{
    return {
        { "mimetype", "application/vnd.oasis.opendocument.spreadsheet", false },
        { "META-INF/manifest.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
                "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                "<manifest:file-entry manifest:full-path=\"/\" "
                "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
                "<manifest:file-entry manifest:full-path=\"content.xml\" "
                "manifest:media-type=\"text/xml\"/></manifest:manifest>" },
        { "content.xml", contentXml },
    };
}

std::string odsPackage(const std::string &tables)
{
    return makeZip(odsMembers(odsContentXml(tables)));
}

std::string odsTable(const std::string &name, const std::string &rows)
{
    return "<table:table table:name=\"" + name + "\"><table:table-column/>" + rows
            + "</table:table>";
}

// A repeated row is one element that stands for that many equal rows, so large sheets stay short.
std::string odsRow(const std::string &cells, int repeated)
{
    return "<table:table-row" + repeatAttribute("number-rows-repeated", repeated) + ">" + cells
            + "</table:table-row>";
}

std::string odsText(const std::string &text, int repeated)
{
    return "<table:table-cell office:value-type=\"string\""
            + repeatAttribute("number-columns-repeated", repeated) + "><text:p>" + text
            + "</text:p></table:table-cell>";
}

// The stored value and the displayed text are independent, for example 0.5 and 50%, so a test can
// tell which one was read.
std::string odsNumber(const std::string &value, const std::string &shown)
{
    return "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"><text:p>"
            + shown + "</text:p></table:table-cell>";
}

}   // namespace veltrana::testing

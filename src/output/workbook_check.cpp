/*
 * Reads a written workbook back and compares it with the cell counts the caller expects. Each zip
 * entry is read to its end in pieces; a PartScan per entry keeps just the head, the tail and a
 * running cell count, so no part is held whole in memory. XML parts must end with their root's
 * closing tag, and each worksheet must appear once with its expected count. The first mismatch
 * ends the check with a reason; an empty result means everything agreed.
 */
#include "output/workbook_check.h"

#include "import/office/zip_archive.h"

#include <algorithm>
#include <string_view>

namespace veltrana {

namespace {

constexpr std::string_view SheetPrefix = "xl/worksheets/sheet";
// The trailing space keeps column tags such as "<col " from being counted as cells.
constexpr std::string_view CellStart = "<c ";
constexpr std::size_t HeadBytes = 512;
constexpr std::size_t TailBytes = 64;

// Watches one XML part go by: its first element, its last bytes and (in a worksheet) its cells.
class PartScan
{
public:
    void feed(std::string_view piece)
    {
        if (m_head.size() < HeadBytes)
            m_head.append(piece.substr(0, HeadBytes - m_head.size()));
        // A cell tag cut between two pieces is found where the end of the pieces so far meets
        // the start of this one.
        const std::size_t overlap = CellStart.size() - 1;
        // The carry holds at most 2 bytes, one less than the tag, and is joined to at most 2 bytes
        // of this piece. A match there must use bytes from both sides, so none is counted twice.
        // With pieces "x<" and "c r", the joined "x<c " gives 1 and the piece itself 0.
        m_cells += count(m_carry + std::string(piece.substr(0, overlap))) + count(piece);
        m_carry.append(piece.substr(piece.size() - std::min(piece.size(), overlap)));
        m_carry.erase(0, m_carry.size() - std::min(m_carry.size(), overlap));
        m_tail.append(piece.substr(piece.size() - std::min(piece.size(), TailBytes)));
        m_tail.erase(0, m_tail.size() - std::min(m_tail.size(), TailBytes));
    }

    long long cells() const { return m_cells; }

    // The part ends with the closing tag of the element it opened with.
    bool closed() const
    {
        std::size_t at = 0;
        // Skip the declaration, comments and processing instructions before the first element.
        while ((at = m_head.find('<', at)) != std::string::npos && at + 1 < m_head.size()
                && (m_head[at + 1] == '?' || m_head[at + 1] == '!'))
            ++at;
        if (at == std::string::npos)
            return false;
        // For a head of "<?xml ...?><worksheet xmlns=", the name runs up to the space and the
        // expected ending is "</worksheet>". A name not finished within the head counts as not
        // closed.
        const std::size_t nameEnd = m_head.find_first_of(" \t\r\n/>", at + 1);
        if (nameEnd == std::string::npos)
            return false;
        const std::string closing = "</" + m_head.substr(at + 1, nameEnd - at - 1) + ">";
        std::string_view tail = m_tail;
        while (!tail.empty()
                && std::string_view(" \t\r\n").find(tail.back()) != std::string_view::npos)
            tail.remove_suffix(1);
        return tail.ends_with(closing);
    }

private:
    static long long count(std::string_view text)
    {
        long long found = 0;
        for (std::size_t at = text.find(CellStart); at != std::string_view::npos;
                at = text.find(CellStart, at + 1))
            ++found;
        return found;
    }

    std::string m_head;
    std::string m_tail;
    std::string m_carry;
    long long m_cells = 0;
};

// The sheet number of "xl/worksheets/sheet<n>.xml", 0 for other parts.
std::size_t sheetNumber(std::string_view name)
{
    if (!name.starts_with(SheetPrefix) || !name.ends_with(".xml"))
        return 0;
    const std::string_view digits
            = name.substr(SheetPrefix.size(), name.size() - SheetPrefix.size() - 4);
    std::size_t number = 0;
    for (const char c : digits) {
        // Testing the size before multiplying keeps the number far from overflow, however long the
        // digits are.
        if (c < '0' || c > '9' || number > 1'000'000)
            return 0;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return number;
}

}   // namespace

std::optional<std::string> checkWrittenWorkbook(
        const std::string &path, const std::vector<long long> &cellsPerSheet)
{
    const std::string damaged = "写出的文件不完整（磁盘可能已满）";
    MappedFile file;
    if (!file.open(path))
        return "写出的文件无法读回";
    ZipArchive archive;
    if (archive.open(file.bytes(), nullptr) != ZipStatus::Ok)
        return damaged;
    std::vector<bool> sheetSeen(cellsPerSheet.size(), false);
    for (const ZipEntry &entry : archive.entries()) {
        const bool xml = entry.name.ends_with(".xml") || entry.name.ends_with(".rels");
        PartScan scan;
        // Parts that are not XML are read through as well, since a failed read of any entry
        // rejects the workbook.
        const ZipStatus read = archive.readPieces(
                entry,
                [&](std::string_view piece) {
                    if (xml)
                        scan.feed(piece);
                },
                nullptr);
        if (read != ZipStatus::Ok || (xml && !scan.closed()))
            return damaged;
        const std::size_t sheet = sheetNumber(entry.name);
        if (sheet == 0)
            continue;
        // Sheet numbers start at 1 and the vectors at 0, so sheet 2 is compared with
        // cellsPerSheet[1]. The range test must come first, as it guards both lookups.
        if (sheet > cellsPerSheet.size() || sheetSeen[sheet - 1]
                || scan.cells() != cellsPerSheet[sheet - 1])
            return damaged;
        sheetSeen[sheet - 1] = true;
    }
    // Catches a worksheet that was expected but has no entry, which the loop over existing entries
    // cannot notice.
    if (!std::all_of(sheetSeen.begin(), sheetSeen.end(), [](bool seen) { return seen; }))
        return damaged;
    return std::nullopt;
}

}   // namespace veltrana

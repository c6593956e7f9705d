/*
 * Reads a binary Word document held in memory and turns its main text into the one sheet of a
 * book: table rows become rows of cells, and each line of an ordinary paragraph becomes a row.
 * readDocData checks the header, then takes the piece table, which says where the text lies, and
 * the paragraph runs, which say which marks belong to tables. Both refer to the text by byte
 * offset in the WordDocument stream, and that offset is what links a character to its paragraph's
 * marks. The characters go to TextBuilder in text order, and finish() must follow the last one
 * before the table is taken. Damage to the header or piece table ends the import with an error,
 * while unusable paragraph pages are passed over and the text is read without their marks.
 */
#include "import/office/doc_reader.h"

#include "import/office/ole2_storage.h"
#include "import/office/reader_support.h"
#include "import/office/stop_check.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace veltrana {

namespace {

constexpr std::uint16_t WordIdent = 0xA5EC;
constexpr std::uint16_t FirstWord97Version = 0x00C1;
// Size of a page of paragraph properties; the page's last byte holds its run count.
constexpr std::size_t FkpSize = 512;

// Paragraph properties that decide where a paragraph belongs in a table.
struct ParagraphMarks
{
    bool inTable = false;
    bool rowEnd = false;         // the mark ending a table row
    bool innerCellEnd = false;   // a cell of a nested table ends here
    bool innerRowEnd = false;    // a row of a nested table ends here
};

// One paragraph's stretch of bytes, fcStart included and fcEnd excluded. The offsets count bytes
// in the WordDocument stream, not characters, so they compare directly with Piece::fc.
struct ParagraphRun
{
    std::uint32_t fcStart = 0;
    std::uint32_t fcEnd = 0;
    ParagraphMarks marks;
};

// A stretch of text stored in one place and one encoding. cpStart and cpEnd count characters
// (16-bit units when not compressed), cpEnd excluded; fc counts bytes.
struct Piece
{
    std::uint32_t cpStart = 0;
    std::uint32_t cpEnd = 0;
    std::uint32_t fc = 0;      // byte offset in the WordDocument stream
    bool compressed = false;   // 8-bit Windows-1252 characters
};

// Reads the piece descriptors of a piece table and keeps the part of each that lies within the
// main text (the first textLength characters). Pieces whose character positions run backwards, or
// whose bytes lie outside the document or are shared with another piece, make the document damaged:
// every byte of text is read at most once.
std::variant<std::vector<Piece>, std::string> readPieces(const std::uint8_t *plc,
        std::size_t pieceCount, std::uint32_t textLength, std::size_t documentSize)
{
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < pieceCount; ++i) {
        Piece piece;
        piece.cpStart = readU32(plc + 4 * i);
        piece.cpEnd = readU32(plc + 4 * (i + 1));
        if (piece.cpEnd < piece.cpStart)
            return std::string("文字片段表的位置前后颠倒");
        // Each piece starts where the one before it ended, so once a start reaches textLength no
        // later piece can hold main text.
        if (piece.cpStart >= textLength)
            break;
        piece.cpEnd = std::min(piece.cpEnd, textLength);
        // The table holds pieceCount + 1 positions of 4 bytes, then descriptors of 8 bytes with
        // the offset at their third byte. With 2 pieces the descriptors begin at byte 12, and the
        // offsets are read at 14 and 22.
        const std::uint32_t fc = readU32(plc + 4 * (pieceCount + 1) + 8 * i + 2);
        piece.compressed = (fc & 0x40000000u) != 0;
        // Bit 30 marks 8-bit text, whose offset is stored doubled: 0x40000800 gives byte 0x400.
        // For 16-bit text the value is the byte offset itself.
        piece.fc = piece.compressed ? (fc & ~0x40000000u) / 2 : fc;
        const std::uint64_t width = piece.compressed ? 1 : 2;
        // The first test keeps the subtraction from wrapping. Dividing the bytes left by the width
        // gives the number of whole characters that fit: 5 bytes left hold 2 characters of 16
        // bits.
        if (piece.fc > documentSize
                || (documentSize - piece.fc) / width < piece.cpEnd - piece.cpStart)
            return std::string("有一段文字超出了文档的范围");
        // Empty pieces must not reach the overlap test: a zero-length extent at byte 5 would count
        // as a clash with a piece covering bytes 0 to 10.
        if (piece.cpEnd > piece.cpStart)
            pieces.push_back(piece);
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> extents;   // [first byte, end)
    extents.reserve(pieces.size());
    for (const Piece &piece : pieces)
        extents.emplace_back(piece.fc,
                piece.fc + std::uint64_t(piece.cpEnd - piece.cpStart) * (piece.compressed ? 1 : 2));
    std::sort(extents.begin(), extents.end());
    // After sorting, any overlap shows up between two neighbours, so one pass is enough. Extents 0
    // to 10 and 10 to 20 only touch and pass; 0 to 10 and 8 to 12 are refused.
    for (std::size_t i = 1; i < extents.size(); ++i)
        if (extents[i].first < extents[i - 1].second)
            return std::string("两段文字落在文档的同一处");
    return pieces;
}

// Word keeps a phonetic guide (ruby) of a .doc as an equation field without a result, the reading
// and the base text both in the field code:
//     EQ \* jc2 \* "Font:MS Mincho" \* hps10 \o\ad(\s\up 9(ふりがな),担当者)
// The page shows the base text with the reading above it; the base text is what a person reads.
// Gives the base text of such a code, nothing for any other code.
std::optional<std::string> rubyBaseText(std::string_view code)
{
    // Folds ASCII letters only and leaves the bytes of UTF-8 text alone. startsWith folds just the
    // text, so its prefix must be given in lower case.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    auto startsWith = [&](std::string_view text, std::string_view prefix) {
        if (text.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (lower(text[i]) != prefix[i])
                return false;
        return true;
    };
    // The field name must end right after "eq", at a space, a backslash or the end of the code, so
    // that a longer name such as "EQUATION" is not taken for it.
    std::size_t at = code.find_first_not_of(' ');
    if (at == std::string_view::npos || !startsWith(code.substr(at), "eq")
            || (code.size() > at + 2 && code[at + 2] != ' ' && code[at + 2] != '\\'))
        return std::nullopt;
    // The overstrike switch \o, skipping quoted switch arguments such as "Font:…".
    at += 2;
    for (;; ++at) {
        if (at >= code.size())
            return std::nullopt;
        if (code[at] == '"') {
            // Jumps to the closing quote, and the loop's ++at then steps past it. A \o inside a
            // quoted font name is therefore never taken for the switch.
            at = code.find('"', at + 1);
            if (at == std::string_view::npos)
                return std::nullopt;
        } else if (code[at] == '\\' && at + 1 < code.size() && lower(code[at + 1]) == 'o') {
            at += 2;
            break;
        }
    }
    if (startsWith(code.substr(at), "\\a") && at + 3 <= code.size())
        at += 3;   // alignment: \al, \ac, \ar, \ad
    while (at < code.size() && code[at] == ' ')
        ++at;
    if (at >= code.size() || code[at] != '(')
        return std::nullopt;
    // The arguments, split at commas or semicolons outside inner parentheses. A backslash makes
    // the next of ,;()\ plain text.
    std::vector<std::string> arguments(1);
    int depth = 0;
    bool closed = false;
    for (++at; at < code.size() && !closed; ++at) {
        const char c = code[at];
        if (c == '\\' && at + 1 < code.size()
                && std::string_view(",;()\\").find(code[at + 1]) != std::string_view::npos) {
            // Inside inner parentheses the backslash is kept, as that text is still a code of its
            // own; at the top level only the escaped character remains, so "\," becomes ",".
            if (depth > 0)
                arguments.back() += c;
            arguments.back() += code[++at];
        } else if (c == '(') {
            ++depth;
            arguments.back() += c;
        } else if (c == ')' && depth == 0) {
            closed = true;
        } else if (c == ')') {
            --depth;
            arguments.back() += c;
        } else if ((c == ',' || c == ';') && depth == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += c;
        }
    }
    // Anything but spaces after the closing parenthesis means the code holds more than a phonetic
    // guide, and it is refused as a whole.
    if (!closed || arguments.size() != 2
            || code.find_first_not_of(' ', at) != std::string_view::npos)
        return std::nullopt;
    const std::string_view reading = trimWhiteSpace(arguments[0]);
    const std::string_view base = trimWhiteSpace(arguments[1]);
    // The first argument must be raised text. A base starting with a backslash is another switch
    // rather than readable text, so it is refused too.
    if (!startsWith(reading, "\\s\\up") || base.starts_with('\\'))
        return std::nullopt;
    return std::string(base);
}

// Reads the sprms of a paragraph's property list.
ParagraphMarks readSprms(const std::uint8_t *data, std::size_t size)
{
    // Walks the list entry by entry, as the place of each entry is known only from the operand
    // size of the one before. A later entry for the same property overrides an earlier one, and a
    // list that is cut short returns the marks found so far.
    ParagraphMarks marks;
    std::size_t position = 2;   // istd
    while (position + 2 <= size) {
        const std::uint16_t sprm = readU16(data + position);
        position += 2;
        std::size_t operand = 0;
        // The top three bits of the code give the operand size. The value left over, 6, means that
        // the size is stored in front of the operand: 0xD608 >> 13 is 6, while 0x2416 >> 13 is 1
        // and has a one-byte operand.
        switch (sprm >> 13) {
        case 0:
        case 1: operand = 1; break;
        case 2:
        case 4:
        case 5: operand = 2; break;
        case 3: operand = 4; break;
        case 7: operand = 3; break;
        default:
            if (sprm == 0xD608) {   // table definition: a 16-bit count, one more than the rest
                if (position + 2 > size)
                    return marks;
                // A stored count of 11 means 10 more bytes after the count itself, 12 in all. A
                // count of 0 is treated as 1, which keeps the subtraction from shortening the
                // operand below its own two count bytes.
                operand = 2 + std::size_t(std::max(1, int(readU16(data + position)))) - 1;
            } else {
                if (position >= size || (sprm == 0xC615 && data[position] == 255))
                    return marks;
                operand = 1 + std::size_t(data[position]);
            }
        }
        if (position + operand > size)
            return marks;
        // Each operand size chosen above is at least 1, so after the bounds check this byte
        // exists.
        const std::uint8_t value = data[position];
        switch (sprm) {
        case 0x2416: marks.inTable = value != 0; break;
        case 0x2417: marks.rowEnd = value != 0; break;
        case 0x244B: marks.innerCellEnd = value != 0; break;
        case 0x244C: marks.innerRowEnd = value != 0; break;
        default: break;
        }
        position += operand;
    }
    return marks;
}

// The paragraph runs of the PAPX pages named by the bin table.
std::vector<ParagraphRun> readParagraphRuns(std::span<const std::uint8_t> document,
        std::span<const std::uint8_t> table, std::uint32_t fcPlc, std::uint32_t lcbPlc)
{
    std::vector<ParagraphRun> runs;
    // An unusable bin table gives no runs instead of an error; TextBuilder then reads paragraphs
    // as ordinary text and guesses the row ends.
    if (lcbPlc < 12 || fcPlc > table.size() || table.size() - fcPlc < lcbPlc)
        return runs;
    // n pages take n + 1 positions and n page numbers of 4 bytes each, 8n + 4 bytes in all: a
    // length of 20 means 2 pages. The smallest usable length is 12.
    const std::size_t count = (lcbPlc - 4) / 8;
    const std::uint8_t *plc = table.data() + fcPlc;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t page = readU32(plc + 4 * (count + 1) + 4 * i) & 0x3FFFFF;
        const std::uint64_t offset = std::uint64_t(page) * FkpSize;
        if (offset + FkpSize > document.size())
            continue;
        const std::uint8_t *fkp = document.data() + offset;
        const std::size_t crun = fkp[FkpSize - 1];
        // The run positions and the 13-byte entries must fit in front of the count byte. 29 runs
        // need 497 of the 511 bytes and pass; 30 would need 514, so the page is skipped.
        if (4 * (crun + 1) + 13 * crun > FkpSize - 1)
            continue;
        for (std::size_t run = 0; run < crun; ++run) {
            ParagraphRun paragraph;
            paragraph.fcStart = readU32(fkp + 4 * run);
            paragraph.fcEnd = readU32(fkp + 4 * (run + 1));
            // The entry's first byte is an offset within the page, counted in units of two bytes.
            // 0 means no property list, and the run keeps its default marks, outside any table.
            const std::size_t bOffset = std::size_t(fkp[4 * (crun + 1) + 13 * run]) * 2;
            if (bOffset != 0 && bOffset < FkpSize - 1) {
                std::size_t start, length;
                // The length comes in two forms. A first byte of 5 means 9 bytes starting right
                // behind it; a 0 followed by 5 means 10 bytes starting behind both.
                if (fkp[bOffset] == 0) {
                    start = bOffset + 2;
                    length = std::size_t(fkp[bOffset + 1]) * 2;
                } else {
                    start = bOffset + 1;
                    length = std::size_t(fkp[bOffset]) * 2 - 1;
                }
                // A list in the page's last bytes could start behind the count byte, and the
                // subtraction would then wrap. A length running past the page's data is cut to
                // what is there.
                if (start <= FkpSize - 1)
                    paragraph.marks = readSprms(fkp + start, std::min(length, FkpSize - 1 - start));
            }
            runs.push_back(paragraph);
        }
    }
    // marksAt() searches by halving and relies on this order.
    std::sort(runs.begin(), runs.end(),
            [](const ParagraphRun &a, const ParagraphRun &b) { return a.fcStart < b.fcStart; });
    return runs;
}

// Turns the character stream into rows.
class TextBuilder
{
public:
    TextBuilder(std::vector<ParagraphRun> runs, const ReadLimits &limits)
        : m_runs(std::move(runs)),
          m_rows(limits)
    {
    }

    // False once the text no longer fits a sheet (refusal() says why).
    bool character(char32_t c, std::uint32_t fc)
    {
        // Fields: the code from 0x13 to 0x14 is hidden, the result up to 0x15 kept.
        if (c == 0x13) {
            // Stores the index the new field is about to get. m_codeFields lists, in rising order,
            // exactly the open fields whose inResult is false; the separator and the field end
            // each remove an entry to keep it so.
            m_codeFields.push_back(m_fields.size());
            m_fields.emplace_back();
            return true;
        }
        if (c == 0x14) {
            // Only the first separator of a field counts. The innermost field is still in its code
            // here, so it is also the last entry of m_codeFields.
            if (!m_fields.empty() && !m_fields.back().inResult) {
                m_fields.back().inResult = true;
                m_fields.back().code = {};
                m_codeFields.pop_back();
            }
            return true;
        }
        if (c == 0x15) {
            endField();
            return true;
        }
        // Paragraph and cell marks are handled before the test for hidden text, so they shape rows
        // and cells even within a field code.
        if (c == 0x0D)
            return endParagraph(marksAt(fc));
        if (c == 0x07)
            return cellMark(fc);
        // Text is hidden while any open field is in its code, and goes to the innermost such
        // field. The result of a field nested in another's code therefore becomes part of that
        // outer code.
        if (!m_codeFields.empty()) {
            if (c >= 0x20)
                appendUtf8(m_fields[m_codeFields.back()].code, c);
            return true;
        }
        m_afterCellEnd = false;
        switch (c) {
        case 0x09: m_paragraph += '\t'; break;
        // Becomes a line break, which later starts a new row in ordinary text but stays a line
        // within a table cell. Control characters not listed here are dropped.
        case 0x0B:
        case 0x0C: m_paragraph += '\n'; break;
        case 0x1E: m_paragraph += '-'; break;
        default:
            if (c >= 0x20)
                appendUtf8(m_paragraph, c);
        }
        return true;
    }

    // False when the last rows did not fit a sheet.
    bool finish()
    {
        // Text after the last paragraph mark counts as an ordinary paragraph. Cells still waiting
        // for a row end then make a last row.
        if (!m_paragraph.empty() && !endParagraph({}))
            return false;
        return m_cells.empty() || endRow();
    }

    const std::string &refusal() const { return m_rows.refusal(); }
    Table takeTable() { return m_rows.takeTable(); }

private:
    struct OpenField
    {
        bool inResult = false;   // past the separator (0x14)
        std::string code;        // the code's text while it is hidden
    };

    void endField()
    {
        if (m_fields.empty())
            return;
        // Moved out before the pop, which destroys the entry. A field already in its result left
        // m_codeFields at its separator, so only one without a result may remove an entry below.
        const OpenField field = std::move(m_fields.back());
        m_fields.pop_back();
        if (field.inResult)
            return;
        // A field without a result: only a phonetic guide shows text of its own.
        m_codeFields.pop_back();
        // Still inside the code of an outer field, where nothing is shown, so the phonetic guide
        // gives no text either.
        if (!m_codeFields.empty())
            return;
        if (const std::optional<std::string> base = rubyBaseText(field.code)) {
            m_afterCellEnd = false;
            m_paragraph += *base;
        }
    }

    std::optional<ParagraphMarks> marksAt(std::uint32_t fc) const
    {
        // Finds the first run starting after fc; the one before it is the only candidate. With
        // runs starting at 100 and 200, offset 150 falls to the first and 200 to the second. An
        // offset in a gap between runs has no marks, which callers must tell apart from marks that
        // are all false.
        auto after = std::upper_bound(m_runs.begin(), m_runs.end(), fc,
                [](std::uint32_t value, const ParagraphRun &run) { return value < run.fcStart; });
        if (after == m_runs.begin())
            return std::nullopt;
        const ParagraphRun &run = *(after - 1);
        if (fc >= run.fcEnd)
            return std::nullopt;
        return run.marks;
    }

    // Adds the pending paragraph to the open cell, putting the separator only between paragraphs.
    // A cell already ending in a line break gets no second one, so "a", an empty paragraph and "b"
    // give "a" and "b" on adjoining lines. A tab left by a nested cell turns into the line break.
    void appendParagraphToCell(char separator)
    {
        if (m_cellHasParagraph && !m_cell.empty() && m_cell.back() != '\t' && m_cell.back() != '\n')
            m_cell += separator;
        else if (m_cellHasParagraph && separator == '\n' && !m_cell.empty()
                && m_cell.back() == '\t')
            m_cell.back() = '\n';
        m_cell += trimWhiteSpace(m_paragraph);
        m_cellHasParagraph = true;
        m_paragraph.clear();
    }

    bool endParagraph(std::optional<ParagraphMarks> marks)
    {
        m_afterCellEnd = false;
        if (marks && (marks->inTable || marks->innerCellEnd || marks->innerRowEnd)) {
            // Tested before innerCellEnd, so a mark carrying both ends the nested row. Nested
            // cells "a" and "b" have left "a", tab, "b", tab; the last tab becomes the line break.
            if (marks->innerRowEnd) {
                // End of a nested row: the next nested row starts on a new line of the cell.
                if (!m_cell.empty() && m_cell.back() == '\t')
                    m_cell.back() = '\n';
                else
                    m_cell += '\n';
                m_paragraph.clear();
                return true;
            }
            if (marks->innerCellEnd) {
                // Puts a nested cell on a new line when it follows the outer cell's own text, but
                // keeps it on the same line after another nested cell's tab.
                if (m_cellHasParagraph && !m_cell.empty() && m_cell.back() != '\n'
                        && m_cell.back() != '\t')
                    m_cell += '\n';
                m_cell += trimWhiteSpace(m_paragraph);
                m_cell += '\t';
                m_cellHasParagraph = true;
                m_paragraph.clear();
                return true;
            }
            appendParagraphToCell('\n');
            return true;
        }
        // Outside tables every line of the paragraph goes to the rows separately. An empty
        // paragraph still passes through once.
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = m_paragraph.find('\n', start);
            if (!m_rows.add(
                        splitPastedLine(std::string_view(m_paragraph)
                                                .substr(start,
                                                        end == std::string::npos ? std::string::npos
                                                                                 : end - start))))
                return false;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        m_paragraph.clear();
        return true;
    }

    bool cellMark(std::uint32_t fc)
    {
        const std::optional<ParagraphMarks> marks = marksAt(fc);
        // The paragraph's marks decide when there are any. Without them, a cell mark directly
        // after another cell's end is taken as the row end: "a", mark, "b", mark, mark gives a row
        // of two cells.
        const bool rowEnd = marks ? marks->rowEnd
                                  : (m_afterCellEnd && m_paragraph.empty() && !m_cellHasParagraph);
        if (rowEnd) {
            m_afterCellEnd = false;
            return endRow();
        }
        // Asked before the cell is stored, with its index in the row, so that an overlong row is
        // stopped while it is still being collected.
        if (!m_rows.roomForCell(m_cells.size()))
            return false;
        // A cell mark also closes the cell's last paragraph, which has no paragraph mark of its
        // own.
        appendParagraphToCell('\n');
        m_cells.push_back(std::string(trimWhiteSpace(m_cell)));
        m_cell.clear();
        m_cellHasParagraph = false;
        m_afterCellEnd = true;
        return true;
    }

    // Hands over the finished cells and clears all text state, so that text between the last cell
    // mark and the row end does not leak into the next row.
    bool endRow()
    {
        std::vector<Text> row;
        row.reserve(m_cells.size());
        for (const std::string &cell : m_cells)
            row.emplace_back(cell);
        m_cells.clear();
        m_paragraph.clear();
        m_cell.clear();
        m_cellHasParagraph = false;
        return m_rows.add(std::move(row));
    }

    std::vector<ParagraphRun> m_runs;
    std::vector<OpenField> m_fields;         // every open field, innermost last
    std::vector<std::size_t> m_codeFields;   // indices of the open fields still in their code
    // Text since the last paragraph or cell mark.
    std::string m_paragraph;
    // The open table cell, built from its finished paragraphs and nested cells.
    std::string m_cell;
    // True once a paragraph, even an empty one, was added to m_cell; an empty m_cell alone cannot
    // show that.
    bool m_cellHasParagraph = false;
    // True only while nothing has followed the last cell end; cellMark() needs it to find row ends
    // without marks.
    bool m_afterCellEnd = false;
    std::vector<std::string> m_cells;
    DocumentRows m_rows;
};

}   // namespace

ImportResult readDocData(std::span<const std::uint8_t> bytes, const std::filesystem::path &path,
        const ReadLimits &limits)
{
    if (limits.stopRequested())
        return stoppedError(path);
    auto opened = openCompoundDocument(bytes, path, "the document");
    if (const auto *error = std::get_if<ImportError>(&opened))
        return *error;
    const auto &storage = std::get<std::unique_ptr<Ole2Storage>>(opened);
    std::vector<std::uint8_t> document;
    using StreamStatus = Ole2Storage::StreamStatus;
    const StreamStatus documentStatus
            = storage->readStream("WordDocument", limits.maxInflatedBytes, document, limits.stop);
    if (documentStatus != StreamStatus::Ok) {
        const char *detail = documentStatus == StreamStatus::Missing ? "no WordDocument stream"
                : documentStatus == StreamStatus::TooLarge ? "WordDocument stream too large"
                                                           : "cannot read the WordDocument stream";
        return toImportError(documentStatus, path, detail);
    }

    // File information block.
    if (document.size() < 0x22 || readU16(document.data()) != WordIdent)
        return makeError(ImportErrorKind::Damaged, path, "no Word file information block");
    // The fixed fields read here and at 0x20 lie within the 0x22 bytes checked above.
    const std::uint16_t version = readU16(document.data() + 2);
    const std::uint16_t flags = readU16(document.data() + 0x0A);
    if (flags & 0x0100)
        return makeError(ImportErrorKind::PasswordProtected, path, "the document is encrypted");
    if (version < FirstWord97Version)
        return makeError(ImportErrorKind::UnknownKind, path,
                "Word 6.0/95 and older documents are not read; save as Word 97-2003 or .docx");
    // Three counted blocks follow one another: 16-bit values, 32-bit values and 8-byte pairs. Each
    // block is found only through the count of the one before. With 14 words and 22 longs, the
    // longs start at 0x40 and the pairs at 0x9A.
    std::size_t position = 0x20;
    const std::uint16_t wordCount = readU16(document.data() + position);
    position += 2 + std::size_t(wordCount) * 2;
    if (position + 2 > document.size())
        return makeError(ImportErrorKind::Damaged, path, "short file information block");
    const std::uint16_t longCount = readU16(document.data() + position);
    const std::size_t longs = position + 2;
    position = longs + std::size_t(longCount) * 4;
    // The text length is the fourth 32-bit value, hence at least 4.
    if (longCount < 4 || position + 2 > document.size())
        return makeError(ImportErrorKind::Damaged, path, "short file information block");
    const std::uint32_t textLength = readU32(document.data() + longs + 3 * 4);   // ccpText
    const std::uint16_t pairCount = readU16(document.data() + position);
    const std::size_t pairs = position + 2;
    // Pair 33 is the highest one used, so 34 pairs must be present; pair() itself checks nothing.
    if (pairCount < 34 || pairs + std::size_t(pairCount) * 8 > document.size())
        return makeError(ImportErrorKind::Damaged, path, "short file information block");
    // Gives the offset and the length in bytes of a structure in the table stream.
    auto pair = [&](int index) {
        return std::make_pair(readU32(document.data() + pairs + 8 * std::size_t(index)),
                readU32(document.data() + pairs + 8 * std::size_t(index) + 4));
    };
    const auto [fcClx, lcbClx] = pair(33);
    const auto [fcPapx, lcbPapx] = pair(13);

    std::vector<std::uint8_t> table;
    // The document may hold two table streams; this flag tells which one the offsets above refer
    // to.
    const char *tableName = (flags & 0x0200) ? "1Table" : "0Table";
    const StreamStatus tableStatus
            = storage->readStream(tableName, limits.maxInflatedBytes, table, limits.stop);
    if (tableStatus != StreamStatus::Ok) {
        return toImportError(tableStatus, path,
                tableStatus == StreamStatus::TooLarge ? std::string("table stream too large")
                                                      : std::string("no ") + tableName + " stream");
    }
    if (lcbClx == 0 || fcClx > table.size() || table.size() - fcClx < lcbClx)
        return makeError(ImportErrorKind::Damaged, path, "no piece table");

    // The piece table: skip property lists (0x01), then the piece descriptors (0x02).
    const std::uint8_t *clx = table.data() + fcClx;
    std::size_t offset = 0;
    while (offset < lcbClx && clx[offset] == 0x01) {
        if (offset + 3 > lcbClx)
            return makeError(ImportErrorKind::Damaged, path, "bad piece table");
        // Skips the type byte, the two-byte length and the data: a length of 10 moves 13 bytes on.
        // A length running past the end ends the loop and is caught by the next check.
        offset += 3 + std::size_t(readU16(clx + offset + 1));
    }
    if (offset + 5 > lcbClx || clx[offset] != 0x02)
        return makeError(ImportErrorKind::Damaged, path, "bad piece table");
    const std::uint32_t plcSize = readU32(clx + offset + 1);
    offset += 5;
    // n pieces take 12n + 4 bytes, so 16 is one piece and 28 is two. Any other remainder means
    // that the positions and descriptors cannot be told apart.
    if (plcSize < 16 || plcSize > lcbClx - offset || (plcSize - 4) % 12 != 0)
        return makeError(ImportErrorKind::Damaged, path, "bad piece table");
    auto pieces = readPieces(clx + offset, (plcSize - 4) / 12, textLength, document.size());
    if (const auto *damage = std::get_if<std::string>(&pieces))
        return makeError(ImportErrorKind::Damaged, path, *damage);

    TextBuilder builder(readParagraphRuns(document, table, fcPapx, lcbPapx), limits);
    auto tooLarge = [&]() { return makeError(ImportErrorKind::TooLarge, path, builder.refusal()); };
    StopCheck stop(limits, 1 << 16);
    for (const Piece &piece : std::get<std::vector<Piece>>(pieces)) {
        const std::uint64_t count = piece.cpEnd - piece.cpStart;
        const std::uint64_t width = piece.compressed ? 1 : 2;
        const std::uint8_t *text = document.data() + piece.fc;
        for (std::uint64_t i = 0; i < count; ++i) {
            if (stop.requested())
                return stoppedError(path);
            // Taken before a surrogate pair advances i, so it is the offset of the character's
            // first byte, in the same unit as the paragraph runs.
            const std::uint32_t fc = std::uint32_t(piece.fc + i * width);
            char32_t c;
            if (piece.compressed) {
                c = cp1252CodePoint(text[i]);
            } else {
                c = readU16(text + 2 * i);
                // Joins two 16-bit units into one character: 0xD83D and 0xDE00 give 0x1F600. The
                // bound on i keeps the look ahead within the piece, and a unit without its partner
                // is passed on as it is.
                if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) {
                    const char32_t low = readU16(text + 2 * (i + 1));
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                        ++i;
                    }
                }
            }
            if (!builder.character(c, fc))
                return tooLarge();
        }
    }
    if (!builder.finish())
        return tooLarge();

    // A stop asked for near the end still gives the stopped error rather than a book.
    if (limits.stopRequested())
        return stoppedError(path);
    ImportedBook book;
    ImportedSheet sheet;
    // The sheet takes the file name without its last extension: "report.doc" gives "report".
    sheet.name = path.stem().string();
    sheet.table = builder.takeTable();
    book.sheets.push_back(std::move(sheet));
    return book;
}

ImportResult readDoc(const std::filesystem::path &path, const ReadLimits &limits)
{
    return readFileWith(path, limits,
            [&](std::span<const std::uint8_t> bytes) { return readDocData(bytes, path, limits); });
}

}   // namespace veltrana

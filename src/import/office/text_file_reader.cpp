#include "import/office/text_file_reader.h"

#include "import/office/reader_support.h"
#include "import/office/stop_check.h"
#include "import/office/text_decoding.h"
#include "import/office/xlsx_cells.h"
#include "import/office/zip_archive.h"
#include "workspace/text_rules.h"

#include <algorithm>
#include <array>
#include <map>
#include <new>
#include <vector>

namespace veltrana {

namespace {

// One pass over delimited text, a field at a time. A field is a view of the text where it can
// be (every unquoted field, and a quoted one without doubled quotes), otherwise of a scratch
// copy; either stays valid until the next call.
class DelimitedScanner
{
public:
    enum class Step {
        Field,       // a field; more of its record follows
        LastField,   // the last field of a record
        End,         // no more text
        Unclosed,    // a quote that opens a field is never closed, and the rest is too long
        TooLong,     // a field longer than MaxTextFieldBytes
    };

    DelimitedScanner(std::string_view text, char delimiter) : m_text(text), m_delimiter(delimiter)
    {
        m_stops[static_cast<unsigned char>(delimiter)] = true;
        m_stops['\n'] = true;
        m_stops['\r'] = true;
    }

    Step next(std::string_view &field)
    {
        if (m_at >= m_text.size() && !m_fieldAhead)
            return Step::End;
        m_fieldAhead = false;
        m_fieldStart = m_at;
        std::size_t at = m_at;
        while (at < m_text.size() && m_text[at] == ' ')
            ++at;
        if (at < m_text.size() && m_text[at] == '"') {
            const Step quoted = readQuoted(at + 1, field);
            if (quoted != Step::Field)
                return quoted;
        } else {
            at = stopAfter(m_at);
            if (at - m_at > MaxTextFieldBytes)
                return Step::TooLong;
            field = m_text.substr(m_at, at - m_at);
            m_at = at;
        }
        return afterField();
    }

    bool atEnd() const { return m_at >= m_text.size() && !m_fieldAhead; }
    // Where the field last asked for starts, for messages.
    std::size_t fieldStart() const { return m_fieldStart; }

private:
    std::size_t stopAfter(std::size_t at) const
    {
        while (at < m_text.size() && !m_stops[static_cast<unsigned char>(m_text[at])])
            ++at;
        return at;
    }

    // The field from just after its opening quote. Whatever follows the closing quote up to the
    // delimiter belongs to the field too, as a spreadsheet reads it; a quote that is never closed
    // takes the rest of the text. A field may take at most MaxTextFieldBytes of the text.
    Step readQuoted(std::size_t at, std::string_view &field)
    {
        const std::size_t start = at;
        bool copied = false;
        for (;;) {
            const std::size_t quote = m_text.find('"', at);
            if (quote == std::string_view::npos) {
                if (m_text.size() - start > MaxTextFieldBytes)
                    return Step::Unclosed;
                append(copied, start, at, m_text.size());
                at = m_text.size();
                break;
            }
            if (quote - start > MaxTextFieldBytes)
                return Step::TooLong;
            if (quote + 1 < m_text.size() && m_text[quote + 1] == '"') {
                append(copied, start, at, quote + 1);
                at = quote + 2;
                continue;
            }
            append(copied, start, at, quote);
            at = quote + 1;
            const std::size_t tailEnd = stopAfter(at);
            if (tailEnd - start > MaxTextFieldBytes)
                return Step::TooLong;
            if (tailEnd > at) {
                append(copied, start, at, tailEnd);
                at = tailEnd;
            }
            break;
        }
        field = copied ? std::string_view(m_scratch) : m_text.substr(start, m_pieceEnd - start);
        m_at = at;
        return Step::Field;
    }

    // Adds text[from, to) to the field: while the field is one piece of the text it stays a view,
    // the second piece makes it a copy.
    void append(bool &copied, std::size_t start, std::size_t from, std::size_t to)
    {
        if (!copied && from == start) {
            m_pieceEnd = to;
            return;
        }
        if (!copied) {
            m_scratch.assign(m_text.substr(start, m_pieceEnd - start));
            copied = true;
        }
        m_scratch.append(m_text.substr(from, to - from));
    }

    Step afterField()
    {
        if (m_at >= m_text.size())
            return Step::LastField;
        if (m_text[m_at] == m_delimiter) {
            ++m_at;
            m_fieldAhead = true;   // even at the end of the text: "a," ends with an empty field
            return Step::Field;
        }
        if (m_text[m_at] == '\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n')
            ++m_at;
        ++m_at;
        return Step::LastField;
    }

    std::string_view m_text;
    char m_delimiter;
    std::array<bool, 256> m_stops {};
    std::size_t m_at = 0;
    std::size_t m_fieldStart = 0;
    std::size_t m_pieceEnd = 0;
    bool m_fieldAhead = false;
    std::string m_scratch;
};

// The line a position of the text is on, counting from 1.
std::size_t lineAt(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    const std::string_view before = text.substr(0, offset);
    for (std::size_t at = 0; at < before.size(); ++at) {
        const bool crLf = before[at] == '\r' && at + 1 < before.size() && before[at + 1] == '\n';
        if (before[at] == '\n' || (before[at] == '\r' && !crLf))
            ++line;
    }
    return line;
}

// A file that holds NUL characters, or more control characters than text ever has, is not text.
constexpr std::size_t JunkSampleBytes = std::size_t(64) << 10;

std::optional<std::string> notText(std::string_view text)
{
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return "not a text file: line " + std::to_string(lineAt(text, nul))
                + " holds a NUL character";
    const std::string_view sample = text.substr(0, JunkSampleBytes);
    const auto control = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f'
                && byte != '\v' && byte != 0x1A && byte != 0x1B;
    };
    const auto controls
            = static_cast<std::size_t>(std::count_if(sample.begin(), sample.end(), control));
    if (controls * 100 > sample.size())
        return "not a text file: it holds " + std::to_string(controls) + " control characters";
    return std::nullopt;
}

}   // namespace

char detectDelimiter(std::string_view text)
{
    constexpr std::size_t SampleBytes = std::size_t(64) << 10;
    constexpr std::size_t SampleRecords = 20;
    // In the order that wins a tie.
    constexpr std::array<char, 4> Candidates { '\t', ';', '|', ',' };
    const bool cutShort = text.size() > SampleBytes;
    const std::string_view sample = text.substr(0, SampleBytes);
    char best = ',';
    std::size_t bestAgreeing = 0;
    for (const char candidate : Candidates) {
        DelimitedScanner scanner(sample, candidate);
        std::vector<std::size_t> counts;
        std::size_t fields = 0;
        bool blank = true;
        std::string_view field;
        for (DelimitedScanner::Step step = scanner.next(field);
                step == DelimitedScanner::Step::Field || step == DelimitedScanner::Step::LastField;
                step = scanner.next(field)) {
            ++fields;
            blank = blank && trimWhiteSpace(field).empty();
            if (step != DelimitedScanner::Step::LastField)
                continue;
            // A record the end of the sample cuts short does not count.
            const bool cut = cutShort && scanner.atEnd();
            if (!(blank && fields == 1) && !cut)
                counts.push_back(fields);
            fields = 0;
            blank = true;
            if (counts.size() == SampleRecords)
                break;
        }
        std::map<std::size_t, std::size_t> agreeing;
        for (const std::size_t count : counts)
            ++agreeing[count];
        for (const auto &[count, records] : agreeing) {
            if (count >= 2 && records > bestAgreeing) {
                bestAgreeing = records;
                best = candidate;
            }
        }
    }
    return best;
}

ImportResult readTextTableFromText(std::string_view text, const std::string &name,
        const std::string &pathForErrors, const ReadLimits &limits)
{
    try {
        if (const std::optional<std::string> problem = notText(text))
            return makeError(ImportErrorKind::Damaged, pathForErrors, *problem);
        DelimitedScanner scanner(text, detectDelimiter(text));
        CellCollector cells(limits);
        StopCheck stop(limits);
        std::uint32_t row = 0;
        std::uint32_t column = 0;
        const auto where
                = [&]() { return "line " + std::to_string(lineAt(text, scanner.fieldStart())); };
        std::string_view field;
        for (;;) {
            const DelimitedScanner::Step step = scanner.next(field);
            if (step == DelimitedScanner::Step::End)
                break;
            if (stop.requested())
                return makeError(ImportErrorKind::Stopped, pathForErrors, {});
            switch (step) {
            case DelimitedScanner::Step::Unclosed:
                return makeError(ImportErrorKind::Damaged, pathForErrors,
                        "the quote that opens a field on " + where() + " is never closed");
            case DelimitedScanner::Step::TooLong:
                return makeError(ImportErrorKind::TooLarge, pathForErrors,
                        where() + " holds a field of more than "
                                + std::to_string(MaxTextFieldBytes >> 20) + " MB");
            case DelimitedScanner::Step::Field:
            case DelimitedScanner::Step::LastField:
            case DelimitedScanner::Step::End: break;
            }
            if (column >= static_cast<std::uint32_t>(ReadLimits::SheetColumns))
                return makeError(ImportErrorKind::TooLarge, pathForErrors,
                        where() + " has more than " + std::to_string(ReadLimits::SheetColumns)
                                + " fields");
            const std::string_view trimmed = trimWhiteSpace(field);
            if (!trimmed.empty() && !cells.add(row, column, Text(trimmed)))
                return makeError(ImportErrorKind::TooLarge, pathForErrors, "too many cells");
            ++column;
            if (step == DelimitedScanner::Step::LastField) {
                ++row;
                column = 0;
                if (row >= static_cast<std::uint32_t>(ReadLimits::SheetRows) && !scanner.atEnd())
                    return makeError(ImportErrorKind::TooLarge, pathForErrors,
                            "more than " + std::to_string(ReadLimits::SheetRows) + " lines");
            }
        }
        if (limits.stopRequested())
            return makeError(ImportErrorKind::Stopped, pathForErrors, {});
        ImportedBook book;
        ImportedSheet sheet;
        sheet.name = name;
        std::string detail;
        if (!cells.build(sheet.table, &detail)) {
            if (limits.stopRequested())
                return makeError(ImportErrorKind::Stopped, pathForErrors, {});
            return makeError(ImportErrorKind::TooLarge, pathForErrors, detail);
        }
        book.sheets.push_back(std::move(sheet));
        return book;
    } catch (const std::bad_alloc &) {
        return makeError(ImportErrorKind::TooLarge, pathForErrors, "out of memory");
    } catch (const std::exception &exception) {
        return makeError(ImportErrorKind::Damaged, pathForErrors, exception.what());
    }
}

ImportResult readTextTable(const std::filesystem::path &path, const ReadLimits &limits)
{
    const std::string pathText = path.string();
    if (limits.stopRequested())
        return makeError(ImportErrorKind::Stopped, pathText, {});
    try {
        MappedFile file;
        if (!file.open(path))
            return makeError(ImportErrorKind::Missing, pathText, file.errorText());
        const std::span<const std::uint8_t> bytes = file.bytes();
        if (bytes.size() > limits.maxInflatedBytes)
            return makeError(ImportErrorKind::TooLarge, pathText,
                    "file of " + std::to_string(bytes.size()) + " bytes");
        const std::string_view raw(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        // UTF-8 is read where it lies in the mapped file; only other encodings are copied.
        const std::optional<DecodedText> text = decodeTextFileView(raw, limits.stop);
        if (!text)
            return makeError(ImportErrorKind::Stopped, pathText, {});
        return readTextTableFromText(text->view(), path.stem().string(), pathText, limits);
    } catch (const std::bad_alloc &) {
        return makeError(ImportErrorKind::TooLarge, pathText, "out of memory");
    } catch (const std::exception &exception) {
        return makeError(ImportErrorKind::Damaged, pathText, exception.what());
    }
}

}   // namespace veltrana

/*
 * Rebuilds text of doubtful origin as text a workbook can store, reading it one UTF-8 step at a
 * time and appending to a separate string. Cell text keeps unsuitable characters as escapes and is
 * held to a length limit. Names get '_' instead and are not shortened here.
 */
#include "output/xlsx_text.h"

#include "workspace/utf8.h"

namespace veltrana {

namespace {

constexpr std::size_t EscapeLength = 7;   // _xHHHH_

// Characters XML 1.0 cannot carry, and the carriage return, which XML readers do not keep.
bool needsEscape(char32_t character)
{
    return (character < 0x20 && character != '\t' && character != '\n') || character == 0xFFFE
            || character == 0xFFFF;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "_xHHHH_" starts at text[at]: a reader would take it for an escape.
bool looksLikeEscape(std::string_view text, std::size_t at)
{
    // The length test comes first, so the reads at at + 1 and at + 6 stay inside the text; at must
    // not exceed text.size(), or the unsigned subtraction wraps.
    if (text.size() - at < EscapeLength || text[at] != '_' || text[at + 1] != 'x'
            || text[at + EscapeLength - 1] != '_')
        return false;
    for (std::size_t index = at + 2; index < at + EscapeLength - 1; ++index)
        if (!isHexDigit(text[index]))
            return false;
    return true;
}

void appendEscape(char32_t character, std::string &out)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    out += "_x";
    // Highest four bits first: a carriage return, 0x000D, gives "_x000D_". Four digits suffice, as
    // no character escaped here is above 0xFFFF.
    for (int shift = 12; shift >= 0; shift -= 4)
        out += Digits[(character >> shift) & 0xFu];
    out += '_';
}

}   // namespace

bool toCellText(std::string_view text, std::string &out)
{
    // Emptied before text is read, so text must not be a view into out.
    out.clear();
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = nextUtf8(text, at);
        std::size_t width = step.codePoint > 0xFFFF ? 2 : 1;
        // Only the '_' of a literal escape is consumed: "_x0041_" is stored as "_x005F_x0041_",
        // counting 7 + 6 = 13.
        const bool escaped
                = step.valid && (needsEscape(step.codePoint) || looksLikeEscape(text, at));
        if (escaped)
            width = EscapeLength;
        // Tested before appending, so no escape is split: with 32,766 counted, a character of
        // width 2 ends the text there.
        if (characters + width > MaxCellCharacters)
            return true;
        characters += width;
        if (escaped)
            appendEscape(step.codePoint, out);   // '_' of a literal escape becomes _x005F_
        else if (step.valid)
            out.append(text.substr(at, step.length));
        else
            out.append(ReplacementText);
        at += step.length;
    }
    return false;
}

std::string toNameText(std::string_view text, std::string_view alsoReplaced)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = nextUtf8(text, at);
        if (!step.valid)
            out.append(ReplacementText);
        else if (step.codePoint < 0x20 || needsEscape(step.codePoint)
                || (step.codePoint < 0x80 && alsoReplaced.find(text[at]) != std::string_view::npos))
            out += '_';
        else
            out.append(text.substr(at, step.length));
        at += step.length;
    }
    return out;
}

}   // namespace veltrana

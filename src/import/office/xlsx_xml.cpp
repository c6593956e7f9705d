#include "import/office/xlsx_xml.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrana {

namespace {

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view localName(std::string_view name)
{
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Tags are looked through sixteen bytes at a time where the processor offers it: the attributes
// of the cells of a large sheet are most of what its text holds.
#if defined(__SSE2__)
inline int matches(__m128i block, char c)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c)));
}
#endif

// The first byte c at or after at, or size.
inline std::size_t findByte(const char *data, std::size_t at, std::size_t size, char c)
{
#if defined(__SSE2__)
    for (; at + 16 <= size; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        if (const int mask = matches(block, c))
            return at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    while (at < size && data[at] != c)
        ++at;
    return at;
}

// The first '>' or quote at or after at, or size.
inline std::size_t findTagStop(const char *data, std::size_t at, std::size_t size)
{
#if defined(__SSE2__)
    for (; at + 16 <= size; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        if (const int mask = matches(block, '>') | matches(block, '"') | matches(block, '\''))
            return at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    while (at < size && data[at] != '>' && data[at] != '"' && data[at] != '\'')
        ++at;
    return at;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}   // namespace

void XmlScanner::fail(XmlToken &token, std::string message)
{
    m_error = std::move(message) + " at byte " + std::to_string(m_offset + m_position);
    token.kind = XmlTokenKind::Error;
}

XmlToken XmlScanner::next()
{
    // The token is written where the caller keeps it: built elsewhere and copied, its fields
    // would be stored in eight-byte pieces and read back in sixteen, which stalls the processor
    // on every token.
    XmlToken token;
    // Comments and processing instructions are skipped in a loop, not by recursion.
    do {
        m_skipped = false;
        scanOne(token);
    } while (m_skipped);
    return token;
}

void XmlScanner::needMore(XmlToken &token, std::size_t searched, std::size_t nameEnd, char quote)
{
    m_resume = { searched, nameEnd, quote };
    token.kind = XmlTokenKind::NeedMore;
}

void XmlScanner::scanOne(XmlToken &token)
{
    // A token cut by the end of the text goes on where the last look stopped (the record is
    // taken: a token cut again records it anew). The usual case is compiled without it.
    if (m_resume.searched != 0) [[unlikely]]
        return resumeScan(token);
    static constexpr Resume NoResume {};
    scan<false>(NoResume, token);
}

[[gnu::noinline]] void XmlScanner::resumeScan(XmlToken &token)
{
    const Resume resume = std::exchange(m_resume, Resume());
    scan<true>(resume, token);
}

template <bool resuming>
[[gnu::always_inline]] inline void XmlScanner::scan(const Resume &resume, XmlToken &token)
{
    const std::size_t size = m_text.size();
    const char *data = m_text.data();
    if (m_position >= size) {
        token.kind = m_complete ? XmlTokenKind::End : XmlTokenKind::NeedMore;
        return;
    }
    // Where to look on for the end of the token: first, or where the last look stopped less the
    // overlap a terminator of several characters needs.
    const auto searchFrom = [&](std::size_t first, std::size_t overlap) {
        if constexpr (resuming)
            return resume.searched > first + overlap ? resume.searched - overlap : first;
        return first;
    };
    if (data[m_position] != '<') {
        const std::size_t from = searchFrom(m_position, 0);
        const void *lt = std::memchr(data + from, '<', size - from);
        if (!lt && !m_complete)
            return needMore(token, size);
        const std::size_t end
                = lt ? static_cast<std::size_t>(static_cast<const char *>(lt) - data) : size;
        token.kind = XmlTokenKind::Text;
        token.text = m_text.substr(m_position, end - m_position);
        m_position = end;
        return;
    }
    // Markup.
    const std::size_t start = m_position;
    if (start + 1 >= size)
        return m_complete ? fail(token, "unexpected end of document") : needMore(token, size);
    const char second = data[start + 1];
    if (second == '?') {
        const std::size_t end = m_text.find("?>", searchFrom(start + 2, 1));
        if (end == std::string_view::npos)
            return m_complete ? fail(token, "unterminated processing instruction")
                              : needMore(token, size);
        m_position = end + 2;
        m_skipped = true;
        return;
    }
    if (second == '!') {
        const std::string_view rest = m_text.substr(start);
        if (rest.size() < 9 && !m_complete)
            return needMore(token, start);   // not looked at yet: what it is is not known
        if (rest.starts_with("<!--")) {
            const std::size_t end = m_text.find("-->", searchFrom(start + 4, 2));
            if (end == std::string_view::npos)
                return m_complete ? fail(token, "unterminated comment") : needMore(token, size);
            m_position = end + 3;
            m_skipped = true;
            return;
        }
        if (rest.starts_with("<![CDATA[")) {
            const std::size_t end = m_text.find("]]>", searchFrom(start + 9, 2));
            if (end == std::string_view::npos)
                return m_complete ? fail(token, "unterminated CDATA section")
                                  : needMore(token, size);
            token.kind = XmlTokenKind::Text;
            token.cdata = true;
            token.text = m_text.substr(start + 9, end - start - 9);
            m_position = end + 3;
            return;
        }
        return fail(token, "document type declarations are not accepted");
    }
    const bool endTag = second == '/';
    const std::size_t nameStart = start + (endTag ? 2 : 1);
    std::size_t at = searchFrom(nameStart, 0);
    std::size_t nameEnd = resuming ? resume.nameEnd : 0;
    char quote = resuming ? resume.quote : 0;
    if (nameEnd == 0) {
        while (at < size && !isXmlSpace(data[at]) && data[at] != '>' && data[at] != '/')
            ++at;
        if (at >= size)
            return m_complete ? fail(token, "unterminated tag") : needMore(token, size);
        if (at == nameStart)
            return fail(token, "tag without a name");
        nameEnd = at;
    }
    token.name = localName(m_text.substr(nameStart, nameEnd - nameStart));
    const std::size_t attributesStart = nameEnd;
    // The tag ends at the first '>' outside a quoted value.
    while (true) {
        if (quote) {
            at = findByte(data, at, size, quote);
            if (at >= size)
                break;
            quote = 0;
            ++at;
        }
        at = findTagStop(data, at, size);
        if (at >= size || data[at] == '>')
            break;
        quote = data[at++];
    }
    if (at >= size)
        return m_complete ? fail(token, "unterminated tag") : needMore(token, size, nameEnd, quote);
    std::size_t attributesEnd = at;
    if (attributesEnd > attributesStart && data[attributesEnd - 1] == '/') {
        token.selfClosing = true;
        --attributesEnd;
    }
    token.kind = endTag ? XmlTokenKind::EndTag : XmlTokenKind::StartTag;
    token.attributes = m_text.substr(attributesStart, attributesEnd - attributesStart);
    m_position = at + 1;
    return;
}

std::string_view xmlAttribute(std::string_view attributes, std::string_view wanted, bool *found)
{
    if (found)
        *found = false;
    std::size_t at = 0;
    const std::size_t size = attributes.size();
    while (at < size) {
        while (at < size && isXmlSpace(attributes[at]))
            ++at;
        const std::size_t nameStart = at;
        while (at < size && attributes[at] != '=' && !isXmlSpace(attributes[at]))
            ++at;
        const std::string_view name = attributes.substr(nameStart, at - nameStart);
        while (at < size && isXmlSpace(attributes[at]))
            ++at;
        if (at >= size || attributes[at] != '=')
            return {};
        ++at;
        while (at < size && isXmlSpace(attributes[at]))
            ++at;
        if (at >= size || (attributes[at] != '"' && attributes[at] != '\''))
            return {};
        const char quote = attributes[at++];
        const std::size_t valueStart = at;
        while (at < size && attributes[at] != quote)
            ++at;
        if (at >= size)
            return {};
        const std::string_view value = attributes.substr(valueStart, at - valueStart);
        ++at;
        if (localName(name) == wanted && !name.starts_with("xmlns")) {
            if (found)
                *found = true;
            return value;
        }
    }
    return {};
}

namespace {

// A code point XML 1.0 allows in a document, by reference or otherwise.
bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
            || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Appends what the reference "&name;" stands for; false (nothing appended) when it is none.
bool appendReference(std::string_view name, std::string &out)
{
    if (name == "lt") {
        out.push_back('<');
    } else if (name == "gt") {
        out.push_back('>');
    } else if (name == "amp") {
        out.push_back('&');
    } else if (name == "quot") {
        out.push_back('"');
    } else if (name == "apos") {
        out.push_back('\'');
    } else if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty())
            return false;
        char32_t value = 0;
        for (const char c : digits) {
            const int digit = hex ? hexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (digit < 0)
                return false;
            // Past the last code point the value only needs to stay past it.
            if (value <= 0x10FFFF)
                value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        }
        appendUtf8(out, isXmlCharacter(value) ? value : char32_t(0xFFFD));
    } else {
        return false;
    }
    return true;
}

// The longest reference we resolve, "&#x10FFFF;" with leading zeros aside; longer is no reference.
constexpr std::size_t LongestReference = 12;

// Where the reference starting at the ampersand raw[at] ends (one past its ';'), having appended
// what it stands for; a lone ampersand is appended as it is.
std::size_t takeReference(std::string_view raw, std::size_t at, std::string &out)
{
    const std::size_t semicolon = raw.substr(at + 1, LongestReference).find(';');
    if (semicolon != std::string_view::npos) {
        const std::string_view name = raw.substr(at + 1, semicolon);
        if (appendReference(name, out))
            return at + semicolon + 2;
    }
    out.push_back('&');
    return at + 1;
}

// Character data or a CDATA section as XML reads it. Texts are mostly free of references and
// line ends, so both are looked for with memchr, each text looked through once for each.
void appendText(std::string_view raw, bool cdata, std::string &out)
{
    const char *data = raw.data();
    const std::size_t size = raw.size();
    // Many texts are a few characters long: a name, a code.
    constexpr std::size_t ShortText = 24;
    if (size <= ShortText && std::none_of(data, data + size, [&](char c) {
            return c == '\r' || (c == '&' && !cdata);
        })) {
        out.append(data, size);
        return;
    }
    const auto nextOf = [&](char wanted, std::size_t from) {
        const void *found = from < size ? std::memchr(data + from, wanted, size - from) : nullptr;
        return found ? static_cast<std::size_t>(static_cast<const char *>(found) - data) : size;
    };
    std::size_t ampersand = cdata ? size : nextOf('&', 0);
    std::size_t carriageReturn = nextOf('\r', 0);
    std::size_t at = 0;
    while (true) {
        const std::size_t special = std::min(ampersand, carriageReturn);
        out.append(data + at, special - at);
        if (special == size)
            return;
        if (special == ampersand) {
            at = takeReference(raw, special, out);
            ampersand = nextOf('&', at);
            if (carriageReturn < at)
                carriageReturn = nextOf('\r', at);
        } else {
            // A line end, CR LF or a lone CR, is one LF.
            out.push_back('\n');
            at = special + (special + 1 < size && data[special + 1] == '\n' ? 2 : 1);
            carriageReturn = nextOf('\r', at);
        }
    }
}

// An attribute value as XML reads it: references resolved, and a space for every raw TAB, LF
// and line end (CR LF once).
void appendAttributeText(std::string_view raw, std::string &out)
{
    const char *data = raw.data();
    const std::size_t size = raw.size();
    std::size_t at = 0;
    while (at < size) {
        const char c = data[at];
        if (c == '&') {
            at = takeReference(raw, at, out);
        } else if (c == '\r' || c == '\n' || c == '\t') {
            out.push_back(' ');
            at += c == '\r' && at + 1 < size && data[at + 1] == '\n' ? 2 : 1;
        } else {
            out.push_back(c);
            ++at;
        }
    }
}

}   // namespace

void appendXmlText(std::string_view raw, std::string &out)
{
    appendText(raw, false, out);
}

std::string xmlText(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    appendXmlText(raw, out);
    return out;
}

void appendXmlCdata(std::string_view raw, std::string &out)
{
    appendText(raw, true, out);
}

std::string xmlAttributeValueText(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    appendAttributeText(raw, out);
    return out;
}

std::string xmlAttributeText(std::string_view attributes, std::string_view localName)
{
    return xmlAttributeValueText(xmlAttribute(attributes, localName));
}

void decodeOfficeEscapes(std::string &text)
{
    std::size_t at = text.find("_x");
    if (at == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    out.append(text, 0, at);
    while (at < text.size()) {
        if (text[at] == '_' && at + 6 < text.size() && text[at + 1] == 'x' && text[at + 6] == '_') {
            int value = 0;
            bool valid = true;
            for (std::size_t i = at + 2; i < at + 6; ++i) {
                const int digit = hexValue(text[i]);
                valid = valid && digit >= 0;
                value = value * 16 + (digit >= 0 ? digit : 0);
            }
            if (valid) {
                appendUtf8(out, static_cast<char32_t>(value));
                at += 7;
                continue;
            }
        }
        out.push_back(text[at++]);
    }
    text = std::move(out);
}

}   // namespace veltrana

#include "import/office/xlsx_xml.h"

#include <cstring>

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

} // namespace

XmlToken XmlScanner::fail(std::string message)
{
    m_error = std::move(message) + " at byte " + std::to_string(m_position);
    XmlToken token;
    token.kind = XmlTokenKind::Error;
    return token;
}

XmlToken XmlScanner::next()
{
    // Comments and processing instructions are skipped in a loop, not by recursion.
    while (true) {
        m_skipped = false;
        XmlToken token = scanOne();
        if (!m_skipped)
            return token;
    }
}

XmlToken XmlScanner::scanOne()
{
    XmlToken token;
    const std::size_t size = m_text.size();
    const char *data = m_text.data();
    if (m_position >= size) {
        token.kind = m_complete ? XmlTokenKind::End : XmlTokenKind::NeedMore;
        return token;
    }
    if (data[m_position] != '<') {
        const void *lt = std::memchr(data + m_position, '<', size - m_position);
        if (!lt && !m_complete) {
            token.kind = XmlTokenKind::NeedMore;
            return token;
        }
        const std::size_t end = lt ? static_cast<std::size_t>(static_cast<const char *>(lt) - data) : size;
        token.kind = XmlTokenKind::Text;
        token.text = m_text.substr(m_position, end - m_position);
        m_position = end;
        return token;
    }
    // Markup.
    const std::size_t start = m_position;
    auto needMore = [&]() {
        XmlToken more;
        more.kind = XmlTokenKind::NeedMore;
        m_position = start;
        return more;
    };
    if (start + 1 >= size)
        return m_complete ? fail("unexpected end of document") : needMore();
    const char second = data[start + 1];
    if (second == '?') {
        const std::size_t end = m_text.find("?>", start + 2);
        if (end == std::string_view::npos)
            return m_complete ? fail("unterminated processing instruction") : needMore();
        m_position = end + 2;
        m_skipped = true;
        return token;
    }
    if (second == '!') {
        const std::string_view rest = m_text.substr(start);
        if (rest.size() < 9 && !m_complete)
            return needMore();
        if (rest.starts_with("<!--")) {
            const std::size_t end = m_text.find("-->", start + 4);
            if (end == std::string_view::npos)
                return m_complete ? fail("unterminated comment") : needMore();
            m_position = end + 3;
            m_skipped = true;
            return token;
        }
        if (rest.starts_with("<![CDATA[")) {
            const std::size_t end = m_text.find("]]>", start + 9);
            if (end == std::string_view::npos)
                return m_complete ? fail("unterminated CDATA section") : needMore();
            token.kind = XmlTokenKind::Text;
            token.cdata = true;
            token.text = m_text.substr(start + 9, end - start - 9);
            m_position = end + 3;
            return token;
        }
        return fail("document type declarations are not accepted");
    }
    const bool endTag = second == '/';
    std::size_t at = start + (endTag ? 2 : 1);
    const std::size_t nameStart = at;
    while (at < size && !isXmlSpace(data[at]) && data[at] != '>' && data[at] != '/')
        ++at;
    if (at >= size)
        return m_complete ? fail("unterminated tag") : needMore();
    if (at == nameStart)
        return fail("tag without a name");
    token.name = localName(m_text.substr(nameStart, at - nameStart));
    const std::size_t attributesStart = at;
    char quote = 0;
    while (at < size) {
        const char c = data[at];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
        ++at;
    }
    if (at >= size)
        return m_complete ? fail("unterminated tag") : needMore();
    std::size_t attributesEnd = at;
    if (attributesEnd > attributesStart && data[attributesEnd - 1] == '/') {
        token.selfClosing = true;
        --attributesEnd;
    }
    token.kind = endTag ? XmlTokenKind::EndTag : XmlTokenKind::StartTag;
    token.attributes = m_text.substr(attributesStart, attributesEnd - attributesStart);
    m_position = at + 1;
    return token;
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

void appendUtf8(char32_t c, std::string &out)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void appendXmlText(std::string_view raw, std::string &out)
{
    std::size_t at = 0;
    while (at < raw.size()) {
        const std::size_t amp = raw.find('&', at);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(at));
            return;
        }
        out.append(raw.substr(at, amp - at));
        const std::size_t semi = raw.find(';', amp + 1);
        if (semi == std::string_view::npos || semi - amp > 12) {
            out.push_back('&');
            at = amp + 1;
            continue;
        }
        const std::string_view name = raw.substr(amp + 1, semi - amp - 1);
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
            char32_t value = 0;
            bool valid = true;
            if (name[1] == 'x' || name[1] == 'X') {
                valid = name.size() > 2;
                for (std::size_t i = 2; i < name.size() && valid; ++i) {
                    const int digit = hexValue(name[i]);
                    valid = digit >= 0;
                    value = value * 16 + static_cast<char32_t>(digit >= 0 ? digit : 0);
                }
            } else {
                for (std::size_t i = 1; i < name.size() && valid; ++i) {
                    valid = name[i] >= '0' && name[i] <= '9';
                    value = value * 10 + static_cast<char32_t>(name[i] - '0');
                }
            }
            if (valid)
                appendUtf8(value, out);
            else
                out.append(raw.substr(amp, semi - amp + 1));
        } else {
            out.append(raw.substr(amp, semi - amp + 1));
        }
        at = semi + 1;
    }
}

std::string xmlText(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    appendXmlText(raw, out);
    return out;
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
                appendUtf8(static_cast<char32_t>(value), out);
                at += 7;
                continue;
            }
        }
        out.push_back(text[at++]);
    }
    text = std::move(out);
}

} // namespace veltrana

#pragma once

#include "workspace/utf8.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrana {

enum class XmlTokenKind { StartTag, EndTag, Text, NeedMore, End, Error };

struct XmlToken
{
    XmlTokenKind kind = XmlTokenKind::End;
    std::string_view name;         // local name, without namespace prefix
    std::string_view attributes;   // raw attribute text of a start tag
    std::string_view text;         // raw character data (still escaped unless cdata)
    bool selfClosing = false;
    bool cdata = false;
};

// A small pull scanner for the XML of office packages. It does not build a tree and never
// expands entities beyond the five predefined ones and character references: a document type
// declaration is refused, which rules out entity expansion attacks.
//
// The text may arrive in pieces (a member still being inflated): while more is to come, a token
// cut by the end of the available text is reported as NeedMore and read again after extend().
class XmlScanner
{
public:
    XmlScanner(std::string_view text, bool complete) : m_text(text), m_complete(complete) { }
    // A text that starts this many bytes into the document (a window over it): positions in
    // error texts count from the document's start.
    XmlScanner(std::string_view text, bool complete, std::size_t offset)
        : m_text(text),
          m_offset(offset),
          m_complete(complete)
    {
    }

    // The text seen so far grew (same start, longer); complete once nothing more will come.
    void extend(std::string_view text, bool complete)
    {
        m_text = text;
        m_complete = complete;
    }

    XmlToken next();
    std::size_t position() const { return m_position; }
    // The text from position() on, for a reader that takes a shape it knows well itself.
    std::string_view rest() const { return m_text.substr(m_position); }
    // Moves past what such a reader took: bytes of the text that end where a token ends.
    void skip(std::size_t bytes) { m_position += bytes; }
    const std::string &errorText() const { return m_error; }

private:
    struct Resume;
    void scanOne(XmlToken &token);
    void resumeScan(XmlToken &token);
    template <bool resuming>
    void scan(const Resume &resume, XmlToken &token);
    void fail(XmlToken &token, std::string message);
    // NeedMore for the token at position(), remembering how far its end was looked for.
    void needMore(XmlToken &token, std::size_t searched, std::size_t nameEnd = 0, char quote = 0);

    // How far the end of a token cut by the end of the text was looked for, so that the search
    // goes on from there when more text arrives: starting over each time would take time
    // growing with the square of a long token's length.
    struct Resume
    {
        std::size_t searched = 0;   // every character before this one was looked at
        std::size_t nameEnd = 0;    // of a tag, once its name was read whole
        char quote = 0;             // the quote of an attribute value still open
    };

    std::string_view m_text;
    std::size_t m_offset = 0;
    std::size_t m_position = 0;
    bool m_complete = true;
    bool m_skipped = false;
    Resume m_resume;
    std::string m_error;
};

// The value of the attribute with the given local name in a start tag's raw attributes, still
// escaped. found (when given) tells an empty value from a missing attribute.
std::string_view xmlAttribute(
        std::string_view attributes, std::string_view localName, bool *found = nullptr);

// The text XML 1.0 gives for what a document holds as written. Line ends come first: every raw
// CR LF pair and every lone CR is one LF. Then, in character data, the five predefined entities
// and character references are resolved (a reference to CR gives a CR); in a CDATA section
// nothing else changes; in an attribute value every raw TAB, LF and CR is one space besides, while
// a referenced one stays what it is. A reference to a character XML does not allow (NUL, a
// surrogate, beyond U+10FFFF) gives U+FFFD; an ampersand that starts no reference is kept.
void appendXmlText(std::string_view raw, std::string &out);
std::string xmlText(std::string_view raw);
void appendXmlCdata(std::string_view raw, std::string &out);
std::string xmlAttributeValueText(std::string_view raw);
// The text of the attribute with the given local name ("" when there is none).
std::string xmlAttributeText(std::string_view attributes, std::string_view localName);
// The text of a Text token, whether character data or a CDATA section.
inline void appendTokenText(const XmlToken &token, std::string &out)
{
    if (token.cdata)
        appendXmlCdata(token.text, out);
    else
        appendXmlText(token.text, out);
}

// Resolves the _xHHHH_ escapes that office files use for control characters.
void decodeOfficeEscapes(std::string &text);

}   // namespace veltrana

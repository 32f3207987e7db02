// Parsing XML text that comes from outside: files, the network, web replies.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include <tinyxml.h>

// Real documents nest a few levels; the XML parser, and every reader that
// walks a document, recurse once per level, so a document nested deeper
// than this is refused before parsing rather than allowed to exhaust the
// stack.
constexpr int kMaxXmlDepth = 256;

// Whether the text stays within the depth, counted as an upper bound of
// the element depth: every "<" that opens a tag counts one level in, every
// "</" and "/>" one out; comments, declarations and processing instructions
// count nothing.
inline bool WithinXmlDepth(std::string_view text, int maxDepth = kMaxXmlDepth)
{
    int depth = 0;
    const size_t size = text.size();
    for (size_t at = 0; at < size; ++at) {
        const char c = text[at];
        const char next = at + 1 < size ? text[at + 1] : '\0';
        if (c == '<') {
            if (text.compare(at, 4, "<!--") == 0) {
                const size_t end = text.find("-->", at + 4);
                if (end == std::string_view::npos)
                    return true; // the parser reports the broken comment
                at = end + 2;
            } else if (next == '/') {
                --depth;
            } else if (next != '!' && next != '?') {
                if (++depth > maxDepth)
                    return false;
            }
        } else if (c == '/' && next == '>') {
            --depth;
        }
    }
    return true;
}

// TinyXML steps over a UTF-8 character by the length its first byte claims,
// also when the text ends inside that character, and then reads on past the
// end of the text. The text is parsed followed by as many zero bytes as the
// longest claim, so every step lands on a terminator; this form appends them
// to the caller's own copy. A text nested deeper than kMaxXmlDepth leaves
// the document empty, with its error set. False when the document has an
// error.
inline bool ParseXmlTextCopy(TiXmlDocument& document, std::string& copy,
                             TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING)
{
    if (!WithinXmlDepth(copy)) {
        document.Parse("", nullptr, encoding);
        return false;
    }
    copy.append(4, '\0');
    document.Parse(copy.c_str(), nullptr, encoding);
    return !document.Error();
}

// The same, on a copy of the text.
inline bool ParseXmlText(TiXmlDocument& document, std::string_view text,
                         TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING)
{
    std::string copy;
    copy.reserve(text.size() + 4);
    copy.assign(text.data(), text.size());
    return ParseXmlTextCopy(document, copy, encoding);
}

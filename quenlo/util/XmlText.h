// Parsing XML text that comes from outside: files, the network, web replies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <tinyxml.h>

// Real documents nest a few levels; the XML parser, and every reader that
// walks a document, recurse once per level, so a document nested deeper
// than this is refused before parsing rather than allowed to exhaust the
// stack.
constexpr int kMaxXmlDepth = 256;

// The deepest element level the XML parser reaches on 'text' when it starts
// in 'encoding', found by a scan that reads the text by the parser's own
// rules; the scan stops once that passes 'limit', answering limit + 1. The
// bytes past the end of 'text' count as zero bytes, as in the padded copy
// the parser reads.
int32_t MeasureXmlDepth(std::string_view text, int32_t limit, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

// Whether the parser stays within 'maxDepth' levels on the text.
inline bool WithinXmlDepth(std::string_view text, int maxDepth = kMaxXmlDepth,
                           TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING)
{
    return MeasureXmlDepth(text, maxDepth, encoding) <= maxDepth;
}

// TinyXML steps over a UTF-8 character by the length its first byte claims,
// also when the text ends inside that character, and then reads on past the
// end of the text. The text is parsed followed by as many zero bytes as the
// longest claim, so every step lands on a terminator; this form appends them
// to the caller's own copy. A text nested deeper than 'maxDepth' leaves the
// document empty, with its error set. False when the document has an error.
inline bool ParseXmlTextCopy(TiXmlDocument& document, std::string& copy,
                             TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING, int maxDepth = kMaxXmlDepth)
{
    if (!WithinXmlDepth(copy, maxDepth, encoding)) {
        document.Parse("", nullptr, encoding);
        return false;
    }
    copy.append(4, '\0');
    document.Parse(copy.c_str(), nullptr, encoding);
    return !document.Error();
}

// The same, on a copy of the text.
inline bool ParseXmlText(TiXmlDocument& document, std::string_view text,
                         TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING, int maxDepth = kMaxXmlDepth)
{
    std::string copy;
    copy.reserve(text.size() + 4);
    copy.assign(text.data(), text.size());
    return ParseXmlTextCopy(document, copy, encoding, maxDepth);
}

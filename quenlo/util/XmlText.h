// Parsing XML text that comes from outside: files, the network, web replies.
#pragma once

#include <string>
#include <string_view>

#include <tinyxml.h>

// TinyXML steps over a UTF-8 character by the length its first byte claims,
// also when the text ends inside that character, and then reads on past the
// end of the text. The text is parsed from a copy followed by as many zero
// bytes as the longest claim, so every step lands on a terminator.
inline void ParseXmlText(TiXmlDocument& document, std::string_view text,
                         TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING)
{
    std::string copy;
    copy.reserve(text.size() + 4);
    copy.assign(text.data(), text.size());
    copy.append(4, '\0');
    document.Parse(copy.c_str(), nullptr, encoding);
}

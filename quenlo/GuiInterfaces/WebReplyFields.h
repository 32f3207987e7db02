// The fields of the publisher's web list replies (an XML document whose
// top-level "query" element holds the page's attributes and one "row"
// element per entry), read the one way the list windows read them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include <tinyxml.h>

#include "XmlText.h"

// Parses the reply into 'document'; its "query" element, or null when the
// body does not parse or has none.
inline const TiXmlElement* ParseWebReplyQuery(TiXmlDocument& document, const std::string& body)
{
    if (!ParseXmlText(document, body, TIXML_ENCODING_UTF8))
        return nullptr;
    return document.FirstChildElement("query");
}

// A decimal attribute into 'out'; false, with 'out' as it was, when the
// attribute is missing, empty, not wholly a number or beyond 32 bits.
inline bool ReadWebReplyInt(const TiXmlElement* element, const char* name, int32_t& out)
{
    const char* text = element->Attribute(name);
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (!end || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = int32_t(value);
    return true;
}

// A text attribute as received (UTF-8); empty when missing.
inline std::string ReadWebReplyText(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? std::string(text) : std::string();
}

// XML documents nested far deeper than the XML parser's stack can take,
// each disguised from a depth count that does not read the text as the
// parser does: the closes such a count sees ("/>", "</") sit where the
// parser never reads them as closes. Every reader of outside XML must refuse
// them all before the parser recurses into them.
#pragma once

#include <string>
#include <vector>

namespace kyvtest {

struct DeepXmlDocument {
    std::string name;
    std::string text;
};

struct DeepXmlShape {
    const char* name;
    std::string lead;   // before the root: a byte-order mark or a declaration
    std::string prefix; // inside the root, before the levels
    std::string level;  // one level, an element "a"
};

inline std::vector<DeepXmlShape> DeepXmlShapes()
{
    const std::string kBom = "\xEF\xBB\xBF";
    return {
        {"plain", "", "", "<a>"},
        {"close in text", "", "", "<a>/>"},
        {"close in a quoted value", "", "", "<a b=\"/>\">"},
        {"close in an apostrophed value", "", "", "<a b='/>'>"},
        {"end tag in CDATA", "", "", "<a><![CDATA[</]]>"},
        {"end tag in a comment", "", "", "<a><!--</a>-->"},
        {"close in an unknown node", "", "", "<a><!x/>"},
        {"close in a processing instruction", "", "", "<a><?p/>"},
        // The parser ends "<!...>" at the first ">": the brackets do not nest.
        {"close in a document type", "", "", "<a><!D [<!E \"/>\">]>"},
        // A character reference runs up to the next ";" over anything.
        {"end tag in a character reference", "", "", "<a>&#x</a>x1;"},
        // Read as UTF-8, a lead byte takes the next two bytes with it.
        {"end tag after a lead byte", kBom, "", "<a>\xE0</a>"},
        {"end tag after a lead byte, declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "", "<a>\xE0</a>"},
        // A comment that seems to run to the end of the text.
        {"comment opener in a value", "", "<a b=\"<!--\">", "<a>"},
    };
}

// The documents, each 'levels' elements deep inside the reader's own root
// ('open', such as "<query>") and left open, so that only the depth is
// wrong with them.
inline std::vector<DeepXmlDocument> DeepXmlDocuments(const std::string& open, int levels = 100000)
{
    std::vector<DeepXmlDocument> documents;
    for (const DeepXmlShape& shape : DeepXmlShapes()) {
        std::string text = shape.lead + open + shape.prefix;
        text.reserve(text.size() + shape.level.size() * size_t(levels));
        for (int i = 0; i < levels; ++i)
            text += shape.level;
        documents.push_back({shape.name, std::move(text)});
    }
    return documents;
}

// The same, as deep as fits in 'size' bytes with every element closed and
// the root closed by 'close': well-formed documents, for a channel that
// carries no more than that.
inline std::vector<DeepXmlDocument> DeepXmlDocumentsOfSize(const std::string& open, const std::string& close,
                                                           size_t size)
{
    std::vector<DeepXmlDocument> documents;
    for (const DeepXmlShape& shape : DeepXmlShapes()) {
        const std::string head = shape.lead + open + shape.prefix;
        const std::string tail = (shape.prefix.empty() ? "" : "</a>") + close;
        const size_t levels = (size - head.size() - tail.size()) / (shape.level.size() + 4);
        std::string text = head;
        for (size_t i = 0; i < levels; ++i)
            text += shape.level;
        for (size_t i = 0; i < levels; ++i)
            text += "</a>";
        documents.push_back({shape.name, text + tail});
    }
    return documents;
}

} // namespace kyvtest

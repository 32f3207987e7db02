// The depth bound in front of the XML parser: the scan reads every text as
// the parser does, in each encoding the parser may read it in, so it never
// finds less depth than the parser builds; disguised deep documents are
// refused unparsed, and a document at the bound parses whole.
#include "XmlText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "DeepXml.h"

namespace {

// The deepest element level of a parsed tree (also of one the parser gave up
// on: what it built stays), walked without recursion.
int TreeDepth(const TiXmlNode& root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->ToElement())
            deepest = std::max(deepest, ++depth);
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            pending.emplace_back(child, depth);
    }
    return deepest;
}

const TiXmlEncoding kEncodings[] = {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY};
// The encodings the client parses in (read as bytes when given, the parser
// takes no byte-order mark or declaration for UTF-8).
const TiXmlEncoding kClientEncodings[] = {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8};

// The scan never finds less than the parser builds from the padded text,
// and on a text the parser takes whole (one without a repeated attribute,
// which the scan reads on past) it finds exactly that, so no sound document
// is refused.
void ExpectScanMatchesParser(const std::string& text, TiXmlEncoding encoding, const std::string& label)
{
    std::string copy = text;
    copy.append(4, '\0');
    TiXmlDocument parsed;
    parsed.Parse(copy.c_str(), nullptr, encoding);
    const int built = TreeDepth(parsed);
    const int32_t scanned = MeasureXmlDepth(text, 1000, encoding);
    EXPECT_GE(scanned, built) << label;
    if (!parsed.Error()) {
        EXPECT_EQ(scanned, built) << label;
    }
}

std::string Printable(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
            out += escaped;
        }
    }
    return out;
}

TEST(XmlDepthScan, ReadsEveryByteWhereTheParserDoes)
{
    // Each context with every byte in the hole: the byte decides how the
    // parser steps on, and what follows shows where it went.
    const char* const contexts[][2] = {
        {"<r><a x=\"", "\" y=\"><b><c/></b></a>\"/></r>"},
        {"<r><a x='", "' y='><b><c/></b></a>'/></r>"},
        {"<r><a x=", "y ><b><c/></b></a></r>"},
        {"<r>", "<b><c/></b></r>"},
        {"<r><", "a><b/></a></r>"},
        {"<r><a", "><b/></a></r>"},
        {"<r></r", "><b/>"},
        {"<r><a/", "><b/></r>"},
        {"", "<r><b/></r>"},
        {"<", "r><b/></r>"},
        {"<r>&", "<b><c/></b>;</r>"},
        {"<r>&#", "<b><c/></b>#1;</r>"},
        {"<r>&#x", "<b><c/></b>x1;</r>"},
        {"<r><a x=\"&#x", "\"><b><c/></b></a>x2;\"/></r>"},
        {"<r><!--", "--><b/></r>"},
        {"<r><![CDATA[", "]]><b/></r>"},
        {"<r><!", "><b/></r>"},
        {"<r><!DOCTYPE [", "<!ENTITY e \"/>\">]><b/></r>"},
        {"<r><?", "p/><b/></r>"},
        {"\xEF", "\xBF<r><b/></r>"},
        {"<r>\xEF\xBB", "<b/></r>"},
        // The declaration: its attributes, and the encoding it names, which
        // decides whether the lead byte after it takes the end tag along.
        {"<?xml version=\"", "\" ?><r>\xE0</r><b/>"},
        {"<?xml ", "><r>\xE0</r><b/>"},
        {"<?xml encoding=\"", "UTF-8\"?><r>\xE0</r><b/>"},
        {"<?xml encoding=\"UTF", "8\"?><r>\xE0</r><b/>"},
        {"<?xml encoding=\"UTF-8", "\"?><r>\xE0</r><b/>"},
        {"<?xml encoding=\"&#", "85;TF8\"?><r>\xE0</r><b/>"},
        {"<?xml encoding='latin' encoding=\"", "\"?><r>\xE0</r><b/>"},
        {"<?xml version='1.0'?><?xml encoding=\"", "\"?><r>\xE0</r><b/>"},
    };
    for (const TiXmlEncoding encoding : kEncodings)
        for (const bool condensed : {false, true}) {
            TiXmlBase::SetCondenseWhiteSpace(condensed);
            for (const auto& context : contexts)
                for (int byte = 1; byte < 256; ++byte)
                    ExpectScanMatchesParser(std::string(context[0]) + char(byte) + context[1], encoding,
                                            Printable(context[0]) + " byte " + std::to_string(byte) +
                                                " encoding " + std::to_string(encoding));
        }
    TiXmlBase::SetCondenseWhiteSpace(true);
}

TEST(XmlDepthScan, ReadsRandomTextsAsTheParserDoes)
{
    static const char* const pieces[] = {
        "<", ">", "/>", "</", "\"", "'", "=", " ", "\n", "a", "b", "x", "1", ";", "#", "&", "&#x", "&#", "&lt;",
        "&amp;", "<!--", "-->", "<![CDATA[", "]]>", "<!", "<!DOCTYPE [", "]", "<?xml", "<?XML ", "?>", "<?",
        " version='1.0'", " encoding='UTF-8'", " encoding=\"latin\"", " encoding=''", " encoding=utf8 ",
        "\xE0", "\xF0", "\xC3", "\x7F", "\x80", "\xEF\xBB\xBF", "\xEF\xBF\xBE", "</a>", "</b>", "</a >", "<a>",
        "<b ", "<a b=\"1\">", "<_c>", "&#x<b>x1;", std::string("\0", 1).c_str()};
    std::mt19937 rng(106);
    for (int round = 0; round < 6000; ++round) {
        std::string text;
        const int count = 1 + int(rng() % 40);
        for (int i = 0; i < count; ++i) {
            const size_t piece = rng() % std::size(pieces);
            // The last piece stands for a zero byte inside the text.
            text += piece + 1 == std::size(pieces) ? std::string(1, '\0') : std::string(pieces[piece]);
        }
        for (const TiXmlEncoding encoding : kEncodings)
            ExpectScanMatchesParser(text, encoding, Printable(text) + " encoding " + std::to_string(encoding));
    }
}

TEST(XmlDepthScan, DisguisedDeepDocumentsAreRefusedUnparsed)
{
    for (const TiXmlEncoding encoding : kClientEncodings)
        for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments("<r>")) {
            SCOPED_TRACE(deep.name);
            EXPECT_EQ(MeasureXmlDepth(deep.text, kMaxXmlDepth, encoding), kMaxXmlDepth + 1);
            TiXmlDocument document;
            EXPECT_FALSE(ParseXmlText(document, deep.text, encoding));
            EXPECT_TRUE(document.Error());
            EXPECT_EQ(document.FirstChild(), nullptr);
        }
}

// The parser recurses all the way to the bound on every shape (the
// documents are left open, so it reports an error once it has built them),
// and one level more is refused.
TEST(XmlDepthScan, EveryShapeIsParsedDownToTheBoundAndNoFurther)
{
    const auto roots = kyvtest::DeepXmlDocuments("<r>", 0);
    for (const TiXmlEncoding encoding : kClientEncodings)
        for (size_t shape = 0; shape < roots.size(); ++shape) {
            SCOPED_TRACE(roots[shape].name);
            TiXmlDocument root;
            ParseXmlText(root, roots[shape].text, encoding);
            const int levels = kMaxXmlDepth - TreeDepth(root);
            TiXmlDocument within;
            ParseXmlText(within, kyvtest::DeepXmlDocuments("<r>", levels)[shape].text, encoding);
            EXPECT_EQ(TreeDepth(within), kMaxXmlDepth);
            TiXmlDocument beyond;
            EXPECT_FALSE(ParseXmlText(beyond, kyvtest::DeepXmlDocuments("<r>", levels + 1)[shape].text, encoding));
            EXPECT_EQ(beyond.FirstChild(), nullptr);
        }
}

} // namespace

// The small fixtures every fuzz target starts from: well-formed inputs of
// each kind, which the fuzzer then mutates.
#pragma once

#include "DataStreamInput.h"
#include "DeepXml.h"
#include "HudInput.h"
#include "XmlText.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

using Seed = std::pair<std::string, std::vector<uint8_t>>;

// Puts the byte that picks a target's reader or mode in front of a payload, giving the seed the
// layout of the fuzzer's raw input; an empty payload still yields a one-byte seed.
inline std::vector<uint8_t> Prefixed(uint8_t mode, const std::vector<uint8_t>& rest)
{
    // The braces make one element holding mode; parentheses would make a vector of mode zero
    // bytes.
    std::vector<uint8_t> out{mode};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

inline std::vector<uint8_t> Prefixed(uint8_t mode, const std::string& rest)
{
    // The explicit vector selects the overload above and keeps zero bytes inside the string;
    // passing rest itself would call this overload again without end.
    return Prefixed(mode, std::vector<uint8_t>(rest.begin(), rest.end()));
}

// A document in each disguise of DeepXml.h, 'levels' deep inside 'open',
// after the reader's byte: the fuzzer mutates around the depth bound.
inline void AddDeepXmlSeeds(std::vector<Seed>& seeds, const std::string& name, uint8_t reader,
                            const std::string& open, int levels)
{
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments(open, levels)) {
        std::string shape = deep.name;
        // Each character outside the ASCII letters and digits becomes one underscore, so "a, b"
        // would turn into "a__b".
        for (char& c : shape)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
                c = '_';
        seeds.emplace_back(name + "_" + shape, Prefixed(reader, deep.text));
    }
}

// Inputs of MessageDecode.h: two bytes naming the class, then a payload.
inline std::vector<Seed> MessageSeeds()
{
    std::vector<Seed> seeds;
    // The leading pair is a position, low byte first, which DecodeInput reduces modulo the number
    // of received classes; it is no message id, so a reordered catalogue gives a payload to
    // another class. In login_ok the 7, 0 counts the letters of "welcome"; "empty" has just the
    // two bytes DecodeInput needs and decodes a payload of length zero.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } samples[] = {
        {"login_ok", {0, 0, 42, 0, 0, 0, 0, 0, 0, 0, 7, 0, 'w', 'e', 'l', 'c', 'o', 'm', 'e'}},
        {"counted_list", {1, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}},
        {"char_field", {2, 0, 37, 0, 'k', 'e', 'y', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"empty", {3, 0}},
    };
    for (const auto& sample : samples)
        seeds.emplace_back(sample.name, sample.bytes);
    return seeds;
}

// Inputs of DataStreamInput.h.
inline std::vector<Seed> DataStreamSeeds()
{
    struct Item {
        uint32_t nId;
        char szName[6];
        char cFlag;
        int32_t iValue;
    };
    // The members lie at 0, 4, 10 and 12, with a padding byte at 11. The XML column list below
    // repeats these offsets by hand, so a change to Item has to be made there too.
    static_assert(sizeof(Item) == 16);
    Item items[2];
    // Clears the padding byte too, so that no indeterminate byte can reach a seed, and leaves both
    // names zero-terminated after the copies below.
    std::memset(items, 0, sizeof(items));
    items[0].nId = 7;
    std::memcpy(items[0].szName, "Sword", 5);
    items[0].iValue = -5;
    items[1].nId = 9;
    std::memcpy(items[1].szName, "a<&>", 4);
    items[1].cFlag = 1;
    const std::vector<uint8_t> binary = kyvtest::XdsTableFile(259, items, sizeof(Item), 2);
    const std::string xml = kyvtest::XdsXmlTableFile(
        "g_Item", {{"nId", 37, 1, 0}, {"szName", 32, 6, 4}, {"cFlag", 32, 1, 10}, {"iValue", 36, 1, 12}}, items,
        sizeof(Item), 2);
    const std::string nested = "<?xml version=\"1.0\"?><LocalDatas><LocalData attr='42'><fixed>7</fixed>"
                               "<Inner><fixed><![CDATA[1]]></fixed></Inner><!-- note --></LocalData></LocalDatas>";
    std::vector<uint8_t> ownDefinition;
    const std::vector<uint8_t>& definition = StreamDefinition();
    // The definition's size goes first, low byte first: 300 would become 0x2C, 0x01. Two bytes
    // hold sizes up to 65535.
    ownDefinition.push_back(uint8_t(definition.size()));
    ownDefinition.push_back(uint8_t(definition.size() >> 8));
    ownDefinition.insert(ownDefinition.end(), definition.begin(), definition.end());
    std::vector<uint8_t> withOwnBinary = ownDefinition;
    withOwnBinary.insert(withOwnBinary.end(), binary.begin(), binary.end());
    std::vector<uint8_t> withOwnXml = ownDefinition;
    withOwnXml.insert(withOwnXml.end(), xml.begin(), xml.end());
    return {
        {"binary_alone", Prefixed(kStreamAlone, binary)},
        {"binary_defined", Prefixed(kStreamWithDefinition, binary)},
        {"xml_alone", Prefixed(kStreamAlone, xml)},
        {"xml_defined", Prefixed(kStreamWithDefinition, xml)},
        {"xml_nested", Prefixed(kStreamWithDefinition, nested)},
        // One level deeper than the reader's bound of 64.
        {"xml_deep", Prefixed(kStreamWithDefinition, [] {
             // LocalDatas, LocalData and 64 Inner leave 66 elements open, 65 counted from
             // LocalData. None is closed, so the text also ends in the middle of the document.
             std::string deep = "<?xml version=\"1.0\"?><LocalDatas><LocalData attr='42'>";
             for (int level = 0; level < 64; ++level)
                 deep += "<Inner>";
             return deep;
         }())},
        {"binary_own_definition", Prefixed(kStreamWithItsDefinition, withOwnBinary)},
        {"xml_own_definition", Prefixed(kStreamWithItsDefinition, withOwnXml)},
        // A comment stating nearly 2 GB with a few bytes behind it.
        {"binary_long_comment", Prefixed(kStreamWithDefinition, kyvtest::XdsStreamWriter()
                                                                    .Code(8)
                                                                    .Raw({0x24, 0x00, 0x03, 0x72, 'x', 'y'})
                                                                    .End()
                                                                    .Get())},
    };
}

// Inputs of ButeInput.h: attribute files.
inline std::vector<Seed> ButeSeeds()
{
    const char* files[][2] = {
        {"sounds", "// Sounds\r\n[Sound0]   // first\nName= \"Step \"\"soft\"\"\"\nVolume= 80\nFlags= (DWORD)4096\n"
                   "Level= (BYTE)7\nLoop= TRUE\nRadius= 1.5\nPitch= 0.9f\nScale= (FLOAT)2.25\n"
                   "Box= (1, 2, 3, 4)\nAt= (5, 6)\nDir= <1, 0.5, -2>\nSpan= [0.5, 10]\n\n/* trailing\n   comment */\n"},
        {"two_tags", "[A]\nx = 1\n[B]\nx = -2.5\ny = \"text\"\n"},
        {"bad", "[T]\n\nk = ;\n"},
    };
    std::vector<Seed> seeds;
    // strlen leaves the terminator out of the seed, and would cut a text short at a zero byte
    // inside it.
    for (const auto& file : files)
        seeds.emplace_back(file[0], std::vector<uint8_t>(file[1], file[1] + std::strlen(file[1])));
    return seeds;
}

// A dialog layout with a label and a nested panel.
inline std::string HudLayoutSeed()
{
    // Shared by the dialog, the panel and both labels, so that each window has a rectangle and a
    // style.
    const std::string common = "<Rect x=\"1\" y=\"2\" width=\"30\" height=\"40\"/>"
                               "<Style color=\"10000\" background=\"10000\" split=\"1000\" font=\"10000\"/>";
    return "<HUDDialog id=\"1\" name=\"DlgFuzz\">" + common +
           "<Caption>IDS_OK</Caption><Align>18</Align><Events><OnShow>f</OnShow></Events>"
           "<PropDynamic name=\"a\" datatype=\"2\" datavalue=\"5\"/><Children>"
           "<HUDLabel id=\"2\" name=\"lbl\">" + common + "<TextAlign>33</TextAlign><ShadowColor>0x10</ShadowColor></HUDLabel>"
           "<HUDPanel id=\"3\" name=\"pnl\">" + common + "<Children><HUDLabel id=\"-1\" name=\"\">" + common +
           "</HUDLabel></Children></HUDPanel></Children></HUDDialog>";
}

// The toolkit's readers: the first byte picks the reader (HudInput.h), the
// rest is the file.
inline std::vector<Seed> HudSeeds()
{
    using namespace std::string_literals;
    // The first byte is the EHudReader value written out, from 0 for kStringTable to 8 for
    // kLayout, so reordering that enum means changing these literals. The s suffix keeps the zero
    // byte that opens the first seed; a plain literal would convert to an empty string.
    const std::pair<const char*, std::string> files[] = {
        {"strings", "\x00<Strings><String Id=\"IDS_OK\">OK</String></Strings>"s},
        {"resids", "\x01IDS_OK 1001\n"s},
        {"colors", "\x02<Colors><Color Id=\"1\" Value=\"0xFFFFFFFF\"/></Colors>"s},
        {"package", "\x07Rar!lua?\x10\x00\x00\x00print(1)"s},
        {"layout", "\x08"s + HudLayoutSeed()},
    };
    std::vector<Seed> seeds;
    for (const auto& [name, text] : files)
        seeds.emplace_back(name, std::vector<uint8_t>(text.begin(), text.end()));
    // Layouts one level past the depth bound and two within it, in every
    // disguise; the tables and sheets past it.
    const std::string dialog = "<HUDDialog id=\"1\" name=\"d\"><Children>";
    // The dialog opening already holds two elements, so kMaxXmlDepth - 1 more make kMaxXmlDepth +
    // 1.
    AddDeepXmlSeeds(seeds, "layout_deep", kLayout, dialog, kMaxXmlDepth - 1);
    // Here the sum is 2 + kMaxXmlDepth - 3, which is under the bound, so that these layouts can
    // get as far as the parser.
    AddDeepXmlSeeds(seeds, "layout_within", kLayout, dialog, kMaxXmlDepth - 3);
    // This opening is a single element, so the full kMaxXmlDepth inside it goes one past the
    // bound.
    AddDeepXmlSeeds(seeds, "strings_deep", kStringTable, "<StringTable>", kMaxXmlDepth);
    AddDeepXmlSeeds(seeds, "resids_deep", kResIdTable, "<ResIDTable>", kMaxXmlDepth);
    // Relies on the four sheet readers being consecutive in EHudReader. The names carry the
    // reader's number, from "sheet2_deep" to "sheet5_deep".
    for (uint8_t sheet = kColorSheet; sheet <= kFontSheet; ++sheet)
        AddDeepXmlSeeds(seeds, "sheet" + std::to_string(sheet) + "_deep", sheet, "<Root>", kMaxXmlDepth);
    return seeds;
}

} // namespace fuzz

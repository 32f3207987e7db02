// The markup target's starting inputs (RichTextInput.h): a document with
// every element kind, one with nested, unknown and malformed parts, item-link
// tags, record parts whose digest the target makes, and documents one level
// past the nesting bound in every disguise (DeepXml.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Base64.h"
#include "DeepXml.h"
#include "ItemLinkTag.h"
#include "RichTextMarkup.h"

namespace fuzz {

// Builds the elements with the markup writers, joins them into whole documents and puts a selector
// byte before each, adding a second byte for tags and record parts. The item bytes come first,
// since the tag and the encoded record part are both made from them.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> MarkupSeeds()
{
    uint8_t item[236] = {100};
    std::string tag;
    BuildItemLinkTag(1, item, tag);
    std::string element, link, timer, radio, string, face, sprite, image, icon, format;
    WriteRichItem(element, 0, 1, item);
    WriteRichLink(link, 0, "go", "x", 0xFFFFFFFFu, 0, 1);
    WriteRichTimer(timer, 0, 1, 90, "%s left", "done", 0xFFFFFFFFu, 0, 2);
    WriteRichRadioBtn(radio, 0, 1, 0, 1002, 10, 10, "IDS_OK", "IDS_CANCEL");
    WriteRichString(string, 0, "a&amp;b", 0xFF00FF00u, 10000);
    WriteRichChatFace(face, 0, 1);
    WriteRichSprite(sprite, 0, "fx\\a.spr");
    WriteRichImage(image, 0, 1002, 4, 4);
    WriteRichIcon(icon, 0, 1, 2, 100, 2);
    WriteRichFormatString(format, 0, "f", "name", 0xFFFFFFFFu, 0);
    // Open and close get the same argument, so that the wrapper matches around the ten written
    // elements and the two spelled out here.
    const std::string every = GetRichMarkupOpen(3) + element + link + timer + radio + string + face + sprite +
                              image + icon + format + "<String blankchar=\"3\"></String>"
                              "<CheckBox id=\"2\" bgstyle=\"1002\"></CheckBox>" +
                              GetRichMarkupClose(3);
    // The same character comes three ways: as UTF-8 bytes, as hexadecimal 4F60 and as decimal
    // 20320. An attribute value holding "/>" catches a scan that ignores quotes, and x stands
    // without any.
    const std::string odd = "<?xml version='1.0'?><!-- c --><Content><Paragraph><b><i>x</i></b><String>\xE4\xBD\xA0"
                            "&#x4F60;&#20320;<![CDATA[<c>]]></String><Link id=\"\"></Link></Paragraph>"
                            "<Paragraph><Item type=\"6\" data=\"" + tag + "\"/><String a=\"/>\">/></String>"
                            "<Timer id='1' second=x>%s</Timer></Paragraph><Other/></Content>";
    std::string recordPart;
    Base64Encode(item, sizeof(item), recordPart);
    // The zero selector needs std::string(1, '\0'), because a literal "\0" joined to a string
    // counts as empty and the byte would be lost.
    const std::pair<const char*, std::string> inputs[] = {
        {"label_every_kind", std::string(1, '\0') + every},
        {"label_odd", std::string(1, '\0') + odd},
        {"paste_every_kind", "\1" + every},
        {"paste_odd", "\1" + odd},
        {"tag_item", "\2\1" + tag},
        {"tag_as_partner", "\2\6" + tag},
        {"digested_item", "\3\1" + recordPart},
        {"digested_template", "\3\2ZAAAAA=="},
        {"reader_every_kind", "\4" + every},
        {"reader_odd", "\4" + odd},
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    for (const auto& [name, bytes] : inputs)
        seeds.emplace_back(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // The opening holds two levels.
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments(GetRichMarkupOpen(3), kRichMaxNesting - 1)) {
        // Copied because deep is const; only spaces and commas are replaced, other characters
        // stay.
        std::string name = "reader_deep_" + deep.name;
        for (char& c : name)
            if (c == ' ' || c == ',')
                c = '_';
        // Uses the same selector as reader_every_kind. Two levels from the opening plus
        // kRichMaxNesting - 1 make kRichMaxNesting + 1.
        const std::string bytes = "\4" + deep.text;
        seeds.emplace_back(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    return seeds;
}

} // namespace fuzz

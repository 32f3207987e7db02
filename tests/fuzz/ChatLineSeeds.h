// The chat line target's starting inputs (ChatLineInput.h): a team line, a
// peer's line with links, sprites and colour codes, a gang notice with a
// coin token, a line whose declaration holds a broken byte, a chat line
// message, and lines one level past the nesting bound of rich text (64) in
// every disguise (DeepXml.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DeepXml.h"

namespace fuzz {

inline std::vector<std::pair<std::string, std::vector<uint8_t>>> ChatLineSeeds()
{
    const std::string team = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Content><Paragraph><String color=\"0xff00ff00\">"
                             "hi</String><ChatFace id=\"3\"/><Item type=\"1\"/></Paragraph></Content>";
    const std::string peer = "<Content><Paragraph><Link id=\"\" customdata=\"9\">go</Link><Sprite src=\"a.spr\"/>"
                             "<String>0x12345678 #coin:12345#</String></Paragraph><Other/></Content>";
    const std::string declaration = "<?xml version=\"1.0\xc7\" encoding=\"UTF-8\"?><Content><Paragraph>"
                                    "<-tring color=\"0xff0\"/><Item type=\"1\"/></Paragraph></Content>";
    auto seed = [](uint8_t reader, uint8_t channel, const std::string& text) {
        std::vector<uint8_t> bytes{reader, channel};
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    };
    std::vector<uint8_t> message{2, 3};
    auto u32 = [&message](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            message.push_back(uint8_t(v >> (8 * i)));
    };
    u32(8);
    u32(5);
    u32(uint32_t(team.size() + 1));
    message.insert(message.end(), team.begin(), team.end());
    message.push_back(0);
    for (uint32_t v : {1u, 2u, 3u, 4u})
        u32(v);
    for (const char* text : {"Ann", "Bob"}) {
        message.insert(message.end(), text, text + std::strlen(text));
        message.push_back(0);
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = {{"team", seed(0, 3, team)},
                                                                      {"peer", seed(0, 9, peer)},
                                                                      {"speaker", seed(1, 7, team)},
                                                                      {"filter", seed(3, 0, peer)},
                                                                      {"declaration", seed(0, 3, declaration)},
                                                                      {"message", message}};
    uint8_t reader = 0;
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments("<Content><Paragraph>", 63)) {
        std::string name = "deep_" + deep.name;
        for (char& c : name)
            if (c == ' ' || c == ',')
                c = '_';
        // Each of the three readers of a line's text in turn.
        seeds.emplace_back(name, seed(reader, 3, deep.text));
        reader = reader == 1 ? 3 : reader + 1;
    }
    return seeds;
}

} // namespace fuzz

// The rich text's readers over a few thousand mutated documents and tags
// with a fixed seed (RichTextInput.h): no crash, no overrun, no limit
// passed. The libFuzzer target (clang builds) explores the same entry.
#include <gtest/gtest.h>

#include <random>

#include "RichTextInput.h"
#include "RichTextMarkup.h"

namespace {

std::vector<std::string> Seeds()
{
    const uint8_t item[236] = {100};
    std::string element;
    WriteRichItem(element, 0, 1, item);
    std::string tag = element.substr(element.find("data = \"") + 8);
    tag = tag.substr(0, tag.find('"'));
    std::string link, timer, radio;
    WriteRichLink(link, 0, "go", "x", 0xFFFFFFFFu, 0, 1);
    WriteRichTimer(timer, 0, 1, 90, "%s left", "done", 0xFFFFFFFFu, 0, 2);
    WriteRichRadioBtn(radio, 0, 1, 0, 1002, 10, 10, "IDS_OK", "IDS_CANCEL");
    const std::string doc = GetRichMarkupOpen(3) + element + link + timer + radio +
                            "<String blankchar=\"3\"></String><ChatFace id=\"1\"></ChatFace>"
                            "<Image id=\"1002\" width=\"4\" height=\"4\"></Image>"
                            "<Icon id=\"1\" type=\"2\" item=\"100\" sum=\"2\"></Icon>"
                            "<CheckBox id=\"2\" bgstyle=\"1002\"></CheckBox>" +
                            GetRichMarkupClose(3);
    return {std::string(1, '\0') + doc, std::string(1, '\1') + doc, std::string("\2\1") + tag,
            std::string("\2\6") + tag};
}

std::string Mutate(std::string text, std::mt19937& rng)
{
    static const char* const tokens[] = {"<", ">", "/>", "\"", "=", "0x", "*", "=", "&amp;", "&#0;", "-2147483648",
                                         "99999999", "<Paragraph>", "</Paragraph>", "<String>", "</String>",
                                         "blankchar=\"5000\"", "<Item type=\"1\" data=\"", "\xFF\xFE", "<a><a><a>"};
    const int edits = 1 + int(rng() % 6);
    for (int i = 0; i < edits && text.size() > 1; ++i) {
        const size_t at = 1 + rng() % text.size();
        switch (rng() % 4) {
        case 0:
            if (at < text.size())
                text[at] = char(rng());
            break;
        case 1:
            text.insert(at, tokens[rng() % std::size(tokens)]);
            break;
        case 2:
            text.erase(at, rng() % 16);
            break;
        default:
            text.resize(at);
            break;
        }
    }
    return text;
}

TEST(RichTextRandomInput, ReadersSurviveMutatedInput)
{
    fuzz::RichTextWorld world;
    std::mt19937 rng(20261213);
    const std::vector<std::string> seeds = Seeds();
    for (int round = 0; round < 1500; ++round) {
        const std::string input = Mutate(seeds[size_t(round) % seeds.size()], rng);
        ASSERT_TRUE(fuzz::FeedRichTextInput(world, reinterpret_cast<const uint8_t*>(input.data()), input.size()))
            << round;
    }
    for (int round = 0; round < 500; ++round) {
        std::string bytes(1 + rng() % 200, '\0');
        for (char& c : bytes)
            c = char(rng());
        ASSERT_TRUE(fuzz::FeedRichTextInput(world, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
}

} // namespace

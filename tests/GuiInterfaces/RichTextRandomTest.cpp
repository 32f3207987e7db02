// The rich text's readers over a few thousand mutated documents and tags
// with a fixed seed, from the markup fuzz target's seeds (RichTextInput.h):
// no crash, no overrun, no limit passed, no nesting under-measured. The
// libFuzzer target (clang builds) explores the same entry.
#include <gtest/gtest.h>

#include <random>

#include "MarkupSeeds.h"
#include "RichTextInput.h"

namespace {

std::vector<std::string> Seeds()
{
    std::vector<std::string> seeds;
    for (const auto& seed : fuzz::MarkupSeeds())
        seeds.emplace_back(seed.second.begin(), seed.second.end());
    return seeds;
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

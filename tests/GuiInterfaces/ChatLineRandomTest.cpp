// The chat line readers over a few thousand mutated lines and messages with
// a fixed seed, from the chat fuzz target's seeds (ChatLineInput.h): no
// crash, no overrun, every formatted line a document again. The libFuzzer
// target (clang builds) explores the same entry.
#include <gtest/gtest.h>

#include <random>

#include "ChatLineInput.h"
#include "ChatLineSeeds.h"

namespace {

std::string Mutate(std::string text, std::mt19937& rng)
{
    static const char* const tokens[] = {"<", ">", "/>", "\"", "0x", "#coin:", "#", "99999999999999999999",
                                         "<Paragraph>", "</Paragraph>", "<String>", "</String>", "<Link id=\"\">",
                                         "<Sprite src=\"x\"/>", "\xFF\xFF\xFF\xFF", "<a><a><a>", "&lt;",
                                         "<?xml version=\"1.0\xc7\"?>", "<?x?>", "<!--\xc7-->"};
    const int edits = 1 + int(rng() % 6);
    for (int i = 0; i < edits && text.size() > 2; ++i) {
        const size_t at = 2 + rng() % (text.size() - 1);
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

TEST(ChatLineRandomInput, ReadersSurviveMutatedLines)
{
    fuzz::ChatLineWorld world;
    std::vector<std::string> seeds;
    for (const auto& seed : fuzz::ChatLineSeeds())
        seeds.emplace_back(seed.second.begin(), seed.second.end());
    std::mt19937 rng(20261214);
    for (int round = 0; round < 1500; ++round) {
        std::string input = Mutate(seeds[size_t(round) % seeds.size()], rng);
        // Every reader sees every kind of input.
        input[0] = char(round % 4);
        ASSERT_TRUE(fuzz::FeedChatLineInput(world, reinterpret_cast<const uint8_t*>(input.data()), input.size()))
            << round;
    }
    for (int round = 0; round < 500; ++round) {
        std::string bytes(2 + rng() % 200, '\0');
        for (char& c : bytes)
            c = char(rng());
        ASSERT_TRUE(fuzz::FeedChatLineInput(world, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
}

} // namespace

// The item tooltips' document writers over a few thousand mutated item
// entries, templates and link records with a fixed seed, from the tooltip
// fuzz target's seeds (TipInput.h): no crash, no overrun, every accepted
// document a Content of paragraphs. The libFuzzer target (clang builds)
// explores the same entry.
#include <gtest/gtest.h>

#include <random>

#include "TipInput.h"
#include "TipSeeds.h"

namespace {

std::vector<uint8_t> TipMutate(std::vector<uint8_t> bytes, std::mt19937& rng)
{
    const int edits = 1 + int(rng() % 24);
    for (int i = 0; i < edits && bytes.size() > 2; ++i) {
        const size_t at = 2 + rng() % (bytes.size() - 2);
        switch (rng() % 4) {
        case 0:
            bytes[at] = uint8_t(rng());
            break;
        case 1: // a word of all ones or of a small id
            for (size_t k = 0; k < 4 && at + k < bytes.size(); ++k)
                bytes[at + k] = (rng() & 1) ? 0xFF : uint8_t(k == 0 ? rng() % 200 : 0);
            break;
        case 2: // a text field without its terminator
            for (size_t k = 0; k < 64 && at + k < bytes.size(); ++k)
                bytes[at + k] = uint8_t("<&>\"'%sx"[rng() % 8]);
            break;
        default:
            bytes.resize(at);
            break;
        }
    }
    return bytes;
}

TEST(TipRandomInput, WritersSurviveMutatedItems)
{
    fuzz::TipWorld world;
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& seed : fuzz::TipSeeds())
        seeds.push_back(seed.second);
    std::mt19937 rng(20261215);
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> input = TipMutate(seeds[size_t(round) % seeds.size()], rng);
        // Every writer sees every kind of input.
        input[0] = uint8_t(round % 5);
        ASSERT_TRUE(fuzz::FeedTipInput(world, input.data(), input.size())) << round;
    }
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes(2 + rng() % 2400);
        for (uint8_t& b : bytes)
            b = uint8_t(rng());
        bytes[1] |= 4;
        ASSERT_TRUE(fuzz::FeedTipInput(world, bytes.data(), bytes.size())) << round;
    }
}

} // namespace

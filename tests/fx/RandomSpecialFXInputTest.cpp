// The special-effect data readers over their seeds and a few thousand
// mutations of them, with a fixed seed: a read past a buffer or an
// unbounded count shows here under the address sanitizer; the libFuzzer
// target (clang builds) explores the same entry point further.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "SpecialFXInput.h"

namespace {

TEST(RandomSpecialFXInputTest, SeedsAndMutationsReadSafely)
{
    fuzz::SpecialFXWorld world;
    std::mt19937 rng(20261214);
    const auto seeds = fuzz::SpecialFXSeeds();
    for (const auto& [name, bytes] : seeds)
        ASSERT_TRUE(fuzz::FeedSpecialFXInput(world, bytes.data(), bytes.size())) << name;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> input = seeds[rng() % seeds.size()].second;
        const int edits = 1 + int(rng() % 8);
        for (int i = 0; i < edits; ++i) {
            const size_t at = rng() % (input.size() + 1);
            switch (rng() % 3) {
            case 0:
                if (at < input.size())
                    input[at] = uint8_t(rng());
                break;
            case 1:
                input.insert(input.begin() + long(at), uint8_t(rng()));
                break;
            default:
                input.resize(at);
                break;
            }
        }
        if (!input.empty() && input[0] % fuzz::kSpecialFXModes == 0 && input.size() > 1 && rng() % 2)
            input[1] = uint8_t(std::array<uint8_t, 9>{1, 11, 24, 53, 59, 29, 35, 48, 54}[rng() % 9]);
        ASSERT_TRUE(fuzz::FeedSpecialFXInput(world, input.data(), input.size()));
    }
    EXPECT_EQ(world.m_Engine.GetLiveMessageCount(), 0);
}

} // namespace

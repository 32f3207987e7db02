// The effect-list fuzz target's entry point over its seeds, mutations of
// them and random bytes, with a fixed seed, in every build.
#include <gtest/gtest.h>

#include <random>

#include "FxfInput.h"
#include "FxfSeeds.h"

// Passes each seed to ReadFxfInput unchanged, then 200 mutated copies of it, and last 100 buffers
// of random bytes, and asserts that every call returns true. One generator with a constant seed
// feeds all the loops, so adding or removing a draw changes every input after it.
TEST(FxfInput, SeedsMutationsAndNoiseStayInBounds)
{
    std::mt19937 rng(20261214);
    for (const fuzz::Seed& seed : fuzz::FxfSeeds()) {
        SCOPED_TRACE(seed.first);
        ASSERT_TRUE(fuzz::ReadFxfInput(seed.second.data(), seed.second.size()));
        for (int i = 0; i < 200; ++i) {
            std::vector<uint8_t> input = seed.second;
            switch (rng() % 3) {
            case 0:
                for (int flips = 0; flips < 4; ++flips)
                    input[rng() % input.size()] = uint8_t(rng());
                break;
            case 1:
                // The new length runs from 0 to size minus one, so this always shortens the input
                // and can empty it.
                input.resize(rng() % input.size());
                break;
            default:
                input[rng() % input.size()] = (rng() & 1) ? 0xFF : 0x00;
                break;
            }
            ASSERT_TRUE(fuzz::ReadFxfInput(input.data(), input.size())) << i;
        }
    }
    for (int i = 0; i < 100; ++i) {
        std::vector<uint8_t> noise(rng() % 600);
        for (uint8_t& byte : noise)
            byte = uint8_t(rng());
        ASSERT_TRUE(fuzz::ReadFxfInput(noise.data(), noise.size())) << i;
    }
}

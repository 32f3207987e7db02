// The fuzz targets' entry points over their seeds and over mutations of them,
// with a fixed seed, in every build: the clang build's fuzz runs explore the
// same entry points further.
#include "ButeInput.h"
#include "DataStreamInput.h"
#include "FuzzSeeds.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Each seed, then mutations: bytes flipped, cut short, runs repeated.
template <class Entry>
void RunMutated(const std::vector<fuzz::Seed>& seeds, Entry entry, size_t mutations)
{
    std::mt19937 rng(20260419);
    for (const fuzz::Seed& seed : seeds) {
        SCOPED_TRACE(seed.first);
        ASSERT_TRUE(entry(seed.second.data(), seed.second.size()));
        for (size_t i = 0; i < mutations; ++i) {
            std::vector<uint8_t> input = seed.second;
            if (input.size() < 2)
                continue;
            switch (rng() % 4) {
            case 0:
                for (int flips = 0; flips < 4; ++flips)
                    input[1 + rng() % (input.size() - 1)] = uint8_t(rng());
                break;
            case 1:
                input.resize(1 + rng() % input.size());
                break;
            case 2: {
                const size_t at = 1 + rng() % (input.size() - 1);
                input.insert(input.begin() + at, input.begin() + 1, input.begin() + at);
                break;
            }
            default:
                input[1 + rng() % (input.size() - 1)] = (rng() & 1) ? 0xFF : 0x00;
                break;
            }
            ASSERT_TRUE(entry(input.data(), input.size())) << i;
        }
    }
}

TEST(FuzzSeeds, DataStreamsSurviveMutations)
{
    RunMutated(fuzz::DataStreamSeeds(), &fuzz::ReadDataStreamInput, 150);
}

// The toolkit's files, the deep layouts and sheets among them.
TEST(FuzzSeeds, ToolkitFilesSurviveMutations)
{
    RunMutated(fuzz::HudSeeds(), &fuzz::FeedHudInput, 2);
}

TEST(FuzzSeeds, AttributeFilesSurviveMutations)
{
    RunMutated(fuzz::ButeSeeds(), &fuzz::ParseButeInput, 60);
}

} // namespace

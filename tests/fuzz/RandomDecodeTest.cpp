// Every received message class over a few thousand random and truncated
// payloads, with a fixed seed. Under the address sanitizer a read past a
// frame's end or an unbounded allocation shows here; the libFuzzer target
// (clang builds) explores the same entry point further.
#include "MessageDecode.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(RandomDecode, EveryReceivedClassSurvivesHostileBytes)
{
    const auto& classes = fuzz::ReceivedClasses();
    ASSERT_FALSE(classes.empty());
    std::mt19937 rng(20261213);
    const size_t perClass = classes.size() < 3000 ? 3000 / classes.size() + 20 : 20;
    std::vector<uint8_t> payload;
    for (const NetCatalogueEntry* e : classes) {
        for (size_t i = 0; i < perClass; ++i) {
            // Mostly short payloads, some long; bytes biased toward 0x00 and
            // 0xFF so that counts are both empty and huge.
            const size_t n = (i % 5 == 0) ? rng() % 4096 : rng() % 96;
            payload.resize(n);
            for (uint8_t& byte : payload) {
                const uint32_t r = rng();
                byte = (r & 3) == 0 ? 0 : (r & 3) == 1 ? 0xFF : uint8_t(r >> 8);
            }
            ASSERT_TRUE(fuzz::DecodeAs(*e, payload.data(), payload.size())) << e->szClass;
            // Every prefix of a short payload too: each field boundary is cut.
            if (n <= 24) {
                for (size_t cut = 0; cut < n; ++cut)
                    ASSERT_TRUE(fuzz::DecodeAs(*e, payload.data(), cut)) << e->szClass;
            }
        }
    }
}

TEST(RandomDecode, HugeCountsOverEmptyPayloads)
{
    // A count of 65535 over an otherwise empty payload, at every position
    // that might be a count.
    for (const NetCatalogueEntry* e : fuzz::ReceivedClasses()) {
        for (size_t at = 0; at < 16; ++at) {
            std::vector<uint8_t> payload(at + 2, 0);
            payload[at] = 0xFF;
            payload[at + 1] = 0xFF;
            ASSERT_TRUE(fuzz::DecodeAs(*e, payload.data(), payload.size())) << e->szClass;
        }
    }
}

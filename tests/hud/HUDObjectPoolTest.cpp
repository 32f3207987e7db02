// The object pools: growth by 32, last-in-first-out reuse, stride rounding,
// reset; and CHUDSystem's pools with the live-text set.
#include "HUDObjectPool.h"

#include <gtest/gtest.h>

#include "HUDGlyphRun.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HudTestBed.h"

namespace {

// The pool tests take and give back elements and compare addresses, block counts and these
// counters. The counters tell constructed objects from raw elements: a second block brings the
// pool to 64 elements while 33 constructors have run. They are static and shared by all instances,
// so a test must zero them before it counts.
struct Counted {
    static inline int constructed = 0;
    static inline int destroyed = 0;
    Counted() { ++constructed; }
    ~Counted() { ++destroyed; }
    // Reading 17 back from a taken element shows that the constructor ran on it.
    int32_t value = 17;
    char tail[8] = {};
};

// With char members alone the size is exactly 6, which is neither a multiple of 4 nor large enough
// for a pointer, so both rounding rules apply.
struct Six {
    char bytes[6];
};

TEST(HUDObjectPool, GrowsByBlocksOf32AndReusesLastInFirstOut)
{
    Counted::constructed = Counted::destroyed = 0;
    THUDObjectPool<Counted> pool;
    EXPECT_EQ(pool.GetAllocator().GetBlockCount(), 0u) << "no block before the first take";

    std::vector<Counted*> taken;
    taken.push_back(pool.AllocObject());
    EXPECT_EQ(pool.GetAllocator().GetBlockCount(), 1u);
    // Starts at 1 because one element is already out; the loop brings the total to 32 and empties
    // the first block.
    for (int i = 1; i < 32; ++i)
        taken.push_back(pool.AllocObject());
    EXPECT_EQ(pool.GetAllocator().GetBlockCount(), 1u) << "the next 31 takes allocate nothing";
    taken.push_back(pool.AllocObject());
    EXPECT_EQ(pool.GetAllocator().GetBlockCount(), 2u) << "the 33rd takes a second block";
    EXPECT_EQ(pool.GetAllocator().GetElementCount(), 64u);
    EXPECT_EQ(Counted::constructed, 33);
    EXPECT_EQ(taken[0]->value, 17);
    // The block's last element is handed out first.
    EXPECT_EQ(reinterpret_cast<char*>(taken[0]) - reinterpret_cast<char*>(taken[1]),
              std::ptrdiff_t(pool.GetAllocator().GetStride()));

    Counted* given = taken[5];
    pool.Free(given);
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_EQ(pool.AllocObject(), given) << "given back and taken again: the same element";
    // Element 8 is given back after 7, so it has to come out first.
    pool.Free(taken[7]);
    pool.Free(taken[8]);
    EXPECT_EQ(pool.AllocObject(), taken[8]);
    EXPECT_EQ(pool.AllocObject(), taken[7]);

    // All 33 elements are still taken at this point. The pointers in taken must not be used after
    // the reset.
    pool.Reset();
    EXPECT_EQ(pool.GetAllocator().GetBlockCount(), 0u);
    EXPECT_EQ(pool.GetAllocator().GetElementCount(), 0u);
    // The element size outlives the reset, so the pool can grow again without a new setup.
    EXPECT_EQ(pool.GetAllocator().GetElementSize(), sizeof(Counted));
    pool.AllocObject();
    EXPECT_EQ(pool.GetAllocator().GetBlockCount(), 1u);
}

TEST(HUDObjectPool, StrideIsRoundedUp)
{
    struct Case {
        size_t size;
        size_t stride;
    };
    // At least 4 and a multiple of 4, and never less than the free list's
    // pointer (8 here).
    const Case cases[] = {{6, 8}, {1, 8}, {12, 12}, {13, 16}, {20, 20}};
    // Size 13 goes up to 16, while 20 stays 20, so the stride need not be a multiple of 8. Size 1
    // would round to 4 and is lifted to 8 by the pointer.
    for (const Case& c : cases) {
        FixedBlockAllocator allocator;
        allocator.Setup(c.size, 32);
        EXPECT_EQ(allocator.GetStride(), c.stride) << c.size;
        // Growing by zero elements counts as success but adds no block.
        EXPECT_EQ(allocator.Grow(0), 1);
        EXPECT_EQ(allocator.GetBlockCount(), 0u);
    }
    THUDObjectPool<Six> pool;
    EXPECT_EQ(pool.GetAllocator().GetStride(), 8u) << "a 6-byte class takes 8 bytes";
}

TEST(HUDObjectPool, LiveTextsFollowTakesAndGiveBacks)
{
    // Declared first, the bed outlives everything taken from the system below, and each of those
    // objects is given back before the test ends.
    CHudTestBed bed;
    CHUDSystem* system = GetHUDSystem();
    EXPECT_EQ(system->GetLiveTextCount(), 0u);
    system->ReleaseIdleTexts(); // an empty set: nothing happens
    CHUDText* a = system->AllocText(__FILE__, __LINE__);
    CHUDText* b = system->AllocText(__FILE__, __LINE__);
    EXPECT_EQ(system->GetLiveTextCount(), 2u);
    system->FreeText(a);
    EXPECT_EQ(system->GetLiveTextCount(), 1u);
    // The order matters for the reuse check below: b is given back after a, so b is the next one
    // out.
    system->FreeText(b);
    EXPECT_EQ(system->GetLiveTextCount(), 0u);
    EXPECT_EQ(system->AllocText(__FILE__, __LINE__), b) << "the pool reuses the element last given back";
    system->FreeText(b);

    CHUDGlyphRun* run = system->AllocGlyphRun();
    EXPECT_EQ(run->GetFormat(), 8u);
    EXPECT_EQ(run->GetChar(), 0);
    system->FreeGlyphRun(run);
    // The same address coming back shows that glyph runs are reused as texts are.
    EXPECT_EQ(system->AllocGlyphRun(), run);
    system->FreeGlyphRun(run);
    CHUDTips* tips = system->AllocTips();
    CHUDEditLine* line = system->AllocEditLine();
    EXPECT_NE(tips, nullptr);
    EXPECT_NE(line, nullptr);
    system->FreeTips(tips);
    system->FreeEditLine(line);
}

} // namespace

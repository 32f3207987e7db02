// libFuzzer target: hostile bytes into the special-effect data readers
// (SpecialFXInput.h).
#include <cstdlib>

#include "SpecialFXInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One world for the whole run.
    static fuzz::SpecialFXWorld* world = new fuzz::SpecialFXWorld();
    if (!fuzz::FeedSpecialFXInput(*world, data, size))
        std::abort();
    return 0;
}

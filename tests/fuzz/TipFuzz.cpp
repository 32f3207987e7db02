// libFuzzer target: hostile item entries, templates and 1340-byte link
// records into the item tooltips' document writers (TipInput.h).
#include <cstdlib>

#include "TipInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One world for the whole run.
    static fuzz::TipWorld* world = new fuzz::TipWorld();
    if (!fuzz::FeedTipInput(*world, data, size))
        std::abort();
    return 0;
}

// libFuzzer target: random bytes as the toolkit's string and id tables, style
// sheets and script packages.
#include "HudInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::FeedHudInput(data, size))
        std::abort();
    return 0;
}

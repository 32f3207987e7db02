// libFuzzer target: hostile bytes read as an effect list in both forms
// (FxfInput.h).
#include "FxfInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::ReadFxfInput(data, size))
        std::abort();
    return 0;
}

// libFuzzer target: hostile bytes read as an attribute file, every getter
// asked, saved and read again (ButeInput.h).
#include "ButeInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::ParseButeInput(data, size))
        std::abort();
    return 0;
}

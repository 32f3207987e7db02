// libFuzzer target: random bytes decoded as every received message class.
#include "MessageDecode.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::DecodeInput(data, size))
        std::abort();
    return 0;
}

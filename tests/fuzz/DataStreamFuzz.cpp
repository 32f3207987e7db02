// libFuzzer target: hostile bytes read as a data-table stream, binary or XML,
// with no definition, the fixed one, or one of their own (DataStreamInput.h).
#include "DataStreamInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::ReadDataStreamInput(data, size))
        std::abort();
    return 0;
}

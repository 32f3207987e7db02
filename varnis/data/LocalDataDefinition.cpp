// Placeholder: the built-in definition "LocalData" is generated from the
// record layouts (varnis/data/records); until that lands there is none, and
// every table file is refused.
#include "LocalDataLoader.h"

const uint8_t* GetLocalDataDefinition(size_t* length)
{
    if (length)
        *length = 0;
    return nullptr;
}

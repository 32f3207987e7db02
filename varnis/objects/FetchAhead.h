// Asking for memory before it is read. An object's update reads several
// parts that each live on the heap apart from the object: asked for
// together, their waits overlap instead of coming one after another.
#pragma once

#include <cstddef>

inline void FetchAhead(const void* start, size_t bytes)
{
    if (!start)
        return;
    const char* at = static_cast<const char*>(start);
    for (size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(at + offset);
}

// What the attribute managers use of the module's small utilities.
#pragma once

#include <cstddef>

// Placeholder declarations until the module's utilities land.
void DebugOutput(const char* text);
void* AllocOrNull(size_t size);

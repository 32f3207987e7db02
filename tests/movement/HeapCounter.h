// Counts the heap allocations this test program makes through operator new.
#pragma once

#include <cstddef>

size_t HeapAllocationCount();

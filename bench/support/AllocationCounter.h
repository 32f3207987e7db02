// Counts the heap allocations a benchmark's code makes on its own thread:
// operator new, and malloc, calloc and realloc of every object linked into
// the program (the linker routes them here, see CMakeLists.txt). Frees are
// not counted; neither are the allocations of other threads (a server the
// benchmark talks to, say).
#pragma once

#include <cstdint>

namespace kyvbench {

// Allocations this thread has made since it started.
uint64_t AllocationCount();

// Allocations this thread makes while the scope lives.
class CAllocationScope {
public:
    CAllocationScope() : m_nStart(AllocationCount()) {}
    uint64_t Count() const { return AllocationCount() - m_nStart; }

private:
    uint64_t m_nStart;
};

} // namespace kyvbench

// Counts the heap allocations a benchmark's code makes on its own thread:
// operator new, and malloc, calloc and realloc of every object linked into
// the program (the linker routes them here, see CMakeLists.txt). Frees are
// not counted; neither are the allocations of other threads (a server the
// benchmark talks to, say).
//
// With KYV_BENCH_ALLOC_SITES=1 in the environment the allocations made inside
// a CAllocationScope are traced to their call stacks, and the busiest sites
// are printed (as program offsets) when the program ends.
#pragma once

#include <cstdint>

namespace kyvbench {

// Allocations this thread has made since it started.
uint64_t AllocationCount();

void EnterAllocationScope();
void LeaveAllocationScope();

// Allocations this thread makes while the scope lives.
class CAllocationScope {
public:
    CAllocationScope() : m_nStart(AllocationCount()) { EnterAllocationScope(); }
    ~CAllocationScope() { LeaveAllocationScope(); }
    CAllocationScope(const CAllocationScope&) = delete;
    CAllocationScope& operator=(const CAllocationScope&) = delete;
    uint64_t Count() const { return AllocationCount() - m_nStart; }

private:
    uint64_t m_nStart;
};

} // namespace kyvbench

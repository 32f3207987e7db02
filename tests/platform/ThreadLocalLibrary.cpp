// A run-time library with one small thread-local, of the size of the TLS
// library's that the client module pulls in: the C library allocates a
// thread's block of it on the heap at the thread's first use.
#include <cstdint>

namespace {
thread_local uint64_t t_value[2];
}

// The thread's block of the library's thread-locals, touched.
extern "C" __attribute__((visibility("default"))) void* KyvTestThreadLocal()
{
    ++t_value[0];
    return t_value;
}

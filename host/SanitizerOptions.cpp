// The address sanitizer's settings in a program that opens modules at run
// time (kyvhost and the platform tests).
//
// The sanitizer's hook on __tls_get_addr notes where each thread-local block
// of a library opened at run time lies, for the leak checker to walk. The C
// library allocates such a block on the heap, and the hook guesses its size:
// a block that starts 16 bytes past a page is taken for an old C library's
// block, and the 16 bytes before it are read as its start and size. Under the
// sanitizer those bytes are the allocator's own header of the block, so the
// leak checker walks from a number like 0x79d and dies ("Tracer caught signal
// 11"). Whether a block lands there depends on every allocation before it:
// the 16-byte thread-local block of the TLS library that the client module
// pulls in through its HTTP library does now and then.
//
// Without the hook those blocks are plain heap blocks that the C library
// reaches through the thread's own table of them, which the leak checker
// walks: what a thread-local holds still counts as reachable, and a lost
// block is still reported.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

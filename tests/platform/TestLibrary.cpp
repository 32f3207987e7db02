// A small run-time library for the LoadLibraryA test.
extern "C" __attribute__((visibility("default"))) int KyvTestEntry(int value)
{
    return value * 3 + 1;
}

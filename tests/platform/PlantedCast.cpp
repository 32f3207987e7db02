// A planted float-to-integer overflow, built with the product's own flags:
// under the sanitizers the report must end the program before it prints its
// line (SanitizerOptionsTest runs it).
#include <cstdio>

int main(int argc, char**)
{
    // Not-a-number known only at run time, so that no compiler folds it.
    volatile float value = float(argc) * 0.0f / 0.0f;
    const int taken = int(value);
    std::printf("the planted cast went on: %d\n", taken);
    return 0;
}

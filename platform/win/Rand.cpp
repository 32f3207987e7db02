// The Windows run-time's linear congruential generator.
#include "kyvwin.h"

namespace {
thread_local uint32_t t_randState = 1;
}

int win_rand(void)
{
    t_randState = t_randState * 214013u + 2531011u;
    return int((t_randState >> 16) & 0x7FFF);
}

void win_srand(unsigned int seed)
{
    t_randState = seed;
}

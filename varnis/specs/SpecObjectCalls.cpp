// PLACEHOLDER: see SpecObjectCalls.h.
#include "SpecObjectCalls.h"

namespace {
CSpecObjectCalls g_DefaultCalls;
CSpecObjectCalls* g_pCalls = &g_DefaultCalls;
} // namespace

CSpecObjectCalls& SpecObjectCalls()
{
    return *g_pCalls;
}

void SetSpecObjectCalls(CSpecObjectCalls* calls)
{
    g_pCalls = calls ? calls : &g_DefaultCalls;
}

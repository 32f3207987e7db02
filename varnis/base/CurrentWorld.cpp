// The installed keeper of the running world's name.
#include "CurrentWorld.h"

namespace {
ICurrentWorldKeeper* g_pKeeper = nullptr;
}

void SetCurrentWorldKeeper(ICurrentWorldKeeper* keeper)
{
    g_pKeeper = keeper;
}

ICurrentWorldKeeper* GetCurrentWorldKeeper()
{
    return g_pKeeper;
}

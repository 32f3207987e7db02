// The account profile is one object for the whole test program: a test that
// loads it puts it back to the unloaded profile the program starts with, so
// that no later case finds its file or settings.
#pragma once

#include <new>

#include "LoginProfiles.h"
#include "UserProfile.h"

inline void ResetAccountProfileForTest()
{
    g_ProfileAccount.~UserProfile();
    new (&g_ProfileAccount) UserProfile();
}

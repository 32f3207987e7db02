// What the stand-in keeps of the process error mode (SetErrorMode): the mode
// in effect now, and the one in effect at the last GetFileAttributesA call,
// which is what a removable drive's system dialog would obey.
#pragma once

#include "kyvwin.h"

KYVWIN_API UINT KyvGetErrorMode();
KYVWIN_API UINT KyvGetErrorModeAtLastFileQuery();

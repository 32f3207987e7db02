// The effect names of the client's effect files (".fcf", in a text or a
// binary form), as the editor plug-ins of the effect objects list them.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

// "<none>", then the names of every "<folder>\ClientFX\*.fcf". LT_OK when
// every file was read; LT_UNSUPPORTED when there is no effect file (the
// list then ends with "<error> - Couldn't locate a .fcf!") or a file ended
// the listing.
LTRESULT ListEffectNames(const char* resourceFolder, char** strings, uint32_t* count, uint32_t maxCount,
                         uint32_t maxLength);
// One effect file's names appended to the list: 1 to go on with the next
// file, 0 to stop (an empty or damaged file, or a full list).
int ReadEffectFileNames(const char* path, char** strings, uint32_t* count, uint32_t maxCount, uint32_t maxLength);

// The one export macro of the shared module. Every name that leaves
// libVarnis.so carries it; everything else stays hidden.
#pragma once

#define VARNIS_EXPORT extern "C" __attribute__((visibility("default")))

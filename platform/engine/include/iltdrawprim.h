// The engine's draw-primitive interface ("ILTDrawPrim.Default"): bound by the
// shared module, never called there. The client's drawing adds its operations.
#pragma once

#include "ltbasedefs.h"

class ILTDrawPrim : public IBase {
protected:
    ~ILTDrawPrim() = default;
};

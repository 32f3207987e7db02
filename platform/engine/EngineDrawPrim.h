// Inside the engine: the draw-primitive interface (ILTDrawPrim).
#pragma once

#include "iltdrawprim.h"

class CEngineDrawPrim final : public ILTDrawPrim {
public:
    const char* GetClassName() override;
};

// Inside the engine: the model interface (ILTModel).
#pragma once

#include "iltmodel.h"

class CEngineModel final : public ILTModel {
public:
    const char* GetClassName() override;
};

// The engine's model interface ("ILTModel.Server"). The operations grow with
// the game objects that call them.
#pragma once

#include "ltbasedefs.h"

class ILTModel : public IBase {
protected:
    ~ILTModel() = default;
};

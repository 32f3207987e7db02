// The engine's render manager interface ("ILTRenderMgr.Default"). The client
// binds it and checks it at start-up; its operations grow with the code that
// calls them.
#pragma once

#include "ltbasedefs.h"

class ILTRenderMgr : public IBase {
protected:
    ~ILTRenderMgr() = default;
};

// The engine's video manager interface ("ILTVideoMgr.Default"). The client
// binds it and checks it at start-up; its operations grow with the code that
// calls them.
#pragma once

#include "ltbasedefs.h"

class ILTVideoMgr : public IBase {
protected:
    ~ILTVideoMgr() = default;
};

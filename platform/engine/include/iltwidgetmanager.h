// The engine's widget manager interface ("ILTWidgetManager.Default"). The
// client binds it and checks it at start-up; its operations grow with the code
// that calls them.
#pragma once

#include "ltbasedefs.h"

class ILTWidgetManager : public IBase {
protected:
    ~ILTWidgetManager() = default;
};

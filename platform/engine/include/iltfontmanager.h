// The engine's font manager interface ("ILTFontManager.Default"). The client
// binds it and checks it at start-up; its operations grow with the code that
// calls them.
#pragma once

#include "ltbasedefs.h"

class ILTFontManager : public IBase {
protected:
    ~ILTFontManager() = default;
};

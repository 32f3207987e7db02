// The receiver a notifying object reference tells when its engine object
// goes away (the game objects and the object manager are receivers).
#pragma once

#include "ltbasedefs.h"

class LTObjRefNotifier;

class ILTObjRefReceiver {
public:
    virtual void OnLinkBroken(LTObjRefNotifier* reference, HOBJECT object) = 0;

protected:
    ~ILTObjRefReceiver() = default;
};

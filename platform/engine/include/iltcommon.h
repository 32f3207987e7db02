// The engine's common interface ("ILTCommon.Server", "ILTCommon.Client").
#pragma once

#include "iltmessage.h"
#include "ltbasedefs.h"

class ILTCommon : public IBase {
public:
    // A new message writer with no reference taken.
    virtual LTRESULT CreateMessage(IMessageWriter** message) = 0;
    // Flag word 'kind' of the object becomes (old & ~mask) | (flags & mask).
    virtual LTRESULT SetObjectFlags(HOBJECT object, uint32_t kind, uint32_t flags, uint32_t mask) = 0;
    virtual LTRESULT GetObjectFlags(HOBJECT object, uint32_t kind, uint32_t* flags) = 0;

protected:
    ~ILTCommon() = default;
};

// The engine's video manager interface ("ILTVideoMgr.Default"). The client
// binds it and checks it at start-up.
#pragma once

#include "ltbasedefs.h"

struct LTVideoHandle;
typedef LTVideoHandle* HVIDEO;

class ILTVideoMgr : public IBase {
public:
    // The volume in hundredths of a decibel (-10000 silent, 0 full).
    virtual LTRESULT SetVideoVolume(HVIDEO video, int32_t volume) = 0;
    virtual LTRESULT ReleaseVideo(HVIDEO video) = 0;

protected:
    ~ILTVideoMgr() = default;
};

// PLACEHOLDERS, under their real names, for what the GUI root and the
// screens call of managers built later: the invitation, learner and
// NPC-talk managers that PostInitHUD starts. Each does the least its
// callers rely on.
#pragma once

#include <cstdint>
#include <vector>

#include "ltbasedefs.h"

class CHUDWindow;

// The managers that only register their Datalayer handlers.
class CInviteMgr {
public:
    static bool Init() { return true; }
};
class CLearnerDlgMgr {
public:
    static bool Init() { return true; }
};
class CNpcTalkHandler {
public:
    static bool Init() { return true; }
};

// PLACEHOLDERS for the client's preview model, still to be built with the
// talisman windows ("Talisman and partner windows"), which the avatar
// synthesis panel shows: the client's single preview model of an
// attachment, made on first request. None is made yet (null), so there is
// nothing to remove.
inline HOBJECT GetPreviewModel(int32_t attachId)
{
    (void)attachId;
    return nullptr;
}
inline void RemovePreviewModel() {}

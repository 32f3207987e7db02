// The local player as the specs see it: its object, when the object manager
// has made one, and its 64-bit object id (the character id, high word 0).
#pragma once

#include <cstdint>

#include "Player.h"
#include "ServerObjectMgr.h"

inline CGameObjectBase* GetLocalPlayerObject()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
}

// The player operations need a player object; null for anything else.
inline CPlayer* GetLocalPlayer()
{
    return dynamic_cast<CPlayer*>(GetLocalPlayerObject());
}

inline uint64_t GetLocalPlayerId()
{
    return g_pServerObjectMgr ? uint64_t(g_pServerObjectMgr->GetPlayerId()) : 0;
}

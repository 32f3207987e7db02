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

// The main player's character record, kept by the object manager.
inline const CHAR_DATA* GetLocalPlayerData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// Whole-record replacement of the main player's record.
inline void SetLocalPlayerData(uint64_t id, const CHAR_DATA& record, bool refresh)
{
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->SetMainPlayerData(id, record, refresh);
}

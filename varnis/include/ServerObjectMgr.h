// PLACEHOLDER. The server object manager, exported to the client module as
// g_pServerObjectMgr. No objects are made yet: there is no main player, and
// look-ups find nothing (the client's predicates and its formulas ask).
#pragma once

#include <cstdint>

#include "CharData.h"
#include "GameObjectBase.h"
#include "VarnisExport.h"
#include "ltbasedefs.h"

class IMessageReader;

// PLACEHOLDER. The NPC data the client reads: the NPC's kind (6 for an NPC a
// player owns), its current hit points and its state (5 is tested).
struct NpcData {
    uint32_t nKind = 0;
    uint32_t nCurHP = 0;
    uint32_t nState = 0;
};

class CServerObjectMgr {
public:
    CServerObjectMgr();
    virtual ~CServerObjectMgr();
    CServerObjectMgr(const CServerObjectMgr&) = delete;
    CServerObjectMgr& operator=(const CServerObjectMgr&) = delete;

    virtual CGameObjectBase* GetPlayer() { return nullptr; }
    virtual uint32_t GetPlayerId() { return m_PlayerId; }
    virtual void Update() {}
    virtual void Reset() {}
    // The 64-bit server id of the object with this handle; 0 when none.
    virtual uint64_t FindIdByHandle(HOBJECT object) { (void)object; return 0; }
    // Sends the message to the engine object (no sender).
    virtual void SendMessageToHandle(HOBJECT object, IMessageReader* message, uint32_t a, uint32_t b);
    virtual void SetCameraRotation(const LTRotation& rotation) { m_CameraRotation = rotation; }
    virtual void SetCameraPosition(const LTVector& position) { m_CameraPosition = position; }
    virtual CGameObjectBase* CreateMainPlayer(uint32_t charId, int32_t zero, const uint8_t* charData)
    {
        (void)charId; (void)zero; (void)charData;
        return nullptr;
    }
    virtual void SetClient(HCLIENT client) { m_hClient = client; }
    // The main player's character data; null before the player exists.
    virtual const CHAR_DATA* GetPlayerCharData() { return nullptr; }
    // Another player registered under the id, and the character data kept
    // for it; null when absent.
    virtual CGameObjectBase* GetOtherPlayer(uint64_t id) { (void)id; return nullptr; }
    virtual const CHAR_DATA* GetOtherPlayerCharData(uint64_t id) { (void)id; return nullptr; }
    // The NPC data record of the id; null when absent.
    virtual const NpcData* GetNpcData(uint64_t id) { (void)id; return nullptr; }
    // The id the player object registered under the id holds next to its
    // own (its owner's); 0 when none is registered.
    virtual uint64_t GetPlayerObjectHandle(uint64_t id) { (void)id; return 0; }

    const LTRotation& GetCameraRotation() const { return m_CameraRotation; }
    const LTVector& GetCameraPosition() const { return m_CameraPosition; }

private:
    uint32_t m_PlayerId = 999;
    LTRotation m_CameraRotation;
    LTVector m_CameraPosition;
    HCLIENT m_hClient = nullptr;
};

VARNIS_EXPORT CServerObjectMgr* g_pServerObjectMgr;


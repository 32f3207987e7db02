// PLACEHOLDER. The server object manager, exported to the client module as
// g_pServerObjectMgr. No objects are made yet: there is no main player, the
// registries are empty and look-ups find nothing (the specs, the client's
// predicates and its formulas ask). The main player's character data is the
// one the specs set (MainPlayerPlaceholder.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CharData.h"
#include "GameObjectBase.h"
#include "VarnisExport.h"
#include "ltbasedefs.h"

class IMessageReader;
class CPlayer;
struct CHAR_DATA;
struct IdValuePair;
struct NpcInfoEntry;

// An entry of the NPC registry: the NPC's object and its appear record.
struct NpcEntry {
    CGameObjectBase* pObject = nullptr;
    const NpcInfoEntry* pData = nullptr;
};

// An entry of the other-player registry: the object and the character data
// kept for it.
struct OtherPlayerEntry {
    CPlayer* pObject = nullptr;
    const CHAR_DATA* pData = nullptr;
};

class CServerObjectMgr {
public:
    CServerObjectMgr();
    virtual ~CServerObjectMgr();
    CServerObjectMgr(const CServerObjectMgr&) = delete;
    CServerObjectMgr& operator=(const CServerObjectMgr&) = delete;

    virtual CGameObjectBase* GetPlayer() { return nullptr; }
    // The main player's character data; null before there is any.
    virtual const CHAR_DATA* GetPlayerCharData();
    // The main player's character id: 999 until character data arrives.
    virtual uint32_t GetPlayerId();
    virtual void Update() {}
    virtual void Reset() {}
    // The 64-bit server id of the object with this handle; 0 when none.
    virtual uint64_t FindIdByHandle(HOBJECT object) { (void)object; return 0; }
    // Sends the message to the engine object (no sender).
    virtual void SendMessageToHandle(HOBJECT object, IMessageReader* message, uint32_t a, uint32_t b);
    // Sends the message to the engine object of the game object of the id.
    virtual void SendMessageToObject(uint64_t id, IMessageReader* message);
    virtual void SetCameraRotation(const LTRotation& rotation) { m_CameraRotation = rotation; }
    virtual void SetCameraPosition(const LTVector& position) { m_CameraPosition = position; }
    virtual CGameObjectBase* CreateMainPlayer(uint32_t charId, int32_t zero, const uint8_t* charData)
    {
        (void)charId; (void)zero; (void)charData;
        return nullptr;
    }
    virtual void SetClient(HCLIENT client) { m_hClient = client; }
    // Another player registered under the id; null when absent.
    virtual CGameObjectBase* GetOtherPlayer(uint64_t id) { (void)id; return nullptr; }
    // The id the player object registered under the id holds next to its
    // own (its owner's); 0 when none is registered.
    virtual uint64_t GetPlayerObjectHandle(uint64_t id) { (void)id; return 0; }
    // Empties the registry kept for the running world when a world starts.
    // PLACEHOLDER: no such registry is kept yet.
    virtual void ClearWorldRegistry() {}

    // --- look-ups by server id: null when absent ---------------------------
    // The main player for the own id, else by the id's kind.
    virtual CGameObjectBase* FindGameObject(uint64_t id) { (void)id; return nullptr; }
    // The main player for the own id, else the other player of the id.
    virtual CPlayer* GetAnyPlayer(uint64_t id) { (void)id; return nullptr; }
    // The main player's data for the own id, else GetOtherPlayerCharData.
    virtual const CHAR_DATA* GetCharData(uint64_t id);
    virtual const CHAR_DATA* GetOtherPlayerCharData(uint64_t id) { (void)id; return nullptr; }
    virtual NpcEntry* FindNpcEntry(uint64_t id) { (void)id; return nullptr; }
    virtual const NpcInfoEntry* GetNpcData(uint64_t id) { (void)id; return nullptr; }
    virtual CGameObjectBase* GetNpcObject(uint64_t id) { (void)id; return nullptr; }
    virtual CGameObjectBase* GetActiveModelObject(uint64_t id) { (void)id; return nullptr; }
    // True when the NPC's object exists and the NPC is dead (state 4).
    virtual bool IsNpcDead(uint64_t id) { (void)id; return false; }
    virtual CGameObjectBase* FindGuiPlayer(uint64_t id) { (void)id; return nullptr; }
    virtual CGameObjectBase* FindGuiNpc(uint64_t id) { (void)id; return nullptr; }

    // --- the registries, for the specs that walk every entry -----------------
    virtual std::vector<OtherPlayerEntry> GetOtherPlayerTable() { return {}; }
    virtual std::vector<NpcEntry> GetNpcTable() { return {}; }
    virtual std::vector<CGameObjectBase*> GetAttachmentTable() { return {}; }

    // --- NPCs the server announces ---------------------------------------------
    // Creates and registers the NPC's object; null when none was made.
    virtual CGameObjectBase* AddNpc(uint64_t id, const NpcInfoEntry& record)
    {
        (void)id; (void)record;
        return nullptr;
    }
    // Applies {attribute id, value} pairs to the NPC; 0 when it is not
    // registered.
    virtual int UpdateNpcInfo(uint64_t id, const IdValuePair* pairs, size_t count)
    {
        (void)id; (void)pairs; (void)count;
        return 0;
    }

    const LTRotation& GetCameraRotation() const { return m_CameraRotation; }
    const LTVector& GetCameraPosition() const { return m_CameraPosition; }

private:
    LTRotation m_CameraRotation;
    LTVector m_CameraPosition;
    HCLIENT m_hClient = nullptr;
};

VARNIS_EXPORT CServerObjectMgr* g_pServerObjectMgr;

// The map key of the main player's map: its map id, or, when that id modulo
// 1000000 is at most 1000, that value plus 1000000 times its server line; 0
// without character data.
uint32_t GetPlayerMapId();

// The server object manager, exported to the client module as
// g_pServerObjectMgr: the one registry of the game objects the module places
// in the engine's world, by their 64-bit server ids. It holds the main
// player's character record and a copy of every other player's, keeps one
// object reference per entry, and tells the client module when objects
// appear and disappear. The client module reads it only through the virtual
// operations; the specs call the rest as the server's messages arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "CharData.h"
#include "ObjRefReceiver.h"
#include "GameObjectBase.h"
#include "VarnisExport.h"
#include "ltbasedefs.h"

class IMessageReader;
class CPlayer;
class DataUpdateMessage;
struct Attachment;
struct ComponentRecord;
struct IdValuePair;
struct ItemEntry;
struct ModelInfoEntry;
struct NpcInfoEntry;
struct NpcTemplate;

// An entry of the NPC table: the NPC's object and its appear record.
struct NpcEntry {
    CGameObjectBase* pObject = nullptr;
    const NpcInfoEntry* pData = nullptr;
};

// An entry of the other-player table: the object and the character record
// kept for it.
struct OtherPlayerEntry {
    CPlayer* pObject = nullptr;
    const CHAR_DATA* pData = nullptr;
};

// An entry of the scene-item table: the dropped item's object, its id, its
// item record and the characters allowed to pick it up (empty: everybody).
struct SceneItemEntry {
    CGameObjectBase* pObject = nullptr;
    uint64_t nId = 0;
    const ItemEntry* pData = nullptr;
    const std::vector<uint32_t>* pOwners = nullptr;
};

// An entry of the active-model table: the object and its 120-byte record.
struct ActiveModelEntry {
    CGameObjectBase* pObject = nullptr;
    const ModelInfoEntry* pData = nullptr;
};

// Entries of the GUI model tables: the object and the record it shows.
struct GuiPlayerEntry {
    CGameObjectBase* pObject = nullptr;
    const CHAR_DATA* pData = nullptr;
};
struct GuiNpcEntry {
    CGameObjectBase* pObject = nullptr;
    const NpcInfoEntry* pData = nullptr;
};

// The record of a mount: a fresh local id, the rider's position and
// rotation, and the ride id (the Attachment record of the horse's model).
struct HorseRecord {
    uint64_t nId = 0;
    float fPosition[3] = {};
    float fRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t nRideId = 0;
};
static_assert(sizeof(HorseRecord) == 40);

// The categories of INLMSG_WORLD_OBJECT_ADD.
enum : uint32_t {
    kWorldObjectMainPlayer = 1,
    kWorldObjectOtherPlayer = 2,
    kWorldObjectNpc = 4,
    kWorldObjectHorse = 8,
    kWorldObjectSceneItem = 16,
    kWorldObjectActiveModel = 32,
};

// The kinds of a 64-bit server id.
enum class EObjectIdKind { None, MainPlayer, OtherPlayer, Npc, SceneItem, ActiveModel };

// The next id of an object that exists only in this process:
// 0xFF000000_00000001 first, counting up with carry into the high word.
uint64_t NewLocalObjectId();

// The misc spec's side of the manager's work (the spec sits above the
// objects): its selected target, and its model show mask and display mode.
// The server shell binds them; unbound, nothing is selected and every test
// answers 0.
struct ObjectMgrSpecHooks {
    uint64_t (*pGetSelectedTarget)() = nullptr;
    int32_t (*pSelectTarget)(uint64_t id) = nullptr;
    uint32_t (*pTestShowMask)(uint32_t bits) = nullptr;
    // The display mode masked with a category: 1 own things, 2 other
    // players', 4 NPCs (the shadow bit of creation).
    uint32_t (*pTestDisplayMode)(uint32_t category) = nullptr;
    bool (*pIsOwnerShown)(uint64_t ownerId) = nullptr;
    // Whether a character of this record is shown (the misc spec's rules).
    bool (*pIsPlayerShown)(const CHAR_DATA* record) = nullptr;
    uint32_t (*pGetShowPartners)() = nullptr;
    // The own companion's id and the last kind-12 NPC's id, kept by the spec.
    uint64_t (*pGetOwnGfId)() = nullptr;
    void (*pSetOwnGfId)(uint64_t id) = nullptr;
    void (*pSetOwnKind12NpcId)(uint64_t id) = nullptr;
    // The novice guide's trigger points (type, value, second value).
    void (*pFireGuideTrigger)(uint32_t type, uint32_t value, uint32_t second) = nullptr;
};
void SetObjectMgrSpecHooks(const ObjectMgrSpecHooks& hooks);
const ObjectMgrSpecHooks& GetObjectMgrSpecHooks();

class CServerObjectMgr : public ILTObjRefReceiver {
public:
    CServerObjectMgr();
    virtual ~CServerObjectMgr();
    CServerObjectMgr(const CServerObjectMgr&) = delete;
    CServerObjectMgr& operator=(const CServerObjectMgr&) = delete;

    // An engine object that an entry watched went away.
    void OnLinkBroken(LTObjRefNotifier* reference, HOBJECT object) override;

    virtual CGameObjectBase* GetPlayer() { return m_pPlayer; }
    // The main player's character record (never null).
    virtual const CHAR_DATA* GetPlayerCharData() { return &m_PlayerData; }
    // The main player's character id: 999 until a record arrives.
    virtual uint32_t GetPlayerId()
    {
        const CHAR_DATA* data = GetPlayerCharData();
        return data ? data->GetCharId() : 999;
    }
    virtual uint32_t GetNpcOwnerId(uint64_t id);
    virtual CGameObjectBase* GetOtherPlayer(uint64_t id);
    virtual const CHAR_DATA* GetOtherPlayerCharData(uint64_t id);
    // The id of the first other player with exactly that name; 0 for none.
    virtual uint64_t FindOtherPlayerIdByName(const char* name);
    // Empties the world tables, removing the engine objects when 'remove'.
    virtual int32_t ClearWorldObjects(bool remove);
    // The main player's record for the own id, else GetOtherPlayerCharData.
    virtual const CHAR_DATA* GetCharData(uint64_t id);
    virtual NpcEntry* FindNpcEntry(uint64_t id);
    virtual NpcEntry* FindNpcByName(const char* name);
    virtual NpcEntry* FindNpcByTemplateId(uint32_t templateId);
    virtual const NpcInfoEntry* GetNpcData(uint64_t id);
    // True when the NPC's object exists and the NPC is dead (state 4).
    virtual bool IsNpcDead(uint64_t id);
    virtual NpcEntry* FindNpcByOwner(uint64_t ownerId);
    // Sends the message to the engine object of the game object of the id.
    virtual LTRESULT SendMessageToObject(uint64_t id, IMessageReader* message);
    // The owner id of the horse registered under the id; 0 for none.
    virtual uint64_t GetPlayerObjectHandle(uint64_t id);
    virtual SceneItemEntry* FindSceneItemEntry(uint64_t id);
    virtual const ItemEntry* GetSceneItemData(uint64_t id);
    // True when the item's owner list is empty or holds the main player.
    virtual bool CanPickUpSceneItem(uint64_t id);
    virtual ActiveModelEntry* FindActiveModelEntry(uint64_t id);
    virtual const ModelInfoEntry* GetActiveModelData(uint64_t id);
    virtual const ModelInfoEntry* FindActiveModelByTemplateId(uint32_t templateId);
    // A count that changes whenever a record GetPlayerCharData,
    // GetOtherPlayerCharData, GetCharData or GetNpcData answers may have
    // changed or gone: a player or NPC added, updated, replaced or removed,
    // the main player's record written, a table cleared. While it stays the
    // same, every pointer those answered is still the record of its id, as
    // it was. False when no such count is kept (every answer is then good
    // only until the next call that can change the tables).
    virtual bool GetRecordChanges(uint64_t* changes);

    // --- look-ups by id and handle ----------------------------------------------
    static EObjectIdKind GetIdKind(uint64_t id, uint32_t ownCharId);
    virtual CGameObjectBase* FindGameObject(uint64_t id);
    HOBJECT FindGameObjectHandle(uint64_t id);
    // The main player for the own id, else the other player of the id.
    virtual CPlayer* GetAnyPlayer(uint64_t id);
    // The main player as a player object; null without one.
    CPlayer* GetMainPlayer() { return m_pMainPlayer; }
    // The id of the object with this handle; 0 when none.
    virtual uint64_t FindIdByHandle(HOBJECT object);
    virtual CGameObjectBase* GetNpcObject(uint64_t id);
    virtual CGameObjectBase* GetActiveModelObject(uint64_t id);
    virtual CGameObjectBase* FindGuiPlayer(uint64_t id);
    virtual CGameObjectBase* FindGuiNpc(uint64_t id);
    CGameObjectBase* FindHorseObject(uint64_t id);
    const HorseRecord* GetHorseData(uint64_t id);
    uint64_t FindHorseIdByHandle(HOBJECT object);
    CGameObjectBase* FindTrump(uint64_t id);
    CGameObjectBase* FindAttachment(uint64_t id);
    // Fills 'ids' with the attachments whose object the owner owns; true
    // when there is at least one.
    bool FindAttachmentsOfOwner(std::vector<uint64_t>& ids, uint64_t ownerId);
    GuiPlayerEntry* FindGuiPlayerEntry(uint64_t id);
    const CHAR_DATA* GetGuiPlayerCharData(uint64_t id);
    GuiNpcEntry* FindGuiNpcEntry(uint64_t id);
    const NpcInfoEntry* GetGuiNpcData(uint64_t id);
    // The object of the first NPC owned by (character id, 0), of that kind
    // unless kind is 0.
    CGameObjectBase* FindNpcObjectByOwnerChar(uint32_t ownerCharId, int32_t kind);
    // The first partner (kind 14) of the owner.
    NpcEntry* FindPartnerByOwner(uint64_t ownerId);

    // --- the tables, for the specs that walk every entry --------------------------
    virtual std::vector<OtherPlayerEntry> GetOtherPlayerTable();
    virtual std::vector<NpcEntry> GetNpcTable();
    virtual std::vector<CGameObjectBase*> GetAttachmentTable();
    virtual std::vector<ActiveModelEntry> GetActiveModelTable();

    // --- messages and notices ---------------------------------------------------------
    LTRESULT SendMessageToHandle(IMessageReader* message, HOBJECT object);
    void NotifyWorldObjectAdd(uint64_t id, HOBJECT object, uint32_t category);
    void NotifyWorldObjectRemove(uint64_t id);
    void NotifyWorldObjectReset();

    // --- life of the world ----------------------------------------------------------
    virtual void Update();
    virtual void ResetWorld();
    virtual void ClearDelayedRemovals();
    // 1 when an object was removed.
    int32_t RemoveGameObject(uint64_t id);
    LTObjRefNotifier* NewObjectRef(CGameObjectBase* object);
    void RemoveWorldObject(uint64_t id, HOBJECT object, LTObjRefNotifier* reference);
    void SetViewRotation(const LTRotation& rotation);
    const LTRotation& GetViewRotation() const { return m_ViewRotation; }
    void SetViewPoint(const LTVector& point);
    const LTVector& GetViewPoint() const { return m_ViewPoint; }
    // A count that changes whenever something objects' view metrics are
    // worked out from may have changed: an object made, removed or moved
    // (the engine's count of placements), the view moved or turned, a player
    // mounted or dismounted. False when the engine keeps no such count.
    bool GetViewStamp(uint64_t* stamp) const;
    // A player's position may now be read from another object: a player
    // mounted or dismounted, or a mount left the table.
    void NoteViewChange() { ++m_nViewChanges; }
    // An object's view metrics came out different: the display limits
    // gather their candidates again.
    void NoteDisplayCandidateChange();
    void SetEnteredClient(HCLIENT client) { m_hClient = client; }

    // --- players ------------------------------------------------------------------------
    // The main player, existing or new; null when it cannot be created.
    virtual CGameObjectBase* CreateMainPlayer(uint64_t id, const CHAR_DATA& record);
    CGameObjectBase* AddOtherPlayer(uint64_t id, const CHAR_DATA& record);
    int32_t RemoveOtherPlayer(uint64_t id);
    CGameObjectBase* CreateServerPlayerObject(const CHAR_DATA& record);
    CGameObjectBase* CreateOtherPlayerObject(const CHAR_DATA& record);
    // Horses leave the engine three updates after their removal.
    int32_t AddDelayedRemoval(uint64_t id, CGameObjectBase* object, LTObjRefNotifier* reference);

    // --- character records ------------------------------------------------------------
    // Field-mask updates of the main player's record and of a registered
    // other player's. The other player is matched by the full id: players
    // are kept under (character id, 0), so an id with a high word finds none.
    void UpdateMainPlayerCharData(const DataUpdateMessage& update);
    void UpdateOtherPlayerCharData(uint64_t id, const DataUpdateMessage& update);
    // Whole-record replacement; 0 without a main player (the record is kept).
    int32_t SetMainPlayerData(uint64_t id, const CHAR_DATA& record, bool refresh);
    int32_t ReplaceOtherPlayerData(uint64_t id, const CHAR_DATA& record);
    // Race, sex, hair, face, one equipped item and move speed of a record.
    void CopyCharListFields(const CHAR_DATA& record);

    // --- NPCs ---------------------------------------------------------------------------
    // The NPC of the id, existing or new; null while "DebugCreate" bit 1 is
    // set, during automatic flight or when creation fails.
    virtual CGameObjectBase* AddNpc(uint64_t id, const NpcInfoEntry& record);
    // Applies (code, value) pairs to a registered NPC; 0 when unknown.
    virtual int UpdateNpcValues(uint64_t id, const IdValuePair* pairs, size_t count);
    int32_t RemoveNpc(uint64_t id);
    // The engine class of an NPC kind (any kind outside 0 to 21 as kind 0);
    // null when the engine lacks it or for a partner while "DebugCreate"
    // bit 16 is set.
    static HCLASS GetNpcClass(int32_t kind);
    static const char* GetNpcClassName(int32_t kind);
    uint32_t GetNpcCreateFlags(const NpcInfoEntry& record, const NpcTemplate* npcTemplate);
    // Creates (does not register) the NPC's engine object and queues its
    // appearance; null when a data record or the class is missing.
    CGameObjectBase* CreateNpcObject(uint64_t id, const NpcInfoEntry& record);

    // --- dropped items and active models ------------------------------------------------
    // A known item takes the new record and owner list.
    CGameObjectBase* AddSceneItem(uint64_t id, const ItemEntry& record, const std::vector<uint32_t>& owners);
    int32_t RemoveSceneItem(uint64_t id);
    CGameObjectBase* CreateSceneItemObject(const ItemEntry& record);
    CGameObjectBase* AddActiveModel(uint64_t id, const ModelInfoEntry& record);
    int32_t ReplaceActiveModelData(uint64_t id, const ModelInfoEntry& record);
    int32_t RemoveActiveModel(uint64_t id);
    CGameObjectBase* CreateActiveModelObject(const ModelInfoEntry& record);

    // --- horses, trumps and attachments of the player code --------------------------
    CGameObjectBase* AddHorse(uint64_t id, uint64_t ownerId, const HorseRecord& record);
    // Hands the horse to the delayed removals: it leaves the engine in the
    // third update.
    int32_t RemoveHorse(uint64_t id);
    CGameObjectBase* CreateHorseObject(const HorseRecord& record, uint64_t ownerId);
    CGameObjectBase* AddTrump(uint64_t id, uint64_t ownerId, uint32_t templateId);
    int32_t RemoveTrump(uint64_t id);
    CGameObjectBase* CreateTrumpObject(uint32_t templateId);
    CGameObjectBase* AddAttachment(uint64_t id, uint64_t ownerId, const ComponentRecord& record);
    CGameObjectBase* AddAttachmentFromModel(uint64_t id, uint64_t ownerId, const Attachment& record);
    int32_t RemoveAttachment(uint64_t id);
    // Null while "DebugCreate" bit 32 is set.
    CGameObjectBase* CreateAttachmentObject(const ComponentRecord& record);
    CGameObjectBase* CreateAttachmentFromModel(const Attachment& record);

    // --- GUI model objects -----------------------------------------------------------------
    CGameObjectBase* AddGuiPlayer(uint64_t id, uint64_t ownerId, const CHAR_DATA& record, int32_t viewMode);
    int32_t ReplaceGuiPlayerData(uint64_t id, uint64_t ownerId, const CHAR_DATA& record);
    int32_t RemoveGuiPlayer(uint64_t id);
    CGameObjectBase* CreateGuiPlayerObject(const CHAR_DATA& record, int32_t viewMode);
    CGameObjectBase* AddGuiNpc(uint64_t id, uint64_t ownerId, const NpcInfoEntry& record);
    int32_t ReplaceGuiNpcData(uint64_t id, uint64_t ownerId, const NpcInfoEntry& record);
    int32_t RemoveGuiNpc(uint64_t id);
    CGameObjectBase* CreateGuiNpcObject(const NpcInfoEntry& record);

    // --- appearance queue -------------------------------------------------------------
    void CancelPendingAppearance(uint64_t id);
    void ClearPendingAppearances();
    // The nearest pending object to the main player in the horizontal plane
    // (distance, id): a normal NPC or an active model that is nearer than
    // the others before it answers 0.0; 16000000.0 and 0 for none.
    std::pair<float, uint64_t> FindNearestPending(bool npcs);
    bool CompletePendingNpc(uint64_t id);
    bool CompletePendingOtherPlayer(uint64_t id);
    // At most one completion every 30 ms, the nearer side first.
    void CompleteNextPendingAppearance();
    int32_t ReplaceNpcData(uint64_t id, const NpcInfoEntry& record);
    size_t GetPendingCount(bool npcs) const;

    size_t GetOtherPlayerCount() const;
    size_t GetDelayedRemovalCount() const;

protected:
    struct OtherPlayerRecord;
    struct NpcRecord;
    struct SceneItemRecord;
    struct ActiveModelRecord;
    struct GuiPlayerRecord;
    struct GuiNpcRecord;
    struct HorseEntry;
    struct TrumpRecord;
    struct AttachmentRecord;
    struct DelayedRemoval;
    struct Tables;

    void UpdateClientViewPosition();
    void ProcessDelayedRemovals();
    void ApplyDisplayLimits();
    bool IsMainPlayerInAutoFlight();
    bool IsOwnId(uint64_t ownerId) { return ownerId == uint64_t(GetPlayerId()); }
    void SendObjectMessage(HOBJECT object, uint32_t code);
    template <class Table>
    void DropTable(Table& table);
    template <class Table>
    int32_t RemovePlain(Table& table, uint64_t id);
    CGameObjectBase* RegisterAttachment(uint64_t id, uint64_t ownerId, CGameObjectBase* object, uint32_t origin,
                                        uint32_t firstWord);

    CGameObjectBase* m_pPlayer = nullptr;
    CPlayer* m_pMainPlayer = nullptr;
    LTObjRefNotifier* m_pPlayerRef = nullptr;
    CHAR_DATA m_PlayerData{};
    Tables* m_pTables;
    HCLIENT m_hClient = nullptr;
    uint32_t m_nCompletionClock = 0;
    bool m_bCompletionClockSet = false;
    LTRotation m_ViewRotation{0.0f, 0.0f, 0.0f, 1.0f};
    LTVector m_ViewPoint;
    uint64_t m_nViewChanges = 0;
    // See GetRecordChanges. Every change takes the next value of one count
    // of the process, so two managers never answer the same count.
    uint64_t m_nRecordChanges = 0;
    void NoteRecordChange();
};

VARNIS_EXPORT CServerObjectMgr* g_pServerObjectMgr;

// The map key of the main player's map: its map id, or, when that id modulo
// 1000000 is at most 1000, that value plus 1000000 times its server line.
uint32_t GetPlayerMapId();

// The server object manager's tables: one map per kind from the 64-bit id
// to an entry that owns one object reference and a copy of the record. The
// public entry views point into these records (map nodes do not move).
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "CharRecords.h"
#include "EngineTypes.h"
#include "ItemRecords.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "WorldRecords.h"

struct CServerObjectMgr::OtherPlayerRecord {
    OtherPlayerEntry view;
    LTObjRefNotifier* pRef = nullptr;
    CHAR_DATA data{};
    CGameObjectBase* Object() const { return view.pObject; }
};
struct CServerObjectMgr::NpcRecord {
    NpcEntry view;
    LTObjRefNotifier* pRef = nullptr;
    NpcInfoEntry data;
    uint32_t nExtra = 0;
    CGameObjectBase* Object() const { return view.pObject; }
};
struct CServerObjectMgr::SceneItemRecord {
    SceneItemEntry view;
    LTObjRefNotifier* pRef = nullptr;
    ItemEntry data;
    std::vector<uint32_t> owners;
    CGameObjectBase* Object() const { return view.pObject; }
};
struct CServerObjectMgr::ActiveModelRecord {
    ActiveModelEntry view;
    LTObjRefNotifier* pRef = nullptr;
    ModelInfoEntry data;
    CGameObjectBase* Object() const { return view.pObject; }
};
struct CServerObjectMgr::GuiPlayerRecord {
    GuiPlayerEntry view;
    LTObjRefNotifier* pRef = nullptr;
    CHAR_DATA data{};
    CGameObjectBase* Object() const { return view.pObject; }
};
struct CServerObjectMgr::GuiNpcRecord {
    GuiNpcEntry view;
    LTObjRefNotifier* pRef = nullptr;
    NpcInfoEntry data;
    CGameObjectBase* Object() const { return view.pObject; }
};
struct CServerObjectMgr::HorseEntry {
    CGameObjectBase* pObject = nullptr;
    LTObjRefNotifier* pRef = nullptr;
    HorseRecord data;
    CGameObjectBase* Object() const { return pObject; }
};
struct CServerObjectMgr::TrumpRecord {
    CGameObjectBase* pObject = nullptr;
    LTObjRefNotifier* pRef = nullptr;
    uint32_t nTemplateId = 0;
    CGameObjectBase* Object() const { return pObject; }
};
// Origin 1: built from a ComponentRecord, 2: from an Attachment record;
// the first 32-bit word of that record beside it.
struct CServerObjectMgr::AttachmentRecord {
    CGameObjectBase* pObject = nullptr;
    LTObjRefNotifier* pRef = nullptr;
    uint32_t nOrigin = 0;
    uint32_t nFirstWord = 0;
    CGameObjectBase* Object() const { return pObject; }
};
struct CServerObjectMgr::DelayedRemoval {
    CGameObjectBase* pObject = nullptr;
    LTObjRefNotifier* pRef = nullptr;
    uint32_t nFrames = 0;
    CGameObjectBase* Object() const { return pObject; }
};

namespace objmgr {

// One display limit's candidates, kept between frames.
struct DisplayCandidate {
    CGameObjectBase* pObject = nullptr;
    float fFacing = 0.0f;
    float fDistance = 0.0f;
    bool operator==(const DisplayCandidate&) const = default;
};
struct DisplayLimit {
    // The candidates, in table order, as gathered when the count of
    // candidate changes was last 'nGatheredAt'.
    std::vector<DisplayCandidate> candidates;
    bool bGathered = false;
    uint64_t nGatheredAt = 0;
    // The candidates and limit the last selection was made from, and the
    // order the selection left them in (shown ones first). The selection
    // depends on nothing else, so the same input gives the same order
    // again without selecting.
    std::vector<DisplayCandidate> selectedFrom;
    std::vector<DisplayCandidate> selected;
    size_t nSelectedLimit = 0;
    // The engine's count of object flag changes just after the selection's
    // display states were last written; unset when the engine keeps none.
    bool bWritten = false;
    uint64_t nWrittenAtFlagChanges = 0;
};

} // namespace objmgr

struct CServerObjectMgr::Tables {
    std::unordered_map<uint64_t, OtherPlayerRecord> m_OtherPlayers;
    std::unordered_map<uint64_t, NpcRecord> m_Npcs;
    std::unordered_map<uint64_t, SceneItemRecord> m_SceneItems;
    std::unordered_map<uint64_t, ActiveModelRecord> m_ActiveModels;
    std::unordered_map<uint64_t, GuiPlayerRecord> m_GuiPlayers;
    std::unordered_map<uint64_t, GuiNpcRecord> m_GuiNpcs;
    std::unordered_map<uint64_t, HorseEntry> m_Horses;
    std::unordered_map<uint64_t, DelayedRemoval> m_DelayedRemovals;
    std::unordered_map<uint64_t, TrumpRecord> m_Trumps;
    std::unordered_map<uint64_t, AttachmentRecord> m_Attachments;
    std::map<uint64_t, CGameObjectBase*> m_PendingNpcs;
    std::map<uint64_t, CGameObjectBase*> m_PendingPlayers;
    objmgr::DisplayLimit m_PlayerLimit;
    objmgr::DisplayLimit m_MonsterLimit;
    // Counts what changes the display limits' candidates: an other player or
    // NPC came or went, an NPC's record (and so its kind) was replaced, or an
    // object's view metrics changed.
    uint64_t m_nCandidateChanges = 0;
    // The limits' console variables, looked up by name once (the engine's
    // variables live as long as the engine that gave them).
    ILTServer* m_pConsoleOwner = nullptr;
    HCONSOLEVAR m_hOtherPlayerNum = nullptr;
    HCONSOLEVAR m_hNpcNum = nullptr;
};

namespace objmgr {

// The misc spec's side, as the server shell bound it.
const ObjectMgrSpecHooks& Hooks();

template <class Table>
auto* FindIn(Table& table, uint64_t id)
{
    auto found = table.find(id);
    return found == table.end() ? nullptr : &found->second;
}

inline HOBJECT HandleOf(CGameObjectBase* object)
{
    return object ? object->GetHandle() : nullptr;
}

} // namespace objmgr

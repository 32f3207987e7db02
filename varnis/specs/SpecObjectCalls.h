// The object operations the character specs call, behind one seam that
// tests replace through SetSpecObjectCalls. The active-model registry calls go
// to the server object manager. PLACEHOLDER: the player operations, which
// the player objects do not offer yet, stand under the names of the
// operations they stand for and do what an absent operation does: every
// player may act, nothing is queued, ordered or followed.
#pragma once

#include <cstdint>

#include "CharRecords.h"

class CGameObjectBase;
struct SpellCastInfo;

class CSpecObjectCalls {
public:
    virtual ~CSpecObjectCalls() = default;

    // CServerPlayer::CanAct.
    virtual bool CanAct(CGameObjectBase* player)
    {
        (void)player;
        return true;
    }
    // CPlayer::SetQueuedSpell(null).
    virtual void ClearQueuedSpell(CGameObjectBase* player) { (void)player; }
    // CServerPlayer::StartOrderedCast.
    virtual void StartOrderedCast(CGameObjectBase* player, const SpellCastInfo& cast)
    {
        (void)player, (void)cast;
    }
    // CServerPlayer::SetFollowTarget; 0 stops following.
    virtual void SetFollowTarget(CGameObjectBase* player, uint64_t targetId) { (void)player, (void)targetId; }
    // CServerObjectMgr::AddActiveModel: registers the model unless its id is
    // registered already.
    virtual void AddActiveModel(uint64_t modelId, const ModelInfoEntry& record);
    // CServerObjectMgr::FindActiveModelEntry: the registered record; null
    // for an unknown model.
    virtual const ModelInfoEntry* FindActiveModelEntry(uint64_t modelId);
    // CServerObjectMgr::UpdateActiveModel: overwrites the registered record
    // and refreshes the model's engine object.
    virtual void UpdateActiveModel(uint64_t modelId, const ModelInfoEntry& record);
};

// The calls in use (the defaults unless a test put its own in).
CSpecObjectCalls& SpecObjectCalls();
// Null puts the defaults back.
void SetSpecObjectCalls(CSpecObjectCalls* calls);

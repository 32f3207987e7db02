// The object operations the character specs call, behind one seam that
// tests replace through SetSpecObjectCalls. The player operations go to the
// main player object, the active-model registry calls to the server object
// manager. PLACEHOLDER: the queued spell request belongs to the spell
// caster, which keeps none yet, so clearing it does nothing.
#pragma once

#include <cstdint>

#include "CharRecords.h"

class CGameObjectBase;
struct SpellCastInfo;

class CSpecObjectCalls {
public:
    virtual ~CSpecObjectCalls() = default;

    // CServerPlayer::CanAct.
    // Objects other than the main player may always act.
    virtual bool CanAct(CGameObjectBase* player);
    // CPlayer::SetQueuedSpell(null).
    virtual void ClearQueuedSpell(CGameObjectBase* player) { (void)player; }
    // CServerPlayer::StartOrderedCast.
    virtual void StartOrderedCast(CGameObjectBase* player, const SpellCastInfo& cast);
    // CServerPlayer::SetFollowTarget; 0 stops following.
    virtual void SetFollowTarget(CGameObjectBase* player, uint64_t targetId);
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

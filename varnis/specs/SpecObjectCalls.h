// The object operations the character specs call, behind one seam that
// tests replace through SetSpecObjectCalls. The player operations go to the
// main player object, the active-model registry calls to the server object
// manager.
#pragma once

#include <cstdint>

#include "CharRecords.h"

class CGameObjectBase;
struct CHAR_DATA;
struct SpellCastInfo;

class CSpecObjectCalls {
public:
    virtual ~CSpecObjectCalls() = default;

    // CServerPlayer::CanAct.
    // Objects other than the main player may always act.
    virtual bool CanAct(CGameObjectBase* player);
    // CPlayer::SetQueuedSpell(null): the main player's caster forgets the
    // request it holds back.
    virtual void ClearQueuedSpell(CGameObjectBase* player);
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

    // The GUI model objects of the fitting room.
    // CGuiModelSlots::CreateModel: the slot's GUI player for the id, made or
    // reused; null when none results.
    virtual CGameObjectBase* CreateGuiModel(uint64_t id, uint64_t ownerId, const CHAR_DATA& record, int32_t slot,
                                            int32_t viewMode);
    // CServerObjectMgr::FindGuiModel: the GUI player of the id, or null.
    virtual CGameObjectBase* FindGuiModel(uint64_t id);
    // The record the GUI player of the id shows; null for an unknown id.
    virtual const CHAR_DATA* GetGuiModelCharData(uint64_t id);
    // CServerObjectMgr::UpdateGuiModel: the GUI player shows the record; 0
    // for an unknown id, else 1.
    virtual int32_t UpdateGuiModel(uint64_t id, uint64_t ownerId, const CHAR_DATA& record);
    // CGameObjectBase::SetRideModel: a nonzero model id shows the object as
    // that model (a GUI player through its transform), 0 returns it to its
    // normal state.
    virtual void SetRideModel(CGameObjectBase* object, uint32_t modelId);
    // ILTModel::SetAnimationLooping on the object's main tracker.
    virtual void SetAnimationLooping(CGameObjectBase* object, bool looping);
};

// The calls in use (the defaults unless a test put its own in).
CSpecObjectCalls& SpecObjectCalls();
// Null puts the defaults back.
void SetSpecObjectCalls(CSpecObjectCalls* calls);

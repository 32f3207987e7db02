/*
 * Passes the specs' object operations on to the main player, its spell caster, the server object
 * manager, the GUI model slots and the engine's model interface. Callers go through
 * SpecObjectCalls(), which gives the object g_pCalls points at: the built-in default or a
 * replacement. Where a cast fails or a global pointer is null, a call does nothing or answers null
 * or 0, except CanAct, which then answers true.
 */
#include "SpecObjectCalls.h"

#include "EngineInterfaces.h"
#include "GuiModelSlots.h"
#include "GuiPlayer.h"
#include "NewSpellCast.h"
#include "iltmodel.h"
#include "ServerObjectMgr.h"
#include "ServerPlayer.h"
#include "ServerSpellCast.h"
#include "SpellSpec.h"

bool CSpecObjectCalls::CanAct(CGameObjectBase* player)
{
    auto* mainPlayer = dynamic_cast<CServerPlayer*>(player);
    // A null player also fails the cast and so counts as able to act.
    return !mainPlayer || mainPlayer->CanAct();
}

void CSpecObjectCalls::StartOrderedCast(CGameObjectBase* player, const SpellCastInfo& cast)
{
    if (auto* mainPlayer = dynamic_cast<CServerPlayer*>(player)) {
        SpellActionRecord record;
        // Only the target and the spell id go on to the player; the other fields of the cast are
        // dropped here.
        record.nTargetId = cast.nTargetId;
        record.nSpellId = cast.nSpellId;
        mainPlayer->InterruptFollowOnCast(record);
    }
}

void CSpecObjectCalls::ClearQueuedSpell(CGameObjectBase* player)
{
    // The null test must come first, because GetSpellCaster is called on the player. A caster of
    // another type fails the cast and keeps its state.
    if (auto* caster = player ? dynamic_cast<TServerSpellCast*>(player->GetSpellCaster()) : nullptr)
        caster->ClearCachedRequest();
}

void CSpecObjectCalls::SetFollowTarget(CGameObjectBase* player, uint64_t targetId)
{
    if (auto* mainPlayer = dynamic_cast<CServerPlayer*>(player))
        mainPlayer->SetFollowTarget(targetId);
}

void CSpecObjectCalls::AddActiveModel(uint64_t modelId, const ModelInfoEntry& record)
{
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->AddActiveModel(modelId, record);
}

const ModelInfoEntry* CSpecObjectCalls::FindActiveModelEntry(uint64_t modelId)
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetActiveModelData(modelId) : nullptr;
}

void CSpecObjectCalls::UpdateActiveModel(uint64_t modelId, const ModelInfoEntry& record)
{
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->ReplaceActiveModelData(modelId, record);
}

CGameObjectBase* CSpecObjectCalls::CreateGuiModel(uint64_t id, uint64_t ownerId, const CHAR_DATA& record,
                                                  int32_t slot, int32_t viewMode)
{
    return GetGuiModelSlots()->CreateModel(id, ownerId, 0, &record, slot, viewMode);
}

CGameObjectBase* CSpecObjectCalls::FindGuiModel(uint64_t id)
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->FindGuiPlayer(id) : nullptr;
}

const CHAR_DATA* CSpecObjectCalls::GetGuiModelCharData(uint64_t id)
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetGuiPlayerCharData(id) : nullptr;
}

int32_t CSpecObjectCalls::UpdateGuiModel(uint64_t id, uint64_t ownerId, const CHAR_DATA& record)
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->ReplaceGuiPlayerData(id, ownerId, record) : 0;
}

void CSpecObjectCalls::SetRideModel(CGameObjectBase* object, uint32_t modelId)
{
    // Only a GUI player is changed; any other object is left as it is.
    if (auto* model = dynamic_cast<CGuiPlayer*>(object))
        model->SetTransformModel(modelId);
}

void CSpecObjectCalls::SetAnimationLooping(CGameObjectBase* object, bool looping)
{
    if (object && g_pLTModel)
        g_pLTModel->SetTrackerLooping(object->GetHandle(), MAIN_TRACKER, looping);
}

namespace {
CSpecObjectCalls g_DefaultCalls;
// Never null, so SpecObjectCalls can dereference it unchecked. It does not own its target: a
// replacement must outlive its use, or be taken out first with SetSpecObjectCalls(nullptr).
CSpecObjectCalls* g_pCalls = &g_DefaultCalls;
} // namespace

CSpecObjectCalls& SpecObjectCalls()
{
    return *g_pCalls;
}

void SetSpecObjectCalls(CSpecObjectCalls* calls)
{
    g_pCalls = calls ? calls : &g_DefaultCalls;
}

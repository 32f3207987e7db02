/*
 * Turns an NPC's spell casting into animation. A spell start builds a list of keys, the fire
 * animation and then the ready pose, stores the target and spell in the cast data, and turns the
 * NPC before playing. A failed cast swaps the list for standing keys and clears that data. The
 * play methods send whatever the list holds, so it must be built first.
 */
#include "SpellCastNpc.h"

#include "ActionNames.h"
#include "DataTemplate.h"
#include "Npc.h"
#include "ServerObjectMgr.h"

namespace {

constexpr uint32_t kCastKeyFlags = 8;
constexpr int32_t kStandHoldMs = 5000;

CGameObjectBase* FindObject(uint64_t id)
{
    return g_pServerObjectMgr && id ? g_pServerObjectMgr->FindGameObject(id) : nullptr;
}

} // namespace

void TNpcSpellCast::Attach(CGameObjectBase* owner)
{
    m_pOwner = owner;
    // An owner that is not a CNpc gives null here, and the other methods then do nothing.
    m_pNpc = dynamic_cast<CNpc*>(owner);
}

void TNpcSpellCast::OnSpellStart(const SpellActionRecord& record)
{
    if (!m_pNpc)
        return;
    m_Data.m_nDone = 0;
    const SpellTemplate* spell = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(record.nSpellId) : nullptr;
    // An unknown spell leaves the earlier keys, target and state as they were.
    if (!spell)
        return;
    const uint32_t action = uint32_t(spell->iCastActionId);
    m_pNpc->StartIntonate(action);
    m_Data.m_Keys.clear();
    const int32_t equip = m_pNpc->GetEquipType();
    const HOBJECT handle = m_pNpc->GetHandle();
    if (const char* name = GetNpcFireAction(int32_t(action), equip)) {
        AnimationKeyRecord key;
        key.nMode = kCastKeyFlags;
        key.nSecondName = InternAnimationName(name);
        key.nValue = int32_t(GetAnimationLength(name, handle));
        if (key.nSecondName)
            m_Data.m_Keys.push_back(key);
    }
    AnimationKeyRecord ready;
    if (MakeAnimationKey(ready, GetNpcReadyName(equip), true, handle))
        m_Data.m_Keys.push_back(ready);
    m_Data.m_nCurrentTarget = record.nTargetId;
    m_Data.m_pSpell = spell;
    m_Data.m_nCastActionId = action;
    if (CGameObjectBase* target = FindObject(record.nTargetId))
        target->GetPosition(m_Data.m_TargetPosition);
    SetState(SCS_START);
    FaceTargetAndPlay();
}

void TNpcSpellCast::OnSpellCastFailed(uint32_t, uint32_t, uint32_t, uint32_t)
{
    // An idle NPC ignores the failure, so its current animation is not interrupted.
    if (!m_pNpc || m_nState == SCS_IDLE)
        return;
    m_Data.m_Keys.clear();
    AnimationKeyRecord stand;
    if (MakeAnimationKey(stand, GetNpcStandName(m_pNpc->GetEquipType()), true, m_pNpc->GetHandle())) {
        // Replaces the key's value with 5000 before the closing stand key is added.
        stand.nValue = kStandHoldMs;
        m_Data.m_Keys.push_back(stand);
        m_Data.m_Keys.push_back(GetStandKey());
    }
    m_Data.m_nDone = 0;
    m_Data.m_nCurrentTarget = 0;
    m_Data.m_pSpell = nullptr;
    m_Data.m_nCastActionId = 0;
    SetState(SCS_IDLE);
    PlayCastKeys();
}

int32_t TNpcSpellCast::FaceTargetAndPlay()
{
    if (!m_pNpc)
        return 0;
    // A target id of 0 finds nothing; the NPC then keeps its direction and still plays.
    if (CGameObjectBase* target = FindObject(m_Data.m_nCurrentTarget))
        m_pNpc->FaceObject(target);
    return m_pNpc->PlayAnimationKeys(m_Data.m_Keys, 0);
}

int32_t TNpcSpellCast::PlayCastKeys()
{
    return m_pNpc ? m_pNpc->PlayAnimationKeys(m_Data.m_Keys, 0) : 0;
}

int32_t TNpcSpellCast::MoveAndPlayCastKeys()
{
    if (!m_pNpc)
        return 0;
    m_pNpc->MoveToOwnPosition();
    return m_pNpc->PlayAnimationKeys(m_Data.m_Keys, 0);
}

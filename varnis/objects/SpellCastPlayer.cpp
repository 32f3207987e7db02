#include "SpellCastPlayer.h"

#include "Player.h"

CCommonSpellCasterData::CCommonSpellCasterData()
{
    m_nDataKind = 1;
}

uint32_t CCommonSpellCasterData::NextComboIndex()
{
    m_nComboCounter = (m_nComboCounter + 1) % 3;
    return m_nComboCounter + 1;
}

bool IsTargetedSpell(uint32_t) { return false; }
int32_t CheckSpellTarget(uint64_t) { return 0; }
const char* GetPlayerActionName(CPlayer*, CCommonSpellCasterData*, uint32_t) { return nullptr; }
bool MakeCastKey(AnimationKeyRecord&, CPlayer*, CCommonSpellCasterData*, uint32_t) { return false; }
bool MakeChantKey(AnimationKeyRecord&, CPlayer*, CCommonSpellCasterData*, uint32_t) { return false; }
bool MakeReadyKey(AnimationKeyRecord&, CPlayer*) { return false; }

TPlayerSpellCast::TPlayerSpellCast() = default;
TPlayerSpellCast::~TPlayerSpellCast() = default;

void TPlayerSpellCast::Attach(CGameObjectBase* owner)
{
    m_pOwner = owner;
    m_pPlayer = dynamic_cast<CPlayer*>(owner);
}

void TPlayerSpellCast::OnChantStart(const IntonateRecord&) {}
void TPlayerSpellCast::OnChantEnd(const IntonateRecord&) {}
void TPlayerSpellCast::OnSpellStart(const SpellActionRecord&) {}
void TPlayerSpellCast::OnSpellCastFailed(uint32_t, uint32_t, uint32_t, uint32_t) { Abort(0); }
int32_t TPlayerSpellCast::Update() { return 0; }
void TPlayerSpellCast::Abort(uint32_t option) { m_Data.m_nOption = option; }
int32_t TPlayerSpellCast::StopForCast() { return 0; }
int32_t TPlayerSpellCast::PlayCastKeys() { return 0; }
int32_t TPlayerSpellCast::PlayEndKeys() { return 0; }
int32_t TPlayerSpellCast::PlayChantKeys() { return 0; }
void TPlayerSpellCast::SetupCastTiming(uint32_t, uint32_t) {}
void TPlayerSpellCast::Reset() {}
uint32_t TPlayerSpellCast::BuildCastKeys(uint32_t) { return 0; }
void TPlayerSpellCast::AdvanceHitSchedule() {}
void TPlayerSpellCast::ResetHitSchedule() {}

int32_t TOtherPlayerSpellCast::PlayChantKeys() { return 0; }

// PLACEHOLDERS for the specs of the character and of the social, item and
// activity state, which this module does not keep: each stands here under its
// real name, registers nothing and serves nothing, so that the creation order
// (and with it the routing of shared ids) and the calls the server shell and
// the console commands make are fixed.
#pragma once

#include "DataObject.h"
#include "CharListInfoSpec.h"
#include "ChatSpec.h"
#include "LoginSpec.h"
#include "SystemInfoSpec.h"
#include "WorldInfoSpec.h"
#include "ItemDAO.h"
#include "MiscSpec.h"

#include <cstdint>

#include "ltbasedefs.h"

#define KYV_PLACEHOLDER_SPEC(name)                                                   \
    class name : public CDataObject {                                                \
    public:                                                                          \
        int OnRequest(uint32_t, IMessageReader*) override { return 0; }              \
    };

KYV_PLACEHOLDER_SPEC(CNpcSpec)
KYV_PLACEHOLDER_SPEC(CReputationSpec)
KYV_PLACEHOLDER_SPEC(CSpellSpec)
KYV_PLACEHOLDER_SPEC(CCurrencyManageSpec)
KYV_PLACEHOLDER_SPEC(CShortcutSpec)
KYV_PLACEHOLDER_SPEC(CPlayerSpec)
KYV_PLACEHOLDER_SPEC(CSceneItemSpec)
KYV_PLACEHOLDER_SPEC(CP2PTradeSpec)
KYV_PLACEHOLDER_SPEC(CActiveModelSpec)
KYV_PLACEHOLDER_SPEC(CMakeItemSpec)
KYV_PLACEHOLDER_SPEC(CSaleAgentSpec)
KYV_PLACEHOLDER_SPEC(CGFManager)
KYV_PLACEHOLDER_SPEC(CItemAlterationSpec)
KYV_PLACEHOLDER_SPEC(CJugdeSpec)
KYV_PLACEHOLDER_SPEC(CTitelSpec)
KYV_PLACEHOLDER_SPEC(CHonorSpec)
KYV_PLACEHOLDER_SPEC(CNobleSpec)
KYV_PLACEHOLDER_SPEC(CMallSpec)
KYV_PLACEHOLDER_SPEC(CGuideManage)
KYV_PLACEHOLDER_SPEC(COLRewardSpec)
KYV_PLACEHOLDER_SPEC(CMakeMaterialSpec)
KYV_PLACEHOLDER_SPEC(CRouletteSpec)
KYV_PLACEHOLDER_SPEC(CBusinessSpec)
KYV_PLACEHOLDER_SPEC(CQuizSpec)
KYV_PLACEHOLDER_SPEC(CGangSpec)
KYV_PLACEHOLDER_SPEC(CClanSpec)
KYV_PLACEHOLDER_SPEC(CActionSpec)
KYV_PLACEHOLDER_SPEC(CPlayerViewSpec)
KYV_PLACEHOLDER_SPEC(CShopManage)
KYV_PLACEHOLDER_SPEC(CMissionManage)
KYV_PLACEHOLDER_SPEC(CSocialitySpec)
KYV_PLACEHOLDER_SPEC(CTeamManage)
KYV_PLACEHOLDER_SPEC(CActivityDAO)
KYV_PLACEHOLDER_SPEC(CInviteDAO)
KYV_PLACEHOLDER_SPEC(CPVPContestDAO)
KYV_PLACEHOLDER_SPEC(CMallMessageProxy)
KYV_PLACEHOLDER_SPEC(CSocietyActionResultDAO)
KYV_PLACEHOLDER_SPEC(CMapInstanceDAO)
KYV_PLACEHOLDER_SPEC(CDAOMail)
KYV_PLACEHOLDER_SPEC(CStallSpec)
KYV_PLACEHOLDER_SPEC(CTrumpSpec)
KYV_PLACEHOLDER_SPEC(CMallFittingSpec)
KYV_PLACEHOLDER_SPEC(CGangStorageDAO)
KYV_PLACEHOLDER_SPEC(CDAOBee)
KYV_PLACEHOLDER_SPEC(CDAORefine)
KYV_PLACEHOLDER_SPEC(CDAOPartner)
KYV_PLACEHOLDER_SPEC(CGuildChallengeSpec)
KYV_PLACEHOLDER_SPEC(CGuildBattleSpec)
KYV_PLACEHOLDER_SPEC(CDaoDoubleExpTime)
KYV_PLACEHOLDER_SPEC(CDAOPVPRevenge)
KYV_PLACEHOLDER_SPEC(CDAOCaptchaVerify)
KYV_PLACEHOLDER_SPEC(CTussleDao)
KYV_PLACEHOLDER_SPEC(CLaborageSpec)

#undef KYV_PLACEHOLDER_SPEC

// Placeholder: the movement spec. Reset runs on the server shell's first
// frame, Update on every later one.
class CMovementSpec : public CDataObject {
public:
    int OnRequest(uint32_t, IMessageReader*) override { return 0; }
    virtual void Update() {}
    // Sends FreeFlightStartRequest on the game connection; the placeholder
    // sends nothing and answers 0.
    virtual int RequestFreeFlight(uint64_t playerId, uint32_t flightId, uint32_t mapKey, const LTVector& start,
                                  const LTVector& target, uint32_t zero)
    {
        (void)playerId; (void)flightId; (void)mapKey; (void)start; (void)target; (void)zero;
        return 0;
    }
};

// Placeholder: the main player's map key from its character data; 0 while
// there is none, which is always with the placeholder object manager.
inline uint32_t GetPlayerMapId()
{
    return 0;
}

// Placeholder: the buff spec, as the movement input and the console commands
// call it.
class CBuffSpec : public CDataObject {
public:
    int OnRequest(uint32_t, IMessageReader*) override { return 0; }
    virtual bool HasBuffState(uint32_t state) { (void)state; return false; }
    virtual void ApplyBuffRecord(uint64_t objectId, const uint8_t* record40) { (void)objectId; (void)record40; }
    virtual void RemovePlayerBuff(uint64_t objectId, int32_t buffId) { (void)objectId; (void)buffId; }
};

// Placeholder: the friend-present spec's debug routine.
class CDAOFriendPresent : public CDataObject {
public:
    int OnRequest(uint32_t, IMessageReader*) override { return 0; }
    virtual void RunTest() {}
};

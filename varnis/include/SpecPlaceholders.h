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
#include "MiscSpec.h"
#include "MovementSpec.h"
#include "NobleSpec.h"
#include "NpcSpec.h"
#include "SystemInfoSpec.h"
#include "WorldInfoSpec.h"
#include "ItemDAO.h"
#include "ItemAlterationSpec.h"
#include "JugdeSpec.h"
#include "MakeItemSpec.h"
#include "MakeMaterialSpec.h"
#include "P2PTradeSpec.h"
#include "SceneItemSpec.h"
#include "ShopManage.h"
#include "ClanSpec.h"
#include "DAOBee.h"
#include "DAOPartner.h"
#include "DAOPVPRevenge.h"
#include "DAORefine.h"
#include "HonorSpec.h"
#include "ReputationSpec.h"
#include "ShortcutSpec.h"
#include "TeamManage.h"
#include "TitelSpec.h"
#include "TrumpSpec.h"
#include "BusinessSpec.h"
#include "CurrencyManageSpec.h"
#include "DAOMail.h"
#include "MallFittingSpec.h"
#include "MallMessageProxy.h"
#include "MallSpec.h"
#include "RouletteSpec.h"
#include "SaleAgentSpec.h"
#include "StallSpec.h"
#include "LaborageSpec.h"
#include "MapInstanceDAO.h"
#include "QuizSpec.h"

#include <cstdint>

#include "ltbasedefs.h"

struct CoolInfoEntry;
class DataUpdateMessage;

#define KYV_PLACEHOLDER_SPEC(name)                                                   \
    class name : public CDataObject {                                                \
    public:                                                                          \
        int OnRequest(uint32_t, IMessageReader*) override { return 0; }              \
    };

KYV_PLACEHOLDER_SPEC(CGFManager)
KYV_PLACEHOLDER_SPEC(COLRewardSpec)
KYV_PLACEHOLDER_SPEC(CMissionManage)
KYV_PLACEHOLDER_SPEC(CSocialitySpec)
KYV_PLACEHOLDER_SPEC(CInviteDAO)
KYV_PLACEHOLDER_SPEC(CPVPContestDAO)
KYV_PLACEHOLDER_SPEC(CSocietyActionResultDAO)
KYV_PLACEHOLDER_SPEC(CGangStorageDAO)
KYV_PLACEHOLDER_SPEC(CGuildChallengeSpec)
KYV_PLACEHOLDER_SPEC(CGuildBattleSpec)
KYV_PLACEHOLDER_SPEC(CDAOCaptchaVerify)
KYV_PLACEHOLDER_SPEC(CTussleDao)

#undef KYV_PLACEHOLDER_SPEC

// The character specs of their own.
#include "ActionSpec.h"
#include "ActiveModelSpec.h"
#include "ActivityDAO.h"
#include "BuffSpec.h"
#include "SpellSpec.h"
#include "PlayerSpec.h"
#include "PlayerViewSpec.h"

// Placeholder: the novice guide, as the misc spec offers it a trigger on
// every new selection and the object manager one on every new NPC.
class CGuideManage : public CDataObject {
public:
    int OnRequest(uint32_t, IMessageReader*) override { return 0; }
    virtual void FireCheckPoints(uint32_t type, uint32_t a, uint32_t b) { (void)type; (void)a; (void)b; }
    // Offers a trigger type to every trigger point (102: an NPC was added,
    // with its template id).
    virtual void FireTriggerPoints(uint32_t type, uint32_t value, uint32_t second)
    {
        (void)type, (void)value, (void)second;
    }
};

// Placeholder: the guild membership the visibility rules ask about; nobody
// is a member yet.
class CGangSpec : public CDataObject {
public:
    int OnRequest(uint32_t, IMessageReader*) override { return 0; }
    virtual bool IsPlayerMember(uint32_t charId) { (void)charId; return false; }
    // The guild record's masked update.
    virtual void ApplyGuildDataUpdate(const DataUpdateMessage& update) { (void)update; }
};

// Placeholder: the double-experience spec; its running flag, which the world
// start reads, stays clear.
class CDaoDoubleExpTime : public CDataObject {
public:
    int OnRequest(uint32_t, IMessageReader*) override { return 0; }
    uint8_t m_bRunning = 0;
};

// Placeholder: the friend-present spec's debug routine.
class CDAOFriendPresent : public CDataObject {
public:
    int OnRequest(uint32_t, IMessageReader*) override { return 0; }
    virtual void RunTest() {}
};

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
#include "GuildBattleSpec.h"
#include "GuildChallengeSpec.h"
#include "DAOBee.h"
#include "DAOCaptchaVerify.h"
#include "DAOPartner.h"
#include "DAOPVPRevenge.h"
#include "GuideManage.h"
#include "PVPContestDAO.h"
#include "TussleDao.h"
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
#include "MissionManage.h"
#include "RouletteSpec.h"
#include "SaleAgentSpec.h"
#include "StallSpec.h"
#include "LaborageSpec.h"
#include "MapInstanceDAO.h"
#include "QuizSpec.h"
#include "DAOFriendPresent.h"
#include "GangStorageDAO.h"
#include "InviteDAO.h"
#include "SocialitySpec.h"
#include "SocietyActionResultDAO.h"

#include <cstdint>

#include "ltbasedefs.h"

struct CoolInfoEntry;
class DataUpdateMessage;


// The character specs of their own.
#include "ActionSpec.h"
#include "ActiveModelSpec.h"
#include "ActivityDAO.h"
#include "DaoDoubleExpTime.h"
#include "GangSpec.h"
#include "GFManager.h"
#include "OLRewardSpec.h"
#include "BuffSpec.h"
#include "SpellSpec.h"
#include "PlayerSpec.h"
#include "PlayerViewSpec.h"

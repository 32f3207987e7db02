// The world info spec.
#include "WorldInfoSpec.h"

#include <algorithm>

#include "GameStatusManage.h"
#include "CharListInfoSpec.h"
#include "LoginSpec.h"
#include "MainPlayerPlaceholder.h"
#include "SpecDispatcher.h"
#include "SpecNotify.h"
#include "SpecPlaceholders.h"
#include "SpecPointers.h"
#include "EngineInterfaces.h"
#include "iltserver.h"
#include "LoginMessages.h"
#include "WorldMessages.h"
#include "MovementMessages.h"

namespace {

enum : uint32_t {
    INLMSG_DISCONNECTED_GAME = 13,
    INLMSG_S2C_PLAYER_LOGOUT = 4,
    INLMSG_NOTIFY_GOTO_MAP = 43,
    INLMSG_NOTIFY_WORLD_LEVEL = 46,
    INLMSG_AUTH_REQUEST_WORLD_ENTER = 97,
    INLMSG_WORLD_REQUEST_LOGOUT = 98,
    INLMSG_WORLD_REQUEST_CANCLE_LOGOUT = 99,
    INLMSG_WORLD_ENTER_REJECTED = 100,
    INLMSG_WORLD_ENTER_REJECTED_CHAR_NOTEXISTS = 101,
    INLMSG_WORLD_ENTER_REJECTED_CHAR_LOGGEDIN = 102,
    INLMSG_WORLD_ENTER_REJECTED_CHAR_NOMAP = 103,
    INLMSG_WORLD_ENTER_CONFIRM = 104,
    INLMSG_WORLD_LOGOUT_CONFIRM = 105,
    INLMSG_WORLD_LOGOUT_NOTIFY = 106,
    INLMSG_CANCEL_LOGOUT_CONFIRM = 108,
    INLMSG_WORLD_PRE_LOADING = 114,
    INLMSG_WORLD_LOADING = 115,
    INLMSG_WORLD_POST_LOADING = 116,
    INLMSG_MAP_UPDATE_MAPID = 369,
    INLMSG_REZ_DOWNLOADED = 731,
    INLMSG_NEW_MAP_FILE = 732,
    INLMSG_STOP_TIMER4CHECK_MAP = 735,
};

void SetStatus(uint32_t status)
{
    if (g_pGameStatusSpec)
        g_pGameStatusSpec->SetStatus(status);
}

uint32_t MainPlayerCharId()
{
    const CHAR_DATA* data = GetPlayerCharData();
    return data ? data->GetCharId() : 0;
}
uint32_t MainPlayerMapId()
{
    const CHAR_DATA* data = GetPlayerCharData();
    return data ? data->GetMapId() : 0;
}

// The map key of the player's map: the template map plus a million times its
// line (the field before the map id); an instance map is its own key.
uint32_t MainPlayerMapKey()
{
    const CHAR_DATA* data = GetPlayerCharData();
    if (!data)
        return 0;
    const uint32_t mapId = data->GetMapId();
    if (mapId % 1000000 > 1000)
        return mapId;
    return mapId % 1000000 + 1000000 * data->GetWord(CHAR_DATA::kWordMapId - 1);
}

void ShowSystemMessage(uint32_t code)
{
    // The server shell's system messages are not built yet; the code is
    // printed so that the road stays visible.
    if (g_pLTServer)
        g_pLTServer->PrintToConsole("System message %u", code);
}

} // namespace

CWorldInfoSpec::CWorldInfoSpec()
{
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    for (uint32_t messageId : {uint32_t(AuthWorldLogoutNotify::kId), uint32_t(AuthLogoutCancelConfirm::kId),
                               uint32_t(WorldEnterConfirm::kId), uint32_t(WorldEnterRejected::kId),
                               uint32_t(WorldLogoutConfirm::kId), uint32_t(NotifyResetStartPoint::kId),
                               uint32_t(WorldDisconnetedMessage::kId), uint32_t(NotifyGotoMap::kId),
                               uint32_t(NotifyWorldLevel::kId)})
        dispatcher->RegisterRawPacketHandler(messageId, this);
    for (uint32_t eventId : {INLMSG_AUTH_REQUEST_WORLD_ENTER, INLMSG_WORLD_REQUEST_LOGOUT,
                             INLMSG_WORLD_REQUEST_CANCLE_LOGOUT, INLMSG_WORLD_LOADING, INLMSG_WORLD_POST_LOADING,
                             INLMSG_REZ_DOWNLOADED, INLMSG_NEW_MAP_FILE})
        dispatcher->RegisterRequestHandler(eventId, this);
}

uint32_t CWorldInfoSpec::TemplateIdOf(uint32_t mapId)
{
    if (mapId == kNoWorldMap)
        return kNoWorldMap;
    return WorldEnterConfirm::MapTemplateId(mapId);
}

uint32_t CWorldInfoSpec::GetMapTemplateId()
{
    return TemplateIdOf(m_MapId);
}

void CWorldInfoSpec::SetMapId(uint32_t mapId)
{
    const uint32_t previous = TemplateIdOf(m_MapId);
    m_MapId = mapId;
    const uint32_t next = TemplateIdOf(mapId);
    if (next == previous) {
        SetStatus(CGameStatusManage::kStatusInWorld);
        return;
    }
    CSpecNotify(INLMSG_WORLD_PRE_LOADING).U32(next).Send();
}

bool CWorldInfoSpec::IsMapAvailable(uint32_t templateId) const
{
    return std::find(m_MissingMaps.begin(), m_MissingMaps.end(), templateId) == m_MissingMaps.end();
}

// PLACEHOLDER: starting a world needs the map table's record and the walk
// map and navigation mesh loaders, which are not built yet; until then no
// world is started.
int CWorldInfoSpec::RunWorld(uint32_t mapId)
{
    (void)mapId;
    return 0;
}

// PLACEHOLDER: filled from the map table once its record layout is in use
// here; until then no map counts as missing.
void CWorldInfoSpec::BuildMissingMapList()
{
    m_MissingMaps.clear();
}

void CWorldInfoSpec::SendMissingMaps()
{
    ClientUnDownMap message(0, 1, uint32_t(m_MissingMaps.size()), m_MissingMaps);
    GetSpecDispatcher()->SendToGame(message);
}

int CWorldInfoSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    switch (eventId) {
    case INLMSG_AUTH_REQUEST_WORLD_ENTER: {
        SetStatus(CGameStatusManage::kStatusEnteringWorld);
        const char* account = g_pLoginSpec ? g_pLoginSpec->GetAccountName() : "";
        WorldEnterMessage message(0, MainPlayerCharId(), MainPlayerMapId(), WorldEnterMessage::GetClientStamp(),
                                  account, 0, 0, 0, 0, 0);
        return dispatcher->SendToGame(message);
    }
    case INLMSG_WORLD_REQUEST_LOGOUT: {
        WorldLogoutMessage message(0, MainPlayerCharId(), m_ConfirmedMapId);
        return dispatcher->SendToGame(message);
    }
    case INLMSG_WORLD_REQUEST_CANCLE_LOGOUT: {
        if (!g_pLoginSpec)
            return 0;
        AuthRequestCancleLogout message(0, g_pLoginSpec->GetLoginValue());
        return dispatcher->SendToGame(message);
    }
    case INLMSG_WORLD_LOADING:
        RunWorld(m_MapId);
        return 1;
    case INLMSG_WORLD_POST_LOADING:
        SetStatus(CGameStatusManage::kStatusInWorld);
        return 1;
    case INLMSG_REZ_DOWNLOADED: {
        const uint32_t size = ReadRequestU32(reader);
        std::string text = ReadRequestText(reader);
        if (text.size() > size)
            text.resize(size);
        if (g_pLTServer)
            g_pLTServer->PrintToConsole("%s", text.c_str());
        return 1;
    }
    case INLMSG_NEW_MAP_FILE: {
        const uint32_t count = ReadRequestU32(reader);
        // The count is the client's; reads past the end give 0, so it is
        // bounded by what the reader holds.
        const uint32_t room = reader ? (reader->Size() - reader->Tell()) / 32 : 0;
        std::vector<uint32_t> received;
        for (uint32_t i = 0; i < std::min(count, room); ++i) {
            const uint32_t id = ReadRequestU32(reader);
            received.push_back(id);
            auto it = std::find(m_MissingMaps.begin(), m_MissingMaps.end(), id);
            if (it != m_MissingMaps.end())
                m_MissingMaps.erase(it);
        }
        if (m_MissingMaps.empty())
            CSpecDispatcher::NotifyClient(INLMSG_STOP_TIMER4CHECK_MAP);
        if (dispatcher->IsGameOpen()) {
            ClientUnDownMap message(0, 0, uint32_t(received.size()), received);
            dispatcher->SendToGame(message);
        }
        return 1;
    }
    default:
        return 0;
    }
}

int CWorldInfoSpec::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    switch (messageId) {
    case AuthWorldLogoutNotify::kId: {
        AuthWorldLogoutNotify message(buffer);
        CSpecNotify(INLMSG_WORLD_LOGOUT_NOTIFY).U32(message.nDelayMs / 1000).Send(0);
        return 1;
    }
    case AuthLogoutCancelConfirm::kId: {
        AuthLogoutCancelConfirm message(buffer);
        CSpecDispatcher::NotifyClient(INLMSG_CANCEL_LOGOUT_CONFIRM);
        return 1;
    }
    case WorldEnterConfirm::kId: {
        WorldEnterConfirm message(buffer);
        m_ConfirmedMapId = message.nMapId;
        SetStatus(CGameStatusManage::kStatusLoadingWorld);
        if (g_pBuffSpec)
            g_pBuffSpec->Reset();
        if (g_pMallFittingSpec)
            g_pMallFittingSpec->Reset();
        // Removing the world objects is the object manager's, not built yet.
        SendMissingMaps();
        SetMapId(m_ConfirmedMapId);
        CSpecNotify(INLMSG_MAP_UPDATE_MAPID).U32(m_ConfirmedMapId).Send();
        CSpecDispatcher::NotifyClient(INLMSG_WORLD_ENTER_CONFIRM);
        return 1;
    }
    case WorldEnterRejected::kId: {
        WorldEnterRejected message(buffer);
        static const uint32_t kByReason[] = {INLMSG_WORLD_ENTER_REJECTED_CHAR_NOTEXISTS,
                                             INLMSG_WORLD_ENTER_REJECTED_CHAR_LOGGEDIN,
                                             INLMSG_WORLD_ENTER_REJECTED_CHAR_NOMAP};
        CSpecDispatcher::NotifyClient(message.nReason < 3 ? kByReason[message.nReason] : INLMSG_WORLD_ENTER_REJECTED);
        return 1;
    }
    case WorldLogoutConfirm::kId: {
        WorldLogoutConfirm message(buffer);
        if (g_pCharListInfoSpec && GetPlayerCharData())
            g_pCharListInfoSpec->ReplaceChar(*GetPlayerCharData());
        CSpecDispatcher::NotifyClient(INLMSG_S2C_PLAYER_LOGOUT);
        ReleaseAllDataObjects();
        CSpecDispatcher::NotifyClient(INLMSG_WORLD_LOGOUT_CONFIRM);
        return 1;
    }
    case WorldDisconnetedMessage::kId: {
        WorldDisconnetedMessage message(buffer);
        CSpecDispatcher::NotifyClient(INLMSG_S2C_PLAYER_LOGOUT);
        ReleaseAllDataObjects();
        SpecConsolePrint("Disconnected by server eno 1");
        CSpecNotify(INLMSG_DISCONNECTED_GAME).Bits(0, 1).U32(0).Send();
        return 1;
    }
    case NotifyWorldLevel::kId: {
        NotifyWorldLevel message(buffer);
        CSpecNotify(INLMSG_NOTIFY_WORLD_LEVEL).U32(message.nWorldLevel).Bits(message.byFlag ? 1 : 0, 1).Send();
        return 1;
    }
    case NotifyResetStartPoint::kId: {
        NotifyResetStartPoint message(buffer);
        const CHAR_DATA* data = GetPlayerCharData();
        if (!message.IsValid() || !data)
            return 1;
        CHAR_DATA copy = *data;
        const uint32_t values[4] = {message.stStartPoint.nValue1, message.stStartPoint.nValue2,
                                    message.stStartPoint.nValue3, message.stStartPoint.nValue4};
        for (int i = 0; i < 4; ++i)
            copy.SetWord(CHAR_DATA::kWordMapId + i, values[i]);
        SetMainPlayerData(copy.GetCharId(), copy, 1);
        return 1;
    }
    case NotifyGotoMap::kId: {
        NotifyGotoMap message(buffer);
        if (MainPlayerMapKey() != message.nMapKey) {
            GetSpecDispatcher()->HandleRequest(INLMSG_AUTH_REQUEST_WORLD_ENTER, nullptr);
            CSpecDispatcher::NotifyClient(INLMSG_NOTIFY_GOTO_MAP);
            ShowSystemMessage(18810);
        } else {
            ShowSystemMessage(18811);
        }
        return 1;
    }
    default:
        return 0;
    }
}

// The world info spec.
#include "WorldInfoSpec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "AStarTools.h"
#include "CurrentWorld.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "GameStatusManage.h"
#include "NavMeshPathFinder.h"
#include "ServerObjectMgr.h"
#include "WorldPoints.h"
#include "iltserver.h"
#include "CharListInfoSpec.h"
#include "LoginSpec.h"
#include "LocalPlayer.h"
#include "SpecDispatcher.h"
#include "SpecClasses.h"
#include "SpecPointers.h"
#include "ClientNotify.h"
#include "ConsoleLog.h"
#include "ServerObjectMgr.h"
#include "SystemMessageSink.h"
#include "WorldPoints.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "iltserver.h"
#include "kyvwin.h"
#include "InlMsg.h"
#include "iltmessage.h"
#include "LoginMessages.h"
#include "WorldMessages.h"
#include "MovementMessages.h"

namespace {

// Status changes are dropped without a message when no game status spec exists, so handlers can
// call this at any point.
void SetStatus(uint32_t status)
{
    if (g_pGameStatusSpec)
        g_pGameStatusSpec->SetStatus(status);
}

// Gives 0 when there is no local player data. The enter and logout messages are still sent with
// that 0.
uint32_t MainPlayerCharId()
{
    const CHAR_DATA* data = GetLocalPlayerData();
    return data ? data->GetCharId() : 0;
}
uint32_t MainPlayerMapId()
{
    const CHAR_DATA* data = GetLocalPlayerData();
    return data ? data->GetMapId() : 0;
}

// The map key of the player's map: the template map plus a million times its
// line (the field before the map id); an instance map is its own key.
uint32_t MainPlayerMapKey()
{
    const CHAR_DATA* data = GetLocalPlayerData();
    if (!data)
        return 0;
    const uint32_t mapId = data->GetMapId();
    if (mapId % 1000000 > 1000)
        return mapId;
    return mapId % 1000000 + 1000000 * data->GetServerLine();
}

} // namespace

// One table serves both registration in the constructor and lookup in OnRequest and OnRawPacket,
// so a handler added here is wired up in both places.
std::span<const SpecRoute> CWorldInfoSpec::Routes()
{
    using S = CWorldInfoSpec;
    // Static storage keeps the returned span valid after the call.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_AUTH_REQUEST_WORLD_ENTER, &S::OnWorldEnterRequest),
        SpecRoute::Request(INLMSG_WORLD_REQUEST_LOGOUT, &S::OnLogoutRequest),
        SpecRoute::Request(INLMSG_WORLD_REQUEST_CANCLE_LOGOUT, &S::OnCancelLogoutRequest),
        SpecRoute::Request(INLMSG_WORLD_LOADING, &S::OnWorldLoading),
        SpecRoute::Request(INLMSG_WORLD_POST_LOADING, &S::OnWorldPostLoading),
        SpecRoute::Request(INLMSG_REZ_DOWNLOADED, &S::OnRezDownloaded),
        SpecRoute::Request(INLMSG_NEW_MAP_FILE, &S::OnNewMapFile),
        SpecRoute::RawPacket(AuthWorldLogoutNotify::kId, &S::OnLogoutNotify),
        SpecRoute::RawPacket(AuthLogoutCancelConfirm::kId, &S::OnLogoutCancelConfirm),
        SpecRoute::RawPacket(WorldEnterConfirm::kId, &S::OnWorldEnterConfirm),
        SpecRoute::RawPacket(WorldEnterRejected::kId, &S::OnWorldEnterRejected),
        SpecRoute::RawPacket(WorldLogoutConfirm::kId, &S::OnLogoutConfirm),
        SpecRoute::RawPacket(NotifyResetStartPoint::kId, &S::OnResetStartPoint),
        SpecRoute::RawPacket(WorldDisconnetedMessage::kId, &S::OnWorldDisconnected),
        SpecRoute::RawPacket(NotifyGotoMap::kId, &S::OnGotoMap),
        SpecRoute::RawPacket(NotifyWorldLevel::kId, &S::OnWorldLevel),
    };
    return kRoutes;
}

namespace {

// The world points' question, answered by the live spec.
bool LacksIdOfWorldInfoSpec(uint32_t value)
{
    // The lookup is a plain function pointer with no object attached, so it reaches the spec
    // through the global and answers false while there is none.
    return g_pWorldInfoSpec ? g_pWorldInfoSpec->LacksId(value) : false;
}

} // namespace

CWorldInfoSpec::CWorldInfoSpec()
{
    RegisterRoutes(Routes());
    SetWorldListLookup(&LacksIdOfWorldInfoSpec);
}

CWorldInfoSpec::~CWorldInfoSpec()
{
    // Only this spec's own lookup is removed. If something else has been installed since, it stays
    // in place.
    if (GetWorldListLookup() == &LacksIdOfWorldInfoSpec)
        SetWorldListLookup(nullptr);
}

// Maps an instance or line map id to the id of its template. The "no map" marker passes through
// unchanged instead of being run through MapTemplateId, so it stays recognisable to comparisons.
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

// Records the new map and decides whether a world load is needed. Two ids with the same template
// share one world, so moving between them goes straight to the in-world status. Otherwise the
// client is told to prepare, and the world itself is started by OnWorldLoading, which reads
// m_MapId.
void CWorldInfoSpec::SetMapId(uint32_t mapId)
{
    // Must be taken before m_MapId is overwritten, or the two templates would always compare equal
    // and no load would be announced.
    const uint32_t previous = TemplateIdOf(m_MapId);
    m_MapId = mapId;
    const uint32_t next = TemplateIdOf(mapId);
    if (next == previous) {
        SetStatus(CGameStatusManage::kStatusInWorld);
        return;
    }
    CClientNotify(INLMSG_WORLD_PRE_LOADING).U32(next).Send();
}

bool CWorldInfoSpec::LacksId(uint32_t mapId) const
{
    return !std::binary_search(m_MissingMaps.begin(), m_MissingMaps.end(), mapId);
}

// Starts the world of a map id and then loads its path finding data. Returns 1 on success, and 0
// when the template has no map data, there is no engine server or the engine refuses the world.
int CWorldInfoSpec::RunWorld(uint32_t mapId)
{
    const uint32_t templateId = TemplateIdOf(mapId);
    const MapData* map = g_pDataTemplate ? g_pDataTemplate->GetMapData(templateId) : nullptr;
    if (!map) {
        ConsolePrintf("Run %d World Failed MapInst %d", int32_t(templateId), int32_t(mapId));
        return 0;
    }
    // Both labels are cleared on each map change. Label 227 is raised again below only on a
    // special map type, when the player has double experience seconds left and that time is not
    // already running.
    CClientNotify(INLMSG_REMOVE_GUIDE_LABEL).U32(228).Send();
    CClientNotify(INLMSG_REMOVE_GUIDE_LABEL).U32(227).Send();
    const CHAR_DATA* data = GetLocalPlayerData();
    if (g_pDaoDoubleExpTime && g_pGuideManage && IsSpecialMapType(int32_t(map->map_type)) && data &&
        !g_pDaoDoubleExpTime->m_bRunning && int32_t(data->nDoubleExpSeconds) > 0)
        g_pGuideManage->NotifyGuideLabel(227);

    // The map's path names its world file.
    const std::string world(map->szPath, strnlen(map->szPath, sizeof(map->szPath)));
    if (ICurrentWorldKeeper* keeper = GetCurrentWorldKeeper())
        keeper->SetCurrentWorld(world.c_str());
    // A failure leaves before the path finders are touched, so they keep the map they had. The
    // current world keeper has already been given the new name by then.
    if (!g_pLTServer || g_pLTServer->RunWorld(world.c_str(), 7) != LT_OK)
        return 0;

    CAStarTools::GetInstance().SetMap(*map);
    NavMeshPathFinder::GetInstance().LoadMap(*map);
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->ClearDelayedRemovals();
    return 1;
}

// Rebuilds the list from the map templates by testing for each map's .dat file. A template named
// "abc" is looked up as "abc.dat"; null entries and empty names are skipped.
void CWorldInfoSpec::BuildMissingMapList()
{
    m_MissingMaps.clear();
    if (g_pDataTemplate) {
        for (const MapData* map : g_pDataTemplate->GetMapDataList()) {
            const size_t length = map ? strnlen(map->szName, sizeof(map->szName)) : 0;
            if (length == 0)
                continue;
            char file[260];
            // The precision limits the read to the measured length, since a name that fills its
            // array has no terminator.
            std::snprintf(file, sizeof(file), "%.*s.dat", int(length), map->szName);
            if (!EngineFileExists(file))
                m_MissingMaps.push_back(map->nMapId);
        }
    }
    // Each id once, in ascending order.
    std::sort(m_MissingMaps.begin(), m_MissingMaps.end());
    // unique drops only neighbouring duplicates, so it depends on the sort above. LacksId also
    // needs the ascending order for its binary search, and OnNewMapFile keeps it by erasing single
    // entries.
    m_MissingMaps.erase(std::unique(m_MissingMaps.begin(), m_MissingMaps.end()), m_MissingMaps.end());
    if (!m_MissingMaps.empty())
        CSpecDispatcher::NotifyClient(INLMSG_BEGIN_TIMER4CHECK_MAP);
}

void CWorldInfoSpec::SendMissingMaps()
{
    // The second argument is 1 with the full list here, and 0 in OnNewMapFile, which sends just
    // the ids received.
    ClientUnDownMap message(0, 1, uint32_t(m_MissingMaps.size()), m_MissingMaps);
    GetSpecDispatcher()->SendToGame(message);
}

int CWorldInfoSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CWorldInfoSpec::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

// ---- requests ------------------------------------------------------------------------

int CWorldInfoSpec::OnWorldEnterRequest(IMessageReader*)
{
    SetStatus(CGameStatusManage::kStatusEnteringWorld);
    const char* account = g_pLoginSpec ? g_pLoginSpec->GetAccountName() : "";
    WorldEnterMessage message(0, MainPlayerCharId(), MainPlayerMapId(), WorldEnterMessage::GetClientStamp(), account,
                              0, 0, 0, 0, 0);
    return GetSpecDispatcher()->SendToGame(message);
}

// Sends the map id the server last confirmed, not the one in the local player data, which
// OnResetStartPoint can change.
int CWorldInfoSpec::OnLogoutRequest(IMessageReader*)
{
    if (!g_pServerObjectMgr)
        return 0;
    WorldLogoutMessage message(0, MainPlayerCharId(), m_ConfirmedMapId);
    return GetSpecDispatcher()->SendToGame(message);
}

int CWorldInfoSpec::OnCancelLogoutRequest(IMessageReader*)
{
    if (!g_pLoginSpec)
        return 0;
    AuthRequestCancleLogout message(0, g_pLoginSpec->GetLoginValue());
    return GetSpecDispatcher()->SendToGame(message);
}

int CWorldInfoSpec::OnWorldLoading(IMessageReader*)
{
    RunWorld(m_MapId);
    return 1;
}

int CWorldInfoSpec::OnWorldPostLoading(IMessageReader*)
{
    SetStatus(CGameStatusManage::kStatusInWorld);
    return 1;
}

int CWorldInfoSpec::OnRezDownloaded(IMessageReader* reader)
{
    const uint32_t size = ReadRequestU32(reader);
    std::string text = ReadRequestText(reader);
    // The size sent ahead of the text is an upper limit: size 5 with eight characters keeps five,
    // while a larger size leaves the text as it is.
    if (text.size() > size)
        text.resize(size);
    if (g_pLTServer)
        g_pLTServer->OutputText(text.c_str());
    return 1;
}

int CWorldInfoSpec::OnNewMapFile(IMessageReader* reader)
{
    const uint32_t count = ReadRequestU32(reader);
    // The count is the client's; reads past the end give 0, so it is
    // bounded by what the reader holds.
    const uint32_t room = reader ? (reader->Size() - reader->Tell()) / 32 : 0;
    std::vector<uint32_t> received;
    // Each id takes 32 bits, so with 100 bits left at most 3 ids are read, whatever the count
    // says.
    for (uint32_t i = 0; i < std::min(count, room); ++i) {
        const uint32_t id = ReadRequestU32(reader);
        received.push_back(id);
        // An id that is not in the list is still reported to the server; it just removes nothing.
        auto it = std::find(m_MissingMaps.begin(), m_MissingMaps.end(), id);
        if (it != m_MissingMaps.end())
            m_MissingMaps.erase(it);
    }
    // The counterpart of the timer notice in BuildMissingMapList, sent once no map is left to wait
    // for.
    if (m_MissingMaps.empty())
        CSpecDispatcher::NotifyClient(INLMSG_STOP_TIMER4CHECK_MAP);
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    if (dispatcher->IsGameOpen()) {
        ClientUnDownMap message(0, 0, uint32_t(received.size()), received);
        dispatcher->SendToGame(message);
    }
    return 1;
}

// ---- received messages -------------------------------------------------------------------

int CWorldInfoSpec::OnLogoutNotify(CPacketBuffer* buffer)
{
    AuthWorldLogoutNotify message(buffer);
    // Milliseconds become whole seconds, rounded down: 10500 is shown as 10.
    CClientNotify(INLMSG_WORLD_LOGOUT_NOTIFY).U32(message.nDelayMs / 1000).Send(0);
    return 1;
}

int CWorldInfoSpec::OnLogoutCancelConfirm(CPacketBuffer* buffer)
{
    AuthLogoutCancelConfirm message(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_CANCEL_LOGOUT_CONFIRM);
    return 1;
}

// Carries out the server's permission to enter: per-world state is reset, the missing maps are
// reported, and then the map is switched.
int CWorldInfoSpec::OnWorldEnterConfirm(CPacketBuffer* buffer)
{
    WorldEnterConfirm message(buffer);
    m_ConfirmedMapId = message.nMapId;
    // Has to come before SetMapId, which sets the in-world status when the template is unchanged.
    // In the reverse order the status would be left at loading.
    SetStatus(CGameStatusManage::kStatusLoadingWorld);
    if (g_pBuffSpec)
        g_pBuffSpec->Reset();
    if (g_pMallFittingSpec)
        g_pMallFittingSpec->Reset();
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->ClearWorldObjects(true);
    SendMissingMaps();
    SetMapId(m_ConfirmedMapId);
    CClientNotify(INLMSG_MAP_UPDATE_MAPID).U32(m_ConfirmedMapId).Send();
    CSpecDispatcher::NotifyClient(INLMSG_WORLD_ENTER_CONFIRM);
    return 1;
}

int CWorldInfoSpec::OnWorldEnterRejected(CPacketBuffer* buffer)
{
    WorldEnterRejected message(buffer);
    static const uint32_t kByReason[] = {INLMSG_WORLD_ENTER_REJECTED_CHAR_NOTEXISTS,
                                         INLMSG_WORLD_ENTER_REJECTED_CHAR_LOGGEDIN,
                                         INLMSG_WORLD_ENTER_REJECTED_CHAR_NOMAP};
    // Reasons 0 to 2 index the table; any higher value gets the general rejection.
    CSpecDispatcher::NotifyClient(message.nReason < 3 ? kByReason[message.nReason] : INLMSG_WORLD_ENTER_REJECTED);
    return 1;
}

int CWorldInfoSpec::OnLogoutConfirm(CPacketBuffer* buffer)
{
    WorldLogoutConfirm message(buffer);
    // The character list gets the player's current data before the data objects are released
    // below.
    if (g_pCharListInfoSpec && GetLocalPlayerData())
        g_pCharListInfoSpec->ReplaceChar(*GetLocalPlayerData());
    CSpecDispatcher::NotifyClient(INLMSG_S2C_PLAYER_LOGOUT);
    ReleaseAllDataObjects();
    CSpecDispatcher::NotifyClient(INLMSG_WORLD_LOGOUT_CONFIRM);
    return 1;
}

// Follows the same notify-then-release order as OnLogoutConfirm, but leaves the character list as
// it was.
int CWorldInfoSpec::OnWorldDisconnected(CPacketBuffer* buffer)
{
    WorldDisconnetedMessage message(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_S2C_PLAYER_LOGOUT);
    ReleaseAllDataObjects();
    ConsolePrint("Disconnected by server eno 1");
    CClientNotify(INLMSG_DISCONNECTED_GAME).Bits(0, 1).U32(0).Send();
    return 1;
}

int CWorldInfoSpec::OnWorldLevel(CPacketBuffer* buffer)
{
    NotifyWorldLevel message(buffer);
    CClientNotify(INLMSG_NOTIFY_WORLD_LEVEL).U32(message.nWorldLevel).Bits(message.byFlag ? 1 : 0, 1).Send();
    return 1;
}

int CWorldInfoSpec::OnResetStartPoint(CPacketBuffer* buffer)
{
    NotifyResetStartPoint message(buffer);
    const CHAR_DATA* data = GetLocalPlayerData();
    // Returns 1 here too, leaving the stored player data untouched.
    if (!message.IsValid() || !data)
        return 1;
    // The stored data is read-only here, so the change is made on a copy and handed back whole
    // through SetLocalPlayerData.
    CHAR_DATA copy = *data;
    // The map id and the three position words (their bits as they came).
    copy.nMapId = message.stStartPoint.nValue1;
    // Copying the bytes keeps the float the word encodes: 0x3F800000 becomes 1.0, where a plain
    // assignment would convert the integer to 1065353216.0.
    std::memcpy(&copy.fPosX, &message.stStartPoint.nValue2, 4);
    std::memcpy(&copy.fPosY, &message.stStartPoint.nValue3, 4);
    std::memcpy(&copy.fPosZ, &message.stStartPoint.nValue4, 4);
    SetLocalPlayerData(copy.GetCharId(), copy, true);
    return 1;
}

int CWorldInfoSpec::OnGotoMap(CPacketBuffer* buffer)
{
    NotifyGotoMap message(buffer);
    if (MainPlayerMapKey() != message.nMapKey) {
        // Reuses the client's own enter request by way of the dispatcher. The null reader is fine
        // because OnWorldEnterRequest does not read from it.
        GetSpecDispatcher()->HandleRequest(INLMSG_AUTH_REQUEST_WORLD_ENTER, nullptr);
        CSpecDispatcher::NotifyClient(INLMSG_NOTIFY_GOTO_MAP);
        ShowSystemMessage(18810);
    } else {
        ShowSystemMessage(18811);
    }
    return 1;
}

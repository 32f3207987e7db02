/*
 * Keeps the big map and the mini map in line with the world: the map each one shows, its picture,
 * its markers and the route of the automatic path. A single CMapMgr is made on first use, and
 * g_MapMgrService passes calls from other code to it. Once subscribed, OnEvent hands each
 * notification to its handler. ShowMap for the big map and SetCurrentMap for the mini map follow
 * the same steps: remove the markers, swap the picture, place the markers again. Marker pointers
 * are kept here but belong to the map controls, so each call on a marker goes through OnMapWindow
 * and does nothing without the window.
 */
#include "CMapMgr.h"

#include <cstring>

#include "ClientHUDBinding.h"
#include "CharData.h"
#include "ClientUtilities.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgBigMap.h"
#include "DlgMiddlePromptState.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "HeightMap.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "MapWindowService.h"
#include "MiscSpec.h"
#include "MissionTrackGuiProxy.h"
#include "PlayerController.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "WalkMapTool.h"
#include "WorldInfoSpec.h"
#include "DlgMiniMap.h"
#include "iltmessage.h"

namespace {

// The event the character data raises when its spouse name changes (768 +
// the word of the name).
constexpr uint32_t kMapEventSpouseCleared = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, szSpouseName));
// Bounded by the array in case the name fills it without a terminating zero. An empty result is
// how OnEvent recognises that there is no spouse any more.
std::string MapSpouseName(const CHAR_DATA& data)
{
    return std::string(data.szSpouseName, strnlen(data.szSpouseName, sizeof(data.szSpouseName)));
}

// The notifications, in the order they are registered.
constexpr uint32_t kMapEvents[] = {
    INLMSG_S2C_ACCOUNT_LOGIN,     INLMSG_S2C_ACCOUNT_LOGOUT,     INLMSG_S2C_PLAYER_LOGOUT,
    INLMSG_MAP_UPDATE_MAPID,      INLMSG_RETURN_TO_CHARSEL,      INLMSG_RETURN_TO_LOGIN,
    INLMSG_NETLAGINFO,            INLMSG_AREA_PVP,               INLMSG_AUTOPATH_RESPONSE,
    INLMSG_MAP_UPDATE_TEAMPLAYER, INLMSG_MAP_REMOVE_TEAMPLAYER,  INLMSG_MAP_CLEAR_TEAMPLAYER,
    INLMSG_NPC_QUEST_STATE_UPDATE, INLMSG_NPC_QUEST_STATE_REMOVE, INLMSG_MAP_PVP_POINT_UPDATE,
    INLMSG_NOTIFY_CHAR_STATUS,    INLMSG_SYNC_SPOUSE_POS,        kMapEventSpouseCleared,
    INLMSG_ACCEPTABLE_QUEST_LST,  INLMSG_S2C_ADD_QUEST,          INLMSG_S2C_UPDATE_QUEST,
    INLMSG_QUEST_REMOVE,
};

// The holder is built on first use but starts empty, so LeaveWorld and DestroyInstance can look
// into it without creating a manager.
std::unique_ptr<CMapMgr>& MapMgrSlot()
{
    static std::unique_ptr<CMapMgr> manager;
    return manager;
}

// The window of one map, and a call on it; nothing without the window.
template <typename Call>
void OnMapWindow(bool big, Call call)
{
    // The two windows are different classes, so the call is usually a lambda with an auto
    // parameter, and a method used in it must exist on both.
    if (big) {
        if (DlgBigMap* window = g_pDlgBigMap)
            call(window);
    } else if (DlgMiniMap* window = DlgMiniMap::Instance()) {
        call(window);
    }
}

std::u16string MapWideText(const char* text, size_t size)
{
    std::u16string wide;
    MultiByteToWide(std::string(text, strnlen(text, size)).c_str(), wide, true);
    return wide;
}

// Forwards to the manager and holds no state of its own. Calls that use GetInstance create the
// manager if there is none yet.
class CMapMgrService final : public IMapWindowService {
public:
    const MapData* GetCurrentMap() override { return CMapMgr::GetInstance()->GetSavedMapRecord(); }
    const MapData* GetShownMap() override { return CMapMgr::GetInstance()->GetShownMapRecord(); }
    int32_t AutoPathTo(int32_t mode, const LTVector& position, int32_t value) override
    {
        return CMapMgr::GetInstance()->AutoPathTo(mode, position, value);
    }
    void ShowBigMap(int32_t show, const MapData* map) override { CMapMgr::GetInstance()->ShowBigMap(show, map); }
    bool IsBigMapShown() override { return CMapMgr::GetInstance()->IsBigMapShown(); }
    void ShowTrackTarget(const LTVector& position, const std::u16string& text) override
    {
        CMapMgr::GetInstance()->ShowTrackTarget(position, text);
    }
    void SetCurrentMap(const MapData& map, uint32_t key) override { CMapMgr::GetInstance()->SetCurrentMap(map, key); }
    void UpdateSelf() override { CMapMgr::GetInstance()->UpdateSelf(); }
    // Looks into the holder instead of calling GetInstance, so leaving the world does not create a
    // manager just to stop a path.
    void LeaveWorld() override
    {
        if (CMapMgr* maps = MapMgrSlot().get())
            maps->StopAutoPath();
    }
};

CMapMgrService g_MapMgrService;

} // namespace

void BindMapWindows()
{
    SetMapWindowService(&g_MapMgrService);
}

void UnbindMapWindows()
{
    // A service that someone else has set in the meantime is not removed.
    if (GetMapWindowService() == &g_MapMgrService)
        SetMapWindowService(nullptr);
}

CMapMgr* CMapMgr::GetInstance()
{
    std::unique_ptr<CMapMgr>& slot = MapMgrSlot();
    if (!slot)
        slot.reset(new CMapMgr());
    return slot.get();
}

// A later GetInstance makes a new manager, which has to be subscribed again before it receives
// notifications.
void CMapMgr::DestroyInstance()
{
    MapMgrSlot().reset();
}

CMapMgr::CMapMgr() = default;

CMapMgr::~CMapMgr()
{
    // The callbacks hold this pointer and must not outlive it. Nothing is unregistered if
    // Subscribe never got as far as registering.
    if (m_nSubscribed)
        if (Datalayer* events = Datalayer::FindInstance())
            for (uint32_t eventId : kMapEvents)
                events->Unregister(eventId, this);
    // The markers belong to the map controls; only the pictures are ours.
    if (m_pShownPicture)
        GetHUDRes()->ReleaseItemBG(m_pShownPicture);
    if (m_pCurrentPicture)
        GetHUDRes()->ReleaseItemBG(m_pCurrentPicture);
}

// May be called repeatedly: the flag prevents a second registration, and without the world screen
// the call does nothing, so it has to be made again later. Both cases return 1, so the result does
// not tell whether anything was registered.
int32_t CMapMgr::Subscribe()
{
    if (m_nSubscribed || !GetWindowManager()->FindScreen(kScreenWorld))
        return 1;
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kMapEvents)
        events->Register(eventId, NewDatalayerCallback(this, &CMapMgr::OnEvent));
    m_nSubscribed = 1;
    return 1;
}

// ---------------------------------------------------------------------------
// Maps, pictures and points
// ---------------------------------------------------------------------------

namespace {

// The size comes from the normal state of the first style set; without a picture it is 0 by 0.
HUD_SIZE MapPictureSize(const HUDBGStyle* picture)
{
    if (!picture)
        return HUD_SIZE(0, 0);
    const HUDStylePiece& piece = picture->sets[0].states[kStateNormal];
    return HUD_SIZE(piece.width, piece.height);
}

} // namespace

HUD_SIZE CMapMgr::GetCurrentPictureSize() const
{
    return MapPictureSize(m_pCurrentPicture);
}

HUD_SIZE CMapMgr::GetShownPictureSize() const
{
    return MapPictureSize(m_pShownPicture);
}

bool CMapMgr::HasMap(EMap map)
{
    return map == EMap::Big ? g_pDlgBigMap != nullptr : DlgMiniMap::Instance() != nullptr;
}

// The picture and the record must be those of the same map, because the point depends on both the
// picture's size and the map's data.
HUD_POSITION CMapMgr::PointOn(EMap map, const LTVector& position) const
{
    return WorldToMapPoint(position, PictureOf(map), RecordOf(map));
}

HUD_POSITION CMapMgr::DisplayOn(EMap map, const LTVector& position) const
{
    return MapPosToDisplay(position, RecordOf(map));
}

// A map without an image of its own gets the fallback picture, and the result is null only if that
// fails too. Each picture taken here is given back with ReleaseItemBG when it is replaced or the
// manager ends.
HUDBGStyle* CMapMgr::AcquirePicture(const MapData& record)
{
    CHUDRes* res = GetHUDRes();
    if (HUDBGStyle* picture = res->AcquireItemBG(record.image_id))
        return picture;
    return res->AcquireItemBG(kMapFallbackPicture);
}

// The point lies on the big map's picture. It is turned into a world position first and then into
// display coordinates, both with the shown map's record, which need not be the map the player is
// on.
std::u16string CMapMgr::GetCoordinateText(const HUD_POSITION& point) const
{
    const HUD_POSITION display = MapPosToDisplay(MapPointToWorld(point, GetShownPictureSize(), m_ShownMap), m_ShownMap);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_BIGMAP_FMT_COORDINATE").c_str(), display.x, display.y);
    return text;
}

// Instance keys pass for every line. Other keys are compared with the player's line, and without
// player data they do not match.
bool CMapMgr::KeyBelongsToPlayerLine(uint32_t key) const
{
    if (IsInstanceMapKey(key))
        return true;
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    return data && LineOfKey(key) == data->GetServerLine();
}

namespace {

// The map key of the player's map: its map id, or, when that id modulo
// 1000000 is at most 1000, that value plus 1000000 times its line; 0
// without player data.
uint32_t PlayerMapKey()
{
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!data)
        return 0;
    const uint32_t mapId = data->GetMapId();
    const uint32_t rest = mapId % 1000000u;
    if (rest > 1000)
        return mapId;
    return rest + 1000000u * data->GetServerLine();
}

} // namespace

// An instance key has to equal the player's own key, and the record passed in plays no part. Other
// keys need both the player's line and the map id of the record.
bool CMapMgr::KeyLiesOnMap(uint32_t key, const MapData& map) const
{
    if (IsInstanceMapKey(key))
        return key == PlayerMapKey();
    return KeyBelongsToPlayerLine(key) && MapIdOfKey(key) == map.nMapId;
}

// ---------------------------------------------------------------------------
// The big map and the current map
// ---------------------------------------------------------------------------

bool CMapMgr::IsBigMapShown() const
{
    // Read from the active screen instead of a flag kept here, so a screen change made elsewhere
    // is seen too.
    const CHUDScreen* active = GetWindowManager()->GetActiveScreen();
    return active && active->GetKey() == kScreenBigMap;
}

// Returns 0 on every path, so the result says nothing about success. Showing without a record
// opens the current map; hiding goes back to the world screen.
int32_t CMapMgr::ShowBigMap(int32_t show, const MapData* record)
{
    DlgBigMap* window = g_pDlgBigMap;
    if (!window)
        return 0;
    CHUDWindowManager* windows = GetWindowManager();
    if (show) {
        if (CHUDScreen* screen = windows->SetActiveScreen(kScreenBigMap))
            screen->SetActiveWindow(window);
        window->Show(true);
        ShowMap(record ? record : &m_CurrentMap);
        return 0;
    }
    windows->SetActiveScreen(kScreenWorld);
    window->Show(false);
    // The tracked target lasts only until the big map is closed, while the other markers stay
    // until ShowMap rebuilds them.
    RemoveMarker(EMap::Big, m_pTrackTarget);
    return 0;
}

void CMapMgr::ShowMap(const MapData* record)
{
    if (!record)
        return;
    // The record may be m_ShownMap itself when the map is only to be rebuilt; the copy is skipped
    // then.
    if (record != &m_ShownMap)
        m_ShownMap = *record;
    // The markers go first, because their points were worked out for the old map and its picture.
    RemoveAllMarkers(EMap::Big);
    DlgBigMap* window = g_pDlgBigMap;
    if (window)
        window->SetDialogCaption(MapWideText(m_ShownMap.szName, sizeof(m_ShownMap.szName)));
    if (m_pShownPicture)
        GetHUDRes()->ReleaseItemBG(m_pShownPicture);
    // Replaces the pointer released just above, so the old picture is not released a second time.
    // This happens even without a window.
    m_pShownPicture = AcquirePicture(m_ShownMap);
    if (!m_pShownPicture || !window)
        return;
    window->SetMap(m_pShownPicture);
    PlaceAllMarkers(EMap::Big);
}

// The key tells more than the map: the same map on another line has another key and gets its
// markers rebuilt, while an unchanged key returns at once.
void CMapMgr::SetCurrentMap(const MapData& record, uint32_t key)
{
    if (key == m_nCurrentKey)
        return;
    m_nCurrentKey = key;
    // Both console values default to 0, so these tools are normally skipped. The test comes first
    // in the condition, so CAStarTools gets the map only when the value is above 0.
    if (GetConsoleFloat("RenderAStar", 0.0f) > 0.0f && !quenlo::CAStarTools::GetInstance().SetMap(record))
        GetHUDSystem()->DebugMsg("CAStarTools.SetMap Failed");
    if (GetConsoleFloat("ShowHeightMap", 0.0f) > 0.0f)
        HeightMap::GetInstance()->SetMap(record.nMapId);
    // When only the line has changed, the stored record is already the right one.
    if (record.nMapId != m_CurrentMap.nMapId)
        m_CurrentMap = record;
    DlgMiniMap* window = DlgMiniMap::Instance();
    if (!window)
        return;
    RemoveAllMarkers(EMap::Mini);
    // The quest states collected so far are dropped together with their markers, before the new
    // set is placed.
    m_NpcStates.clear();
    window->SetMapName(MapWideText(m_CurrentMap.szName, sizeof(m_CurrentMap.szName)));
    if (m_pCurrentPicture)
        GetHUDRes()->ReleaseItemBG(m_pCurrentPicture);
    m_pCurrentPicture = AcquirePicture(m_CurrentMap);
    window->SetMap(m_pCurrentPicture);
    PlaceAllMarkers(EMap::Mini);
}

void CMapMgr::SetCurrentMapById(uint32_t mapId, uint32_t id, uint32_t line)
{
    const MapData* record = g_pDataTemplate ? g_pDataTemplate->GetMapData(mapId) : nullptr;
    if (!record)
        return;
    // An instance id is used as the key unchanged. Otherwise the part of the id below kMapKeyLine
    // is kept and the given line takes the place of whatever line the id carried.
    SetCurrentMap(*record, IsInstanceMapKey(id) ? id : line * kMapKeyLine + id % kMapKeyLine);
}

// A running follow is ended after the move has been requested, whatever MoveTo answered; the
// caller gets MoveTo's result.
int32_t CMapMgr::AutoPathTo(int32_t mode, const LTVector& position, int32_t value)
{
    CPlayerController* controller = CPlayerController::GetInstance();
    const int32_t result = controller->MoveTo(mode, position, value);
    if (controller->GetFollowTarget() != 0)
        controller->StopFollow();
    return result;
}

// The point is taken as lying on the current map's picture, not the one shown on the big map. The
// tracker is told the world position before the move starts, with map 0 if there is no world data.
int32_t CMapMgr::MoveToMapPoint(const HUD_POSITION& point)
{
    const LTVector world = MapPointToWorld(point, GetCurrentPictureSize(), m_CurrentMap);
    if (MissionTrackGuiProxy* tracker = MissionTrackGuiProxy::Instance())
        tracker->SetLastPath(g_pWorldInfoSpec ? int32_t(g_pWorldInfoSpec->GetMapTemplateId()) : 0, world);
    return AutoPathTo(0, world, 0);
}

void CMapMgr::SetTypeMask(uint32_t mask)
{
    OnMapWindow(true, [mask](auto* window) { window->SetTypeMask(mask); });
    OnMapWindow(false, [mask](auto* window) { window->SetTypeMask(mask); });
}

// ---------------------------------------------------------------------------
// The player's marker and the automatic path
// ---------------------------------------------------------------------------

bool CMapMgr::ReadPlayer(LTVector& position, LTRotation& rotation) const
{
    CPlayerController* controller = CPlayerController::GetInstance();
    position = controller->GetPosition();
    rotation = controller->GetRotation();
    return true;
}

// Adds new markers and overwrites the stored pointers without removing the old ones, so earlier
// markers must be gone before the call. UpdateSelf is the one that moves existing markers.
void CMapMgr::PlaceSelf(bool big, bool mini)
{
    LTVector position;
    LTRotation rotation;
    ReadPlayer(position, rotation);
    const int32_t heading = GetHeadingDegrees(rotation);
    if (big) {
        if (ShownIsCurrent()) {
            m_pSelfBig = AddMarker(EMap::Big, PointOn(EMap::Big, position), MMT_SELF);
            SetMarkerDir(EMap::Big, m_pSelfBig, heading);
            ShowRoute(true, false);
        } else {
            // The big map shows some other map here, where the player's route has no meaning.
            OnMapWindow(true, [](auto* window) { window->ClearRoute(); });
        }
    }
    if (mini) {
        m_pSelfMini = AddMarker(EMap::Mini, PointOn(EMap::Mini, position), MMT_SELF);
        SetMarkerDir(EMap::Mini, m_pSelfMini, heading);
    }
}

// Compares the player with the state of the last call and passes on only what has changed. Without
// a current map or a mini map it returns before that state is touched, so a change is not lost.
void CMapMgr::UpdateSelf()
{
    if (m_CurrentMap.nMapId == 0 || !HasMap(EMap::Mini))
        return;
    LTVector position;
    LTRotation rotation;
    ReadPlayer(position, rotation);
    const HUD_POSITION point = PointOn(EMap::Mini, position);
    // The heading is worked out again only when the bytes of the rotation differ from the last
    // ones; a player who stands or walks straight on reuses the stored degrees.
    if (!m_bHeadingKnown || std::memcmp(rotation.m_Quat, m_HeadingRotation.m_Quat, sizeof(rotation.m_Quat)) != 0) {
        m_HeadingRotation = rotation;
        m_nHeadingOfRotation = GetHeadingDegrees(rotation);
        m_bHeadingKnown = true;
    }
    const int32_t heading = m_nHeadingOfRotation;
    // Compared as points on the map and not as world positions, so a small step that ends on the
    // same point moves nothing.
    const bool moved = point.x != m_LastPoint.x || point.y != m_LastPoint.y;
    const bool turned = heading != m_nLastHeading;
    if (!m_pSelfMini)
        m_pSelfMini = AddMarker(EMap::Mini, point, MMT_SELF);
    if (moved) {
        MoveMarker(EMap::Mini, m_pSelfMini, point);
        const HUD_POSITION display = MapPosToDisplay(position, m_CurrentMap);
        DlgMiniMap* window = DlgMiniMap::Instance();
        window->SetPlayerPos(display.x, display.y);
        window->SetCenter(point);
        // While a path is running, the part already walked is cut off as the player moves; the big
        // map takes part only if it shows the current map.
        if (m_nAutoPath)
            TrimRoute(ShownIsCurrent(), true);
    }
    if (turned)
        SetMarkerDir(EMap::Mini, m_pSelfMini, heading);
    // Uses the point worked out for the mini map again, which relies on both maps showing the same
    // record with a picture of the same size.
    if (ShownIsCurrent() && HasMap(EMap::Big)) {
        if (!m_pSelfBig) {
            m_pSelfBig = AddMarker(EMap::Big, point, MMT_SELF);
        } else if (moved) {
            // A marker added just now already stands at the point, so only an existing one has to
            // be moved.
            MoveMarker(EMap::Big, m_pSelfBig, point);
        }
        if (turned)
            SetMarkerDir(EMap::Big, m_pSelfBig, heading);
    }
    // Stored last, since the branches for both maps need the comparison with the old values.
    m_LastPoint = point;
    m_nLastHeading = heading;
}

// The result refers to m_Route, which each call refills, so it must be used before the next call.
// It is empty when no automatic path is active, the spec is missing or the path has no steps.
const std::vector<HUD_POSITION>& CMapMgr::BuildRoute() const
{
    m_Route.clear();
    if (!m_nAutoPath || !g_pMiscSpec)
        return m_Route;
    const std::vector<LTVector>& path = g_pMiscSpec->GetPlayerPath();
    if (path.empty())
        return m_Route;
    LTVector position;
    LTRotation rotation;
    ReadPlayer(position, rotation);
    m_Route.reserve(path.size() + 1);
    // The player's own position comes first, so the line starts at the marker; a path of three
    // steps gives four points.
    m_Route.push_back(PointOn(EMap::Mini, position));
    for (const LTVector& step : path)
        m_Route.push_back(PointOn(EMap::Mini, step));
    return m_Route;
}

// An empty route clears the line on the chosen maps, unlike TrimRoute, which leaves the line alone
// in that case.
void CMapMgr::ShowRoute(bool big, bool mini)
{
    const std::vector<HUD_POSITION>& route = BuildRoute();
    auto apply = [&route](auto* window) {
        if (route.empty())
            window->ClearRoute();
        else
            window->SetRoute(route);
    };
    if (big)
        OnMapWindow(true, apply);
    if (mini)
        OnMapWindow(false, apply);
}

// Hands the window the remaining route so that it can shorten the line it already has; ShowRoute
// must have set that line before.
void CMapMgr::TrimRoute(bool big, bool mini)
{
    const std::vector<HUD_POSITION>& route = BuildRoute();
    if (route.empty())
        return;
    auto apply = [&route](auto* window) { window->TrimRoute(route); };
    if (big)
        OnMapWindow(true, apply);
    if (mini)
        OnMapWindow(false, apply);
}

// Clears both maps whatever the big map shows. With the flag at 0, BuildRoute gives an empty
// route, so a later ShowRoute cannot bring the old line back.
void CMapMgr::StopAutoPath()
{
    OnMapWindow(true, [](auto* window) { window->ClearRoute(); });
    OnMapWindow(false, [](auto* window) { window->ClearRoute(); });
    m_nAutoPath = 0;
    if (g_pDlgMiddlePromptState)
        g_pDlgMiddlePromptState->SetAutoPath(0);
}

// ---------------------------------------------------------------------------
// Marker calls
// ---------------------------------------------------------------------------

MapMarker* CMapMgr::AddMarker(EMap map, const HUD_POSITION& point, uint32_t kind)
{
    // Stays null when the window does not exist. The other marker calls accept that null, so
    // callers can store it without a check.
    MapMarker* marker = nullptr;
    OnMapWindow(map == EMap::Big, [&](auto* window) { marker = window->AddMarker(point, kind); });
    return marker;
}

// Takes the pointer by reference and empties it before the window is called, so the caller's field
// does not keep pointing at a removed marker. It is emptied even when there is no window.
void CMapMgr::RemoveMarker(EMap map, MapMarker*& marker)
{
    if (!marker)
        return;
    MapMarker* gone = marker;
    marker = nullptr;
    OnMapWindow(map == EMap::Big, [gone](auto* window) { window->RemoveMarker(gone); });
}

void CMapMgr::MoveMarker(EMap map, MapMarker* marker, const HUD_POSITION& point)
{
    if (marker)
        OnMapWindow(map == EMap::Big, [&](auto* window) { window->MoveMarker(marker, point); });
}

void CMapMgr::SetMarkerTipText(EMap map, MapMarker* marker, const std::u16string& text)
{
    if (marker)
        OnMapWindow(map == EMap::Big, [&](auto* window) { window->SetMarkerTipText(marker, text); });
}

void CMapMgr::SetMarkerName(EMap map, MapMarker* marker, const std::u16string& name)
{
    if (marker)
        OnMapWindow(map == EMap::Big, [&](auto* window) { window->SetMarkerName(marker, name); });
}

void CMapMgr::SetMarkerIcon(EMap map, MapMarker* marker, int32_t style)
{
    if (marker)
        OnMapWindow(map == EMap::Big, [&](auto* window) { window->SetMarkerIcon(marker, style); });
}

void CMapMgr::SetMarkerSprite(EMap map, MapMarker* marker, const char* sprite)
{
    if (marker)
        OnMapWindow(map == EMap::Big, [&](auto* window) { window->SetMarkerSprite(marker, sprite, 1); });
}

void CMapMgr::SetMarkerDir(EMap map, MapMarker* marker, int32_t heading)
{
    if (marker)
        OnMapWindow(map == EMap::Big, [&](auto* window) { window->SetMarkerDir(marker, heading); });
}

int32_t CMapMgr::SetMarkerTips(EMap map, MapMarker* marker, IHUDTips* tips)
{
    // A result of 0 also covers a null marker and a missing window, in which case no window has
    // received the tips.
    int32_t taken = 0;
    if (marker)
        OnMapWindow(map == EMap::Big, [&](auto* window) { taken = window->SetMarkerTips(marker, tips); });
    return taken;
}

// An existing marker is only moved and keeps the kind it was made with; the kind passed in counts
// just for a new one.
void CMapMgr::PlaceMarker(EMap map, MapMarker*& marker, const HUD_POSITION& point, uint32_t kind)
{
    if (marker)
        MoveMarker(map, marker, point);
    else
        marker = AddMarker(map, point, kind);
}

// ---------------------------------------------------------------------------
// Notifications
// ---------------------------------------------------------------------------

uint32_t CMapMgr::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    // An unknown id gives 0, and so does a map update that cannot be used; other cases give 1 or
    // the result of their handler.
    switch (eventId) {
    case INLMSG_S2C_ACCOUNT_LOGIN:
        if (DlgBigMap* big = g_pDlgBigMap)
            big->LoadFlag();
        if (DlgMiniMap* mini = DlgMiniMap::Instance())
            mini->LoadZoom();
        if (g_pDlgMiddlePromptState)
            g_pDlgMiddlePromptState->SetAutoPath(0);
        return 1;
    // The counterpart of the login case: the flag and the zoom loaded there are saved here.
    case INLMSG_S2C_ACCOUNT_LOGOUT:
        if (DlgBigMap* big = g_pDlgBigMap)
            big->SaveFlag();
        if (DlgMiniMap* mini = DlgMiniMap::Instance())
            mini->SaveZoom();
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        if (DlgMiniMap* mini = DlgMiniMap::Instance())
            mini->SetPvpArea(0);
        // Only the markers are dropped; the entries themselves stay in the list.
        for (MapMarkEntry& entry : m_PvpEntries)
            DropEntryMarkers(entry);
        return 1;
    case INLMSG_RETURN_TO_CHARSEL:
    case INLMSG_RETURN_TO_LOGIN:
        // Record 999 with key 0, so that the map of the next world entry is
        // applied in full whatever its key.
        if (const MapData* none = g_pDataTemplate ? g_pDataTemplate->GetMapData(kNoMapRecord) : nullptr)
            SetCurrentMap(*none, 0);
        return 1;
    case INLMSG_NOTIFY_CHAR_STATUS:
        return OnCharStatus(reader);
    case INLMSG_ACCEPTABLE_QUEST_LST:
        return OnAcceptableQuests(reader);
    case INLMSG_S2C_ADD_QUEST:
    case INLMSG_S2C_UPDATE_QUEST:
    case INLMSG_QUEST_REMOVE:
        return OnQuestsChanged();
    case INLMSG_SYNC_SPOUSE_POS:
        return OnSpousePosition();
    case INLMSG_NETLAGINFO: {
        if (!reader)
            return 1;
        // The values are read one after the other from the message, lag first, so the two reads
        // cannot change places.
        const int32_t lag = int32_t(reader->ReadBits(32));
        const int32_t time = int32_t(reader->ReadBits(32));
        if (DlgMiniMap* mini = DlgMiniMap::Instance())
            mini->SetNetLag(lag, time);
        return 1;
    }
    case INLMSG_MAP_UPDATE_MAPID: {
        if (!reader)
            return 0;
        const uint32_t key = uint32_t(reader->ReadBits(32));
        // The map id is taken out of the key to find the record, but the whole key is passed on.
        // An unknown map leaves the current one as it is.
        const MapData* record = g_pDataTemplate ? g_pDataTemplate->GetMapData(MapIdOfKey(key)) : nullptr;
        if (!record)
            return 0;
        SetCurrentMap(*record, key);
        return 1;
    }
    case INLMSG_MAP_UPDATE_TEAMPLAYER:
        return OnTeamPlayer(reader);
    case INLMSG_MAP_REMOVE_TEAMPLAYER:
        return OnRemoveTeamPlayer(reader);
    case INLMSG_MAP_CLEAR_TEAMPLAYER:
        return OnClearTeam();
    case INLMSG_NPC_QUEST_STATE_UPDATE:
        return OnNpcQuestState(reader);
    case INLMSG_NPC_QUEST_STATE_REMOVE:
        return OnRemoveNpcQuestState(reader);
    case INLMSG_MAP_PVP_POINT_UPDATE:
        return OnPvpPoints(reader);
    case INLMSG_AUTOPATH_RESPONSE: {
        // A missing reader counts as off.
        const uint32_t on = reader ? uint32_t(reader->ReadBits(1)) : 0;
        if (on) {
            // Has to be set before ShowRoute, because BuildRoute returns an empty route while it
            // is 0 and the line would be cleared instead of drawn.
            m_nAutoPath = 1;
            ShowRoute(ShownIsCurrent(), true);
            if (g_pDlgMiddlePromptState)
                g_pDlgMiddlePromptState->SetAutoPath(1);
        } else if (m_nAutoPath) {
            // Reached only if a path was active, so a repeated off message does nothing.
            StopAutoPath();
        }
        return 1;
    }
    case INLMSG_AREA_PVP: {
        const int32_t flag = reader ? int32_t(reader->ReadBits(32)) : 0;
        if (DlgMiniMap* mini = DlgMiniMap::Instance())
            mini->SetPvpArea(flag);
        return 1;
    }
    // Raised when the spouse name changes, so the name is read to tell the cases apart: only an
    // empty one removes the spouse, and a new name is ignored here.
    case kMapEventSpouseCleared: {
        const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
        if (data && MapSpouseName(*data).empty())
            RemoveSpouse();
        return 1;
    }
    default:
        return 0;
    }
}

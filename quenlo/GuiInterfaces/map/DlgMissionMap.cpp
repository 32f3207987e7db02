/*
 * Runs a window that holds either the world picture with its panel of buttons or one zone picture
 * with a check box per quest place, and turns clicks into walking. A change of map goes through
 * ShowPicture, which sizes picture, control and window and sets m_nShownMapId; PlaceSelf and
 * RebuildPoints depend on that id and so run after it. Two coordinate systems meet here: the
 * player marker and the clicks use points of the unscaled picture, while the check boxes are
 * children of the map control and use its scaled coordinates. The tracker supplies the quests,
 * their numbers and the current one, and the mission manager supplies their progress. Clicks on
 * the map and on a box both end in WalkTo.
 */
#include "DlgMissionMap.h"

#include "CMapMgr.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDMap.h"
#include "HUDMessage.h"
#include "HUDPanel.h"
#include "HUDRes.h"
#include "HUDRichTips.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "ListSortOrders.h"
#include "MapCoordinates.h"
#include "MissionManage.h"
#include "MissionTrackGuiProxy.h"
#include "PlayerController.h"
#include "QuestGoalTips.h"
#include "QuestTextBuilder.h"
#include "RecordFields.h"
#include "RouteFinder.h"
#include "SpecPointers.h"

namespace {

constexpr int32_t kMissionMapEventClick = 107;
constexpr int32_t kMissionMapEventCheck = 109;
constexpr int32_t kMissionMapKeyEscape = 27;
constexpr int32_t kMissionMapAlign = 0x12;
constexpr uint32_t kMissionMapQuestCompletable = 1;

const MapData* MissionMapRecord(uint32_t mapId)
{
    return g_pDataTemplate ? g_pDataTemplate->GetMapData(mapId) : nullptr;
}

const QuestEntry* MissionMapQuest(int32_t questId)
{
    return g_pMissionManage ? g_pMissionManage->GetQuest(uint32_t(questId)) : nullptr;
}

// A place of the shown map: its KeyWord, when the player's map of it is
// the map.
const KeyWord* MissionMapPlace(int32_t keyWordId, uint32_t mapId)
{
    if (keyWordId <= 0 || !g_pDataTemplate)
        return nullptr;
    const KeyWord* place = g_pDataTemplate->GetKeyWord(uint32_t(keyWordId));
    return place && GetNpcMapForPlayer(*place) == mapId ? place : nullptr;
}

// The background style of the id; null when the sheets have none.
const HUDBGStyle* MissionMapStyle(int32_t id)
{
    const HUDBGStyle* style = GetHUDRes()->GetBGStyle(id);
    return style && style->id == id ? style : nullptr;
}

// Compares the four components exactly. A rotation stored with all signs turned over counts as
// different, which costs Render no more than one extra marker update.
bool SameRotation(const LTRotation& a, const LTRotation& b)
{
    for (int i = 0; i < 4; ++i)
        if (a.m_Quat[i] != b.m_Quat[i])
            return false;
    return true;
}

} // namespace

// Returned by reference so that the constructor and destructor can write the pointer through the
// same function that others read it with.
DlgMissionMap*& DlgMissionMap::Instance()
{
    static DlgMissionMap* window = nullptr;
    return window;
}

DlgMissionMap::DlgMissionMap() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    Instance() = this;
    Datalayer::GetInstance()->Register(INLMSG_S2C_PLAYER_LOGOUT,
                                       NewDatalayerCallback(this, &DlgMissionMap::OnPlayerLogout));
}

DlgMissionMap::~DlgMissionMap()
{
    // The registered callback holds this window, so it has to go before the window does.
    // FindInstance may give null, in which case there is nothing to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
    // Gives back the reference that the last successful ShowPicture took.
    if (m_pPicture)
        GetHUDRes()->ReleaseItemBG(m_pPicture);
    // The pointer is cleared only while it still names this window; a window constructed later has
    // already put itself there.
    if (Instance() == this)
        Instance() = nullptr;
}

uint32_t DlgMissionMap::OnPlayerLogout(uint32_t, IMessageReader*)
{
    Show(false);
    return 1;
}

int DlgMissionMap::OnInitDialog()
{
    // A missing child and a child of another class both give null here, and either one makes the
    // dialog's initialisation fail with 0.
    m_pMap = dynamic_cast<CHUDMap*>(FindChildByName("DlgMissionMap_Map"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgMissionMap_BtnClose"));
    if (!m_pMap || !m_pBtnClose)
        return 0;
    m_pMap->AddEventHandler(this, CHUDMap::kEventClick, [this](CHUDMessage* message) { OnMapClick(message); });
    m_pBtnClose->AddEventHandler(this, kMissionMapEventClick, [this](CHUDMessage*) { Show(false); });
    // The panel deletes itself from this dialog when its layout fails.
    m_pPanelWorld = LoadPanelUi<CHUDPanel>("DlgBigMap_World.xml", this);
    if (!m_pPanelWorld)
        return 0;
    const HUD_RECT& map = m_pMap->GetRect();
    m_pPanelWorld->SetPos(map.GetPos());
    const HUD_RECT& dialog = GetRect();
    // The margins are taken from the untouched layout, before the first ShowPicture resizes dialog
    // and map. With a dialog 500 wide and a map at x 20 that is 440 wide, the right margin is 500
    // - 440 - 20 = 40, and ShowPicture later adds 40 and 20 around whatever width the picture
    // gets.
    m_MapPos = map.GetPos();
    m_MapLayoutSize = HUD_SIZE(map.width, map.height);
    m_nRightMargin = dialog.width - map.width - map.x;
    m_nBottomMargin = dialog.height - map.height - map.y;
    m_nCloseMargin = dialog.width - m_pBtnClose->GetRect().x;
    // Has to come before LayoutWorldPanel, which scales the buttons to the picture rectangle that
    // this call works out.
    ShowPicture(kWorldMapRecord);
    LayoutWorldPanel();
    return 1;
}

void DlgMissionMap::OnShow()
{
    AlignToScreen(kMissionMapAlign);
    CHUDDialog::OnShow();
}

void DlgMissionMap::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kMissionMapKeyEscape) {
        Show(false);
        // Escape ends here with this window as the handler; other keys go on to the base class.
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgMissionMap::OnRButtonUp(CHUDMouseMessage* message)
{
    CHUDDialog::OnRButtonUp(message);
    // Right click is the way back from a zone to the world map, so there is nothing to do when the
    // world map is already showing.
    if (IsVisible() && m_nShownMapId == kWorldMapRecord)
        return;
    if (!ShowPicture(kWorldMapRecord))
        return;
    // Both calls look at the new map id: PlaceSelf takes away the marker of the map just left, and
    // RebuildPoints deletes its boxes and adds none for the world map.
    PlaceSelf();
    RebuildPoints();
    Show(true);
}

int DlgMissionMap::Render(CHUDRenderMessage* message)
{
    if (!IsVisible())
        return 0;
    if (m_pSelfMarker && m_pMap) {
        CPlayerController* player = CPlayerController::GetInstance();
        const LTVector position = player->GetPosition();
        const LTRotation rotation = player->GetRotation();
        const MapData* record = MissionMapRecord(m_nShownMapId);
        // The marker is touched only when the player has moved or turned since it was last placed,
        // so a standing player costs two comparisons a frame.
        if (record && (!(position == m_LastPosition) || !SameRotation(rotation, m_LastRotation))) {
            m_pMap->MoveMarker(m_pSelfMarker, WorldToMapPoint(position, m_pMap->GetPictureSize(), *record));
            m_pMap->SetMarkerDir(m_pSelfMarker, GetHeadingDegrees(rotation));
            m_LastPosition = position;
            m_LastRotation = rotation;
        }
    }
    return CHUDDialog::Render(message);
}

// ---------------------------------------------------------------------------
// The picture and the world panel
// ---------------------------------------------------------------------------

bool DlgMissionMap::ShowPicture(uint32_t mapId)
{
    // Fails before anything is changed: without a record or a picture the old picture, sizes and
    // map id all stay as they were.
    const MapData* record = MissionMapRecord(mapId);
    if (!record || !m_pMap)
        return false;
    HUDBGStyle* picture = GetHUDRes()->AcquireItemBG(record->image_id);
    if (!picture)
        return false;
    // The new reference is already held at this point, so showing the same picture again never
    // drops its last reference in between.
    if (m_pPicture)
        GetHUDRes()->ReleaseItemBG(m_pPicture);
    m_pPicture = picture;
    // First fit, inside the space the layout gave the map. A 1000 x 800 picture in a 400 x 400
    // space gets zoom 0.4 and becomes 400 x 320, with an empty strip of 40 above and below.
    // Starting from the layout size each time keeps one map's size from limiting the next.
    m_pMap->SetSize(m_MapLayoutSize);
    m_pMap->SetMap(picture);
    m_pMap->FitToWindow();
    const HUD_SIZE scaled(m_pMap->GetPictureRect().width, m_pMap->GetPictureRect().height);
    // The window shrinks or grows around the scaled picture while the layout's margins on all four
    // sides stay the same.
    SetSize(HUD_SIZE(scaled.width + m_nRightMargin + m_MapPos.x, scaled.height + m_nBottomMargin + m_MapPos.y));
    // The close button keeps its distance from the right edge, which has just moved.
    m_pBtnClose->SetPos(HUD_POSITION(GetRect().width - m_nCloseMargin, m_pBtnClose->GetRect().y));
    // Fitted again at the picture's own size, so that it fills the control.
    m_pMap->SetSize(scaled);
    // With the control now 400 x 320 in the example above, the same zoom comes out and the
    // picture's corner lands on 0, 0. AddPoint relies on this when it uses the control's size as
    // the scaled picture's size.
    m_pMap->SetMap(picture);
    m_pMap->FitToWindow();
    // Written last, so the id always belongs to a picture that was really set.
    m_nShownMapId = mapId;
    if (m_pPanelWorld)
        m_pPanelWorld->Show(mapId == kWorldMapRecord);
    return true;
}

void DlgMissionMap::LayoutWorldPanel()
{
    if (!m_pPanelWorld || !m_pMap)
        return;
    // The layout's button positions are read against the child picture if there is one, otherwise
    // against the panel's own size, which must be read before the panel is resized below.
    HUD_RECT reference(HUD_POSITION(0, 0), m_pPanelWorld->GetSize());
    if (CHUDWindow* picture = m_pPanelWorld->FindChildByName("DlgBigMap_World_Pic"))
        reference = picture->GetRect();
    const HUD_RECT target = m_pMap->GetPictureRect();
    m_pPanelWorld->SetSize(HUD_SIZE(target.width, target.height));
    // A reference without size leaves the buttons where the layout put them.
    if (reference.width == 0 || reference.height == 0)
        return;
    // Each child is scaled about its centre, with the multiplication before the integer division
    // to keep precision. With a reference 1000 wide at x 0 and a target 400 wide at x 0, a button
    // 40 wide at x 480 has its centre at 500, which becomes 200; its width becomes 16 and its x
    // 200 - 8 = 192. The reference picture is itself a child and ends up filling the target.
    for (CHUDWindow* child : m_pPanelWorld->GetChildren()) {
        const HUD_RECT rect = child->GetRect();
        const int32_t cx = rect.width / 2 + rect.x - reference.x;
        const int32_t cy = rect.height / 2 + rect.y - reference.y;
        const int32_t centreX = target.width * cx / reference.width;
        const int32_t centreY = target.height * cy / reference.height;
        const int32_t width = rect.width * target.width / reference.width;
        const int32_t height = rect.height * target.height / reference.height;
        child->SetSize(HUD_SIZE(width, height));
        child->SetPos(HUD_POSITION(target.x + centreX - width / 2, target.y + centreY - height / 2));
    }
}

// ---------------------------------------------------------------------------
// Showing a map
// ---------------------------------------------------------------------------

void DlgMissionMap::ShowMap(uint32_t mapId)
{
    // Shown first because AddPointsOf adds nothing while the window is hidden. If ShowPicture then
    // fails, the id is unchanged and the marker and points are rebuilt for the map already there.
    Show(true);
    ShowPicture(mapId);
    PlaceSelf();
    RebuildPoints();
}

void DlgMissionMap::PlaceSelf()
{
    if (!m_pMap)
        return;
    // The map control owns the marker and may hand the same object out again after RemoveMarker,
    // so the pointer is dropped at once.
    if (m_pSelfMarker) {
        m_pMap->RemoveMarker(m_pSelfMarker);
        m_pSelfMarker = nullptr;
    }
    const MapData* current = CMapMgr::GetInstance()->GetSavedMapRecord();
    const MapData* record = MissionMapRecord(m_nShownMapId);
    // The player gets a marker only when the map he is on is the one shown; on other maps
    // m_pSelfMarker stays null and Render skips its update.
    if (!current || current->nMapId != m_nShownMapId || !record)
        return;
    CPlayerController* player = CPlayerController::GetInstance();
    // Remembered so that Render compares against what the marker shows now.
    m_LastPosition = player->GetPosition();
    m_LastRotation = player->GetRotation();
    // Placed by the unscaled picture size, since the map control applies the zoom to its markers
    // itself.
    m_pSelfMarker = m_pMap->AddMarker(WorldToMapPoint(m_LastPosition, m_pMap->GetPictureSize(), *record), MMT_SELF);
    m_pMap->SetMarkerDir(m_pSelfMarker, GetHeadingDegrees(m_LastRotation));
    m_pMap->SetMarkerSprite(m_pSelfMarker, kSelfSprite, 1);
}

// ---------------------------------------------------------------------------
// Quest points
// ---------------------------------------------------------------------------

void DlgMissionMap::RebuildPoints()
{
    // The boxes belong to the map control, so clearing the vector alone would leave them on the
    // map.
    for (MissionMapPoint& point : m_Points)
        DeletePoint(point);
    m_Points.clear();
    if (m_nShownMapId == kWorldMapRecord)
        return;
    MissionTrackGuiProxy* tracker = MissionTrackGuiProxy::Instance();
    if (!tracker)
        return;
    for (const MissionTrackGuiProxy::TrackedQuest& entry : tracker->GetTrackedQuests())
        AddPointsOf(entry.questId, entry.order);
}

int32_t DlgMissionMap::AddQuestPoints(int32_t questId, int32_t number)
{
    return AddPointsOf(questId, number);
}

// Adds boxes without looking for existing ones, so a quest's old points must be gone first, as
// they are after RebuildPoints or RemoveQuestPoints. The result is 1 for a known quest even when
// none of its places lies on the shown map.
int32_t DlgMissionMap::AddPointsOf(int32_t questId, int32_t number)
{
    const QuestEntry* quest = MissionMapQuest(questId);
    if (!IsVisible() || !quest || !quest->pQuestData)
        return 0;
    for (int32_t goal = 0; goal < kGoalCount; ++goal) {
        // A goal without a place, or with its place on another map, gives null below and gets no
        // box.
        const int32_t placeId = GetQuestCheckPathId(*quest->pQuestData, uint32_t(goal));
        if (const KeyWord* place = MissionMapPlace(placeId, m_nShownMapId))
            AddPoint(questId, goal, GetNpcRandomPosition(*place), number);
    }
    // A completable quest gets one more box at the place its route leads to. This one takes its
    // number from the tracker's entry and not from the argument, and is left out when the quest is
    // not tracked.
    if (quest->nState == kMissionMapQuestCompletable) {
        const KeyWord* place = MissionMapPlace(GetQuestRoutePathId(*quest), m_nShownMapId);
        const MissionTrackGuiProxy* tracker = MissionTrackGuiProxy::Instance();
        const MissionTrackGuiProxy::TrackedQuest* entry = tracker ? tracker->FindTrackedQuest(questId) : nullptr;
        if (place && entry)
            AddPoint(questId, kCompletionGoal, GetNpcRandomPosition(*place), entry->order);
    }
    return 1;
}

void DlgMissionMap::AddPoint(int32_t questId, int32_t goal, const LTVector& position, int32_t number)
{
    const MapData* record = MissionMapRecord(m_nShownMapId);
    if (!record || !m_pMap)
        return;
    // The control's size, not the picture's: a check box is an ordinary child, and nobody scales
    // its position for it as the map does for markers.
    const HUD_SIZE size = m_pMap->GetSize();
    const HUD_POSITION at = WorldToMapPoint(position, size, *record);
    HUD_RECT rect(at.x, at.y, kPointSize, kPointSize);
    MissionMapPoint point;
    point.nQuestId = questId;
    point.nGoal = goal;
    // Becomes a child of the map, which owns it; m_Points only borrows the pointer until
    // DeletePoint. The quest and goal are filled in beforehand because PointStyleOf reads them.
    point.pCheck = new CHUDCheckBox(m_pMap, -1, rect);
    if (const HUDBGStyle* style = MissionMapStyle(PointStyleOf(point))) {
        const HUDStylePiece& piece = style->sets[0].states[kStateNormal];
        rect.width = piece.width;
        rect.height = piece.height;
    }
    GetHUDSystem()->ScaleRect(rect);
    point.pCheck->SetPos(rect.GetPos());
    point.pCheck->SetSize(HUD_SIZE(rect.width, rect.height));
    RefreshPoint(point);
    std::u16string caption;
    FormatW(caption, u"%d", number);
    point.pCheck->SetCaption(caption);
    point.pCheck->SetForceTextCenter(1);
    const MissionTrackGuiProxy* tracker = MissionTrackGuiProxy::Instance();
    point.pCheck->SetCheck(tracker && tracker->GetCurrentQuest() == questId ? 1 : 0);
    // The handler captures the box pointer itself. A reference to the point would dangle, as
    // m_Points moves its elements when it grows or shrinks.
    CHUDCheckBox* box = point.pCheck;
    box->AddEventHandler(this, kMissionMapEventCheck, [this, box](CHUDMessage*) { OnPointChecked(box); });
    m_Points.push_back(point);
}

int32_t DlgMissionMap::PointStyleOf(const MissionMapPoint& point)
{
    // Decided first, because goal 6 lies outside the range 0-5 that the progress lookup below
    // accepts.
    if (point.nGoal == kCompletionGoal)
        return kPointCompleteStyle;
    const QuestEntry* quest = MissionMapQuest(point.nQuestId);
    if (quest && point.nGoal >= 0 && point.nGoal < kGoalCount &&
        quest->stChecks[point.nGoal].nGoalState == QuestCheckProgress::kGoalDone)
        return kPointDoneStyle;
    return kPointStyle;
}

void DlgMissionMap::RefreshPoint(MissionMapPoint& point)
{
    if (const HUDBGStyle* style = MissionMapStyle(PointStyleOf(point)))
        point.pCheck->SetBGStyle(style);
    // A goal without a tooltip now (its content gone) drops the old one, which
    // would describe a state that no longer holds.
    point.pCheck->SetTips(BuildQuestGoalTips(point.nQuestId, point.nGoal), true);
    // Set after SetTips, so that the completion box ends up with its own fixed text.
    if (point.nGoal == kCompletionGoal)
        point.pCheck->SetTipsText(GetHUDString("IDS_DLG_MISSION_COMPLETE_POINT"), true);
}

void DlgMissionMap::DeletePoint(MissionMapPoint& point)
{
    if (point.pCheck && m_pMap)
        m_pMap->DeleteChild(point.pCheck);
    point.pCheck = nullptr;
}

void DlgMissionMap::SelectQuest(int32_t questId)
{
    if (!IsVisible())
        return;
    // Every box is set, not just the matching ones, so the former selection is cleared in the same
    // pass; an id without boxes leaves nothing selected.
    for (MissionMapPoint& point : m_Points)
        point.pCheck->SetCheck(point.nQuestId == questId ? 1 : 0);
}

void DlgMissionMap::SetQuestNumber(int32_t questId, int32_t number)
{
    if (!IsVisible())
        return;
    std::u16string caption;
    FormatW(caption, u"%d", number);
    for (MissionMapPoint& point : m_Points) {
        if (point.nQuestId != questId)
            continue;
        point.pCheck->SetCaption(caption);
        point.pCheck->SetForceTextCenter(1);
    }
}

void DlgMissionMap::UpdateQuestPoints(int32_t questId)
{
    const QuestEntry* quest = MissionMapQuest(questId);
    if (!quest)
        return;
    // Progress may have turned an open goal into a done one, which changes both its style and its
    // tooltip.
    for (MissionMapPoint& point : m_Points)
        if (point.nQuestId == questId)
            RefreshPoint(point);
    if (quest->nState != kMissionMapQuestCompletable)
        return;
    const KeyWord* place = MissionMapPlace(GetQuestRoutePathId(*quest), m_nShownMapId);
    const MissionTrackGuiProxy* tracker = MissionTrackGuiProxy::Instance();
    const MissionTrackGuiProxy::TrackedQuest* entry = tracker ? tracker->FindTrackedQuest(questId) : nullptr;
    if (place && entry)
        AddPoint(questId, kCompletionGoal, GetNpcRandomPosition(*place), entry->order);
}

void DlgMissionMap::RemoveQuestPoints(int32_t questId)
{
    // The index moves on only when nothing was erased, since erasing pulls the next point into the
    // same place. Removing quest 7 from 5, 7, 7, 9 erases twice at index 1 and then passes over 9.
    for (size_t i = 0; i < m_Points.size();) {
        if (m_Points[i].nQuestId != questId) {
            ++i;
            continue;
        }
        DeletePoint(m_Points[i]);
        m_Points.erase(m_Points.begin() + std::ptrdiff_t(i));
    }
}

// ---------------------------------------------------------------------------
// Walking
// ---------------------------------------------------------------------------

void DlgMissionMap::OnMapClick(CHUDMessage* message)
{
    // The map control sends picture points, so they go to WalkTo unchanged.
    if (const auto* click = dynamic_cast<const CHUDMapClickMessage*>(message))
        WalkTo(HUD_POSITION(click->m_X, click->m_Y));
}

void DlgMissionMap::OnPointChecked(CHUDCheckBox* box)
{
    if (!m_pMap || !box)
        return;
    // The box has turned its check over already.
    const float zoom = m_pMap->GetScale();
    // Written this way round so that a NaN zoom is refused along with zero and negative ones.
    if (!(zoom > 0.0f))
        return;
    // Undoes the scaling that AddPoint built into the position: a box at x 200 under zoom 0.75
    // gives 266.67, which rounds to picture point 267.
    const HUD_POSITION at = box->GetPos();
    WalkTo(HUD_POSITION(int32_t(float(at.x) / zoom + 0.5f), int32_t(float(at.y) / zoom + 0.5f)));
}

void DlgMissionMap::WalkTo(const HUD_POSITION& point)
{
    CMapMgr* maps = CMapMgr::GetInstance();
    const MapData* current = maps->GetSavedMapRecord();
    // On the player's own map the manager takes the picture point directly; other maps need a
    // world position and a route.
    if (current && current->nMapId == m_nShownMapId) {
        maps->MoveToMapPoint(point);
        return;
    }
    const MapData* record = MissionMapRecord(m_nShownMapId);
    // The world map is no place to walk to, so a click on it ends here.
    if (m_nShownMapId == kWorldMapRecord || !record || !m_pMap)
        return;
    const LTVector world = MapPointToWorld(point, m_pMap->GetPictureSize(), *record);
    CRouteFinder* finder = CRouteFinder::GetInstance();
    // Without a saved map record the route starts from map id 0. A refused route leaves the
    // tracker's last path as it was.
    if (!finder->StartRoute(current ? current->nMapId : 0, m_nShownMapId, world))
        return;
    finder->ContinueRoute();
    if (MissionTrackGuiProxy* tracker = MissionTrackGuiProxy::Instance())
        tracker->SetLastPath(int32_t(m_nShownMapId), world);
}

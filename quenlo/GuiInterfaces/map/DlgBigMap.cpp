#include "DlgBigMap.h"

#include <WorldRecords.h>

#include <type_traits>

#include "CharSelRecords.h"
#include "CMapMgr.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "HUDButton.h"
#include "HUDPanel.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDTips.h"
#include "ListSortOrders.h"
#include "LoginProfiles.h"
#include "PnlBigMapFlagSetting.h"
#include "UserProfile.h"

namespace {

constexpr int32_t kBigMapClick = 107;
constexpr int32_t kBigMapEscape = 27;
constexpr const char* kBigMapSetLayout = "DlgBigMap_Set.xml";
constexpr const char* kBigMapSource = "GuiInterfaces/DlgBigMap";

// A map point of the click and hover messages.
template <typename Message>
HUD_POSITION BigMapPoint(CHUDMessage* message)
{
    auto* point = static_cast<Message*>(message);
    return HUD_POSITION(point->m_X, point->m_Y);
}

} // namespace

DlgBigMap::DlgBigMap() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgBigMap, this);
}

DlgBigMap::~DlgBigMap()
{
    if (g_pDlgBigMap == this)
        g_pDlgBigMap = nullptr;
}

int DlgBigMap::OnInitDialog()
{
    const auto bind = [this](auto*& member, const char* name) {
        member = dynamic_cast<std::remove_reference_t<decltype(member)>>(GetChildByName(name));
        return member != nullptr;
    };
    // The frame and the two decorations fail the load without a word.
    if (!(m_pFrmBG = GetChildByName("DlgBigMap_FrmBG")))
        return 0;
    if (!bind(m_pBtnHelp, "DlgBigMap_BtnHelp")) {
        LogLoadControlFailed("m_pBtnHelp", kBigMapSource, __LINE__);
        return 0;
    }
    if (!(m_pPicBtnHelpBG = GetChildByName("DlgBigMap_PicBtnHelpBG")) ||
        !(m_pPicBtnCloseBG = GetChildByName("DlgBigMap_PicBtnCloseBG")))
        return 0;
    if (!bind(m_pBtnClose, "DlgBigMap_BtnClose")) {
        LogLoadControlFailed("m_pBtnClose", kBigMapSource, __LINE__);
        return 0;
    }
    if (!bind(m_pMap, "DlgBigMap_Map")) {
        LogLoadControlFailed("m_pMap", kBigMapSource, __LINE__);
        return 0;
    }
    m_pMap->EnableEdgeArrows(0);
    // The coordinate text lives in a tooltip of its own that stays with the
    // map control; it shows only while the pointer is over the picture.
    if ((m_pMapTips = GetHUDSystem()->AllocTips()) != nullptr)
        m_pMap->SetTips(m_pMapTips, false);
    if (!bind(m_pBtnSwitchMap, "DlgBigMap_BtnSwitchMap")) {
        LogLoadControlFailed("m_pBtnSwitchMap", kBigMapSource, __LINE__);
        return 0;
    }
    if (!bind(m_pBtnShowInstruction, "DlgBigMap_BtnShowInstruction")) {
        LogLoadControlFailed("m_pBtnShowInstruction", kBigMapSource, __LINE__);
        return 0;
    }
    if (!bind(m_pPanelWorld, "DlgBigMap_World")) {
        LogLoadControlFailed("m_pPanelWorld", kBigMapSource, __LINE__);
        return 0;
    }
    if (!bind(m_pPanelInstructer, "DlgBigMap_Panel_Instructer")) {
        LogLoadControlFailed("m_pPanelInstructer", kBigMapSource, __LINE__);
        return 0;
    }
    m_pPnlFlagSetting = LoadPanelUi<PnlBigMapFlagSetting>(kBigMapSetLayout, this);
    if (!m_pPnlFlagSetting) {
        LogLoadControlFailed("m_pPnlFlagSetting", kBigMapSource, __LINE__);
        return 0;
    }
    m_pBtnHelp->AddEventHandler(this, kBigMapClick, &DlgBigMap::OnHelp);
    m_pBtnClose->AddEventHandler(this, kBigMapClick, &DlgBigMap::OnClose);
    m_pBtnSwitchMap->AddEventHandler(this, kBigMapClick, &DlgBigMap::OnSwitchMap);
    m_pMap->AddEventHandler(this, CHUDMap::kEventHover, &DlgBigMap::OnMapHover);
    m_pMap->AddEventHandler(this, CHUDMap::kEventClick, &DlgBigMap::OnMapClick);
    FitToScreen();
    return 1;
}

// --- what the map manager asks --------------------------------------------------

bool DlgBigMap::ShowsWorldMap() const
{
    const MapData* shown = CMapMgr::GetInstance()->GetShownMapRecord();
    return shown && shown->nMapId == kWorldMapId;
}

bool DlgBigMap::ShowsCurrentMap() const
{
    CMapMgr* maps = CMapMgr::GetInstance();
    const MapData* shown = maps->GetShownMapRecord();
    const MapData* current = maps->GetSavedMapRecord();
    return shown && current && shown->nMapId == current->nMapId;
}

void DlgBigMap::SetMap(const HUDBGStyle* picture)
{
    if (!m_pMap)
        return;
    m_pMap->SetMap(picture);
    m_pMap->FitToWindow();
    const bool world = ShowsWorldMap();
    m_pPanelWorld->Show(world);
    m_pBtnSwitchMap->SetCaption(GetHUDString(world ? "IDS_DLG_BIGMAP_CURRENTMAP" : "IDS_DLG_BIGMAP_WORLDMAP"));
}

void DlgBigMap::LoadFlag()
{
    int32_t mask = -1;
    g_ProfileAccount.GetSetting(kFlagSetting, mask);
    CMapMgr::GetInstance()->SetTypeMask(uint32_t(mask));
    if (m_pPnlFlagSetting)
        m_pPnlFlagSetting->SetFlags(mask);
}

void DlgBigMap::SaveFlag()
{
    if (!m_pPnlFlagSetting)
        return;
    g_ProfileAccount.SetSetting(kFlagSetting, m_pPnlFlagSetting->GetMask());
    g_ProfileAccount.Save();
}

// --- input ----------------------------------------------------------------------

void DlgBigMap::Show(bool show)
{
    CHUDDialog::Show(show);
    if (show && m_pPnlFlagSetting)
        m_pPnlFlagSetting->RefreshPvpScore();
}

void DlgBigMap::ShowWorldMap()
{
    if (const MapData* world = g_pDataTemplate ? g_pDataTemplate->GetMapData(kWorldMapId) : nullptr)
        CMapMgr::GetInstance()->ShowMap(world);
}

void DlgBigMap::OnRButtonDown(CHUDMouseMessage* message)
{
    CHUDDialog::OnRButtonDown(message);
    if (m_pMap && message->GetHandlerWindow() == m_pMap)
        ShowWorldMap();
}

void DlgBigMap::OnKeyDown(CHUDKeyMessage* message)
{
    if (message->m_Key != kBigMapEscape) {
        CHUDDialog::OnKeyDown(message);
        return;
    }
    CMapMgr* maps = CMapMgr::GetInstance();
    if (maps->IsBigMapShown())
        maps->ShowBigMap(0);
    message->m_pHandler = this;
}

void DlgBigMap::OnHelp(CHUDMessage*)
{
    int32_t topic = 0;
    if (!GetProperties().GetInt("HelpID", topic))
        return;
    ShowGuideBookHelp(topic);
    CMapMgr::GetInstance()->ShowBigMap(0);
}

void DlgBigMap::OnClose(CHUDMessage*)
{
    CMapMgr::GetInstance()->ShowBigMap(0);
}

void DlgBigMap::OnSwitchMap(CHUDMessage*)
{
    if (ShowsWorldMap()) {
        CMapMgr* maps = CMapMgr::GetInstance();
        if (const MapData* current = maps->GetSavedMapRecord())
            maps->ShowMap(current);
        return;
    }
    ShowWorldMap();
}

void DlgBigMap::OnMapHover(CHUDMessage* message)
{
    const HUD_POSITION point = BigMapPoint<CHUDMapHoverMessage>(message);
    if (!m_pMapTips || m_pMap->GetTips() != m_pMapTips)
        return;
    m_pMapTips->SetText(CMapMgr::GetInstance()->GetCoordinateText(point.x, point.y));
    m_pMapTips->SetEnabled(true);
}

void DlgBigMap::OnMapClick(CHUDMessage* message)
{
    if (!ShowsCurrentMap())
        return;
    const HUD_POSITION point = BigMapPoint<CHUDMapClickMessage>(message);
    CMapMgr* maps = CMapMgr::GetInstance();
    if (maps->MoveToMapPoint(point.x, point.y))
        maps->ShowBigMap(0);
}

// --- the screen fit -------------------------------------------------------------

void DlgBigMap::FitToScreen()
{
    const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
    const HUD_SIZE own = GetSize();
    const int32_t dx = screen.width - own.width;
    const int32_t dy = screen.height - own.height;
    if (dx != 0) {
        for (CHUDWindow* grow : {m_pFrmBG, static_cast<CHUDWindow*>(m_pMap)})
            grow->SetSize(HUD_SIZE(grow->GetSize().width + dx, grow->GetSize().height));
        CHUDWindow* const moved[] = {m_pBtnHelp,     m_pPicBtnHelpBG,        m_pBtnClose,
                                     m_pPicBtnCloseBG, m_pBtnSwitchMap,    m_pBtnShowInstruction,
                                     m_pPnlFlagSetting, m_pPanelInstructer};
        for (CHUDWindow* window : moved)
            window->SetPos(HUD_POSITION(window->GetPos().x + dx, window->GetPos().y));
        SetSize(HUD_SIZE(screen.width, GetSize().height));
    }
    if (dy != 0) {
        for (CHUDWindow* grow : {m_pFrmBG, static_cast<CHUDWindow*>(m_pMap)})
            grow->SetSize(HUD_SIZE(grow->GetSize().width, grow->GetSize().height + dy));
        SetSize(HUD_SIZE(GetSize().width, screen.height));
    }
    if (dx == 0 && dy == 0)
        return;
    const HUD_SIZE oldSize = m_pPanelWorld->GetSize();
    m_pPanelWorld->SetSize(m_pMap->GetSize());
    RemapWorldPanel(oldSize);
}

// The region buttons follow the world map's picture from where it lay in
// the panel's old size to where it lies in the new one.
void DlgBigMap::RemapWorldPanel(const HUD_SIZE& oldSize)
{
    const MapData* world = g_pDataTemplate ? g_pDataTemplate->GetMapData(kWorldMapId) : nullptr;
    if (!world)
        return;
    CHUDRes* res = GetHUDRes();
    const HUDBGStyle* picture = res->HasItemBG(world->image_id) ? res->AcquireItemBG(world->image_id) : nullptr;
    if (!picture)
        return;
    const HUD_SIZE newSize = m_pMap->GetSize();
    m_pMap->SetSize(oldSize);
    m_pMap->SetMap(picture);
    m_pMap->FitToWindow();
    const HUD_RECT before = m_pMap->GetPictureRect();
    m_pMap->SetSize(newSize);
    m_pMap->FitToWindow();
    const HUD_RECT after = m_pMap->GetPictureRect();
    m_pMap->SetMap(nullptr);
    res->ReleaseItemBG(picture);
    // The mapping divides by the old picture size.
    if (oldSize.width <= 0 || oldSize.height <= 0 || before.width == 0 || before.height == 0)
        return;
    for (CHUDWindow* child : m_pPanelWorld->GetChildren()) {
        const HUD_POSITION pos = child->GetPos();
        const HUD_SIZE size = child->GetSize();
        const int64_t cx = size.width / 2 + pos.x - before.x;
        const int64_t cy = pos.y + size.height / 2 - before.y;
        const int32_t centreX = int32_t(after.width * cx / before.width);
        const int32_t centreY = int32_t(after.height * cy / before.height);
        const int32_t width = int32_t(int64_t(size.width) * after.width / before.width);
        const int32_t height = int32_t(int64_t(size.height) * after.height / before.height);
        child->SetSize(HUD_SIZE(width, height));
        child->SetPos(HUD_POSITION(after.x + centreX - width / 2, after.y + centreY - height / 2));
    }
}

/*
 * Runs the mini map window: it passes markers, routes and zoom to the map control, serves the
 * shortcut buttons and turns server notifications into button states, tooltips and menus. The
 * constructor registers OnEvent for those notifications, and OnInitDialog binds the controls and
 * attaches the click handlers. Render is the clock: while the window is visible it counts double
 * experience down and, about once a second, renews the lag tooltip, which also refreshes the queue
 * label and looks for midnight. Changing the server line takes a chain of steps: the button asks
 * for the line list, its arrival opens the menu, a choice asks for confirmation, and the request
 * that follows may be answered with a wait and sent a second time.
 */
#include "DlgMiniMap.h"

#include <ctime>
#include <string>

#include <DataRecords.h>

#include "CMapMgr.h"
#include "CharData.h"
#include "CharSelRecords.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "DAOMail.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgClosePlayers.h"
#include "DlgDaylyAssistant.h"
#include "DlgGuideSystem.h"
#include "DlgInstanceQueue.h"
#include "DlgLaborage.h"
#include "DlgMailBox.h"
#include "DlgMenu_FindNPC.h"
#include "DlgOLReward.h"
#include "DlgProperty.h"
#include "DlgRank.h"
#include "DlgServerList.h"
#include "DlgTussleQueue.h"
#include "GameActions.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDInput.h"
#include "HUDInterface.h"
#include "HUDLabel.h"
#include "HUDMap.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessageBox.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDRichTips.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "KyvTime.h"
#include "ListSortOrders.h"
#include "IntroAndThreadDlg.h"
#include "LoginProfiles.h"
#include "LoginSpec.h"
#include "MapInstanceDAO.h"
#include "ObjectBankMgr.h"
#include "RichTextBuilder.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "TeamManage.h"
#include "UserProfile.h"
#include "iltclient.h"
#include "iltmessage.h"
#include "kyvwin.h"
#include "utlCommon.h"

namespace {

constexpr const char* kMiniMapSource = "DlgMiniMap";
constexpr int32_t kMiniMapEventClick = 107;
constexpr int32_t kMiniMapEventLeftDown = 7;
// LoadZoom rebuilds the map scale from this factor and the stored zoom level.
constexpr float kMiniMapZoomStep = 1.3f;
constexpr int32_t kMiniMapNameStyle = 1240;
constexpr int32_t kMiniMapNamePvpStyle = 1241;
constexpr int32_t kMiniMapLagGood = 2073;
constexpr int32_t kMiniMapLagBusy = 2074;
constexpr int32_t kMiniMapLagBad = 2075;
constexpr int32_t kMiniMapDrawToTarget = 70;
constexpr int32_t kMiniMapRankLevel = 15;
constexpr uint32_t kMiniMapRankRefused = 17710;
constexpr uint32_t kMiniMapLineRefused = 18405;
constexpr uint32_t kMiniMapMemberSameLine = 17802;
constexpr uint32_t kMiniMapMemberOffline = 17801;
constexpr uint32_t kMiniMapLineClosed = 17804;
constexpr uint32_t kMiniMapLineFull = 17800;
constexpr uint32_t kMiniMapDoubleEnding = 18037;
// Ten minutes. A remaining time of exactly 600 seconds already counts as ending.
constexpr int32_t kMiniMapDoubleWarnSeconds = 600;
constexpr uint64_t kMiniMapMailGuiFlag = 0x800000;
constexpr int32_t kMiniMapAutoFightPage = 5;
constexpr uint32_t kMiniMapLineFactor = 1000000;
// Computed at compile time from the field's offset in CHAR_DATA, so the id follows the field when
// the record's layout changes. Being a constant, it can also serve as a case label in OnEvent.
constexpr uint32_t kMiniMapDoubleExpUpdate = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nDoubleExpSeconds));
constexpr uint32_t kMiniMapTussleInvite = 91;
// The same thirty seconds are given twice, in milliseconds for the timer and in seconds for the
// label of the box. Change both together, or the countdown shown will not match the moment the
// quit request is sent.
constexpr uint32_t kMiniMapQuitTussleMs = 30000;
constexpr uint32_t kMiniMapQuitTussleSeconds = 30;
constexpr int32_t kMiniMapQueueSize = 6;
constexpr int32_t kMiniMapLineWait = 2;
constexpr uint32_t kMiniMapYellow = 0xFFFFFF00u;
constexpr uint32_t kMiniMapGreen = 0xFF00FF00u;
constexpr int32_t kMiniMapFontStyle = 10000;
constexpr int32_t kMiniMapTipsWidth = 200;
constexpr int32_t kMiniMapTipsFrame = 1010;
// An instance whose nLevel has all bits set is shown by its map name alone, with no level.
constexpr uint32_t kMiniMapNoLevel = 0xFFFFFFFFu;
constexpr const char* kMiniMapMailSprite = "hud\\Sprite\\MiniMap\\NewMail.spr";
constexpr const char* kMiniMapDoubleSprite = "hud\\Sprite\\ICONSpr\\DlgMiniMap_PicBtnDoubleExpSprShowBox.spr";

// The registrations, in the order the window makes them.
const uint32_t kMiniMapEvents[] = {
    INLMSG_INSTANCE_CLIENT_INFO,      INLMSG_S2C_ACCOUNT_LOGIN,       INLMSG_O2C_MAIL_LIST_INIT,
    INLMSG_O2C_MAIL_LIST_ADD,         INLMSG_S2O_MAIL_OPERATE_RESPONSE, INLMSG_GS2C_INVITE_ME,
    INLMSG_TUSSLE_QUEUE_START,        INLMSG_TUSSLE_UNFINISHED,       INLMSG_TUSSLE_ENTER_NOTIFY,
    INLMSG_TUSSLE_EXIT_NOTIFY,        INLMSG_S2C_PLAYER_LOGOUT,       INLMSG_TYRO_REWARD_END,
    INLMSG_SERVER_LINE_LIST_UPDATE,   INLMSG_SERVER_LINE_SWITCH_RESPONSE, INLMSG_S2C_PLAYER_LOGIN,
    INLMSG_TEAM_MBR_ADD,              INLMSG_NOTIFY_WORLD_LEVEL,      INLMSG_DOUBLEEXPTIME_RESPONSE,
    kMiniMapDoubleExpUpdate};

// Callers compare the result with the summed widths of the fields they are about to read, for
// example 40 for a 32-bit and an 8-bit field. A null reader or one at its end gives 0, and
// comparing before subtracting keeps the unsigned difference from wrapping round.
uint32_t MiniMapBitsLeft(IMessageReader* reader)
{
    return reader && reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0;
}

// Null without the object manager, and the callers test for null before they read the record.
const CHAR_DATA* MiniMapPlayer()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// Gives 0 when there is no player record.
int32_t MiniMapCurrentLine()
{
    const CHAR_DATA* data = MiniMapPlayer();
    // The record keeps the line in a word of its own; the map id word holds
    // the bare map id of a line map, which carries no line.
    return data ? int32_t(data->GetServerLine()) : 0;
}

void MiniMapShowMessage(uint32_t id)
{
    if (CSystemMessage* messages = CSystemMessage::GetInstance())
        messages->ShowById(id);
}

// A shown window is hidden, a hidden one shown.
void MiniMapToggle(CHUDWindow* window)
{
    if (window)
        window->Show(!window->IsVisible());
}

// "%s line %d" of the chosen server's name and the line id.
std::u16string MiniMapLineCaption(int32_t lineId)
{
    ServerInfo server;
    DlgServerList* list = DlgServerList::GetInstance();
    // Without a chosen server the name is that of a default ServerInfo, so the caption is still
    // made and still carries the line id.
    if (!list || !list->GetSelectedServer(server))
        server = ServerInfo();
    std::u16string caption;
    FormatW(caption, GetHUDString("IDS_DLG_CHARSELEXIT_SERVERTHREADNAME").c_str(), server.name.c_str(), lineId);
    return caption;
}

// Status 0 takes text 04, while 1 to 3 take the text of their own number. OnLineConfirmed refuses
// 0 as closed and 3 as full. For other values the result is null and BuildLineMenu leaves the
// workload out of the caption.
const char* MiniMapWorkloadKey(uint32_t status)
{
    switch (status) {
    case 0: return "IDS_DLG_SERVERLIST_WORKLOAD04";
    case 1: return "IDS_DLG_SERVERLIST_WORKLOAD01";
    case 2: return "IDS_DLG_SERVERLIST_WORKLOAD02";
    case 3: return "IDS_DLG_SERVERLIST_WORKLOAD03";
    default: return nullptr;
    }
}

// A map record's name, which need not end inside its array.
template <size_t N>
std::string MiniMapRecordText(const char (&field)[N])
{
    // The length is bounded by N, so a field filled to its last character gives all N characters
    // and nothing behind the array is read.
    return std::string(field, strnlen(field, N));
}

// The frame time the double-experience countdown adds up.
float& MiniMapDoubleExpClock()
{
    // The clock is a static of this function, not a member, so the fraction of a second it holds
    // outlasts the window.
    static float clock = 0.0f;
    return clock;
}

} // namespace

DlgMiniMap::DlgMiniMap() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgMiniMap, this);
    Datalayer* events = Datalayer::GetInstance();
    // Each event gets a callback object of its own bound to this window. The destructor
    // unregisters by event id and window, so both loops must walk the same array.
    for (uint32_t eventId : kMiniMapEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgMiniMap::OnEvent));
}

DlgMiniMap::~DlgMiniMap()
{
    // The global is cleared only while it still points here, so another instance that has taken it
    // over keeps it.
    if (g_pDlgMiniMap == this)
        g_pDlgMiniMap = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kMiniMapEvents)
            events->Unregister(eventId, this);
    // The timer list was given the raw pointer of a timer that this window owns. It has to leave
    // the list before the member is destroyed, or the list would keep a dangling pointer.
    if (m_pQuitTussleTimer)
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->Remove(m_pQuitTussleTimer.get());
    // The menus must not stay on a screen that outlives them.
    CHUDWindowManager* manager = GetWindowManager();
    if (CHUDScreen* screen = manager ? manager->GetActiveScreen() : nullptr)
        for (CHUDWindow* menu : {static_cast<CHUDWindow*>(m_pMenuMapInst), static_cast<CHUDWindow*>(m_pTussleMenu),
                                 static_cast<CHUDWindow*>(m_pMenuBranch)})
            if (menu)
                screen->RemovePopup(menu);
    // The window owns the menus that BindControls made or loaded, and deletes them here by hand.
    delete m_pMenuFindNPC;
    delete m_pMenuMapInst;
    delete m_pTussleMenu;
    delete m_pMenuBranch;
}

// Binds in three rounds, with the menus created between them. A round first looks up its names,
// then casts the results and checks the casts. The first failure is logged and ends the method, so
// the members of later rounds stay unbound and the caller must not go on.
bool DlgMiniMap::BindControls()
{
    struct Binding {
        const char* name;
        const char* member;
        CHUDWindow** slot;
    };
    CHUDWindow* map = nullptr;
    // The slot number ties a table row to the cast that reads it: 0 to 15 in the first round, 16
    // to 25 in the second, 26 to 31 in the third. Rows may be reordered as long as each keeps its
    // slot.
    CHUDWindow* controls[33] = {};
    const Binding bindings[] = {
        {"DlgMiniMap_MiniMap", "m_ui.m_pMap", &map},
        {"DlgMiniMap_Pic_Background", "m_ui.m_pMapBg", &controls[0]},
        {"DlgMiniMap_ZoomIn", "m_ui.m_pBtnZoomIn", &controls[1]},
        {"DlgMiniMap_ZoomOut", "m_ui.m_pBtnZoomOut", &controls[2]},
        {"DlgMiniMap_ShowBigMap", "m_ui.m_pBtnShowBigMap", &controls[3]},
        {"DlgMiniMap_MapName", "m_ui.m_pLblName", &controls[4]},
        {"DlgMiniMap_Value_X", "m_ui.m_pLblPosX", &controls[5]},
        {"DlgMiniMap_Value_Y", "m_ui.m_pLblPosY", &controls[6]},
        {"DlgMiniMap_Picture", "m_ui.m_pPicNetLag", &controls[7]},
        {"DlgMiniMap_BtnFNPC", "m_ui.m_pBtnFNPC", &controls[8]},
        {"DlgMiniMap_BtnHelp", "m_ui.m_pBtnHelp", &controls[9]},
        {"DlgMiniMap_BtnRank", "m_ui.m_pBtnRank", &controls[10]},
        {"DlgMiniMap_BtnTeam", "m_ui.m_pBtnTeamFind", &controls[11]},
        {"DlgMiniMap_PicBtnHelpSprShowBox", "m_ui.m_pPicBtnHelpSprShowBox", &controls[12]},
        {"DlgMiniMap_BtnOnlinePrize", "m_ui.m_pBtnOnlinePrize", &controls[13]},
        {"DlgMiniMap_BtnMapInst", "m_ui.m_pBtnMapInst", &controls[14]},
        {"DlgMiniMap_FrmBtnMapInstBG", "m_ui.m_pFrmBtnMapInstBG", &controls[15]},
    };
    for (const Binding& b : bindings) {
        *b.slot = FindChildByName(b.name);
        if (!*b.slot) {
            // The line number is the same for every row of this loop, so the member name is what
            // tells which control is missing.
            LogLoadControlFailed(b.member, kMiniMapSource, __LINE__);
            return false;
        }
    }
    m_pMap = dynamic_cast<CHUDMap*>(map);
    m_pMapBg = dynamic_cast<CHUDPicture*>(controls[0]);
    m_pBtnZoomIn = dynamic_cast<CHUDButton*>(controls[1]);
    m_pBtnZoomOut = dynamic_cast<CHUDButton*>(controls[2]);
    m_pBtnShowBigMap = dynamic_cast<CHUDButton*>(controls[3]);
    m_pLblName = dynamic_cast<CHUDLabel*>(controls[4]);
    m_pLblPosX = dynamic_cast<CHUDLabel*>(controls[5]);
    m_pLblPosY = dynamic_cast<CHUDLabel*>(controls[6]);
    m_pPicNetLag = dynamic_cast<CHUDPicture*>(controls[7]);
    m_pBtnFNPC = dynamic_cast<CHUDButton*>(controls[8]);
    m_pBtnHelp = dynamic_cast<CHUDButton*>(controls[9]);
    m_pBtnRank = dynamic_cast<CHUDButton*>(controls[10]);
    m_pBtnTeamFind = dynamic_cast<CHUDButton*>(controls[11]);
    m_pPicBtnHelpSprShowBox = dynamic_cast<CHUDPicture*>(controls[12]);
    m_pBtnOnlinePrize = dynamic_cast<CHUDButton*>(controls[13]);
    m_pBtnMapInst = dynamic_cast<CHUDButton*>(controls[14]);
    m_pFrmBtnMapInstBG = controls[15];
    // A control that exists under its name but has another class turns null only in the casts,
    // hence this second check. The frame m_pFrmBtnMapInstBG is kept as a plain window without a
    // cast, so the name lookup above is enough for it.
    const std::pair<const char*, CHUDWindow*> typed[] = {
        {"m_ui.m_pMap", m_pMap},
        {"m_ui.m_pMapBg", m_pMapBg},
        {"m_ui.m_pBtnZoomIn", m_pBtnZoomIn},
        {"m_ui.m_pBtnZoomOut", m_pBtnZoomOut},
        {"m_ui.m_pBtnShowBigMap", m_pBtnShowBigMap},
        {"m_ui.m_pLblName", m_pLblName},
        {"m_ui.m_pLblPosX", m_pLblPosX},
        {"m_ui.m_pLblPosY", m_pLblPosY},
        {"m_ui.m_pPicNetLag", m_pPicNetLag},
        {"m_ui.m_pBtnFNPC", m_pBtnFNPC},
        {"m_ui.m_pBtnHelp", m_pBtnHelp},
        {"m_ui.m_pBtnRank", m_pBtnRank},
        {"m_ui.m_pBtnTeamFind", m_pBtnTeamFind},
        {"m_ui.m_pPicBtnHelpSprShowBox", m_pPicBtnHelpSprShowBox},
        {"m_ui.m_pBtnOnlinePrize", m_pBtnOnlinePrize},
        {"m_ui.m_pBtnMapInst", m_pBtnMapInst},
    };
    for (const auto& [member, control] : typed)
        if (!control) {
            LogLoadControlFailed(member, kMiniMapSource, __LINE__);
            return false;
        }

    // The find-NPC menu comes before the two menu files; it cannot fail.
    m_pMenuFindNPC = new DlgMenu_FindNPC();
    CHUDFactoryMgr* factories = GetFactoryMgr();
    // A missing factory manager is handled like a menu that failed to load.
    m_pMenuMapInst = factories ? factories->LoadMenu("MenuMapInst.xml") : nullptr;
    if (!m_pMenuMapInst) {
        LogLoadControlFailed("m_pMenuMapInst", kMiniMapSource, __LINE__);
        return false;
    }
    // The factory manager needs no test here: had it been null, the menu above would be null too
    // and the method would have returned.
    m_pTussleMenu = factories->LoadMenu("MenuTussle.xml");
    if (!m_pTussleMenu) {
        LogLoadControlFailed("m_pTussleMenu", kMiniMapSource, __LINE__);
        return false;
    }

    const Binding rest[] = {
        {"DlgMiniMap_Mail", "m_ui.m_pBtnMail", &controls[16]},
        {"DlgMiniMap_PicBtnHelp_SprShowBoxNew", "m_ui.m_pPicBtnHelp_SprShowBox", &controls[17]},
        {"DlgMiniMap_PicBtnMail_SprShowBox", "m_ui.m_pPicBtnMail_SprShowBox", &controls[18]},
        {"DlgMiniMap_BtnDaily", "m_ui.m_pBtnDayly", &controls[19]},
        {"DlgMiniMap_BtnDouble", "m_ui.m_pBtnDoubleExp", &controls[20]},
        {"DlgMiniMap_BtnSalary", "m_ui.m_pBtnLaborage", &controls[21]},
        {"DlgMiniMap_PicBtnDoubleExpSprShowBox", "m_ui.m_pPicBtnDoubleExp_SprShowBox", &controls[22]},
        {"DlgMiniMap_FrmBtnPvp", "m_ui.m_pFrmBtnPvp", &controls[23]},
        {"DlgMiniMap_BtnPvp", "m_ui.m_pBtnPvp", &controls[24]},
        {"DlgMiniMap_BtnBrach", "m_ui.m_pBtnBranch", &controls[25]},
    };
    for (const Binding& b : rest) {
        *b.slot = FindChildByName(b.name);
        if (!*b.slot) {
            LogLoadControlFailed(b.member, kMiniMapSource, __LINE__);
            return false;
        }
    }
    m_pBtnMail = dynamic_cast<CHUDButton*>(controls[16]);
    m_pPicBtnHelpSprShowBoxNew = dynamic_cast<CHUDPicture*>(controls[17]);
    m_pPicBtnMailSprShowBox = dynamic_cast<CHUDPicture*>(controls[18]);
    m_pBtnDayly = dynamic_cast<CHUDButton*>(controls[19]);
    m_pBtnDoubleExp = dynamic_cast<CHUDButton*>(controls[20]);
    m_pBtnLaborage = dynamic_cast<CHUDButton*>(controls[21]);
    m_pPicBtnDoubleExpSprShowBox = dynamic_cast<CHUDPicture*>(controls[22]);
    m_pFrmBtnPvp = controls[23];
    m_pBtnPvp = dynamic_cast<CHUDButton*>(controls[24]);
    m_pBtnBranch = dynamic_cast<CHUDButton*>(controls[25]);
    const std::pair<const char*, CHUDWindow*> typedRest[] = {
        {"m_ui.m_pBtnMail", m_pBtnMail},
        {"m_ui.m_pPicBtnHelp_SprShowBox", m_pPicBtnHelpSprShowBoxNew},
        {"m_ui.m_pPicBtnMail_SprShowBox", m_pPicBtnMailSprShowBox},
        {"m_ui.m_pBtnDayly", m_pBtnDayly},
        {"m_ui.m_pBtnDoubleExp", m_pBtnDoubleExp},
        {"m_ui.m_pBtnLaborage", m_pBtnLaborage},
        {"m_ui.m_pPicBtnDoubleExp_SprShowBox", m_pPicBtnDoubleExpSprShowBox},
        {"m_ui.m_pBtnPvp", m_pBtnPvp},
        {"m_ui.m_pBtnBranch", m_pBtnBranch},
    };
    for (const auto& [member, control] : typedRest)
        if (!control) {
            LogLoadControlFailed(member, kMiniMapSource, __LINE__);
            return false;
        }

    // The line menu is made here, with no parent.
    m_pMenuBranch = new CHUDMenu(nullptr, -1, HUD_RECT());

    const Binding last[] = {
        {"DlgMiniMap_BtnAuto", "m_ui.m_pBtnAutoFight", &controls[26]},
        {"DlgMiniMap_BtnGrowAssist", "m_ui.m_pBtnGrowAssist", &controls[27]},
        {"DlgMiniMap_BtnClosePlayers", "m_ui.m_pBtnClosePlayers", &controls[28]},
        {"DlgMiniMap_Btn_Instance", "m_ui.m_pBtnInstanceQueue", &controls[29]},
        {"DlgMiniMap_FrmInstance", "m_ui.m_pFrmInstanceQueue", &controls[30]},
        {"DlgMiniMap_LblInstance", "m_ui.m_pLblInstanceQueue", &controls[31]},
    };
    for (const Binding& b : last) {
        *b.slot = FindChildByName(b.name);
        if (!*b.slot) {
            LogLoadControlFailed(b.member, kMiniMapSource, __LINE__);
            return false;
        }
    }
    m_pBtnAutoFight = dynamic_cast<CHUDButton*>(controls[26]);
    m_pBtnGrowAssist = dynamic_cast<CHUDButton*>(controls[27]);
    m_pBtnClosePlayers = dynamic_cast<CHUDButton*>(controls[28]);
    m_pBtnInstanceQueue = dynamic_cast<CHUDButton*>(controls[29]);
    m_pFrmInstanceQueue = controls[30];
    m_pLblInstanceQueue = dynamic_cast<CHUDLabel*>(controls[31]);
    const std::pair<const char*, CHUDWindow*> typedLast[] = {
        {"m_ui.m_pBtnAutoFight", m_pBtnAutoFight},
        {"m_ui.m_pBtnGrowAssist", m_pBtnGrowAssist},
        {"m_ui.m_pBtnClosePlayers", m_pBtnClosePlayers},
        {"m_ui.m_pBtnInstanceQueue", m_pBtnInstanceQueue},
        {"m_ui.m_pLblInstanceQueue", m_pLblInstanceQueue},
    };
    for (const auto& [member, control] : typedLast)
        if (!control) {
            LogLoadControlFailed(member, kMiniMapSource, __LINE__);
            return false;
        }
    return true;
}

// Returns 0 before a handler is attached when binding fails. The button handlers attached below
// can therefore use the bound controls without testing them.
int DlgMiniMap::OnInitDialog()
{
    if (!BindControls())
        return 0;
    m_pMap->AddEventHandler(this, CHUDMap::kEventClick, [this](CHUDMessage* message) { OnMapClick(message); });
    // Switches edge arrows on for the map as a whole; AddMarker then asks for them marker by
    // marker.
    m_pMap->EnableEdgeArrows(1);
    const std::pair<CHUDButton*, void (DlgMiniMap::*)()> clicks[] = {
        {m_pBtnZoomIn, &DlgMiniMap::ZoomIn},
        {m_pBtnZoomOut, &DlgMiniMap::ZoomOut},
        {m_pBtnHelp, &DlgMiniMap::OnBtnHelp},
        {m_pBtnRank, &DlgMiniMap::OnBtnRank},
        {m_pBtnOnlinePrize, &DlgMiniMap::OnBtnOnlinePrize},
        {m_pBtnMapInst, &DlgMiniMap::OnBtnMapInst},
        {m_pBtnMail, &DlgMiniMap::OnBtnMail},
        {m_pBtnDayly, &DlgMiniMap::OnBtnDaily},
        {m_pBtnDoubleExp, &DlgMiniMap::OnBtnDoubleExp},
        {m_pBtnLaborage, &DlgMiniMap::OnBtnSalary},
        {m_pBtnPvp, &DlgMiniMap::OnBtnPvp},
        {m_pBtnBranch, &DlgMiniMap::OnBtnBranch},
        {m_pBtnAutoFight, &DlgMiniMap::OnBtnAutoFight},
        {m_pBtnGrowAssist, &DlgMiniMap::OnBtnGrowAssist},
        {m_pBtnClosePlayers, &DlgMiniMap::OnBtnClosePlayers},
        {m_pBtnInstanceQueue, &DlgMiniMap::OnBtnInstanceQueue},
    };
    for (const auto& click : clicks) {
        // Copied into a local so that the lambda captures the member pointer by value. The table
        // is gone once this method returns, long before the first click.
        auto method = click.second;
        click.first->AddEventHandler(this, kMiniMapEventClick, [this, method](CHUDMessage*) { (this->*method)(); });
    }
    m_pBtnShowBigMap->AddEventHandler(this, kMiniMapEventClick,
                                      [](CHUDMessage*) { CMapMgr::GetInstance()->ShowBigMap(1, nullptr); });
    m_pBtnTeamFind->AddEventHandler(this, kMiniMapEventClick, [](CHUDMessage*) {});
    m_pBtnTeamFind->SetSprite(kMiniMapMailSprite);
    m_pBtnTeamFind->Show(false);
    // The menu button reacts to the left button going down, while the other shortcut buttons wait
    // for the click event.
    m_pBtnFNPC->AddEventHandler(this, kMiniMapEventLeftDown, [this](CHUDMessage*) { OnBtnFindNpc(); });
    m_pBtnLaborage->SetTipsText(GetHUDString("IDS_DLGLABORAGE_BTN_TIP"), true);
    m_pBtnInstanceQueue->SetTipsText(GetHUDString("IDS_DLGMINIMAP_BTN_HNIT_INSTANCE_QUEUE"), true);
    m_pBtnInstanceQueue->Show(false);
    m_pLblInstanceQueue->Show(false);
    m_pMenuMapInst->AddEventHandler(this, kHUDEventMenuChoice,
                                    [this](CHUDMessage* message) { OnMapInstMenu(message); });
    m_pTussleMenu->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage* message) { OnTussleMenu(message); });
    m_pMenuBranch->AddEventHandler(this, kHUDEventMenuChoice,
                                   [this](CHUDMessage* message) { OnLineMenuCommand(message); });
    // Starts with the map instance button shown and the PVP button hidden, whatever the layout
    // file says about them.
    SetTussleMode(false);
    return 1;
}

// --- map manager's operations ---------------------------------------------------

void DlgMiniMap::SetPlayerPos(int32_t x, int32_t y)
{
    std::u16string text;
    // Pads to three digits: 7 becomes 007, while 1234 keeps its four.
    FormatW(text, u"%03d", x);
    m_pLblPosX->SetCaption(text);
    FormatW(text, u"%03d", y);
    m_pLblPosY->SetCaption(text);
}

void DlgMiniMap::SetMapName(const std::u16string& name)
{
    if (m_pLblName)
        m_pLblName->SetCaption(name);
}

void DlgMiniMap::SetPvpArea(int32_t flag)
{
    CHUDRes* res = GetHUDRes();
    if (m_pLblName && res)
        m_pLblName->SetColorStyle(res->GetColorStyle(flag == 0 ? kMiniMapNameStyle : kMiniMapNamePvpStyle));
}

// Stores a fresh sample and restarts the second counter. Render adds that counter to
// m_nServerTime, so the clock in the tooltip runs on between samples. The four values belong
// together: a new server time with an old counter would make the clock jump.
void DlgMiniMap::SetNetLag(int32_t lag, int32_t serverTime)
{
    m_nNetLag = lag;
    m_nServerTime = serverTime;
    m_nRefreshCount = 0;
    m_fLagBaseTime = GetHUDSystem() ? GetHUDSystem()->GetTime() : 0.0f;
}

// ZoomIn and ZoomOut change the level in memory only. This writes it to the account profile, where
// LoadZoom finds it again.
void DlgMiniMap::SaveZoom()
{
    g_ProfileAccount.SetSetting("LastZoomLevel", m_nZoomLevel);
    g_ProfileAccount.Save();
}

void DlgMiniMap::UpdateZoomButtons()
{
    if (!m_pBtnZoomIn || !m_pBtnZoomOut)
        return;
    // At the lowest level zooming out is barred, at the highest zooming in; in between both
    // buttons work.
    if (m_nZoomLevel == kMinZoom) {
        m_pBtnZoomIn->Enable(true);
        m_pBtnZoomOut->Enable(false);
        return;
    }
    m_pBtnZoomIn->Enable(m_nZoomLevel < kMaxZoom);
    m_pBtnZoomOut->Enable(true);
}

void DlgMiniMap::LoadZoom()
{
    int level = kMinZoom;
    int stored = 0;
    if (g_ProfileAccount.GetSetting("LastZoomLevel", stored))
        level = stored;
    // A missing setting has left the level at kMinZoom. A stored one outside the range is brought
    // to the nearer end, which also bounds the loop below.
    m_nZoomLevel = level < kMinZoom ? kMinZoom : level > kMaxZoom ? kMaxZoom : level;
    UpdateZoomButtons();
    // 1.3 to the power of the level, by repeated single-precision steps.
    float scale = 1.0f / (kMiniMapZoomStep * kMiniMapZoomStep);
    // The lowest level keeps the start value 1 / 1.69, about 0.59. One level up gives about 0.77,
    // two levels up about 1.0 and three about 1.3.
    for (int32_t i = 0; i < m_nZoomLevel - kMinZoom; ++i)
        scale *= kMiniMapZoomStep;
    if (m_pMap)
        m_pMap->SetScale(scale);
    // Puts the map name into its ordinary colour; a later SetPvpArea call can change it.
    SetPvpArea(0);
}

// The control and m_nZoomLevel must step together, because LoadZoom rebuilds the scale from the
// level alone. At the limit neither moves, and the buttons are refreshed in both cases.
void DlgMiniMap::ZoomIn()
{
    if (m_nZoomLevel < kMaxZoom) {
        m_pMap->ZoomIn();
        ++m_nZoomLevel;
    }
    UpdateZoomButtons();
}

void DlgMiniMap::ZoomOut()
{
    if (m_nZoomLevel >= kMinZoom + 1) {
        m_pMap->ZoomOut();
        --m_nZoomLevel;
    }
    UpdateZoomButtons();
}

// This call and the marker and route calls after it go to m_pMap without a null test, so they need
// a window whose OnInitDialog has returned 1.
void DlgMiniMap::SetMap(const HUDBGStyle* picture)
{
    m_pMap->SetMap(picture);
}

MapMarker* DlgMiniMap::AddMarker(const HUD_POSITION& point, uint32_t kind)
{
    MapMarker* marker = m_pMap->AddMarker(point, kind);
    // Teammates and the spouse get an arrow at the map's edge. When the control returns no marker,
    // this step is skipped and the caller receives the null.
    if (marker && (kind == MMT_TEAMMATE || kind == MMT_SPOUSE))
        m_pMap->ShowMarkerEdgeArrow(marker, 1);
    return marker;
}

void DlgMiniMap::RemoveMarker(MapMarker* marker)
{
    m_pMap->RemoveMarker(marker);
}

void DlgMiniMap::MoveMarker(MapMarker* marker, const HUD_POSITION& point)
{
    m_pMap->MoveMarker(marker, point);
}

void DlgMiniMap::SetMarkerDir(MapMarker* marker, int32_t heading)
{
    m_pMap->SetMarkerDir(marker, heading);
}

void DlgMiniMap::SetMarkerIcon(MapMarker* marker, int32_t styleId)
{
    m_pMap->SetMarkerIcon(marker, styleId);
}

int DlgMiniMap::SetMarkerSprite(MapMarker* marker, const char* spriteFile, int32_t playCount)
{
    return m_pMap->SetMarkerSprite(marker, spriteFile, playCount);
}

void DlgMiniMap::SetCenter(const HUD_POSITION& point)
{
    m_pMap->SetCenter(point);
}

int DlgMiniMap::SetMarkerTipText(MapMarker* marker, const std::u16string& text)
{
    return m_pMap->SetMarkerTipText(marker, text);
}

int DlgMiniMap::SetMarkerTips(MapMarker* marker, IHUDTips* tips)
{
    return m_pMap->SetMarkerTips(marker, tips);
}

int DlgMiniMap::SetMarkerName(MapMarker* marker, const std::u16string& name)
{
    return m_pMap->SetMarkerName(marker, name);
}

void DlgMiniMap::SetTypeMask(uint32_t mask)
{
    m_pMap->SetTypeMask(mask);
}

void DlgMiniMap::SetRoute(const std::vector<HUD_POSITION>& route)
{
    m_pMap->SetRoute(route);
}

void DlgMiniMap::TrimRoute(const std::vector<HUD_POSITION>& ahead)
{
    m_pMap->TrimRoute(ahead);
}

void DlgMiniMap::ClearRoute()
{
    m_pMap->ClearRoute();
}

void DlgMiniMap::OnMapClick(CHUDMessage* message)
{
    const auto* click = dynamic_cast<CHUDMapClickMessage*>(message);
    // A message of another type makes the cast null and is ignored.
    if (click)
        CMapMgr::GetInstance()->MoveToMapPoint(click->m_X, click->m_Y);
}

// --- rendering, the lag tooltip and midnight ---------------------------------------

int DlgMiniMap::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    const float now = GetHUDSystem() ? GetHUDSystem()->GetTime() : 0.0f;
    // With server time 1000 stored at clock 50.0, the first frame after 50.0 shows 1001 and the
    // first after 51.0 shows 1002. The counter grows by one per frame at most, so after a pause of
    // five seconds it catches up over the next few frames.
    if (now - m_fLagBaseTime > float(m_nRefreshCount)) {
        ++m_nRefreshCount;
        RefreshNetLagTips(m_nNetLag, m_nServerTime + int32_t(m_nRefreshCount));
    }
    // This tooltip is rebuilt in every frame, but only under the mouse, so its seconds run while
    // it can be read and cost nothing otherwise.
    if (m_pBtnDoubleExp && m_pBtnDoubleExp->IsMouseOver())
        RefreshDoubleExpTips();
    CountDownDoubleExp();
    // The frame follows its button here, so code that hides the button alone, such as
    // OnBtnInstanceQueue and the login event, need not touch the frame.
    if (m_pFrmInstanceQueue && m_pBtnInstanceQueue)
        m_pFrmInstanceQueue->Show(m_pBtnInstanceQueue->IsVisible());
    // The map and its round background go to the engine's map target for
    // this window's own drawing only.
    if (m_pMap)
        m_pMap->SetDrawMode(kMiniMapDrawToTarget);
    if (m_pMapBg)
        m_pMapBg->SetRenderTarget(kMiniMapDrawToTarget);
    const int result = CHUDDialog::Render(message);
    if (m_pMap)
        m_pMap->SetDrawMode(-1);
    if (m_pMapBg)
        m_pMapBg->SetRenderTarget(-1);
    return result;
}

// Caches what the lag tooltip looks up: the styles until the resource manager or its change count
// differs, the texts until the string table's change count does. In the usual case a call is no
// more than these comparisons.
void DlgMiniMap::ReadLagTipLooks()
{
    // GetHUDRes may make the manager: its count is the one kept.
    CHUDRes* res = GetHUDRes();
    const uint32_t styles = CHUDRes::GetStyleChanges();
    if (!m_bLagStylesKnown || m_nLagStyleChanges != styles || m_pLagStyleRes != res) {
        // The order matters: RefreshNetLagTips picks slot 0, 1 or 2 by the size of the lag.
        const int32_t ids[] = {kMiniMapLagGood, kMiniMapLagBusy, kMiniMapLagBad};
        for (size_t i = 0; i < 3; ++i)
            m_pLagStyles[i] = res ? res->GetBGStyle(ids[i]) : nullptr;
        m_pLagStyleRes = res;
        m_nLagStyleChanges = styles;
        m_bLagStylesKnown = true;
    }
    const uint32_t strings = GetHUDStringTableChanges();
    if (!m_bLagTipTextsKnown || m_nLagTipTextChanges != strings) {
        LagTipTexts& t = m_LagTipTexts;
        // The addresses of the table's strings are kept, not copies, so they must be fetched again
        // whenever the change count moves.
        t.pNetLag = &GetHUDString("IDS_DLG_MINIMAP_NETLAG");
        t.pServerLevel = &GetHUDString("IDS_DLG_MINIMAP_SERVER_LEVEL");
        t.pServerLine = &GetHUDString("IDS_DLG_MINIMAP_SERVER_LINE");
        t.pDateTime = &GetHUDString("IDS_DATE_YMDHMS_FMT");
        t.pLevelLimit = &GetHUDString("IDS_DLGMINMAP_SERVER_LV_LIMIT");
        t.pOpenLimit1 = &GetHUDString("IDS_DLGMINMAP_SERVER_OPEN_LV_LIMIT_1");
        t.pOpenLimit2 = &GetHUDString("IDS_DLGMINMAP_SERVER_OPEN_LV_LIMIT_2");
        t.pBranchTip = &GetHUDString("IDS_DLG_MINIMAP_BRANCH_TIP");
        t.pInstanceTip = &GetHUDString("IDS_DLGMINIMAP_BTN_INSTANCE_TIPS");
        m_nLagTipTextChanges = strings;
        m_bLagTipTextsKnown = true;
        // Every line is made again from the new texts.
        m_bLagTipHeadKnown = false;
        m_bLagTipLimitsKnown = false;
    }
}

// Builds the tooltip from three pieces: a head with lag and server, the clock line, and the level
// limits. The head and the limits are cached next to the values they were made from, and new
// values are compared with those before any formatting.
void DlgMiniMap::RefreshNetLagTips(int32_t lag, int32_t time)
{
    ReadLagTipLooks();
    const LagTipTexts& texts = m_LagTipTexts;
    // Up to 300 takes the first picture, 301 to 500 the second, and more the third. A negative lag
    // leaves the picture as it was.
    if (lag >= 0 && m_pPicNetLag && m_pLagStyleRes)
        m_pPicNetLag->SetBGStyle(m_pLagStyles[lag <= 300 ? 0 : lag <= 500 ? 1 : 2]);
    // Renewed every second for the clock: the lines above and below it are
    // made again only when what they show changed.
    std::u16string& line = m_strTipLine;
    ServerInfo server;
    DlgServerList* list = DlgServerList::GetInstance();
    const bool chosen = list && list->GetSelectedServer(server);
    const int32_t currentLine = MiniMapCurrentLine();
    // Without a chosen server the level and line count as 0, because the head does not show them
    // then and a change of line should not rebuild it.
    const LagTipHead head{lag, chosen, chosen ? server.Lv : 0, chosen ? currentLine : 0};
    // The server name is kept in a string beside the numbers, so it needs a comparison of its own.
    if (!m_bLagTipHeadKnown || !(head == m_LagTipHead) || (chosen && server.name != m_strLagTipServer)) {
        std::u16string& top = m_strLagTipHead;
        FormatW(top, texts.pNetLag->c_str(), lag);
        if (chosen) {
            FormatW(line, texts.pServerLevel->c_str(), server.Lv);
            top += u'\n';
            top += line;
            FormatW(line, texts.pServerLine->c_str(), server.name.c_str(), currentLine);
            top += u'\n';
            top += line;
            m_strLagTipServer = server.name;
        }
        m_LagTipHead = head;
        m_bLagTipHeadKnown = true;
    }
    std::u16string& text = m_strTips;
    text = m_strLagTipHead;
    line.clear();
    FormatDateTime(line, time, *texts.pDateTime);
    text += u'\n';
    text += line;

    LagTipLimits limits;
    // An id below 1, such as the -1 set at logout, gives no record, and limits then keeps its
    // defaults.
    const WorldLevel* world =
        m_nWorldLevelId >= 1 && g_pDataTemplate ? g_pDataTemplate->GetWorldLevel(m_nWorldLevelId) : nullptr;
    if (world) {
        bool known = true;
        int32_t limit = 0;
        // The first world level takes its limit from its own iPlayerLevel. A later one takes the
        // iOpenLevel of the record that iLastLevelId names. If that record is missing, or the
        // limit comes out as 0, no limit is filled in.
        if (m_nWorldLevelId == 1) {
            limit = int32_t(world->iPlayerLevel);
        } else if (const WorldLevel* last = g_pDataTemplate->GetWorldLevel(world->iLastLevelId)) {
            limit = int32_t(last->iOpenLevel);
        } else {
            known = false;
        }
        if (known && limit != 0) {
            limits.bShown = true;
            limits.bFlag = m_bWorldLevelFlag;
            // Suppose this level opens at 60 and the one before it at 50. With the flag clear the
            // limit shown is 50, followed by two lines on what opens the next step. With the flag
            // set it is 60 and those two lines are left out.
            limits.nLimit = m_bWorldLevelFlag ? int32_t(world->iOpenLevel) : limit;
            limits.nOpenLevel = int32_t(world->iOpenLevel);
            limits.nPlayerLevel = int32_t(world->iPlayerLevel);
            limits.nPlayerNum = int32_t(world->iPlayerNum);
        }
    }
    if (!m_bLagTipLimitsKnown || !(limits == m_LagTipLimits)) {
        std::u16string& bottom = m_strLagTipLimits;
        // Cleared even when no limit is shown, so that appending the cached text below adds
        // nothing.
        bottom.clear();
        if (limits.bShown) {
            FormatW(line, texts.pLevelLimit->c_str(), limits.nLimit);
            bottom += u'\n';
            bottom += line;
            if (!limits.bFlag) {
                FormatW(line, texts.pOpenLimit1->c_str(), limits.nOpenLevel);
                bottom += u'\n';
                bottom += line;
                FormatW(line, texts.pOpenLimit2->c_str(), limits.nPlayerLevel, limits.nPlayerNum);
                bottom += u'\n';
                bottom += line;
            }
        }
        m_LagTipLimits = limits;
        m_bLagTipLimitsKnown = true;
    }
    text += m_strLagTipLimits;
    if (m_pPicNetLag)
        m_pPicNetLag->RenewTipsText(text, true);
    if (m_pBtnBranch) {
        FormatW(line, texts.pBranchTip->c_str(), currentLine);
        m_pBtnBranch->RenewTipsText(line, true);
    }
    // While instance information exists, the tooltip built by RefreshMapInstanceTips has to stay,
    // so the general text is set only without it.
    if (m_pBtnMapInst && (!g_pMapInstDao || !g_pMapInstDao->GetInstanceInfo()))
        m_pBtnMapInst->RenewTipsText(*texts.pInstanceTip, true);
    RefreshInstanceQueueLabel();
    CheckMidnight();
}

// Gives a second from 15 to 30, drawn once and then kept for the whole run: a draw of 37 leaves 5
// after the modulo and gives 20. Many clients thus spread their midnight requests over sixteen
// seconds.
int32_t DlgMiniMap::GetMidnightSecond()
{
    static const int32_t second = RandomInt(0, 0x7FFF) % 16 + 15;
    return second;
}

// Matches one exact second after midnight and keeps no note of having fired. It therefore relies
// on being called about once a second; calling it in every frame would repeat both messages
// throughout that second.
void DlgMiniMap::CheckMidnight()
{
    if (!g_pSystemInfoSpec)
        return;
    // The server time is in milliseconds, the conversion below takes seconds.
    const int64_t seconds = int64_t(g_pSystemInfoSpec->GetServerTime() / 1000);
    std::tm t{};
    if (!win_localtime64(seconds, &t))
        return;
    if (t.tm_hour != 0 || t.tm_min != 0 || t.tm_sec != GetMidnightSecond())
        return;
    CShellNotify(INLMSG_NTFY_TIME_ZERO).ToSelf(0);
    CShellRequest(INLMSG_NTFY_TIME_ZERO).ToServer(0);
}

// --- shortcut buttons ----------------------------------------------------------------

void DlgMiniMap::OnBtnHelp()
{
    MiniMapToggle(g_pDlgGuideSystem);
}

void DlgMiniMap::OnBtnRank()
{
    const CHAR_DATA* data = MiniMapPlayer();
    // The level must be above 15: level 15 is refused, 16 is let in. A missing player record is
    // refused with the same message.
    if (data && int32_t(GetCharLevel(*data)) > kMiniMapRankLevel)
        MiniMapToggle(g_pDlgRank);
    else
        MiniMapShowMessage(kMiniMapRankRefused);
}

void DlgMiniMap::OnBtnOnlinePrize()
{
    // Armed by INLMSG_TYRO_REWARD_END and disarmed at logout; in between the two states differ
    // only in that an unarmed press does nothing.
    if (m_nOnlinePrizeArmed)
        MiniMapToggle(g_pDlgOLReward);
}

void DlgMiniMap::OnBtnMail()
{
    if (g_pDlgMailBox && g_pDlgMailBox->IsVisible()) {
        g_pDlgMailBox->Show(false);
        return;
    }
    // Closing is done on the spot, but opening only sends the GUI control message and does not
    // show the window here. The message also goes out when there is no mail box window yet.
    if (!g_pDlgMailBox || CanOpenDialog(g_pDlgMailBox))
        SendGUIControl(GUICONTROL_OPENED, kMiniMapMailGuiFlag);
}

void DlgMiniMap::OnBtnDaily()
{
    MiniMapToggle(g_pDlgDaylyAssistant);
}

void DlgMiniMap::OnBtnSalary()
{
    if (g_pDlgLaborage && g_pDlgLaborage->IsVisible()) {
        g_pDlgLaborage->Show(false);
        return;
    }
    // The window is not shown here; a press while it is hidden only sends the request, with a
    // single set bit as its content.
    CShellRequest(INLMSG_CLIENT_LABORAGE_INFO_REQUEST).Bits(1, 1).ToServer(0);
}

void DlgMiniMap::OnBtnAutoFight()
{
    auto* property = dynamic_cast<DlgProperty*>(FindWorldDialog("DlgProperty"));
    if (!property)
        return;
    // A property window that is open on another page is switched to this one, and only a press
    // with this page showing closes it.
    if (property->IsVisible() && property->IsTabVisible(kMiniMapAutoFightPage))
        property->Show(false);
    else
        property->ShowTab(kMiniMapAutoFightPage);
}

void DlgMiniMap::OnBtnGrowAssist()
{
    ToggleWorldDialog("DlgGrowAssist");
    // The small button is hidden whether the toggle opened the window or closed it.
    ShowWorldDialog("DlgGrowAssist_MiniBtn", false);
}

void DlgMiniMap::OnBtnClosePlayers()
{
    CHUDWindow* players = FindWorldDialog("DlgClosePlayers");
    if (players && players->IsVisible())
        players->Show(false);
    else if (g_pDlgClosePlayers)
        g_pDlgClosePlayers->ShowForQuest(-1);
}

void DlgMiniMap::OnBtnFindNpc()
{
    if (!m_pMenuFindNPC)
        return;
    m_pMenuFindNPC->Build();
    const HUD_POSITION button = m_pBtnFNPC->GetPos();
    const HUD_POSITION dialog = GetPos();
    // The button's position is added to the dialog's: a button at 10, 20 in a dialog at 800, 0
    // opens the menu at 810, 20. Build has to come first, so that the menu has its entries when it
    // pops up.
    m_pMenuFindNPC->PopupAt(HUD_POSITION(button.x + dialog.x, button.y + dialog.y), m_pBtnFNPC);
}

// --- server lines --------------------------------------------------------------------

void DlgMiniMap::BuildLineMenu()
{
    if (!m_pMenuBranch)
        return;
    // Taking the first item until none is left avoids indices that shift under the loop. It runs
    // before the test for the login data, so without that data the menu ends up empty rather than
    // outdated.
    while (m_pMenuBranch->GetItemCount() > 0)
        m_pMenuBranch->RemoveItem(0);
    if (!g_pLoginSpec)
        return;
    const int32_t current = MiniMapCurrentLine();
    const uint32_t count = g_pLoginSpec->GetServerLineCount();
    for (uint32_t i = 0; i < count; ++i) {
        const ServerLineInfo* line = g_pLoginSpec->GetServerLine(i);
        if (!line)
            continue;
        std::u16string caption = MiniMapLineCaption(int32_t(line->nLineId));
        caption += u"    ";
        if (const char* key = MiniMapWorkloadKey(line->nLineStatus))
            caption += GetHUDString(key);
        CHUDMenuItem* item = m_pMenuBranch->InsertItem(caption, int32_t(i), int32_t(i));
        if (!item)
            continue;
        item->SetData(line->nLineId);
        // The player's own line and a line with status 0 stay visible but cannot be chosen.
        if (int32_t(line->nLineId) == current || line->nLineStatus == 0)
            m_pMenuBranch->EnableItem(item, false);
    }
}

void DlgMiniMap::OnBtnBranch()
{
    const CHAR_DATA* data = MiniMapPlayer();
    if (data)
        RequestServerLineUpdate(data->GetCharId());
}

void DlgMiniMap::OnLineMenuCommand(CHUDMessage* message)
{
    const auto* choice = dynamic_cast<CHUDNotifyMessage*>(message);
    // The second integer of the notification is used as the item id, which must be the one given
    // to InsertItem for FindItem to succeed.
    if (choice)
        OnLineMenuItem(choice->GetInt(1));
}

void DlgMiniMap::OnLineMenuItem(int32_t itemId)
{
    CHUDMenuItem* item = m_pMenuBranch ? m_pMenuBranch->FindItem(itemId) : nullptr;
    if (!item || !MiniMapPlayer())
        return;
    // Set before the question is asked, because the confirmation handler and OnLineSwitchResponse
    // get no line id of their own and read it from this member.
    m_nTargetLineId = int32_t(item->GetData());
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLGMINMAP_BRANCH_CONFIRM_FMT").c_str(),
            MiniMapLineCaption(m_nTargetLineId).c_str());
    CHUDWindowManager* manager = GetWindowManager();
    CHUDScreen* world = manager ? manager->FindScreen(kScreenWorld) : nullptr;
    // The question is asked on the world screen. Without that screen there is no box, and so no
    // switch.
    if (world)
        ShowMessageBoxOKCancel(this, BoxCallback<DlgMiniMap>(&DlgMiniMap::OnLineConfirmed), nullptr,
                               GetEmptyHUDText(), text, world);
}

// Runs the checks in order: whether a switch is possible at all, then the team member to follow,
// then the state of the line. The first one that fails shows its message and ends the attempt
// without a request.
void DlgMiniMap::OnLineConfirmed(TKyvMessageBox*)
{
    if (!CanSwitchServerLine()) {
        MiniMapShowMessage(kMiniMapLineRefused);
        return;
    }
    // -1 stands for no member. The member is cleared before it is checked, so a refused attempt
    // does not carry it over into the next switch. If the member is no longer in the team, the two
    // checks are skipped and the switch goes on.
    if (m_nTargetMemberId != -1) {
        const uint32_t memberId = uint32_t(m_nTargetMemberId);
        m_nTargetMemberId = -1;
        if (const TEAM_MEMBER* member = g_pTeamManage ? g_pTeamManage->FindMember(memberId) : nullptr) {
            if (int32_t(member->nLocation / kMiniMapLineFactor) == MiniMapCurrentLine()) {
                MiniMapShowMessage(kMiniMapMemberSameLine);
                return;
            }
            if (member->byOffline) {
                MiniMapShowMessage(kMiniMapMemberOffline);
                return;
            }
        }
    }
    // The status is looked up again here and not taken from the menu. A line missing from the list
    // skips these tests and the request is sent all the same.
    if (const ServerLineInfo* line = g_pLoginSpec ? g_pLoginSpec->FindServerLine(uint32_t(m_nTargetLineId)) : nullptr) {
        if (line->nLineStatus == 0) {
            MiniMapShowMessage(kMiniMapLineClosed);
            return;
        }
        if (line->nLineStatus == 3) {
            MiniMapShowMessage(kMiniMapLineFull);
            return;
        }
    }
    // Mode 0 is the first request. OnLineSwitchResponse repeats it with mode 1 after a wait.
    SendLineSwitch(0, m_nTargetLineId);
}

void DlgMiniMap::SendLineSwitch(uint8_t mode, int32_t lineId)
{
    const CHAR_DATA* data = MiniMapPlayer();
    if (!data)
        return;
    RequestServerLineSwitch(mode, uint32_t(lineId), data->GetCharId());
}

uint32_t DlgMiniMap::OnLineSwitchResponse(IMessageReader* reader)
{
    if (MiniMapBitsLeft(reader) < 40)
        return 1;
    // The fields must be read in this order, the wait in milliseconds first, although the result
    // behind it decides whether the wait is used. Results other than kMiniMapLineWait need nothing
    // more here.
    const uint32_t wait = reader->ReadBits(32);
    const uint32_t result = reader->ReadBits(8);
    if (result != kMiniMapLineWait)
        return 1;
    // The three texts are copied, not referenced, so they hold for as long as the box is open.
    std::u16string caption = GetHUDString("IDS_DLGMINMAP_BRANCH");
    std::u16string format = GetHUDString("IDS_DLGMINMAP_BRANCH_TIME");
    std::u16string button = GetHUDString("IDS_DLGMINMAP_BRANCH_RESUME");
    // The line asked for; the box runs server messages, and the world may be
    // left meanwhile (the box is cancelled then).
    const int32_t lineId = m_nTargetLineId;
    // Must exist before the box opens. The condition below asks it before reading the member
    // m_nTargetLineId, so that member is not touched once the owner no longer counts as shown. If
    // another line was chosen meanwhile, the two ids differ and no second request goes out.
    CHUDBoxOwner owner(this);
    // Whole seconds, rounded down: a wait of 5500 shows 5.
    const int answer = ShowTickMessageBox(int32_t(wait / 1000), caption, format, button);
    // Only the player's press asks again; a countdown that ran out, or a box
    // cancelled from outside, does not.
    if (answer == kTickBoxPressed && owner.Shown() && MiniMapPlayer() && lineId != 0 &&
        m_nTargetLineId == lineId)
        SendLineSwitch(1, lineId);
    return 1;
}

// --- map instance, tussle, queue -------------------------------------------------------

void DlgMiniMap::RefreshMapInstanceTips()
{
    const MapInstanceInfo* info = g_pMapInstDao ? g_pMapInstDao->GetInstanceInfo() : nullptr;
    // No information and no time left are treated alike: the stored information is cleared and the
    // button goes back to its plain text.
    if (!info || info->nSecondsLeft == 0) {
        if (g_pMapInstDao)
            g_pMapInstDao->ClearInstanceInfo(0);
        m_pBtnMapInst->SetTipsText(GetHUDString("IDS_DLG_MINIMAP_MAPINST_NOINST"), true);
        return;
    }
    const MapData* map = g_pDataTemplate ? g_pDataTemplate->GetMapData(info->nMapId) : nullptr;
    // An unknown map id leaves both the tooltip and the map name as they were.
    if (!map)
        return;
    // The content is one markup element around three paragraphs: the name, the time left and a
    // hint. The opening and closing calls must get the same argument.
    std::string markup = GetRichMarkupOpen(1);
    CRichTextBuilder builder;
    const std::string name = MiniMapRecordText(map->szName);
    std::u16string shown;
    // Without a level the name enters the markup as stored and is widened just for the label. With
    // a level both use the same formatted wide text.
    if (info->nLevel == kMiniMapNoLevel) {
        builder.AppendString(name.c_str(), 0xFFFFFFFFu, kMiniMapFontStyle);
        MultiByteToWide(name.c_str(), shown, true);
    } else {
        std::u16string wideName;
        MultiByteToWide(name.c_str(), wideName, true);
        FormatW(shown, GetHUDString("IDS_MAP_NAME_LEVEL_ADAPT_FMP").c_str(), int32_t(info->nLevel), wideName.c_str());
        builder.AppendWideString(shown, 0xFFFFFFFFu, kMiniMapFontStyle);
    }
    SetMapName(shown);
    // Takes out what was appended so far, so the one builder can go on to the next paragraph.
    markup += builder.TakeParagraph();
    std::string timeFormat;
    // AppendTimer takes its format as narrow text, so the wide table string is converted first.
    WStringToMultiByte(GetHUDString("IDS_DLG_MINIMAP_MAPINST_TIMEFMT"), timeFormat, true);
    builder.AppendTimer(int32_t(info->nSecondsLeft), kMiniMapYellow, timeFormat.c_str(), "", kMiniMapFontStyle, -1, 2);
    markup += builder.TakeParagraph();
    builder.AppendWideString(GetHUDString("IDS_DLG_MINIMAP_MAPINST_TIP"), kMiniMapGreen, kMiniMapFontStyle);
    markup += builder.TakeParagraph();
    markup += GetRichMarkupClose(1);
    CHUDRichTips* tips = CObjectBankMgr::GetInstance()->CreateRichTips();
    if (!tips)
        return;
    tips->Init(kMiniMapTipsWidth);
    if (CHUDRes* res = GetHUDRes())
        tips->SetFrameStyle(res->GetSplitStyle(kMiniMapTipsFrame));
    tips->SetContent(markup);
    m_pBtnMapInst->SetTips(tips, true);
}

void DlgMiniMap::OnBtnMapInst()
{
    // Inside an instance the button offers the menu that leads to OnMapInstMenu; outside it opens
    // the instance menu of the queue window.
    if (g_pMapInstDao && g_pMapInstDao->GetInstanceInfo()) {
        m_pMenuMapInst->Popup(GetHUDCursorPos(), m_pBtnMapInst);
        return;
    }
    if (g_pDlgInstanceQueue)
        g_pDlgInstanceQueue->ShowInstanceMenu();
}

void DlgMiniMap::OnMapInstMenu(CHUDMessage*)
{
    // The menu message is not examined: any choice leads to this question. The call returns with
    // the answer, and the request is sent only after OK.
    const int32_t answer =
        CHUDMessageBox::Show(GetHUDString("IDS_DLG_MINIMAP_MAPINST_EXITCONFIRM"), GetEmptyHUDText(), 9);
    if (answer != kHUDMessageBoxOK)
        return;
    CShellRequest(INLMSG_C2D_MAPINST_RQACTION).U32(1).U32(0).ToServer(0);
}

// The PVP button and the map instance button take turns, each with its frame: showing one pair
// hides the other. The null tests allow a call from an event while controls are missing.
void DlgMiniMap::SetTussleMode(bool on)
{
    m_bTussleMode = on;
    if (m_pFrmBtnPvp)
        m_pFrmBtnPvp->Show(on);
    if (m_pBtnPvp)
        m_pBtnPvp->Show(on);
    if (m_pBtnMapInst)
        m_pBtnMapInst->Show(!on);
    if (m_pFrmBtnMapInstBG)
        m_pFrmBtnMapInstBG->Show(!on);
}

void DlgMiniMap::OnBtnPvp()
{
    // The action is 1 after INLMSG_TUSSLE_QUEUE_START, where the button opens the queue window.
    // INLMSG_TUSSLE_ENTER_NOTIFY sets it to 0, and the button then offers the quit menu.
    if (m_nPvpAction == 1) {
        if (g_pDlgTussleQueue)
            g_pDlgTussleQueue->Show(true);
        return;
    }
    m_pTussleMenu->Popup(GetHUDCursorPos(), m_pBtnPvp);
}

// Leaving is delayed: a timer of thirty seconds sends the quit request when it runs out, while a
// box shows the countdown. The one button of the box is labelled as cancel and stops the timer.
void DlgMiniMap::OnTussleMenu(CHUDMessage*)
{
    // The timer is created and put in the list once and reused for later choices.
    if (!m_pQuitTussleTimer) {
        m_pQuitTussleTimer = std::make_unique<CTimer>(
            new TTimerCallback<DlgMiniMap>(this, &DlgMiniMap::OnQuitTussleTimer), kMiniMapQuitTussleMs);
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->FindOrAdd(m_pQuitTussleTimer.get());
    }
    // A second choice during a running countdown starts again from the full time, in step with the
    // label set below.
    m_pQuitTussleTimer->Restart(kMiniMapQuitTussleMs);
    m_pQuitTussleTimer->Start(true);
    if (!m_pQuitTussleBox) {
        CHUDWindowManager* manager = GetWindowManager();
        CHUDScreen* world = manager ? manager->FindScreen(kScreenWorld) : nullptr;
        m_pQuitTussleBox = ShowMessageBoxOK(
            this,
            [](CHUDWindow* owner, TKyvMessageBox*) {
                // The cast is valid because this window was passed as the owner of the box.
                auto* self = static_cast<DlgMiniMap*>(owner);
                if (self->m_pQuitTussleTimer)
                    self->m_pQuitTussleTimer->Stop();
                self->m_pQuitTussleBox = nullptr;
            },
            GetEmptyHUDText(), GetHUDString("IDS_DLGTUSSLE_QUIT_TIME"), world, false);
        // The button and the close handler both clear the pointer, so a closed box is not used
        // again and the next choice makes a new one.
        if (m_pQuitTussleBox)
            m_pQuitTussleBox->SetCloseHandler(
                this, [](CHUDWindow* owner, TKyvMessageBox*) { static_cast<DlgMiniMap*>(owner)->m_pQuitTussleBox = nullptr; });
    }
    if (!m_pQuitTussleBox)
        return;
    m_pQuitTussleBox->ShowTimerLabel(true);
    m_pQuitTussleBox->SetTimerFormat(GetHUDString("IDS_DLGTUSSLE_QUIT_TIME"));
    m_pQuitTussleBox->SetTimerSeconds(kMiniMapQuitTussleSeconds);
    m_pQuitTussleBox->SetButtonText(kKyvBoxOK, GetHUDString("IDS_CANCEL"));
    m_pQuitTussleBox->Open();
}

void DlgMiniMap::OnQuitTussleTimer(CTimer*)
{
    CShellRequest(INLMSG_QUIT_TUSSLE).ToServer(0);
    // The countdown ended without a cancel. Closing can run the handler that clears
    // m_pQuitTussleBox, so the pointer must not be used after this.
    if (m_pQuitTussleBox)
        m_pQuitTussleBox->Close();
}

void DlgMiniMap::ShowInstanceQueueButton(bool show)
{
    if (!m_pBtnInstanceQueue || !m_pFrmInstanceQueue)
        return;
    m_pBtnInstanceQueue->Show(show);
    m_pFrmInstanceQueue->Show(show);
}

void DlgMiniMap::OnBtnInstanceQueue()
{
    if (g_pDlgInstanceQueue)
        g_pDlgInstanceQueue->Show(true);
    // The window takes the place of the button and its label. ShowInstanceQueueButton brings the
    // button back.
    m_pBtnInstanceQueue->Show(false);
    m_pLblInstanceQueue->Show(false);
}

void DlgMiniMap::RefreshInstanceQueueLabel()
{
    if (!g_pDlgInstanceQueue || !m_pBtnInstanceQueue || !m_pLblInstanceQueue)
        return;
    const int32_t state = g_pDlgInstanceQueue->GetState();
    int32_t count = 0;
    // States 1 and 3, like a missing team manager, leave the count at 0.
    if (state != 1 && state != 3 && g_pTeamManage)
        count = g_pTeamManage->CountInstanceQueueMembers();
    std::u16string text;
    // Four members give 4/6. A count of 0 skips the formatting, and the empty text wipes an
    // earlier caption.
    if (count != 0)
        FormatW(text, u"%d/%d", count, kMiniMapQueueSize);
    m_pLblInstanceQueue->SetCaption(text);
}

// --- double experience and mail ---------------------------------------------------------

void DlgMiniMap::UpdateDoubleExpButton()
{
    if (!m_pBtnDoubleExp || !m_pPicBtnDoubleExpSprShowBox)
        return;
    // The button depends on the remaining time alone, so a frozen time can still be pressed to
    // make it run. The sprite needs both time left and no freeze.
    m_pBtnDoubleExp->Enable(m_nDoubleExpSeconds > 0);
    if (m_nDoubleExpSeconds > 0 && m_nDoubleExpFrozen == 0) {
        m_pPicBtnDoubleExpSprShowBox->SetSprite(kMiniMapDoubleSprite);
        m_pPicBtnDoubleExpSprShowBox->SetSpriteLoop(true);
        m_pPicBtnDoubleExpSprShowBox->ShowSprite(true);
        m_pPicBtnDoubleExpSprShowBox->Show(true);
    } else {
        m_pPicBtnDoubleExpSprShowBox->ShowSprite(false);
        m_pPicBtnDoubleExpSprShowBox->Show(false);
    }
}

void DlgMiniMap::OnBtnDoubleExp()
{
    // The flag changes at once, without waiting for the server, and its new value is what the
    // request carries. INLMSG_DOUBLEEXPTIME_RESPONSE later sets the flag to the state the server
    // reports.
    m_nDoubleExpFrozen = m_nDoubleExpFrozen ? 0 : 1;
    CShellRequest(INLMSG_DOUBLEEXPTIME_REQUEST).U32(uint32_t(m_nDoubleExpFrozen)).ToServer(0);
    UpdateDoubleExpButton();
}

void DlgMiniMap::CountDownDoubleExp()
{
    // A frozen or used up time stops the clock too, and the fraction gathered so far is kept.
    if (m_nDoubleExpSeconds <= 0 || m_nDoubleExpFrozen)
        return;
    float& clock = MiniMapDoubleExpClock();
    clock += g_pLTClient ? g_pLTClient->GetFrameTime() : 0.0f;
    if (clock <= 1.0f)
        return;
    // Taking off one second instead of resetting keeps the remainder: 1.02 leaves 0.02, so the
    // countdown does not drift. A single call removes one second at most, and a longer frame is
    // worked off in the calls that follow.
    clock -= 1.0f;
    if (--m_nDoubleExpSeconds <= 0) {
        // The button changes its look at zero only, so it is not refreshed on the other seconds.
        m_nDoubleExpSeconds = 0;
        UpdateDoubleExpButton();
    }
}

void DlgMiniMap::RefreshDoubleExpTips()
{
    // Both texts are read at the first use and kept from then on.
    static const std::u16string caption = GetHUDString("IDS_DLGDOUBLE_CAPTION");
    static const std::u16string unable = GetHUDString("IDS_DLGDOUBLE_UNABLE");
    std::u16string duration;
    FormatDuration(duration, m_nDoubleExpSeconds, 3);
    // A time with nothing to print becomes a plain 0, so the text does not stop at the colon.
    if (duration.empty())
        duration.push_back(u'0');
    std::u16string text = caption + u":" + duration;
    if (m_nDoubleExpSeconds == 0)
        text += unable;
    m_pBtnDoubleExp->SetTipsText(text, true);
}

void DlgMiniMap::RefreshMailSprite()
{
    if (!m_pPicBtnMailSprShowBox)
        return;
    // Hidden first, so the early return below leaves no sprite behind when the last unread mail is
    // gone.
    m_pPicBtnMailSprShowBox->Show(false);
    if (!g_pDaoMail || !g_pDaoMail->HasUnreadMail())
        return;
    // The sprite is loaded when it is first needed and later just shown again.
    if (!m_pPicBtnMailSprShowBox->GetSprite())
        m_pPicBtnMailSprShowBox->SetSprite(kMiniMapMailSprite);
    m_pPicBtnMailSprShowBox->Show(true);
}

// --- notifications ------------------------------------------------------------------------

uint32_t DlgMiniMap::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    // May be null, so the cases that use it fall back to 0. The handler returns 1 for the events
    // it knows and 0 for others, and it reads a message only after checking that enough bits are
    // left, so a short one changes nothing.
    const CHAR_DATA* data = MiniMapPlayer();
    switch (eventId) {
    case INLMSG_S2C_ACCOUNT_LOGIN:
    case INLMSG_TEAM_MBR_ADD:
        return 1;
    case INLMSG_S2C_PLAYER_LOGIN:
        BuildLineMenu();
        m_nDoubleExpSeconds = data ? int32_t(data->nDoubleExpSeconds) : 0;
        UpdateDoubleExpButton();
        if (m_pBtnInstanceQueue)
            m_pBtnInstanceQueue->Show(false);
        if (m_pLblInstanceQueue)
            m_pLblInstanceQueue->Show(false);
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        if (m_pQuitTussleBox)
            m_pQuitTussleBox->Show(false);
        m_nOnlinePrizeArmed = 0;
        SetTussleMode(false);
        // Takes the level limits out of the lag tooltip.
        m_nWorldLevelId = -1;
        m_bWorldLevelFlag = false;
        m_nDoubleExpSeconds = 0;
        // The countdown then rests until the server reports state 0 or the button is pressed.
        m_nDoubleExpFrozen = 1;
        return 1;
    case INLMSG_SERVER_LINE_LIST_UPDATE:
        BuildLineMenu();
        // The menu opens when the list arrives, at the place the cursor has by then, and so shows
        // the states just received.
        if (m_pMenuBranch)
            m_pMenuBranch->Popup(GetHUDCursorPos(), m_pBtnBranch);
        return 1;
    case INLMSG_SERVER_LINE_SWITCH_RESPONSE:
        return OnLineSwitchResponse(reader);
    case INLMSG_NOTIFY_WORLD_LEVEL:
        // 33 bits are the 32-bit level id and its one-bit flag; either both are taken over or
        // neither.
        if (MiniMapBitsLeft(reader) >= 33) {
            m_nWorldLevelId = int32_t(reader->ReadBits(32));
            m_bWorldLevelFlag = reader->ReadBits(1) != 0;
        }
        return 1;
    case INLMSG_GS2C_INVITE_ME:
        // The size test comes first, so a short message is not read at all. Other invitation
        // values leave the mode alone.
        if (MiniMapBitsLeft(reader) >= 32 && reader->ReadBits(32) == kMiniMapTussleInvite)
            SetTussleMode(false);
        return 1;
    case INLMSG_TYRO_REWARD_END:
        m_nOnlinePrizeArmed = 1;
        return 1;
    case INLMSG_INSTANCE_CLIENT_INFO:
        RefreshMapInstanceTips();
        return 1;
    case INLMSG_O2C_MAIL_LIST_INIT:
    case INLMSG_O2C_MAIL_LIST_ADD:
        RefreshMailSprite();
        return 1;
    case INLMSG_S2O_MAIL_OPERATE_RESPONSE:
        if (MiniMapBitsLeft(reader) >= 64) {
            const uint32_t operation = reader->ReadBits(32);
            const uint32_t result = reader->ReadBits(32);
            // Only operations 2 and 5 with result 1 make the sprite look at the mail box again.
            if ((operation == 2 || operation == 5) && result == 1)
                RefreshMailSprite();
        }
        return 1;
    case INLMSG_DOUBLEEXPTIME_RESPONSE:
        if (MiniMapBitsLeft(reader) >= 32) {
            const uint32_t state = reader->ReadBits(32);
            // State 1 freezes the time and 0 lets it run, with the warning straight away when ten
            // minutes or less are left. Other values are ignored.
            if (state == 1) {
                m_nDoubleExpFrozen = 1;
                UpdateDoubleExpButton();
            } else if (state == 0) {
                m_nDoubleExpFrozen = 0;
                if (m_nDoubleExpSeconds <= kMiniMapDoubleWarnSeconds)
                    MiniMapShowMessage(kMiniMapDoubleEnding);
            }
        }
        return 1;
    case INLMSG_TUSSLE_QUEUE_START:
        SetTussleMode(true);
        m_nPvpAction = 1;
        return 1;
    case INLMSG_TUSSLE_UNFINISHED:
        SetTussleMode(false);
        return 1;
    case INLMSG_TUSSLE_ENTER_NOTIFY:
        SetTussleMode(true);
        m_nPvpAction = 0;
        return 1;
    case INLMSG_TUSSLE_EXIT_NOTIFY:
        SetTussleMode(false);
        if (m_pQuitTussleBox)
            m_pQuitTussleBox->Show(false);
        return 1;
    case kMiniMapDoubleExpUpdate: {
        // The old value is kept to notice the moment the limit is crossed: 650 to 590 warns, 590
        // to 580 does not.
        const int32_t old = m_nDoubleExpSeconds;
        m_nDoubleExpSeconds = data ? int32_t(data->nDoubleExpSeconds) : 0;
        if (old > kMiniMapDoubleWarnSeconds && m_nDoubleExpSeconds <= kMiniMapDoubleWarnSeconds)
            MiniMapShowMessage(kMiniMapDoubleEnding);
        UpdateDoubleExpButton();
        return 1;
    }
    default:
        return 0;
    }
}

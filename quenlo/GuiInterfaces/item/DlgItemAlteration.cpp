/*
 * Runs the item alteration window: six tabs, each paired with a radio button, of which SelectPanel
 * keeps at most one open. The constructor registers for datalayer events, OnCreate loads the tabs
 * and OnInitDialog binds the controls; m_bLoaded is set at the end of that chain and gates the
 * code that needs tabs or radios. Radio clicks, datalayer events and hiding all end in
 * SelectPanel, which also sends the GUI-control reports. The free functions at the end are helpers
 * for the tabs: bag locks, prompts, an effect and the upgrade cancel request.
 */
#include "DlgItemAlteration.h"

#include "ClientFXService.h"
#include "Datalayer.h"
#include "DlgGuideSystem.h"
#include "DlgPackage.h"
#include "DlgSystemPrompt.h"
#include "GameActions.h"
#include "HUDButton.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "InlMsg.h"
#include "PanelItemAlterationDrill.h"
#include "PanelItemAlterationInlay.h"
#include "PanelItemAlterationStoneMerge.h"
#include "PanelItemAlterationTakeOff.h"
#include "PanelItemAlterationUpgrade.h"
#include "PnlStarLevelInherit.h"
#include "PlayerStatus.h"
#include "ShellMessages.h"
#include "iltmessage.h"
#include "utlCommon.h"

// The panel factory and the name binder.
#include "CharSelRecords.h"
#include "DialogFactory.h"

namespace {

constexpr int32_t kAlterationEventClick = 107;
constexpr int32_t kAlterationEventRadio = 109;
constexpr int32_t kAlterationKeyEscape = 27;
constexpr uint32_t kAlterationBag = 2;
// Value of the upgrade tab's GetState while a chant runs; UpgradeChanting compares against it.
constexpr int32_t kUpgradeStateChanting = 3;
// Same value as the last entry of kPanelFlags. OnShowGui compares the incoming flag with it, so
// the two must change together.
constexpr uint64_t kStarLevelGuiFlag = 0x40000000;
constexpr uint32_t kAlterationPromptColour = 0xFFFFFFFFu;

// GUI-control flags of the tabs, in panel order.
constexpr uint64_t kPanelFlags[DlgItemAlteration::kPanelCount] = {0x10000,    0x20000,    0x100000,
                                                                  0x10000000, 0x20000000, 0x40000000};

// Creates a tab from its layout; null (after the log line) when it fails.
template <typename T>
T* CreateAlterationPanel(CHUDDialog* parent, const char* layout, const char* member, int line)
{
    T* panel = LoadPanelUi<T>(layout, parent);
    // The log line gets the member name and line passed in by the caller, so the message points at
    // the tab that failed and not at this template.
    if (!panel)
        LogLoadControlFailed(member, "DlgItemAlteration", line);
    return panel;
}

} // namespace

// Events are registered here, before OnCreate and OnInitDialog have run, so a handler can be
// called while the tabs and radios do not exist yet. That is why the show handlers test m_bLoaded
// first.
DlgItemAlteration::DlgItemAlteration() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgItemAlteration, this);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &DlgItemAlteration::OnLogin));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgItemAlteration::OnLogout));
    // The three events share one handler, which tells them apart by event id.
    for (uint32_t eventId : {uint32_t(INLMSG_ITEM_ALTERATION_DRILL_SHOW), uint32_t(INLMSG_ITEM_ALTERATION_INLAY_SHOW),
                             uint32_t(INLMSG_ITEM_ALTERATION_UPGRADE_SHOW)})
        events->Register(eventId, NewDatalayerCallback(this, &DlgItemAlteration::OnPanelShowEvent));
    events->Register(INLMSG_ITEM_ALTERATION_TAKEOFF_SHOW, NewDatalayerCallback(this, &DlgItemAlteration::OnTakeOffShow));
    events->Register(INLMSG_STONEMERGE_SHOW, NewDatalayerCallback(this, &DlgItemAlteration::OnStoneMergeShow));
    events->Register(INLMSG_STONEMERGE_CLOSEGUI, NewDatalayerCallback(this, &DlgItemAlteration::OnStoneMergeClose));
    events->Register(INLMSG_SHOW_GUI, NewDatalayerCallback(this, &DlgItemAlteration::OnShowGui));
    events->Register(INLMSG_NOTIFY_GOTO_MAP, NewDatalayerCallback(this, &DlgItemAlteration::OnGotoMap));
}

DlgItemAlteration::~DlgItemAlteration()
{
    // The global is cleared only if it still points at this object, so a window that has since
    // claimed it stays reachable.
    if (g_pDlgItemAlteration == this)
        g_pDlgItemAlteration = nullptr;
    // The callbacks hold a pointer to this object, so each id registered in the constructor has to
    // be in this list too. An id left out would leave the datalayer calling a destroyed window.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId :
             {uint32_t(INLMSG_S2C_PLAYER_LOGIN), uint32_t(INLMSG_S2C_PLAYER_LOGOUT),
              uint32_t(INLMSG_ITEM_ALTERATION_DRILL_SHOW), uint32_t(INLMSG_ITEM_ALTERATION_INLAY_SHOW),
              uint32_t(INLMSG_ITEM_ALTERATION_UPGRADE_SHOW), uint32_t(INLMSG_ITEM_ALTERATION_TAKEOFF_SHOW),
              uint32_t(INLMSG_STONEMERGE_SHOW), uint32_t(INLMSG_STONEMERGE_CLOSEGUI), uint32_t(INLMSG_SHOW_GUI),
              uint32_t(INLMSG_NOTIFY_GOTO_MAP)})
            events->Unregister(eventId, this);
}

// Loads the tabs in turn and returns 0 at the first failure, leaving the later tab members
// untouched. OnInitDialog calls the tabs without null checks and so relies on this having returned
// 1.
int DlgItemAlteration::OnCreate()
{
    m_pPanelDrill = CreateAlterationPanel<PanelItemAlterationDrill>(this, "DlgItemAlteration_PanelDrill.xml",
                                                                    "m_pPanelDrill", __LINE__);
    if (!m_pPanelDrill)
        return 0;
    m_pPanelInlay = CreateAlterationPanel<PanelItemAlterationInlay>(this, "DlgItemAlteration_PanelInlay.xml",
                                                                    "m_pPanelInlay", __LINE__);
    if (!m_pPanelInlay)
        return 0;
    m_pPanelUpgrade = CreateAlterationPanel<PanelItemAlterationUpgrade>(this, "DlgItemAlteration_PanelUpgrade.xml",
                                                                        "m_pPanelUpgrade", __LINE__);
    if (!m_pPanelUpgrade)
        return 0;
    m_pPanelTakeOff = CreateAlterationPanel<PanelItemAlterationTakeOff>(this, "DlgItemAlteration_StoneGetDown.xml",
                                                                        "m_pPanelTakeOff", __LINE__);
    if (!m_pPanelTakeOff)
        return 0;
    m_pPanelStoneMerge = CreateAlterationPanel<PanelItemAlterationStoneMerge>(
        this, "DlgItemAlteration_StoneMake.xml", "m_pPanelStoneMerge", __LINE__);
    if (!m_pPanelStoneMerge)
        return 0;
    m_pPnlStartLevelInherit = CreateAlterationPanel<PnlStarLevelInherit>(
        this, "DlgItemAlteration_PanelStarLevelInherit.xml", "m_pPnlStartLevelInherit", __LINE__);
    return m_pPnlStartLevelInherit ? 1 : 0;
}

int DlgItemAlteration::OnInitDialog()
{
    // dynamic_cast gives null both when the control is missing and when the layout gives that name
    // to another control type, so the check below catches both cases.
    m_pRadDrill = dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgItemAlteration_RadDrill"));
    m_pRadInlay = dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgItemAlteration_RadInlay"));
    m_pRadUpgrade = dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgItemAlteration_RadUpgrade"));
    m_pRadStoneMerge = dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgItemAlteration_RadStoneMake"));
    m_pRadTakeOff = dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgItemAlteration_RadStoneGetDown"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgItemAlteration_BtnClose"));
    m_pBtnHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgItemAlteration_BtnHelp"));
    m_pRadStarLevelInherit =
        dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgItemAlteration_RadStarLevelInherit"));
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pRadDrill, "m_pRadDrill", __LINE__},
                 {m_pRadInlay, "m_pRadInlay", __LINE__},
                 {m_pRadUpgrade, "m_pRadUpgrade", __LINE__},
                 {m_pRadStoneMerge, "m_pRadStoneMerge", __LINE__},
                 {m_pRadTakeOff, "m_pRadTakeOff", __LINE__},
                 {m_pBtnClose, "m_pBtnClose", __LINE__},
                 {m_pBtnHelp, "m_pBtnHelp", __LINE__},
                 {m_pRadStarLevelInherit, "m_pRadStarLevelInherit", __LINE__}};
    // The first control that is missing ends the setup with 0, before a handler is attached and
    // before m_bLoaded is set.
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgItemAlteration", bind.line);
            return 0;
        }
    // The lambda copies index, so each radio keeps its own tab number after the loop ends. A click
    // passes notify as true, so the opened tab is reported.
    for (int32_t index = ITEMALTERATION_PANEL_DRILL; index <= ITEMALTERATION_PANEL_STARLEVEL; ++index)
        GetRadio(index)->AddEventHandler(this, kAlterationEventRadio,
                                         [this, index](CHUDMessage*) { SelectPanel(index, true); });
    m_pBtnClose->AddEventHandler(this, kAlterationEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnHelp->AddEventHandler(this, kAlterationEventClick, [this](CHUDMessage*) { ShowHelp(); });
    // No tab is open until the server or the player picks one.
    for (int32_t index = ITEMALTERATION_PANEL_DRILL; index <= ITEMALTERATION_PANEL_STARLEVEL; ++index)
        if (PanelAt(index)->IsVisible())
            PanelAt(index)->Show(false);
    // Set last, once the controls are bound and the tabs hidden. From here on the show events are
    // acted on, and OnShow and OnHide touch the player status.
    m_bLoaded = true;
    return 1;
}

// Maps a tab index to its radio and gives null for an index that is no tab, such as the none
// value. A new tab needs a case here and in PanelAt, plus an entry in kPanelFlags.
CHUDRadioButton* DlgItemAlteration::GetRadio(int32_t index) const
{
    switch (index) {
    case ITEMALTERATION_PANEL_DRILL: return m_pRadDrill;
    case ITEMALTERATION_PANEL_INLAY: return m_pRadInlay;
    case ITEMALTERATION_PANEL_UPGRADE: return m_pRadUpgrade;
    case ITEMALTERATION_PANEL_TAKEOFF: return m_pRadTakeOff;
    case ITEMALTERATION_PANEL_STONEMERGE: return m_pRadStoneMerge;
    case ITEMALTERATION_PANEL_STARLEVEL: return m_pRadStarLevelInherit;
    default: return nullptr;
    }
}

CHUDPanel* DlgItemAlteration::PanelAt(int32_t index) const
{
    switch (index) {
    case ITEMALTERATION_PANEL_DRILL: return m_pPanelDrill;
    case ITEMALTERATION_PANEL_INLAY: return m_pPanelInlay;
    case ITEMALTERATION_PANEL_UPGRADE: return m_pPanelUpgrade;
    case ITEMALTERATION_PANEL_TAKEOFF: return m_pPanelTakeOff;
    case ITEMALTERATION_PANEL_STONEMERGE: return m_pPanelStoneMerge;
    case ITEMALTERATION_PANEL_STARLEVEL: return m_pPnlStartLevelInherit;
    default: return nullptr;
    }
}

// The tab is tested for null because Escape and the map change event reach this without an
// m_bLoaded check.
bool DlgItemAlteration::UpgradeChanting() const
{
    return m_pPanelUpgrade && m_pPanelUpgrade->GetState() == kUpgradeStateChanting;
}

// Closes the other tabs, then opens the wanted one. The none index matches no tab, so it closes
// whatever is open. Each closed tab is reported whatever notify says; notify governs only the
// opened report. A radio click from drill to inlay sends closed with 0x10000, then opened with
// 0x20000.
void DlgItemAlteration::SelectPanel(int32_t index, bool notify)
{
    // The stone making tab empties itself whenever it is switched.
    auto showPanel = [this](int32_t at, bool show) {
        if (at == ITEMALTERATION_PANEL_STONEMERGE)
            m_pPanelStoneMerge->ShowAndClear(show);
        else
            PanelAt(at)->Show(show);
    };
    for (int32_t at = ITEMALTERATION_PANEL_DRILL; at <= ITEMALTERATION_PANEL_STARLEVEL; ++at) {
        CHUDPanel* panel = PanelAt(at);
        if (panel && panel->IsVisible() && at != index) {
            showPanel(at, false);
            // Tab indices start at 1 and the flag array at 0, hence the minus one.
            SendGUIControl(GUICONTROL_CLOSED, kPanelFlags[at - 1]);
        }
    }
    // Stays 0 when the wanted tab was already visible or the index is none, so choosing the open
    // tab again sends no second opened report.
    uint64_t opened = 0;
    for (int32_t at = ITEMALTERATION_PANEL_DRILL; at <= ITEMALTERATION_PANEL_STARLEVEL; ++at) {
        CHUDPanel* panel = PanelAt(at);
        if (panel && !panel->IsVisible() && at == index) {
            showPanel(at, true);
            opened = kPanelFlags[at - 1];
        }
    }
    if (notify && opened)
        SendGUIControl(GUICONTROL_OPENED, opened);
    m_nCurrentPanel = index;
}

void DlgItemAlteration::ShowHelp()
{
    // Help follows the open tab: the topic is the HelpID property of the visible panel. With no
    // tab open, or no such property, nothing is shown.
    CHUDWindow* page = FindChildIf([](CHUDWindow* window, void*) { return IsVisiblePanel(window); }, nullptr);
    int32_t topic = 0;
    if (page && page->GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

void DlgItemAlteration::OnShow()
{
    CHUDDialog::OnShow();
    if (m_bLoaded)
        AddPlayerStatus(kItemAlterationStatus);
}

// Hiding by any route closes the open tab here, which sends its closed report, and then takes back
// the player status that OnShow added. Before loading has finished there is nothing to undo.
void DlgItemAlteration::OnHide()
{
    CHUDDialog::OnHide();
    if (!m_bLoaded)
        return;
    SelectPanel(ITEMALTERATION_PANEL_NONE, true);
    RemovePlayerStatus(kItemAlterationStatus);
}

// Keys other than Escape, and a null message, go to the base class. Escape during an upgrade chant
// only cancels the upgrade and leaves the window open; otherwise it hides the window.
void DlgItemAlteration::OnKeyDown(CHUDKeyMessage* message)
{
    if (!message || message->m_Key != kAlterationKeyEscape) {
        CHUDDialog::OnKeyDown(message);
        return;
    }
    // Names this window as the key's handler, since Escape is dealt with here and not passed to
    // the base class.
    message->m_pHandler = this;
    if (UpgradeChanting())
        SendUpgradeCancel();
    else
        Show(false);
}

// Opens or hides the window on behalf of an event, so notify is false and the opened tab is not
// reported. With show false the index is not used: whichever tab is open gets closed.
void DlgItemAlteration::ShowOnPanel(int32_t index, bool show)
{
    if (show) {
        if (CHUDRadioButton* radio = GetRadio(index))
            radio->SetCheck(1);
        SelectPanel(index, false);
        Show(true);
    } else {
        // Closing the tab first means that OnHide finds no visible tab, so the closed report goes
        // out once.
        SelectPanel(ITEMALTERATION_PANEL_NONE, false);
        Show(false);
    }
}

uint32_t DlgItemAlteration::OnLogin(uint32_t, IMessageReader*)
{
    return 1;
}

uint32_t DlgItemAlteration::OnLogout(uint32_t, IMessageReader*)
{
    Show(false);
    return 1;
}

uint32_t DlgItemAlteration::OnGotoMap(uint32_t, IMessageReader*)
{
    // The chant is tested before hiding, because OnHide closes the upgrade tab whose state is read
    // here.
    if (UpgradeChanting())
        SendUpgradeCancel();
    Show(false);
    return 1;
}

uint32_t DlgItemAlteration::OnStoneMergeClose(uint32_t, IMessageReader*)
{
    Show(false);
    return 1;
}

uint32_t DlgItemAlteration::OnPanelShowEvent(uint32_t eventId, IMessageReader* reader)
{
    if (!m_bLoaded || !reader)
        return 1;
    const uint32_t value = uint32_t(reader->ReadBits(32));
    // Anything that is not drill or inlay counts as upgrade. This holds because only three ids are
    // registered for this handler; a fourth would need its own branch.
    const int32_t index = eventId == uint32_t(INLMSG_ITEM_ALTERATION_DRILL_SHOW)   ? ITEMALTERATION_PANEL_DRILL
                          : eventId == uint32_t(INLMSG_ITEM_ALTERATION_INLAY_SHOW) ? ITEMALTERATION_PANEL_INLAY
                                                                                    : ITEMALTERATION_PANEL_UPGRADE;
    ShowOnPanel(index, value != 0);
    return 1;
}

uint32_t DlgItemAlteration::OnTakeOffShow(uint32_t, IMessageReader* reader)
{
    if (!m_bLoaded || !reader)
        return 1;
    // One 32-bit value: nonzero checks the radio and shows the window, zero hides it, and OnHide
    // then closes the tab.
    const uint32_t value = uint32_t(reader->ReadBits(32));
    if (value)
        m_pRadTakeOff->SetCheck(1);
    SelectPanel(ITEMALTERATION_PANEL_TAKEOFF, false);
    Show(value != 0);
    return 1;
}

uint32_t DlgItemAlteration::OnStoneMergeShow(uint32_t, IMessageReader* reader)
{
    if (!m_bLoaded || !reader)
        return 1;
    const uint32_t value = uint32_t(reader->ReadBits(32));
    // Exactly 1 opens the stone making tab. Zero hides the window, while any other value, say 2,
    // shows the window with no tab open.
    if (value == 1) {
        ShowOnPanel(ITEMALTERATION_PANEL_STONEMERGE, true);
        return 1;
    }
    SelectPanel(ITEMALTERATION_PANEL_NONE, false);
    Show(value != 0);
    return 1;
}

uint32_t DlgItemAlteration::OnShowGui(uint32_t, IMessageReader* reader)
{
    if (!m_bLoaded || !reader)
        return 1;
    // The fields must be read in this order: a 64-bit flag, then an 8-bit show value. Flags other
    // than the star level one are ignored here, and only a show value of 1 opens the tab; any
    // other hides the window.
    const uint64_t flag = reader->ReadBits64(64);
    const uint32_t show = uint32_t(reader->ReadBits(8));
    if (flag != kStarLevelGuiFlag)
        return 1;
    ShowOnPanel(ITEMALTERATION_PANEL_STARLEVEL, show == 1);
    return 1;
}

// --- What the tabs share --------------------------------------------------

void SetAlterationDrop(CHUDSlot* slot, int32_t dropKind, int32_t index)
{
    // Fills the same two words by which slot controls name their place: the drop kind goes where a
    // bag slot has its container id, and the index into the tag.
    if (!slot)
        return;
    slot->SetWindowData(uint32_t(dropKind));
    slot->SetTag(index);
}

void LockAlterationBagSlot(int32_t index)
{
    // Slot 0 is a valid bag slot, so only negative indices are skipped. Callers may pass -1 for no
    // slot, and may call while the bag window does not exist.
    if (g_pDlgPackage && index >= 0)
        g_pDlgPackage->LockItem(index);
}

void UnlockAlterationBagSlot(int32_t index)
{
    if (g_pDlgPackage && index >= 0)
        g_pDlgPackage->UnlockItem(index);
}

void LockAlterationTemplate(int32_t templateId)
{
    // Unlike a slot index, a template id of 0 is skipped as well. The test also keeps a negative
    // id from turning into a huge unsigned one in the cast.
    if (g_pDlgPackage && templateId > 0)
        g_pDlgPackage->LockItemsByTemplate(uint32_t(templateId));
}

void UnlockAlterationTemplate(int32_t templateId)
{
    if (g_pDlgPackage && templateId > 0)
        g_pDlgPackage->UnlockItemsByTemplate(uint32_t(templateId));
}

void ShowAlterationPrompt(const char* key)
{
    if (g_pDlgSystemPrompt)
        g_pDlgSystemPrompt->AddText(GetHUDString(key), kAlterationPromptColour);
}

void PlayAlterationFX(const char* name)
{
    IClientFXService* effects = GetClientFXService();
    CHUDSystem* system = GetHUDSystem();
    if (!effects || !system)
        return;
    // The effect is centred across the screen at fixed second and third coordinates. The halving
    // is done in integers: a width of 1366 gives 683, and an odd 1367 gives 683 too.
    const LTVector at(float(system->GetScreenSize().width / 2), 150.0f, 70.0f);
    effects->CreateInterfaceFXAt(name, at);
}

void SendUpgradeCancel()
{
    // The request is sent with nothing written into it; the message id alone asks for the cancel.
    // Escape and the map change both use it, after checking that a chant runs.
    CShellRequest(INLMSG_ITEM_UPGRADE_REQUEST_CANCEL).ToServer(0);
}

/*
 * Runs the tabbed social window: OnCreate loads the panels, OnInitDialog binds the buttons, and
 * SwitchTab makes panel visibility follow the radio buttons. The ETab order ties everything
 * together, as it indexes m_pTabs and both name tables and selects the panel in GetTabPanel. Login
 * and logout arrive through OnEvent, which resets the panels and loads or stores their
 * hide-offline choices around the reset. Clan requests take a separate path: each public request
 * picks an action number and ends in SendSocietyAction. Other modules reach the window through
 * g_pDlgSociality or the social window service.
 */
#include "DlgSociality.h"

#include "DialogFactory.h"
#include "Datalayer.h"
#include "DlgGuideSystem.h"
#include "DlgTitle_Replace.h"
#include "GameActions.h"
#include "HUDButton.h"
#include "HUDKeys.h"
#include "HUDMessage.h"
#include "HUDPanel.h"
#include "HUDRadioButton.h"
#include "InlMsg.h"
#include "LoginProfiles.h"
#include "PanelGang.h"
#include "PanelPVPContestInfo.h"
#include "PanelShortcutFunc.h"
#include "PanelSocialityBlackList.h"
#include "PanelSocialityClan.h"
#include "PanelSocialityEnemy.h"
#include "PanelSocialityFriends.h"
#include "SocialWindowService.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "UserProfile.h"
#include "CharSelRecords.h"
#include "iltmessage.h"

namespace {

constexpr const char* kSocialitySource = "DlgSociality";
constexpr int32_t kSocialityEventClick = 107;
constexpr int32_t kSocialityEventCheck = 109;
constexpr int32_t kSocialityKeyEscape = 27;
constexpr const char* kSocialityGangSprite = "hud\\Sprite\\Gang\\DlgSocialRadGang.spr";

const uint32_t kSocialityEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT,
                                     INLMSG_D2C_GUILDBATTLE_SHOWSPR};

// Indexed by ETab, as is the member table below; a new tab needs an entry at the same place in
// both.
const char* const kSocialityTabNames[DlgSociality::kTabCount] = {
    "DlgSocial_RadFriends", "DlgSocial_RadBlackList", "DlgSocial_RadEnemy",     "DlgSocial_RadClan",
    "DlgSocial_RadGang",    "DlgSocial_RadCamp",      "DlgSocial_RadPVPContest", "DlgSocial_RadTitle"};
const char* const kSocialityTabMembers[DlgSociality::kTabCount] = {
    "m_pRadFriends", "m_pRadBlackList", "m_pRadEnemy",      "m_pRadClan",
    "m_pRadGang",    "m_pRadCamp",      "m_pRadPVPContest", "m_pRadTitle"};

// Looks a control up by name and type and stores it in the member. A failed lookup is logged under
// the member's name and leaves the member null.
template <typename T>
bool SocialityBind(CHUDDialog* dialog, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(dialog->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kSocialitySource, line);
    return member != nullptr;
}

class CSocialWindowService final : public ISocialWindowService {
public:
    // Reads the global on each call, so the service can be installed before the window exists and
    // gives null while there is none.
    CHUDWindow* GetSocialWindow() override { return g_pDlgSociality; }
};

CSocialWindowService g_SocialWindowService;

} // namespace

void BindSocialWindows()
{
    SetSocialWindowService(&g_SocialWindowService);
}

void UnbindSocialWindows()
{
    // Removes the service only if it is still this one, so a service installed later by someone
    // else stays in place.
    if (GetSocialWindowService() == &g_SocialWindowService)
        SetSocialWindowService(nullptr);
}

DlgSociality::DlgSociality() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgSociality, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kSocialityEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgSociality::OnEvent));
}

DlgSociality::~DlgSociality()
{
    // Another instance may have claimed the global since; then it is left alone.
    if (g_pDlgSociality == this)
        g_pDlgSociality = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kSocialityEvents)
            events->Unregister(eventId, this);
}

// The && chain loads the panels in order and stops at the first null, leaving the later panel
// members null. That is why the other methods test a panel before using it.
int DlgSociality::OnCreate()
{
    if (!CHUDDialog::OnCreate())
        return 0;
    // The first panel whose layout fails stops the window's creation.
    return (m_pFriends = LoadPanelUi<PanelSocialityFriends>("DlgSocial_Friends.xml", this)) &&
                   (m_pTitle = LoadPanelUi<DlgTitle_Replace>("DlgTitle_Replace.xml", this)) &&
                   (m_pBlackList = LoadPanelUi<PanelSocialityBlackList>("DlgSocial_BlackList.xml", this)) &&
                   (m_pEnemy = LoadPanelUi<PanelSocialityEnemy>("DlgSocial_Enemy.xml", this)) &&
                   (m_pClan = LoadPanelUi<PanelSocialityClan>("DlgSocial_Clan.xml", this)) &&
                   (m_pGang = LoadPanelUi<PanelGang>("DlgSocial_Gang.xml", this)) &&
                   (m_pPVP = LoadPanelUi<PanelPVPContestInfo>("DlgSocial_PVPInfo.xml", this))
               ? 1
               : 0;
}

int DlgSociality::OnInitDialog()
{
    if (!SocialityBind(this, m_pBtnHelp, "DlgSocial_BtnHelp", "m_pBtnHelp", __LINE__) ||
        !SocialityBind(this, m_pBtnClose, "DlgSocial_BtnClose", "m_pBtnClose", __LINE__))
        return 0;
    // All tabs share one source line in the log, so the member name is what tells which of them
    // failed.
    for (int32_t tab = 0; tab < kTabCount; ++tab)
        if (!SocialityBind(this, m_pTabs[tab], kSocialityTabNames[tab], kSocialityTabMembers[tab], __LINE__))
            return 0;
    m_pBtnHelp->AddEventHandler(this, kSocialityEventClick, [this](CHUDMessage*) { ShowTabHelp(); });
    m_pBtnClose->AddEventHandler(this, kSocialityEventClick, [this](CHUDMessage*) { Show(false); });
    // The handler runs for a change on any tab and reads all the checks again, so it does not need
    // to know which button raised it.
    for (CHUDRadioButton* tab : m_pTabs)
        tab->AddEventHandler(this, kSocialityEventCheck, [this](CHUDMessage*) { SwitchTab(); });
    CHUDRadioButton* gang = m_pTabs[kTabGang];
    gang->SetSprite(kSocialityGangSprite);
    gang->SetSpriteLoop(true);
    // Only the checked tab's panel starts shown.
    SwitchTab();
    return 1;
}

// The casts to the common base let callers treat the different panels alike. The camp tab and
// numbers out of range fall to the default and give null.
CHUDPanel* DlgSociality::GetTabPanel(int32_t tab) const
{
    switch (tab) {
    case kTabFriends: return static_cast<CHUDPanel*>(m_pFriends);
    case kTabBlackList: return static_cast<CHUDPanel*>(m_pBlackList);
    case kTabEnemy: return static_cast<CHUDPanel*>(m_pEnemy);
    case kTabClan: return static_cast<CHUDPanel*>(m_pClan);
    case kTabGang: return static_cast<CHUDPanel*>(m_pGang);
    case kTabPVPContest: return static_cast<CHUDPanel*>(m_pPVP);
    case kTabTitle: return static_cast<CHUDPanel*>(m_pTitle);
    default: return nullptr;
    }
}

void DlgSociality::SwitchTab()
{
    for (int32_t tab = 0; tab < kTabCount; ++tab) {
        CHUDPanel* panel = GetTabPanel(tab);
        // Every panel is set on each call, hidden ones included, so the result does not depend on
        // what was shown before.
        if (panel && m_pTabs[tab])
            panel->Show(m_pTabs[tab]->GetCheck() != 0);
    }
}

void DlgSociality::ShowTabHelp()
{
    // Picks the page by visibility rather than by checked tab, so on the camp tab, where SwitchTab
    // hides all tab panels, no tab's help opens.
    CHUDWindow* page = FindChildIf(
        [](CHUDWindow* window, void*) { return dynamic_cast<CHUDPanel*>(window) && window->IsVisible(); }, nullptr);
    int32_t topic = 0;
    if (page && page->GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

void DlgSociality::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kSocialityKeyEscape) {
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgSociality::OnShow()
{
    CHUDDialog::OnShow();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(PanelShortcutFunc::ST_SOCIALITY, true);
    // Counterpart of OnHide, which hides the gang panel itself and not just the window around it.
    // Without this the gang tab would come back checked but empty.
    if (m_pGang && m_pTabs[kTabGang] && m_pTabs[kTabGang]->GetCheck())
        static_cast<CHUDPanel*>(m_pGang)->Show(true);
    // These three lists return to their default order each time the window opens.
    if (m_pFriends)
        m_pFriends->SortByDefault();
    if (m_pBlackList)
        m_pBlackList->SortByDefault();
    if (m_pEnemy)
        m_pEnemy->SortByDefault();
}

void DlgSociality::OnHide()
{
    CHUDDialog::OnHide();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(PanelShortcutFunc::ST_SOCIALITY, false);
    CHUDPanel* gang = static_cast<CHUDPanel*>(m_pGang);
    // Hidden explicitly, so the panel's own visibility also ends with the window; OnShow brings it
    // back if its tab is still checked.
    if (gang && gang->IsVisible())
        gang->Show(false);
}

// Returns 1 for the three events registered in the constructor and 0 for anything else.
uint32_t DlgSociality::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        Show(false);
        if (m_pFriends) {
            m_pFriends->Reset();
            // Loaded after Reset, so the stored choice is the last one applied and the reset
            // cannot overwrite it. The enemy and clan panels follow the same order.
            m_pFriends->LoadHideOffline();
        }
        if (m_pBlackList)
            m_pBlackList->Reset();
        if (m_pEnemy) {
            m_pEnemy->Reset();
            m_pEnemy->LoadHideOffline();
        }
        if (m_pClan) {
            m_pClan->Reset();
            m_pClan->LoadHideOffline();
        }
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        Show(false);
        if (g_pSocialitySpec)
            g_pSocialitySpec->ClearAll();
        if (m_pTabs[kTabFriends])
            m_pTabs[kTabFriends]->SetCheck(1);
        // Called directly so that the panels match the friends tab at once, without relying on
        // SetCheck to raise a check event.
        SwitchTab();
        if (m_pFriends) {
            // Stored before Reset, so that what is saved is the choice the player made and not the
            // state after the reset.
            m_pFriends->StoreHideOffline();
            m_pFriends->Reset();
        }
        if (m_pBlackList)
            m_pBlackList->Reset();
        if (m_pEnemy) {
            m_pEnemy->StoreHideOffline();
            m_pEnemy->Reset();
        }
        if (m_pClan) {
            m_pClan->StoreHideOffline();
            m_pClan->Reset();
        }
        if (m_pPVP)
            m_pPVP->Reset();
        return 1;
    case INLMSG_D2C_GUILDBATTLE_SHOWSPR:
        if (m_pTabs[kTabGang])
            m_pTabs[kTabGang]->ShowSprite(reader && reader->ReadBits(1) != 0);
        return 1;
    default:
        return 0;
    }
}

// The single exit for clan requests; null strings become empty ones here, so the callers may pass
// null.
void DlgSociality::SendClanAction(int32_t type, const char* target, int32_t value, const char* text)
{
    SendSocietyAction(type, target ? target : "", value, text ? text : "");
}

void DlgSociality::RequestCreateClan(const char* name)
{
    SendClanAction(769, "", 0, name);
}

void DlgSociality::RequestAddClanMember(const char* name)
{
    SendClanAction(770, name, 0, "");
}

void DlgSociality::RequestLeaveClan()
{
    SendClanAction(771, "", 0, "");
}

void DlgSociality::RequestRemoveClanMember(const char* name)
{
    // The name travels in the text field with an empty target, unlike the add request, which puts
    // it in the target.
    SendClanAction(772, "", 0, name);
}

void DlgSociality::RequestClanNotice(const char* text)
{
    SendClanAction(773, "", 0, text);
}

void DlgSociality::RequestClanPost(int32_t post, const char* name)
{
    // The post goes in the value and the name in the text. RequestClanPost(3) therefore sends
    // action 774 with value 3 and an empty name, which vacates post 3.
    SendClanAction(774, "", post, name ? name : "");
}

void DlgSociality::SocietyAction(int32_t type, const std::string& name)
{
    // Action 770 uses the add request and so has one definition of its fields; other types send
    // the name as target, with value 0 and no text.
    if (type == 770)
        RequestAddClanMember(name.c_str());
    else
        SendClanAction(type, name.c_str(), 0, "");
}

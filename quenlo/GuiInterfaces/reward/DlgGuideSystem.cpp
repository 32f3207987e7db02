/*
 * Runs a tabbed book of pages: OnCreate loads the pages, OnInitDialog binds the tabs, and from
 * then on the checked tab decides which page is visible. Tab events and the Open calls both end in
 * SelectPages, which sets the pages from the tab checks. Showing and hiding the book refreshes or
 * resets the pages and keeps the shortcut panel and the mini map picture in step. Login and card
 * events arrive through the Datalayer, and attention marks per kind are gathered in one bit mask
 * that drives a second mini map picture.
 */
#include "DlgGuideSystem.h"

#include <string>

#include "CharSelRecords.h"
#include "CommandLine.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgMiniMap.h"
#include "GuideHintGui.h"
#include "GuideLevelGui.h"
#include "HUDButton.h"
#include "HUDInterface.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDScreen.h"
#include "InlMsg.h"
#include "PanelGuideOnlineSurprise.h"
#include "PanelShortcutFunc.h"
#include "PnlActivityAssistant.h"
#include "PnlActivityReward.h"
#include "PnlHelp.h"
#include "PnlPlacard.h"
#include "PnlVipCard.h"
#include "ShellMessages.h"
#include "SystemSetting.h"
#include "UserProfile.h"

namespace {

constexpr int32_t kGuideEventClick = 107;
constexpr int32_t kGuideEventSelect = 109;
constexpr int32_t kGuideKeyEscape = 27;
constexpr const char* kGuideSource = "DlgGuideSystem";
constexpr const char* kGuideVersionKey = "LAST_GAME_VERSION";

// The constructor registers this list and the destructor unregisters the same one; an id added
// here also needs a case in OnGameEvent, or it falls to the default and returns 0.
const uint32_t kGuideEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_CONSUME_CARD_OPEN_NOTIFY};

bool GuideTabChecked(const CHUDRadioButton* tab)
{
    return tab && tab->GetCheck() != 0;
}

// A page of the book: made from its layout, its show and hide events wired
// to the GUI root by the panel loader.
template <typename T>
T* LoadGuidePage(const char* layout, CHUDDialog* parent)
{
    return LoadPanelUi<T>(layout, parent);
}

// The slot is written even on failure, and is null both for a missing child and for one of another
// type. The line comes from the caller because __LINE__ in here would be the same for every
// control.
template <typename T>
bool GuideBind(CHUDDialog* dialog, T*& slot, const char* name, const char* member, int line)
{
    slot = dynamic_cast<T*>(dialog->GetChildByName(name));
    if (!slot)
        LogLoadControlFailed(member, kGuideSource, line);
    return slot != nullptr;
}

// Predicate for FindChildIf in OnHelpButton: the type test passes over buttons and tabs, so only a
// page on display can match.
bool GuideIsVisiblePanel(CHUDWindow* window, void*)
{
    return window && window->GetType() == kHUDTypePanel && window->IsVisible();
}

// The mini map's help picture shows the book's state, not looping.
void ShowMiniMapHelpSprite(const char* sprite)
{
    CHUDPicture* picture = g_pDlgMiniMap ? g_pDlgMiniMap->GetHelpSpriteBox() : nullptr;
    if (!picture)
        return;
    picture->SetSprite(sprite);
    picture->SetSpriteLoop(false);
    picture->ShowSprite(true);
}

} // namespace

DlgGuideSystem::DlgGuideSystem() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgGuideSystem, this);
    GuideHintRow::Create(m_HintButtons);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kGuideEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgGuideSystem::OnGameEvent));
}

DlgGuideSystem::~DlgGuideSystem()
{
    if (g_pDlgGuideSystem == this)
        g_pDlgGuideSystem = nullptr;
    // The callbacks point at this object, so they have to go before it does; with no Datalayer
    // instance there is nothing to undo.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kGuideEvents)
            events->Unregister(eventId, this);
    // The buttons stand on the world screen; they go with the book. While
    // the screen itself is being torn down it deletes them on its own.
    std::vector<GuideHintGui*> buttons;
    // The list is emptied first: a ForgetHintButton call that comes while the buttons are being
    // removed then finds nothing to erase and can't upset the loop below.
    buttons.swap(m_HintButtons);
    for (GuideHintGui* button : buttons)
        if (CHUDScreen* screen = button->GetScreen())
            screen->RemoveWindow(button, true);
}

// Drops the pointer only and doesn't delete the button; a button that isn't in the list changes
// nothing.
void DlgGuideSystem::ForgetHintButton(GuideHintGui* button)
{
    std::erase(m_HintButtons, button);
}

int DlgGuideSystem::OnCreate()
{
    if (!CHUDDialog::OnCreate())
        return 0;
    // Made in this order; a page whose layout fails is gone again and fails
    // the book.
    const struct {
        CHUDPanel* page;
        const char* member;
        int line;
    } pages[] = {
        {m_ui.m_pPnlHelp = LoadGuidePage<PnlHelp>("DlgGuide_Help.xml", this), "m_ui.m_pPnlHelp", __LINE__},
        {m_ui.m_pGuideLevelGui = LoadGuidePage<GuideLevelGui>("DlgGuide_Level.xml", this), "m_ui.m_pGuideLevelGui",
         __LINE__},
        {m_ui.m_pPnlPlacard = LoadGuidePage<PnlPlacard>("DlgGuide_Placard.xml", this), "m_ui.m_pPnlPlacard",
         __LINE__},
        {m_ui.m_pPnlActivityReward = LoadGuidePage<PnlActivityReward>("DlgGuide_ActivityReward.xml", this),
         "m_ui.m_pPnlActivityReward", __LINE__},
        {m_ui.m_pPnlActivityAssistant = LoadGuidePage<PnlActivityAssistant>("DlgGuide_ActivityAssistant.xml", this),
         "m_ui.m_pPnlActivityAssistant", __LINE__},
        {m_ui.m_pPnlVipCard = LoadGuidePage<PnlVipCard>("DlgGuide_VipCard.xml", this), "m_ui.m_pPnlVipCard",
         __LINE__},
        {m_ui.m_pPnlOnlineSurprise = LoadGuidePage<PanelGuideOnlineSurprise>("DlgGuide_OnlineSurprise.xml", this),
         "m_ui.m_pPnlOnlineSurprise", __LINE__},
    };
    // The initialisers above have tried each page by now, in order, so a failed page doesn't stop
    // later ones from loading; only the first failure is logged.
    for (const auto& page : pages)
        if (!page.page) {
            LogLoadControlFailed(page.member, kGuideSource, page.line);
            return 0;
        }
    return 1;
}

// The || chain stops at the first failed bind, leaving later slots untouched and returning before
// a handler is attached. The handlers below can therefore rely on the bound controls.
int DlgGuideSystem::OnInitDialog()
{
    // Bound in this order; the first one missing fails the book.
    if (!GuideBind(this, m_ui.m_pBtnHelp, "DlgGuide_BtnHelp", "m_ui.m_pBtnHelp", __LINE__) ||
        !GuideBind(this, m_ui.m_pBtnClose, "DlgGuide_BtnClose", "m_ui.m_pBtnClose", __LINE__) ||
        !GuideBind(this, m_ui.m_pRadPlacard, "DlgGuide_RadPlacard", "m_ui.m_pRadPlacard", __LINE__) ||
        !GuideBind(this, m_ui.m_pRadTeaching, "DlgGuide_RadTeaching", "m_ui.m_pRadTeaching", __LINE__) ||
        !GuideBind(this, m_ui.m_pRadLevelFamulus, "DlgGuide_RadLevelFamulus", "m_ui.m_pRadLevelFamulus", __LINE__) ||
        !GuideBind(this, m_ui.m_pRadGrowlFamulus, "DlgGuide_RadGrowlFamulus", "m_ui.m_pRadGrowlFamulus", __LINE__) ||
        !GuideBind(this, m_ui.m_pRadDailyGuide, "DlgGuide_RadDailyGuide", "m_ui.m_pRadDailyGuide", __LINE__) ||
        !GuideBind(this, m_ui.m_pRadActivityReward, "DlgGuide_RadActivityReward", "m_ui.m_pRadActivityReward",
                   __LINE__) ||
        !GuideBind(this, m_ui.m_pRadActivityAssistant, "DlgGuide_RadActivityAssistant",
                   "m_ui.m_pRadActivityAssistant", __LINE__) ||
        !GuideBind(this, m_ui.m_pRadHelp, "DlgGuide_RadHelp", "m_ui.m_pRadHelp", __LINE__) ||
        !GuideBind(this, m_ui.m_pRadVipCard, "DlgGuide_RadVipCard", "m_ui.m_pRadVipCard", __LINE__) ||
        !GuideBind(this, m_ui.m_pRadOnlineReward, "DlgGuide_RadOnlineReward", "m_ui.m_pRadOnlineReward", __LINE__))
        return 0;
    m_ui.m_pBtnHelp->AddEventHandler(this, kGuideEventClick, [this](CHUDMessage*) { OnHelpButton(); });
    m_ui.m_pBtnClose->AddEventHandler(this, kGuideEventClick, [this](CHUDMessage*) { Show(false); });
    for (CHUDRadioButton* tab :
         {m_ui.m_pRadPlacard, m_ui.m_pRadTeaching, m_ui.m_pRadLevelFamulus, m_ui.m_pRadGrowlFamulus,
          m_ui.m_pRadDailyGuide, m_ui.m_pRadActivityReward, m_ui.m_pRadActivityAssistant, m_ui.m_pRadHelp,
          m_ui.m_pRadVipCard, m_ui.m_pRadOnlineReward})
        tab->AddEventHandler(this, kGuideEventSelect, [this](CHUDMessage*) { SelectPages(); });
    // The marks are prepared looping but hidden; SetAttentionMark later only has to switch them on
    // or off. These are the four tabs GetKindTab can return.
    for (CHUDRadioButton* tab :
         {m_ui.m_pRadTeaching, m_ui.m_pRadLevelFamulus, m_ui.m_pRadGrowlFamulus, m_ui.m_pRadOnlineReward}) {
        tab->SetSprite(kMarkSprite);
        tab->SetSpriteLoop(true);
        tab->ShowSprite(false);
    }
    m_ui.m_pRadDailyGuide->Show(false);
    // No tab event has come yet, so the pages are matched once to the checks the tabs start with.
    SelectPages();
    return 1;
}

void DlgGuideSystem::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kGuideKeyEscape) {
        Show(false);
        message->m_pHandler = this;
        return;
    }
    CHUDContainer::OnKeyDown(message);
}

void DlgGuideSystem::SelectPages()
{
    // Showing a page can check another tab (the online page opens its own
    // tab); the pages are chosen once for the final state.
    if (m_bSelecting)
        return;
    m_bSelecting = true;
    const struct {
        CHUDPanel* page;
        CHUDRadioButton* tab;
    } pages[] = {
        {(m_ui.m_pPnlHelp), m_ui.m_pRadHelp},
        {(m_ui.m_pPnlPlacard), m_ui.m_pRadPlacard},
        {(m_ui.m_pPnlActivityReward), m_ui.m_pRadActivityReward},
        {(m_ui.m_pPnlActivityAssistant), m_ui.m_pRadActivityAssistant},
        {(m_ui.m_pPnlVipCard), m_ui.m_pRadVipCard},
    };
    for (const auto& page : pages)
        if (page.page)
            page.page->Show(GuideTabChecked(page.tab));
    // The page is shown before it is refreshed, and a hidden one isn't refreshed at all.
    if (m_ui.m_pPnlOnlineSurprise) {
        const bool online = GuideTabChecked(m_ui.m_pRadOnlineReward);
        m_ui.m_pPnlOnlineSurprise->Show(online);
        if (online)
            m_ui.m_pPnlOnlineSurprise->Refresh();
    }
    // Three tabs share this one page, so its kind is set before it is shown. With only the
    // teaching tab checked, level is false, the kind becomes kGuideTeaching and the page shows;
    // with none of the three checked, the kind stays as it was and the page hides.
    if (m_ui.m_pGuideLevelGui) {
        const bool level = GuideTabChecked(m_ui.m_pRadLevelFamulus);
        const bool teaching = GuideTabChecked(m_ui.m_pRadTeaching);
        const bool growth = GuideTabChecked(m_ui.m_pRadGrowlFamulus);
        if (level)
            m_ui.m_pGuideLevelGui->SetKind(kGuideLevelAssistant);
        else if (teaching)
            m_ui.m_pGuideLevelGui->SetKind(kGuideTeaching);
        else if (growth)
            m_ui.m_pGuideLevelGui->SetKind(kGuideGrowthAssistant);
        m_ui.m_pGuideLevelGui->Show(level || teaching || growth);
    }
    m_bSelecting = false;
}

// Chooses the page without showing the book; callers that want it on screen call Show themselves.
// SelectPages is called directly, so the pages match even if SetCheck raises no select event; a
// repeated pass only sets the same state again.
void DlgGuideSystem::OpenTab(CHUDRadioButton* tab)
{
    if (!tab)
        return;
    tab->SetCheck(1);
    SelectPages();
}

void DlgGuideSystem::OpenHelpTab()
{
    OpenTab(m_ui.m_pRadHelp);
}

void DlgGuideSystem::OpenLevelAssistantTab()
{
    OpenTab(m_ui.m_pRadLevelFamulus);
}

void DlgGuideSystem::OpenGrowthAssistantTab()
{
    OpenTab(m_ui.m_pRadGrowlFamulus);
}

void DlgGuideSystem::OpenTeachingTab()
{
    OpenTab(m_ui.m_pRadTeaching);
}

void DlgGuideSystem::OpenOnlineTab()
{
    OpenTab(m_ui.m_pRadOnlineReward);
}

void DlgGuideSystem::ShowHelp(int32_t topic)
{
    if (!m_ui.m_pPnlHelp)
        return;
    Show(true);
    m_ui.m_pPnlHelp->OpenTopic(topic);
    OpenHelpTab();
}

// The topic comes from the visible page's own HelpID property; with no visible page, or a page
// without that property, the click does nothing.
void DlgGuideSystem::OnHelpButton()
{
    CHUDWindow* page = FindChildIf(GuideIsVisiblePanel, nullptr);
    int32_t topic = 0;
    if (page && page->GetProperties().GetInt("HelpID", topic))
        ShowHelp(topic);
}

CHUDRadioButton* DlgGuideSystem::GetKindTab(int32_t kind) const
{
    switch (kind) {
    case kGuideTeaching:
        return m_ui.m_pRadTeaching;
    case kGuideLevelAssistant:
        return m_ui.m_pRadLevelFamulus;
    case kGuideGrowthAssistant:
        return m_ui.m_pRadGrowlFamulus;
    case kGuideOnlineSurprise:
        return m_ui.m_pRadOnlineReward;
    default:
        return nullptr;
    }
}

// The mini map picture stands for all kinds together. For example, with marks 1, switching on a
// kind of value 2 gives bit 4 and marks 5; switching it off gives 1 again, so the picture stays
// until the last bit clears. The null test comes before the shift, which keeps unknown kinds out
// of the mask.
void DlgGuideSystem::SetAttentionMark(int32_t kind, bool on)
{
    CHUDRadioButton* tab = GetKindTab(kind);
    if (!tab)
        return;
    const uint32_t bit = 1u << kind;
    m_AttentionMarks = on ? (m_AttentionMarks | bit) : (m_AttentionMarks & ~bit);
    tab->ShowSprite(on);
    CHUDPicture* picture = g_pDlgMiniMap ? g_pDlgMiniMap->GetHelpSpriteBoxNew() : nullptr;
    if (!picture)
        return;
    if (m_AttentionMarks != 0) {
        picture->SetSprite(kNewHelpSprite);
        picture->SetSpriteLoop(true);
        picture->ShowSprite(true);
    } else {
        picture->ShowSprite(false);
    }
}

// A checked tab isn't enough, since tabs keep their check while the book is hidden.
int32_t DlgGuideSystem::IsPageShown(int32_t kind)
{
    CHUDRadioButton* tab = GetKindTab(kind);
    return IsVisible() && GuideTabChecked(tab) ? 1 : 0;
}

// Reopening the book doesn't pass through SelectPages, so the page left open last time is brought
// up to date here.
void DlgGuideSystem::OnShow()
{
    CHUDDialog::OnShow();
    if (m_ui.m_pPnlActivityReward && m_ui.m_pPnlActivityReward->IsVisible())
        m_ui.m_pPnlActivityReward->OnPanelShow();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kShortcutFuncGuide, true);
    ShowMiniMapHelpSprite(kShownSprite);
    CShellRequest(INLMSG_REQ_INST_INFO_FIELD_UP).ToServer(0);
    if (m_ui.m_pPnlOnlineSurprise && m_ui.m_pPnlOnlineSurprise->IsVisible())
        m_ui.m_pPnlOnlineSurprise->Refresh();
    if (m_ui.m_pPnlPlacard && m_ui.m_pPnlPlacard->IsVisible())
        m_ui.m_pPnlPlacard->LoadPage();
}

void DlgGuideSystem::OnHide()
{
    CHUDDialog::OnHide();
    if (m_ui.m_pPnlActivityReward && m_ui.m_pPnlActivityReward->IsVisible())
        m_ui.m_pPnlActivityReward->OnPanelHide();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kShortcutFuncGuide, false);
    ShowMiniMapHelpSprite(kHiddenSprite);
    // Done whether or not the page is visible, unlike the reward page above.
    if (m_ui.m_pGuideLevelGui)
        m_ui.m_pGuideLevelGui->ClearSelection();
    if (m_ui.m_pPnlOnlineSurprise)
        m_ui.m_pPnlOnlineSurprise->UpdateHintButton();
}

// Opens the book when the version differs from the stored one, then stores it. With "1.2" stored
// and "1.3" running, the book opens once and the next login finds them equal. Without a loaded
// profile or a version option, nothing is shown or written.
void DlgGuideSystem::CheckGameVersion()
{
    UserProfile* profile = g_pSystemSetting;
    const char* version = CCommandLine::GetInstance().GetOption("v");
    if (!profile || !profile->IsLoaded() || !version)
        return;
    std::string last;
    profile->GetStrSetting(kGuideVersionKey, last);
    if (last != version)
        Show(true);
    profile->SetStrSetting(kGuideVersionKey, version);
    profile->Save();
}

uint32_t DlgGuideSystem::OnGameEvent(uint32_t eventId, IMessageReader*)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        // The tab is chosen before the version check, so a book opened by that check shows the
        // placard page, which OnShow then loads.
        OpenTab(m_ui.m_pRadPlacard);
        CheckGameVersion();
        for (CHUDRadioButton* tab : {m_ui.m_pRadTeaching, m_ui.m_pRadLevelFamulus, m_ui.m_pRadGrowlFamulus})
            if (tab)
                tab->ShowSprite(false);
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        return 1;
    case INLMSG_CONSUME_CARD_OPEN_NOTIFY:
        OpenTab(m_ui.m_pRadVipCard);
        Show(true);
        return 1;
    default:
        return 0;
    }
}

// Entry point for code that doesn't hold the book; without one the request is dropped.
void ShowGuideBookHelp(int32_t topic)
{
    if (g_pDlgGuideSystem)
        g_pDlgGuideSystem->ShowHelp(topic);
}

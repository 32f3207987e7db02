/*
 * Runs the options window: three pages for video, audio and game, radio buttons that choose
 * between them, and the buttons that apply, drop or reset the settings. OnCreate makes the pages
 * and OnInitDialog then finds the controls and connects them. Edits stay in the pages until Apply
 * saves them and puts them into effect, while Show reloads the pages from the stored settings
 * whenever the window opens or closes. Apply and RestoreDefaults can open a message box, during
 * which the window may be hidden or destroyed, so callers check a CHUDBoxOwner before going on.
 */
#include "DlgSystOpt.h"

#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "GameActions.h"
#include "GameOptionStore.h"
#include "GuideSystem.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDRadioButton.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "PanelSysOptGame.h"
#include "PanelSysOptGameHead.h"
#include "PanelSysOptGameOthers.h"
#include "PanelSysOptGameSocial.h"
#include "PanelSystOptAudio.h"
#include "PanelSystOptAudioVoice.h"
#include "PanelSystOptVideo.h"
#include "PanelSystOptVideoDisplay.h"
#include "PanelSystOptVideoEffect.h"
#include "SystemOptionPages.h"

namespace {

constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;

} // namespace

DlgSystOpt::DlgSystOpt() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgSystOpt, this);
    if (Datalayer* events = Datalayer::GetInstance())
        events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgSystOpt::OnPlayerLogout));
}

DlgSystOpt::~DlgSystOpt()
{
    if (g_pDlgSystOpt == this)
        g_pDlgSystOpt = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
}

// A page that can't be made ends the creation with 0, and the pages after it stay null; this is
// why the other methods test the page pointers.
int DlgSystOpt::OnCreate()
{
    m_pVideo = sysopt::CreatePage<PanelSystOptVideo>(this, "DlgSystOpt_Video.xml");
    if (!m_pVideo)
        return 0;
    m_pVideo->Show(true);
    m_pAudio = sysopt::CreatePage<PanelSystOptAudio>(this, "DlgSystOpt_Audio.xml");
    if (!m_pAudio)
        return 0;
    m_pGame = sysopt::CreatePage<PanelSysOptGame>(this, "DlgSystOpt_Game.xml");
    return m_pGame ? 1 : 0;
}

// All ten controls are required. The chain assigns while it tests and stops at the first one
// missing, so on failure the later pointers stay null and no handler is attached.
int DlgSystOpt::OnInitDialog()
{
    auto radio = [this](const char* name) { return dynamic_cast<CHUDRadioButton*>(GetChildByName(name)); };
    auto button = [this](const char* name) { return dynamic_cast<CHUDButton*>(GetChildByName(name)); };
    if (!(m_pRadVideo = radio("DlgSystOpt_RadVideo")) || !(m_pRadAudio = radio("DlgSystOpt_RadAudio")) ||
        !(m_pRadGame = radio("DlgSystOpt_RadGame")) || !(m_pRadButton = radio("DlgSystOpt_RadButton")) ||
        !(m_pBtnHelp = button("DlgSystOpt_BtnHelp")) || !(m_pBtnClose = button("DlgSystOpt_BtnClose")) ||
        !(m_pBtnDefault = button("DlgSystOpt_Btn")) || !(m_pBtnOK = button("DlgSystOpt_Btn1")) ||
        !(m_pBtnCancel = button("DlgSystOpt_Btn2")) || !(m_pBtnApply = button("DlgSystOpt_Btn3")))
        return 0;
    // All four buttons share one handler, since SwitchPage works from the check states and not
    // from the button that raised the event.
    for (CHUDRadioButton* r : {m_pRadVideo, m_pRadAudio, m_pRadGame, m_pRadButton})
        r->AddEventHandler(this, sysopt::kEventState, [this](CHUDMessage*) { SwitchPage(); });
    m_pBtnHelp->AddEventHandler(this, sysopt::kEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnClose->AddEventHandler(this, sysopt::kEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnDefault->AddEventHandler(this, sysopt::kEventClick, [this](CHUDMessage*) { RestoreDefaults(); });
    m_pBtnOK->AddEventHandler(this, sysopt::kEventClick, [this](CHUDMessage*) {
        // Apply may ask first (a restart notice): the window may go meanwhile.
        CHUDBoxOwner owner(this);
        Apply();
        // Existence is enough here: closing a window that is already hidden is fine, but calling
        // Show on a destroyed one is not. The settings must be saved before this, because Show
        // reloads the pages from the store.
        if (owner.Exists())
            Show(false);
    });
    m_pBtnCancel->AddEventHandler(this, sysopt::kEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnApply->AddEventHandler(this, sysopt::kEventClick, [this](CHUDMessage*) { Apply(); });
    return 1;
}

// Both opening and closing run the reload below, which is how Cancel, Escape and the close button
// drop edits without code of their own.
void DlgSystOpt::Show(bool show)
{
    CHUDDialog::Show(show);
    // Show can be called before the pages exist; then only the base call takes effect.
    if (!m_pVideo || !m_pAudio)
        return;
    // Unapplied changes never survive a closing.
    if (m_pVideo->m_pDisplay)
        m_pVideo->m_pDisplay->Load("");
    if (m_pVideo->m_pEffect)
        m_pVideo->m_pEffect->Load("");
    if (m_pAudio->m_pVoice)
        m_pAudio->m_pVoice->Load("");
    if (m_pGame) {
        if (m_pGame->m_pHead)
            m_pGame->m_pHead->Load(g_GameOptionStore);
        if (m_pGame->m_pOthers)
            m_pGame->m_pOthers->Load(g_GameOptionStore);
        if (m_pGame->m_pSocial)
            m_pGame->m_pSocial->Load(g_GameOptionStore);
    }
    // Each opening starts on the video page. SwitchPage is called directly, so the pages match
    // even if setting the check raises no event.
    if (m_pRadVideo) {
        m_pRadVideo->SetCheck(1);
        SwitchPage();
    }
}

void DlgSystOpt::OnKeyDown(CHUDKeyMessage* message)
{
    // Enter does the same as the OK button. The return matters: after Apply the window may be
    // gone, so no member may be touched unless the owner confirms it.
    if (message && message->m_Key == kKeyEnter) {
        CHUDBoxOwner owner(this);
        Apply();
        if (owner.Exists())
            Show(false);
        return;
    }
    if (message && message->m_Key == kKeyEscape) {
        Show(false);
        return;
    }
    // Other keys go straight to the container's handler, passing over any handling in CHUDDialog.
    CHUDContainer::OnKeyDown(message);
}

// Visibility comes from the check states alone, so repeated calls give the same result.
// m_pRadButton has no page here; with none of the other three checked, all pages are hidden.
void DlgSystOpt::SwitchPage()
{
    if (m_pVideo)
        m_pVideo->Show(m_pRadVideo->GetCheck() != 0);
    if (m_pAudio)
        m_pAudio->Show(m_pRadAudio->GetCheck() != 0);
    if (m_pGame)
        m_pGame->Show(m_pRadGame->GetCheck() != 0);
}

void DlgSystOpt::ShowHelp()
{
    // The first visible panel among the children is taken as the current page, and its HelpID
    // property names the topic. Without a page or that property nothing opens.
    CHUDWindow* page = FindChildIf([](CHUDWindow* window, void*) { return IsVisiblePanel(window); }, nullptr);
    int32_t topic = 0;
    if (page && page->GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

void DlgSystOpt::Apply()
{
    // The notice comes before anything is saved. It has only an OK button, so it can't be
    // declined, but if the window is hidden or destroyed while it is open, none of the pages is
    // saved or applied.
    if (m_pVideo && m_pVideo->NeedsRestart()) {
        CHUDBoxOwner owner(this);
        CHUDMessageBox::Show(GetHUDString("IDS_DLG_BOX_EFFECTIVE"), GetHUDString("IDS_DLG_BOXTITLE_EFFECTIVE"),
                             kHUDMessageBoxOK);
        if (!owner.Shown())
            return;
    }
    if (m_pVideo) {
        if (PanelSystOptVideoDisplay* display = m_pVideo->m_pDisplay) {
            display->Save("");
            display->Apply();
        }
        if (PanelSystOptVideoEffect* effect = m_pVideo->m_pEffect) {
            effect->Save("");
            effect->Apply();
        }
    }
    if (m_pAudio && m_pAudio->m_pVoice) {
        m_pAudio->m_pVoice->Save("");
        m_pAudio->m_pVoice->Apply();
    }
    if (m_pGame) {
        // The game page is saved as a whole first, and then its three parts are applied one by
        // one; a missing part is skipped.
        m_pGame->Save();
        if (m_pGame->m_pSocial)
            m_pGame->m_pSocial->Apply();
        if (m_pGame->m_pHead)
            m_pGame->m_pHead->Apply();
        if (m_pGame->m_pOthers)
            m_pGame->m_pOthers->Apply();
    }
}

void DlgSystOpt::RestoreDefaults()
{
    CHUDBoxOwner owner(this);
    // The answer is kept in a local, so that the owner can be checked before any page pointer is
    // read.
    const bool yes = sysopt::ConfirmDefaults("IDS_DLG_SYSTOPT_BOXDEFAULT");
    if (!owner.Shown() || !yes)
        return;
    // The video and game defaults wait for Apply; closing the window first reloads the stored
    // values over them.
    if (m_pVideo)
        m_pVideo->LoadDefaults();
    if (m_pGame)
        m_pGame->LoadDefaults();
    // Only the sound takes its defaults at once.
    if (m_pAudio)
        m_pAudio->LoadDefaults();
}

// Turns the guide prompt off without going through Apply: the check box, the stored option and the
// running guide system change together, so they can't disagree. If the check box can't be reached,
// the other two are left unchanged as well.
void DlgSystOpt::DisableShowGuide(DlgSystOpt* window)
{
    if (!window || !window->m_pGame || !window->m_pGame->m_pOthers)
        return;
    CHUDCheckBox* box = window->m_pGame->m_pOthers->m_pChkPromptGuide;
    if (!box)
        return;
    box->SetCheck(0);
    g_ShowGuideStore.m_nShowGuide = 0;
    g_ShowGuideStore.Save();
    CGuideSystem::GetInstance()->SetEnabled(box->GetCheck());
}

// Closing through Show also drops unapplied edits and returns to the video page, so nothing
// half-edited is carried into the next login.
uint32_t DlgSystOpt::OnPlayerLogout(uint32_t, IMessageReader*)
{
    Show(false);
    return 1;
}

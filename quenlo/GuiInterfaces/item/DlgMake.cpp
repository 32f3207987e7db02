/*
 * Runs the crafting window as a small state machine around one panel loaded from its own layout.
 * Server messages show or hide the window and start the chant bar, while the Start button, Escape
 * and hiding become a start or a cancel depending on m_nState. SetState is the single place that
 * writes the state, and it also sets the controls that go with it; states not set here, such as
 * kReady, have to come in through it. The panel must be loaded before OnInitDialog runs, and the
 * server messages are registered only after the controls are bound.
 */
#include "DlgMake.h"

#include "CharSelRecords.h"
#include "DialogFactory.h"
#include "Datalayer.h"
#include "DlgGuideSystem.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "InlMsg.h"
#include "MakeMaterialSpec.h"
#include "PanelMakeMaterial.h"
#include "PlayerStatus.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr int32_t kEventClick = 107;
constexpr int32_t kEventChange = 109;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kBarMaximum = 1000;
// The bar fills in 1.5 seconds whatever the server's chant time.
constexpr float kBarPerSecond = 666.6667f;

// The destructor unregisters from this list, so it has to name the same events that OnInitDialog
// registers.
const uint32_t kDialogEvents[] = {INLMSG_MAKE_SHOW, INLMSG_MAKEITEM_CHANTSTART, INLMSG_MAKEMATERIAL_START,
                                  INLMSG_S2C_PLAYER_LOGIN};

bool KnowsFormulas()
{
    return g_pMakeMaterialSpec && !g_pMakeMaterialSpec->GetKindFormulas().empty();
}

float Now()
{
    return GetHUDSystem()->GetTime();
}

} // namespace

DlgMake::DlgMake() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgMake, this);
}

DlgMake::~DlgMake()
{
    if (g_pDlgMake == this)
        g_pDlgMake = nullptr;
    // When OnInitDialog failed early, nothing was registered and there is nothing to take back.
    if (!m_bRegistered)
        return;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kDialogEvents)
            events->Unregister(eventId, this);
}

int DlgMake::OnCreate()
{
    m_pPanel = LoadPanelUi<PanelMakeMaterial>("DlgMake_Material.xml", this);
    return m_pPanel ? 1 : 0;
}

int DlgMake::OnInitDialog()
{
    m_pBtnHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgMake_BtnHelp"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgMake_BtnClose"));
    m_pRadMaterial = dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgMake_RadMaterial"));
    m_pPbrIntonate = dynamic_cast<CHUDProgressBar*>(FindChildByName("DlgMake_PbrIntonate"));
    m_pBtnStart = dynamic_cast<CHUDButton*>(FindChildByName("DlgMake_BtnStart"));
    // The handlers below use these controls and the panel without testing them again, so one
    // missing control fails the whole setup before anything is wired.
    if (!m_pBtnHelp || !m_pBtnClose || !m_pRadMaterial || !m_pPbrIntonate || !m_pBtnStart || !m_pPanel)
        return 0;
    m_pBtnHelp->AddEventHandler(this, kEventClick, [this](CHUDMessage*) {
        int32_t topic = 0;
        if (GetProperties().GetInt("HelpID", topic))
            ShowGuideBookHelp(topic);
    });
    m_pBtnClose->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { Show(false); });
    m_pRadMaterial->AddEventHandler(this, kEventChange, [this](CHUDMessage*) { OnRadioChanged(); });
    m_pPbrIntonate->SetProgressRange(0, kBarMaximum, 1);
    m_pPbrIntonate->SetProgress(0);
    m_pBtnStart->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { OnStartClicked(); });

    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_MAKE_SHOW, NewDatalayerCallback(this, &DlgMake::OnMakeShow));
    // Both start messages share one handler, which reads nothing from them.
    events->Register(INLMSG_MAKEITEM_CHANTSTART, NewDatalayerCallback(this, &DlgMake::OnChantStart));
    events->Register(INLMSG_MAKEMATERIAL_START, NewDatalayerCallback(this, &DlgMake::OnChantStart));
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &DlgMake::OnLogin));
    m_bRegistered = true;
    return 1;
}

// The early return keeps a repeated state from resetting captions and locks. The state is stored
// even when the controls are not bound yet; then just the control changes are skipped.
void DlgMake::SetState(int32_t state)
{
    if (state == m_nState)
        return;
    m_nState = state;
    // The chant's bar moves on while the window is hidden.
    SetHiddenWork(state == kChanting);
    if (!m_pBtnStart)
        return;
    switch (state) {
    case kIdle:
        m_pBtnStart->Enable(false);
        LockTab(false);
        break;
    case kNothingMakeable:
        m_pBtnStart->SetCaption(GetHUDString("IDS_DLG_MAKE_BTNMAKE"));
        m_pBtnStart->Enable(false);
        break;
    case kReady:
        m_pBtnStart->SetCaption(GetHUDString("IDS_DLG_MAKE_BTNMAKE"));
        m_pBtnStart->Enable(true);
        break;
    // Radio and panel stay disabled from here until kIdle or kFinished calls LockTab(false), so
    // the formula cannot be switched while an answer is awaited.
    case kRequestSent:
        m_pPanel->Enable(false);
        m_pRadMaterial->Enable(false);
        break;
    case kChanting:
        m_pBtnStart->SetCaption(GetHUDString("IDS_CANCEL"));
        m_pBtnStart->Enable(true);
        break;
    case kCancelSent:
        m_pPanel->Enable(false);
        m_pRadMaterial->Enable(false);
        m_pBtnStart->Enable(false);
        break;
    case kFinished:
        m_pBtnStart->SetCaption(GetHUDString("IDS_DLG_MAKE_BTNMAKE"));
        m_pPbrIntonate->SetProgress(0);
        LockTab(false);
        break;
    default: break;
    }
}

void DlgMake::LockTab(bool lock)
{
    if (!m_pRadMaterial)
        return;
    const bool enable = !lock && KnowsFormulas();
    m_pRadMaterial->Enable(enable);
    m_pPanel->Enable(enable);
}

// The request carries the chosen formula's id, or 0 when the panel has none. The state moves to
// kCancelSent, which disables the Start button, so a second click cannot send the cancel twice.
void DlgMake::SendCancel()
{
    const ItemMixTemplate* mix = m_pPanel ? m_pPanel->GetFormula() : nullptr;
    CShellRequest(INLMSG_MAKEMATERIAL_REQUEST_CANCEL).U32(mix ? m_pPanel->GetFormulaId() : 0).ToServer(0);
    SetState(kCancelSent);
}

void DlgMake::BackToIdle()
{
    if (m_nState == kIdle)
        return;
    SetState(kIdle);
}

// The same button starts or cancels: in kReady it starts the panel's run, in kChanting it cancels,
// and in the other states a click does nothing.
void DlgMake::OnStartClicked()
{
    if (!m_pRadMaterial || !m_pRadMaterial->GetCheck())
        return;
    if (m_nState == kChanting)
        SendCancel();
    else if (m_nState == kReady)
        m_pPanel->Start();
}

void DlgMake::OnRadioChanged()
{
    const bool checked = m_pRadMaterial->GetCheck() != 0;
    m_pPanel->Show(checked);
    if (checked)
        m_pPanel->Reset();
    BackToIdle();
}

void DlgMake::OnKeyDown(CHUDKeyMessage* message)
{
    if (!message || message->m_Key != kKeyEscape) {
        CHUDDialog::OnKeyDown(message);
        return;
    }
    // During a chant Escape calls off the run and leaves the window open; a further Escape, now in
    // kCancelSent, closes it.
    if (m_nState != kChanting)
        Show(false);
    else if (m_pRadMaterial && m_pRadMaterial->GetCheck())
        SendCancel();
}

int DlgMake::Render(CHUDRenderMessage* message)
{
    // The bar is computed from the clock and not added up per frame, so the frame rate does not
    // matter: 0.75 seconds after the start gives 500 of 1000.
    if (m_nState == kChanting && m_pPbrIntonate)
        m_pPbrIntonate->SetProgress(int32_t((Now() - m_fChantStart) * kBarPerSecond));
    return CHUDDialog::Render(message);
}

void DlgMake::OnShow()
{
    CHUDDialog::OnShow();
    BackToIdle();
    AddPlayerStatus(kBusyStatus);
}

void DlgMake::OnHide()
{
    // The cancel goes first because it reads the formula id from the panel, which is reset right
    // after. BackToIdle then leaves kCancelSent, so the tab is unlocked for the next opening.
    if (m_nState == kChanting && m_pRadMaterial && m_pRadMaterial->GetCheck())
        SendCancel();
    if (m_pPanel)
        m_pPanel->Reset();
    CHUDDialog::OnHide();
    SendGUIControl(GUICONTROL_CLOSED, kGuiFlag);
    BackToIdle();
    RemovePlayerStatus(kBusyStatus);
}

uint32_t DlgMake::OnMakeShow(uint32_t, IMessageReader* reader)
{
    // Sizes count in bits here: a message with fewer than 32 bits left is taken as flag 0, which
    // hides the window.
    const bool whole = reader && reader->Size() >= reader->Tell() + 32;
    const uint32_t flag = whole ? reader->ReadBits(32) : 0;
    m_pRadMaterial->SetCheck(0);
    m_pRadMaterial->Enable(false);
    m_pPanel->Show(false);
    // With a flag but no known formulas the window still opens, with the tab disabled and the
    // panel hidden.
    if (flag && KnowsFormulas()) {
        m_pRadMaterial->Enable(true);
        m_pRadMaterial->SetCheck(1);
        m_pPanel->Show(true);
        m_pPanel->ShowRefresh();
    }
    Show(flag != 0);
    return 1;
}

// Comes again for a later batch while already chanting; the bar and start time are then restarted
// and the state stays.
uint32_t DlgMake::OnChantStart(uint32_t, IMessageReader*)
{
    m_pPbrIntonate->SetProgress(0);
    m_fChantStart = Now();
    if (m_nState != kChanting)
        SetState(kChanting);
    return 1;
}

uint32_t DlgMake::OnLogin(uint32_t, IMessageReader*)
{
    m_pPanel->Reset();
    m_pPbrIntonate->SetProgress(0);
    return 1;
}

/*
 * Turns the character model from the render loop: a press handler restarts the speed and the
 * clock, then each Render while a rotate button is held adds to the yaw and hands the rotation to
 * the player controller. OnInitDialog must bind the controls and handlers before that works. The
 * enter-world click goes on to DlgCharSel when the selected line is open, and otherwise to a
 * message box.
 */
#include "DlgCharRotate.h"

#include <algorithm>

#include "CameraMgr.h"
#include "CharSelRecords.h"
#include "ClientInterfaces.h"
#include "DialogFactory.h"
#include "DlgCharSel.h"
#include "HUDButton.h"
#include "HUDEditBox.h"
#include "HUDMessageBox.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "TKyvMessageBox.h"
#include "PlayerController.h"
#include "IntroAndThreadDlg.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "iltclient.h"

namespace {

DlgCharRotate* g_pDlgCharRotate = nullptr;

// The window fires this when a button is pressed down.
constexpr int32_t kEventPressed = 7;
constexpr int32_t kEventClicked = 107;

// Without an engine client the time stays 0, so a step computed from it turns nothing.
float EngineTime()
{
    return g_pLTClient ? g_pLTClient->GetTime() : 0.0f;
}

} // namespace

DlgCharRotate::DlgCharRotate(CHUDContainer* parent, int32_t id, const HUD_RECT& rect) : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgCharRotate, this);
}

DlgCharRotate::~DlgCharRotate()
{
    // Cleared only while it still points here, so a pointer to another instance survives this
    // destructor.
    if (g_pDlgCharRotate == this)
        g_pDlgCharRotate = nullptr;
}

DlgCharRotate* DlgCharRotate::Instance()
{
    return g_pDlgCharRotate;
}

int DlgCharRotate::OnInitDialog()
{
    struct Binding {
        const char* szControl;
        const char* szMember;
        CHUDButton** ppButton;
    };
    const Binding buttons[] = {
        {"DlgChar_Rotate_Left", "m_ui.m_pBtnRotateLeft", &m_pBtnRotateLeft},
        {"DlgChar_Rotate_Right", "m_ui.m_pBtnRotateRight", &m_pBtnRotateRight},
        {"DlgChar_Rotate_CreateChar", "m_ui.m_pBtnCreateChar", &m_pBtnCreateChar},
        {"DlgChar_Rotate_EnterWorld", "m_ui.m_pBtnEnterWorld", &m_pBtnEnterWorld},
    };
    // Stops at the first control that is missing or of the wrong type; the handlers below are then
    // not attached.
    for (const Binding& binding : buttons) {
        *binding.ppButton = dynamic_cast<CHUDButton*>(GetChildByName(binding.szControl));
        if (!*binding.ppButton) {
            LogLoadControlFailed(binding.szMember, "DlgCharRotate", __LINE__);
            return 0;
        }
    }
    m_pEdtCharName = dynamic_cast<CHUDEditBox*>(GetChildByName("DlgChar_Rotate_EdtCharName"));
    if (!m_pEdtCharName) {
        LogLoadControlFailed("m_ui.m_pEdtCharName", "DlgCharRotate", __LINE__);
        return 0;
    }
    m_pBtnRotateLeft->AddEventHandler(this, kEventPressed, [this](CHUDMessage*) { OnRotatePressed(); });
    m_pBtnRotateRight->AddEventHandler(this, kEventPressed, [this](CHUDMessage*) { OnRotatePressed(); });
    m_pBtnEnterWorld->AddEventHandler(this, kEventClicked, [this](CHUDMessage*) { OnEnterWorldClicked(); });
    return 1;
}

void DlgCharRotate::OnRotatePressed()
{
    // Both values must restart at the press. With an old time stamp, 10 idle seconds would count
    // as one step and turn the model by 6 * 10 = 60 at once.
    m_fSpeed = kStartSpeed;
    m_fLastStep = EngineTime();
}

int DlgCharRotate::Render(CHUDRenderMessage* message)
{
    const int result = CHUDDialog::Render(message);
    if (!m_bVisible)
        return result;
    const bool left = m_pBtnRotateLeft && m_pBtnRotateLeft->IsLButtonPressed();
    const bool right = m_pBtnRotateRight && m_pBtnRotateRight->IsLButtonPressed();
    if (!left && !right)
        return result;
    const float now = EngineTime();
    const float dt = now - m_fLastStep;
    m_fLastStep = now;
    // Speed grows before it is used: from 1, a step of 0.1 s gives 1.8 and a turn of 0.18. The
    // limit of 6 is reached after 0.625 s.
    m_fSpeed = std::min(m_fSpeed + kSpeedGain * dt, kMaxSpeed);
    // Left wins when both buttons are held.
    if (left)
        m_fYaw += m_fSpeed * dt;
    else
        m_fYaw -= m_fSpeed * dt;
    TurnModel();
    return result;
}

void DlgCharRotate::TurnModel()
{
    // The rotation is built anew from the summed angles, not added to the model's present one.
    CPlayerController::GetInstance()->SetModelRotation(EulerRotation(m_fPitch, m_fYaw, m_fRoll));
}

void DlgCharRotate::ResetRotation()
{
    // SelectChar calls this for the next character. If the yaw were kept, the first turn would
    // jump to the old angle.
    m_fPitch = m_fYaw = m_fRoll = 0.0f;
    CPlayerController::GetInstance()->SetModelRotation(LTRotation());
}

void DlgCharRotate::FocusName()
{
    if (CHUDScreen* screen = GetWindowManager()->GetActiveScreen())
        screen->SetActiveWindow(this);
    if (m_pEdtCharName) {
        SetFocusWindow(m_pEdtCharName);
        m_pEdtCharName->SetFocus(true);
        m_pEdtCharName->SelectAll();
    }
}

void DlgCharRotate::OnEnterWorldClicked()
{
    IntroAndThreadDlg* lines = IntroAndThreadDlg::Instance();
    // A missing line window is treated like a line that is not open and leads to the box below.
    if (lines && lines->IsSelectedLineOpen()) {
        const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
        // A restore deadline other than 0 keeps the character out of the world; the player gets a
        // message instead.
        if (player && GetRestoreDeadline(*player) != 0)
            CHUDMessageBox::Show(GetHUDString("IDS_DLGITEMPASSWORD_RESTORE_FIRST"), u"", kHUDMessageBoxOK);
        else if (DlgCharSel* selection = DlgCharSel::Instance())
            selection->EnterWorld();
        return;
    }
    // A full line: its OK asks the server to queue for the line.
    ShowMessageBoxOK(
        this, [](CHUDWindow*, TKyvMessageBox*) { CShellRequest(INLMSG_SERVER_THREAD_CONFIRM).U32(0).ToServer(0); },
        GetEmptyHUDText(), GetHUDString("IDS_DLG_CHARROTATE_ENTERGAME_FAILED_CAUSE_FULL"), GetScreen());
}

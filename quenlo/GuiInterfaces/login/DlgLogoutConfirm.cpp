/*
 * Runs the countdown window for leaving the game. OnInitDialog binds the controls and hooks the
 * buttons; after it the owner sets the texts and the seconds, which go to both labels alike.
 * Quitting shuts the client down locally, cancelling sends a request to the server, and both close
 * the window.
 */
#include "DlgLogoutConfirm.h"

#include "CharSelRecords.h"
#include "ClientInterfaces.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "HUDTimerLabel.h"
#include "InlMsg.h"
#include "ShellMessages.h"
#include "iltclient.h"

namespace {

constexpr int32_t kLogoutEventClick = 107;

template <typename T>
T* BindLogoutControl(CHUDContainer* dialog, const char* name, const char* member, int line, bool& complete)
{
    // A control of another type fails the cast and counts as missing, like an absent name.
    T* control = dynamic_cast<T*>(dialog->GetChildByName(name));
    if (!control) {
        LogLoadControlFailed(member, "DlgLogoutConfirm", line);
        // Never set back to true, so one flag collects the result of several calls and each
        // missing control gets its own log line before the load fails.
        complete = false;
    }
    return control;
}

} // namespace

DlgLogoutConfirm::DlgLogoutConfirm(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDDialog(parent, id, rect)
{
}

DlgLogoutConfirm::~DlgLogoutConfirm() = default;

int DlgLogoutConfirm::OnInitDialog()
{
    if (!CHUDDialog::OnInitDialog())
        return 0;
    bool complete = true;
    m_pBtnQuit = BindLogoutControl<CHUDButton>(this, "DlgQuit_BtnQuit", "m_ui.m_pBtnQuit", __LINE__, complete);
    m_pBtnCancel = BindLogoutControl<CHUDButton>(this, "DlgQuit_BtnCancel", "m_ui.m_pBtnCancel", __LINE__, complete);
    m_pLbl1 = BindLogoutControl<CHUDTimerLabel>(this, "DlgQuit_Lbl1", "m_ui.m_pLbl1", __LINE__, complete);
    m_pLbl2 = BindLogoutControl<CHUDTimerLabel>(this, "DlgQuit_Lbl2", "m_ui.m_pLbl2", __LINE__, complete);
    if (!complete)
        return 0;
    m_pBtnQuit->AddEventHandler(this, kLogoutEventClick, [this](CHUDMessage*) { OnQuitClicked(); });
    m_pBtnCancel->AddEventHandler(this, kLogoutEventClick, [this](CHUDMessage*) { OnCancelClicked(); });
    return 1;
}

void DlgLogoutConfirm::SetTexts(const std::u16string& caption, const std::u16string& format1,
                                const std::u16string& format2)
{
    SetCaption(caption);
    // The labels are null until OnInitDialog has bound them; a call before that reaches only the
    // caption.
    if (m_pLbl1)
        m_pLbl1->SetTimeFormat(format1);
    if (m_pLbl2)
        m_pLbl2->SetTimeFormat(format2);
}

void DlgLogoutConfirm::SetCountdown(uint32_t seconds)
{
    if (m_pLbl1)
        m_pLbl1->SetTime(seconds);
    if (m_pLbl2)
        m_pLbl2->SetTime(seconds);
}

void DlgLogoutConfirm::OnQuitClicked()
{
    Close();
    if (g_pLTClient)
        g_pLTClient->Shutdown();
}

void DlgLogoutConfirm::OnCancelClicked()
{
    CShellRequest(INLMSG_WORLD_REQUEST_CANCLE_LOGOUT).ToServer(0);
    Close();
}

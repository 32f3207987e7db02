/*
 * Runs a small state machine for the online-time reward window. Server notices reach OnNotify
 * through OnGameEvent and set the state together with its start time; Step, called from Render,
 * then advances that state by the client clock and updates the text. The countdown, closing and
 * system-off states must go on while the window is hidden, so NoteHiddenWork is called after each
 * place that may change the state. A click on the button sends the claim and is remembered, so
 * that the closing notice is announced only to a player who asked.
 */
#include "DlgOLReward.h"

#include <cmath>

#include "CharSelRecords.h"
#include "ClientFXService.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgMiddlePrompt.h"
#include "DlgSystemPrompt.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "ShellMessages.h"
#include "SoundSamples.h"
#include "ClientInterfaces.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kOLRewardEventClick = 107;
constexpr int32_t kOLRewardDurationFlags = 10;
// Start value of the closing countdown; Step also treats a value above 5 as out of range.
constexpr float kOLRewardClosingSeconds = 5.0f;
constexpr uint32_t kOLRewardRed = 0xffff0000;
constexpr int32_t kOLRewardFxPlacement = 1;
constexpr float kOLRewardFxDepth = 70.0f;

const uint32_t kOLRewardEvents[] = {INLMSG_ONLINE_REWARD_NOTIFY, INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT,
                                    INLMSG_NOTIFY_REWARD_WOED_SPRITE};

// Client time as a float, the same type as the base time it is compared with; 0 without a client.
float OLRewardNow()
{
    return g_pLTClient ? float(g_pLTClient->GetTime()) : 0.0f;
}

template <typename T>
bool OLRewardBind(CHUDDialog* dialog, T*& slot, const char* name, const char* member, int line)
{
    slot = dynamic_cast<T*>(dialog->GetChildByName(name));
    if (!slot)
        LogLoadControlFailed(member, "DlgOLReward", line);
    return slot != nullptr;
}

} // namespace

DlgOLReward::DlgOLReward() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgOLReward, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kOLRewardEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgOLReward::OnGameEvent));
}

// Clears the global only if it still names this window, and removes the callbacks that point to
// this object while the event layer exists.
DlgOLReward::~DlgOLReward()
{
    if (g_pDlgOLReward == this)
        g_pDlgOLReward = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kOLRewardEvents)
            events->Unregister(eventId, this);
}

int DlgOLReward::OnInitDialog()
{
    // The label is bound last, so a label that is not null means that all four controls were
    // found; Step relies on this with its single check.
    if (!OLRewardBind(this, m_pBtn, "DlgOLReward_Btn", "m_pBtn", __LINE__) ||
        !OLRewardBind(this, m_pFrm, "DlgOLReward_Frm", "m_pFrm", __LINE__) ||
        !OLRewardBind(this, m_pPicVector, "DlgOLReward_PicVector", "m_pPicVector", __LINE__) ||
        !OLRewardBind(this, m_pLbl, "DlgOLReward_Lbl", "m_pLbl", __LINE__))
        return 0;
    m_pBtn->AddEventHandler(this, kOLRewardEventClick, [this](CHUDMessage*) { OnButton(); });
    Show(false);
    return 1;
}

// Every showing also raises the window above its siblings, including the repeated Show(true) calls
// from OnNotify. A window without a screen is just shown.
void DlgOLReward::Show(bool show)
{
    CHUDDialog::Show(show);
    if (show)
        if (CHUDScreen* screen = GetScreen())
            screen->BringToFront(this);
}

uint32_t DlgOLReward::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_ONLINE_REWARD_NOTIFY: {
        // Counted in bits, like the reads that follow, and taken before the first read.
        const uint32_t left = reader ? reader->Size() - reader->Tell() : 0;
        if (left < 8)
            return 1;
        const uint32_t kind = reader->ReadBits(8);
        // 40 is the 8 bits of the kind plus the 32 bits of the seconds. A shorter notice is still
        // valid and carries 0 seconds, which suits the kinds that need no time.
        const uint32_t seconds = left >= 40 ? reader->ReadBits(32) : 0;
        OnNotify(kind, seconds);
        return 1;
    }
    case INLMSG_S2C_PLAYER_LOGIN:
        // A claim from the previous session must not trigger the closing announcement in this one.
        m_bRequested = false;
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        Show(false);
        return 1;
    case INLMSG_NOTIFY_REWARD_WOED_SPRITE:
        PlayInterfaceFX("xinshoudajiang", kOLRewardFxPlacement, kOLRewardFxDepth);
        return 1;
    default:
        return 0;
    }
}

// Hiding empties the caption and hides the frame and the picture. Showing leaves the caption
// alone, so the caller sets the text first.
void DlgOLReward::ShowText(bool shown)
{
    if (!shown)
        m_pLbl->SetCaption(u"");
    m_pFrm->Show(shown);
    m_pPicVector->Show(shown);
}

// Maps the notice kind to a state: 0 countdown, 1 ready, 2 closing, 3 system off; another kind
// keeps the state. The button is shown only for kind 1. Nothing happens before the button is
// bound.
void DlgOLReward::OnNotify(uint32_t kind, uint32_t seconds)
{
    if (!m_pBtn)
        return;
    switch (kind) {
    case 0:
        // The total and the base time stay fixed for the whole countdown; Step derives the rest
        // from them.
        m_nTotal = seconds;
        m_fBaseTime = OLRewardNow();
        m_fCountdown = float(seconds);
        m_fElapsed = 0.0f;
        m_nState = kCountdown;
        m_pBtn->Show(false);
        Show(true);
        break;
    case 1:
        m_nState = kReady;
        m_pBtn->Show(true);
        ShowText(false);
        Show(true);
        break;
    case 2:
        m_fBaseTime = OLRewardNow();
        m_fCountdown = kOLRewardClosingSeconds;
        m_nState = kClosing;
        m_pBtn->Show(false);
        // Only a player who pressed the button gets the window and the messages. Without a claim
        // the closing state still runs and ends in idle.
        if (m_bRequested) {
            Show(true);
            m_bRequested = false;
            const std::u16string& text = GetHUDString("IDS_DLG_ONLINEREWARD_REWARDOVER");
            if (g_pDlgSystemPrompt)
                g_pDlgSystemPrompt->AddText(text, kOLRewardRed);
            if (g_pDlgMiddlePrompt)
                g_pDlgMiddlePrompt->AddMessage(text, kOLRewardRed);
        }
        break;
    case 3:
        m_fBaseTime = OLRewardNow();
        m_nState = kSystemOff;
        m_pBtn->Show(false);
        Show(true);
        break;
    default:
        break;
    }
    NoteHiddenWork();
}

void DlgOLReward::OnButton()
{
    if (m_nState != kReady)
        return;
    CShellRequest(INLMSG_ONLINE_REWARD_GAIN_REQUEST).ToServer(0);
    // Kept until a closing notice or the next login clears it. The state itself changes only with
    // the server's notice.
    m_bRequested = true;
}

// Advances the present state by one frame. Idle and ready have nothing to do here.
void DlgOLReward::Step()
{
    if (!m_pLbl)
        return;
    const float now = OLRewardNow();
    switch (m_nState) {
    case kCountdown: {
        // At zero the text goes but the state stays, waiting for the server's next notice.
        if (m_fCountdown <= 0.0f) {
            ShowText(false);
        } else {
            std::u16string duration, text;
            FormatDurationByFlags(duration, SaturateCast<int64_t>(m_fCountdown), kOLRewardDurationFlags);
            FormatW(text, GetHUDString("IDS_DLG_ONLINEREWARD_TICK").c_str(), duration);
            m_pLbl->SetCaption(text);
            // The test has to come before ShowText, so that the sound goes with text that is just
            // appearing and not with each frame.
            if (!m_pLbl->IsVisible() && g_pSoundSampleMgr)
                g_pSoundSampleMgr->PlaySoundEx(kTickSound, 0, -1, 0);
            ShowText(true);
        }
        const float d = now - m_fBaseTime;
        // Updates about once a second: with a total of 60, d = 0.4 changes nothing, while d = 1.02
        // gives floor 1 > 0 and a countdown of 58.98. The next update needs d of at least 2.
        // Subtracting from the total each time keeps rounding errors from adding up.
        if (std::floor(d) > m_fElapsed) {
            m_fElapsed = d;
            m_fCountdown = float(m_nTotal) - d;
        }
        break;
    }
    case kClosing: {
        // Taken before the subtraction below, so each step acts on the value left by the step
        // before.
        const int32_t whole = SaturateCast<int32_t>(m_fCountdown);
        if (whole > 5 || whole < 0) {
            ShowText(false);
            Show(false);
        }
        // Unlike the countdown, this phase subtracts the time since the last frame, so the base
        // time must move along or the same time would be counted again.
        m_fCountdown -= now - m_fBaseTime;
        m_fBaseTime = now;
        if (whole <= 0) {
            m_nState = kIdle;
            // The closing phase ends with the window hidden.
            ShowText(false);
            Show(false);
        }
        break;
    }
    case kSystemOff:
        m_pLbl->SetCaption(GetHUDString("IDS_DLG_ONLINEREWARD_SYSDISABLE"));
        if (!m_pLbl->IsVisible() && g_pSoundSampleMgr)
            g_pSoundSampleMgr->PlaySoundEx(kTickSound, 0, -1, 0);
        ShowText(true);
        break;
    default:
        break;
    }
}

int DlgOLReward::Render(CHUDRenderMessage* message)
{
    // Step may end the closing phase, so the hidden-work flag is set again after it and before
    // drawing.
    Step();
    NoteHiddenWork();
    return CHUDDialog::Render(message);
}

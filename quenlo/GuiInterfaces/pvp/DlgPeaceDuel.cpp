/*
 * Runs a peace duel's display as a small state machine. The start message moves it from idle to
 * counting, StepCountdown to fighting after second 3, and the finish message, a login or a logout
 * back to idle through Reset. The countdown has no timer of its own: Render drives it.
 * m_nOpponentId must be set before the start message, because the duel markers handled by
 * g_pSocialitySpec are asked for with it.
 */
#include "DlgPeaceDuel.h"

#include "CharSelRecords.h"
#include "ClientFXService.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDTimerLabel.h"
#include "InlMsg.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

// Screen effects at half the screen width, 150 down, this far in front.
constexpr int32_t kDuelFxPlacement = 1;
constexpr float kDuelFxDepth = 70.0f;
// Also the last index of the name table in CountdownFX; the two must change together.
constexpr int32_t kDuelLastCountdownSecond = 3;
constexpr uint32_t kDuelObjectPlayer = 2;
const uint32_t kDuelEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_S2C_PEACEDUEL_START,
                                INLMSG_S2C_PEACEDUEL_FINISH, INLMSG_WORLD_OBJECT_ADD};

// An empty name is how CountdownFX and ResultFX say that there is no effect to play.
void DuelPlay(const char* name)
{
    if (name && *name)
        PlayInterfaceFX(name, kDuelFxPlacement, kDuelFxDepth);
}

} // namespace

DlgPeaceDuel::DlgPeaceDuel() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgPeaceDuel, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kDuelEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgPeaceDuel::OnDuelEvent));
}

DlgPeaceDuel::~DlgPeaceDuel()
{
    // Cleared just when no other dialog has claimed the global since.
    if (g_pDlgPeaceDuel == this)
        g_pDlgPeaceDuel = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kDuelEvents)
            events->Unregister(eventId, this);
}

int DlgPeaceDuel::OnInitDialog()
{
    m_pLbl = dynamic_cast<CHUDTimerLabel*>(FindChildByName("DlgPeaceDuelTime_Lbl"));
    if (!m_pLbl) {
        LogLoadControlFailed("m_pLbl", "DlgPeaceDuel", __LINE__);
        return 0;
    }
    m_pTimer_SprFx = FindChildByName("DlgPeaceDuelTime_Pic");
    if (!m_pTimer_SprFx) {
        // Undoes the first binding, so StepCountdown and Reset, which test m_pLbl, leave the label
        // of a failed dialog alone.
        m_pLbl = nullptr;
        LogLoadControlFailed("m_pTimer_SprFx", "DlgPeaceDuel", __LINE__);
        return 0;
    }
    return 1;
}

int DlgPeaceDuel::Render(CHUDRenderMessage* message)
{
    // Stepped before drawing, so a label switched on in this step can be drawn in the same frame.
    StepCountdown();
    return CHUDDialog::Render(message);
}

const char* DlgPeaceDuel::CountdownFX(int32_t second)
{
    static const char* const kNames[] = {"PVP_3", "PVP_2", "PVP_1", "PVP_kaishi"};
    return second >= 0 && second <= kDuelLastCountdownSecond ? kNames[second] : "";
}

// Result 0, which OnDuelEvent uses when there is no reader, has no effect.
const char* DlgPeaceDuel::ResultFX(uint32_t result)
{
    switch (result) {
    case 1:
        return "PVP_shengli";
    case 2:
        return "PVP_shibai";
    case 3:
        return "PVP_pingju";
    default:
        return "";
    }
}

void DlgPeaceDuel::PlayCountdownFX(int32_t second)
{
    DuelPlay(CountdownFX(second));
}

// Compares the whole seconds since the start with the last one seen. At 0.4 s the second is 0
// against -1, so PVP_3 plays; at 1.2 s PVP_2; at 3.1 s PVP_kaishi, and the state changes. A slow
// frame that goes from 0.9 to 2.1 s leaves out the effect of second 1.
void DlgPeaceDuel::StepCountdown()
{
    if (m_nState != kCounting)
        return;
    const float elapsed = GetHUDSystem() ? GetHUDSystem()->GetTime() - m_fStartTime : 0.0f;
    const int32_t second = int32_t(elapsed);
    if (second != m_nLastSecond) {
        m_nLastSecond = second;
        PlayCountdownFX(second);
    }
    // Tested as at least 3, not equal to 3: a frame that jumps from 2.9 to 4.1 s plays nothing but
    // still ends the countdown.
    if (m_nLastSecond >= kDuelLastCountdownSecond) {
        if (m_pLbl) {
            m_pLbl->SetTimeFormat(GetHUDString("IDS_DLG_PEACEDUEL_REMAINTIME"));
            m_pLbl->SetTime(kDuelSeconds);
            m_pLbl->Show(true);
        }
        m_nState = kFighting;
    }
}

void DlgPeaceDuel::Reset()
{
    if (m_pLbl) {
        m_pLbl->SetTime(0);
        m_pLbl->Show(false);
    }
    m_nState = kIdle;
    // -1 makes second 0 count as new in the next duel, so its first effect plays.
    m_nLastSecond = -1;
    m_nOpponentId = 0;
}

uint32_t DlgPeaceDuel::OnDuelEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        Reset();
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        // Logging out while idle leaves the effects alone. Otherwise Reset has already cleared the
        // opponent's id, and 0 is passed.
        if (m_nState != kIdle) {
            Reset();
            if (g_pSocialitySpec)
                g_pSocialitySpec->EndDuelEffects(0);
        }
        return 1;
    case INLMSG_S2C_PEACEDUEL_START:
        m_fStartTime = GetHUDSystem() ? GetHUDSystem()->GetTime() : 0.0f;
        m_nState = kCounting;
        if (g_pSocialitySpec)
            g_pSocialitySpec->ApplyDuelEffects(m_nOpponentId);
        return 1;
    case INLMSG_S2C_PEACEDUEL_FINISH: {
        const uint32_t result = reader ? reader->ReadBits(32) : 0;
        // Must come before Reset, which sets m_nOpponentId to 0.
        if (g_pSocialitySpec)
            g_pSocialitySpec->EndDuelEffects(m_nOpponentId);
        DuelPlay(ResultFX(result));
        Reset();
        return 1;
    }
    case INLMSG_WORLD_OBJECT_ADD: {
        if (!reader)
            return 1;
        // The fields are read in message order; the object's value is not used, but it has to be
        // read to get to the kind behind it.
        const uint64_t id = reader->ReadBits64(64);
        reader->ReadObject();
        const uint32_t kind = reader->ReadBits(32);
        // The opponent came back into view: his marker again.
        if (kind == kDuelObjectPlayer && (id >> 32) == 0 && uint32_t(id) == m_nOpponentId && m_nState != kIdle &&
            g_pSocialitySpec)
            g_pSocialitySpec->ApplyDuelEffects(m_nOpponentId);
        return 1;
    }
    default:
        return 0;
    }
}

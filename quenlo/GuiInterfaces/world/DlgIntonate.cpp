/*
 * Turns the server's chant messages into a bar driven by engine time. A start message stores the
 * kind, duration and start time and shows the dialog, and Render recomputes the bar from those
 * fields while it is visible. An end message picks a picture and, if the bar is on screen, sets
 * m_bEnding; from then on Render leaves the bar's value alone and hides the dialog once the
 * picture has played. Cancelling only sends a request to the server and leaves the bar as it is.
 */
#include "DlgIntonate.h"

#include "CharSelRecords.h"
#include "ClientInterfaces.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDMessage.h"
#include "HUDProgressBar.h"
#include "HUDSprite.h"
#include "InlMsg.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "ShellMessages.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kChantKeyEscape = 27;
constexpr int8_t kChantFirstUncancellableKind = 7;

// Must list the same events the constructor registers, because the destructor unregisters from
// this list.
const uint32_t kChantEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_S2C_CHANT_START,
                            INLMSG_S2C_CHANT_INTERRUPT, INLMSG_S2C_CHANT_STOP};

float ChantEngineTime()
{
    return g_pLTClient ? float(g_pLTClient->GetTime()) : 0.0f;
}

} // namespace

DlgIntonate::DlgIntonate() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgIntonate, this);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &DlgIntonate::OnPlayerLogin));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgIntonate::OnPlayerLogin));
    events->Register(INLMSG_S2C_CHANT_START, NewDatalayerCallback(this, &DlgIntonate::OnChantStart));
    events->Register(INLMSG_S2C_CHANT_INTERRUPT, NewDatalayerCallback(this, &DlgIntonate::OnChantEnd));
    events->Register(INLMSG_S2C_CHANT_STOP, NewDatalayerCallback(this, &DlgIntonate::OnChantEnd));
}

DlgIntonate::~DlgIntonate()
{
    if (g_pDlgIntonate == this)
        g_pDlgIntonate = nullptr;
    // The registered callbacks point at this object, so they have to go before it does.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kChantEvents)
            events->Unregister(eventId, this);
}

int DlgIntonate::OnInitDialog()
{
    m_pBar = dynamic_cast<CHUDProgressBar*>(GetChildByName("DlgIntonate_ProgressBar"));
    if (!m_pBar) {
        LogLoadControlFailed("m_pProgressBar", "DlgIntonate", __LINE__);
        return 0;
    }
    return 1;
}

void DlgIntonate::UpdateProgress(float now)
{
    // With a start of 10.0 s, a duration of 2000 ms and now at 10.5 s, elapsed is 500 and
    // remaining 1500, so progress is (1 - 0.75) * 100 = 25.
    const int32_t elapsed = int32_t((now - m_fStartTime) * 1000.0f);
    const int64_t remaining = int64_t(m_nDurationMs) - elapsed;
    int32_t progress = 100;
    // The zero test also keeps the division below from dividing by zero. Later frames stay at 100
    // after the reset, since now is already past the duration when counted from 0.
    if (remaining <= 0 || m_nDurationMs == 0)
        m_fStartTime = 0.0f;
    else
        progress = int32_t((1.0f - float(remaining) / float(m_nDurationMs)) * 100.0f);
    if (m_pBar)
        m_pBar->SetProgress(progress);
}

int DlgIntonate::Render(CHUDRenderMessage* message)
{
    if (m_bEnding) {
        // The end picture plays once over the bar; the bar goes with it.
        float length = 0.0f;
        if (CHUDSprite* picture = GetSprite()) {
            picture->GetSize(); // loads the picture, and with it its play time
            length = picture->GetPlayTime();
        }
        // Without a sprite the length is 0, so the dialog is hidden on the first frame after the
        // end.
        if (ChantEngineTime() - m_fEndTime >= length) {
            m_bEnding = false;
            Show(false);
            return 0;
        }
    } else if (IsVisible()) {
        UpdateProgress(ChantEngineTime());
    }
    // The dialog draws itself, then its sprite (the end picture).
    const int result = CHUDDialog::Render(message);
    DrawSprite(message->m_Origin, message->m_Clip);
    return result;
}

void DlgIntonate::OnKeyDown(CHUDKeyMessage* message)
{
    if (!message || message->m_Key != kChantKeyEscape) {
        CHUDDialog::OnKeyDown(message);
        return;
    }
    // Escape is claimed here even when CancelCast then sends nothing.
    message->m_pHandler = this;
    CancelCast();
}

bool DlgIntonate::IsChanting() const
{
    return IsVisible() && !m_bEnding;
}

void DlgIntonate::CancelCast()
{
    // IsChanting is false during the end picture, so a chant that is already over cannot be
    // cancelled again.
    if (!IsChanting() || m_nChantKind >= kChantFirstUncancellableKind)
        return;
    CShellRequest(INLMSG_C2S_CANCEL_CHANT).Bits(uint8_t(m_nChantKind), 8).ToServer(0);
}

uint32_t DlgIntonate::OnChantStart(uint32_t, IMessageReader* reader)
{
    if (!reader)
        return 1;
    const uint32_t kind = uint32_t(reader->ReadBits(32));
    const uint32_t duration = uint32_t(reader->ReadBits(32));
    // Only the low eight bits of the 32-bit field are kept, but both fields must still be read in
    // full and in this order.
    m_nChantKind = int8_t(uint8_t(kind));
    switch (m_nChantKind) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
        m_nDurationMs = duration;
        m_fStartTime = ChantEngineTime();
        break;
    default:
        break;
    }
    // A new chant may start while the last end picture is still playing; clearing the flag keeps
    // Render from hiding the new bar.
    m_bEnding = false;
    Show(true);
    CPlayerController::GetInstance()->SetPlayerFlag(kPlayerFlagChanting, true);
    AddPlayerStatus(kStatusChanting);
    return 1;
}

void DlgIntonate::EndWithSprite(const char* sprite)
{
    SetSprite(sprite);
    ShowSprite(true);
    SetSpriteLoop(false);
    if (CHUDSprite* picture = GetSprite())
        picture->Restart();
    // A bar on screen stays for its end picture's play, then goes (Render).
    if (IsVisible()) {
        m_bEnding = true;
        m_fEndTime = ChantEngineTime();
    }
    CPlayerController::GetInstance()->SetPlayerFlag(kPlayerFlagChanting, false);
}

uint32_t DlgIntonate::OnChantEnd(uint32_t eventId, IMessageReader*)
{
    // A stop that follows an interrupt finds m_bEnding set, so IsChanting is false and the failure
    // picture is kept. The chanting status is removed in either case.
    if (eventId == INLMSG_S2C_CHANT_INTERRUPT)
        EndWithSprite("HUD\\Sprite\\CastingFail.spr");
    else if (IsChanting())
        EndWithSprite("HUD\\Sprite\\CastingSuc.spr");
    RemovePlayerStatus(kStatusChanting);
    return 1;
}

uint32_t DlgIntonate::OnPlayerLogin(uint32_t eventId, IMessageReader*)
{
    if (eventId == INLMSG_S2C_PLAYER_LOGIN && IsVisible()) {
        m_bEnding = false;
        Show(false);
        CPlayerController::GetInstance()->SetPlayerFlag(kPlayerFlagChanting, false);
    }
    return 1;
}

/*
 * Turns the arena messages into the scoreboard's captions and timer. The constructor registers
 * OnEvent, so messages are taken in while the window is hidden too. Counts are kept by team
 * number, and own and enemy are worked out when RefreshCounts draws them, because the player's
 * side comes in a message of its own. SetTimes either shows the match time at once or counts down
 * to the start, after which OnStartTimer switches the label over. OnInitDialog has to bind the
 * labels first; without them the drawing methods return early.
 */
#include "DlgTussleState.h"

#include "CharSelRecords.h"
#include "ClientFXService.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDLabel.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvTime.h"
#include "PvpTitleDrag.h"
#include "iltmessage.h"

namespace {

constexpr const char* kTussleStateSource = "DlgTussleState";
constexpr int32_t kTussleStateEventDrag = 6;
constexpr int32_t kTussleStateEventDown = 7;
constexpr int32_t kTussleStateEventUp = 8;
constexpr int32_t kTussleStateFxPlacement = 1;
constexpr float kTussleStateFxDepth = 70.0f;
// The constructor registers and the destructor unregisters by walking this list, so an event
// handled in OnEvent has to be listed here to arrive.
const uint32_t kTussleStateEvents[] = {INLMSG_TUSSLE_ENTER_NOTIFY, INLMSG_TUSSLE_RESULT,     INLMSG_TUSSLE_INFO_NOTIFY,
                                       INLMSG_TUSSLE_INFO_UPDATE,  INLMSG_TUSSLE_TEAMSIGN,   INLMSG_TUSSLE_EXIT_NOTIFY,
                                       INLMSG_S2C_PLAYER_LOGOUT};

// Seconds from one server time to a later one; 0 when it is not later.
uint32_t TussleSecondsBetween(uint32_t from, uint32_t to)
{
    // The test comes before the subtraction because the values are unsigned: from 1600 to 1500
    // gives 0, not a wrapped value of over four billion seconds.
    return to > from ? to - from : 0;
}

std::u16string TussleCount(const char* key, uint8_t current, uint8_t start)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), int32_t(current), int32_t(start));
    return text;
}

} // namespace

DlgTussleState::DlgTussleState() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgTussleState, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kTussleStateEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgTussleState::OnEvent));
}

DlgTussleState::~DlgTussleState()
{
    if (g_pDlgTussleState == this)
        g_pDlgTussleState = nullptr;
    // The registered callbacks call into this window, so they are withdrawn before it goes.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kTussleStateEvents)
            events->Unregister(eventId, this);
    // The timer list was handed the raw pointer, so the timer has to leave it before the
    // unique_ptr frees the timer.
    if (m_pStartTimer)
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->Remove(m_pStartTimer.get());
}

int DlgTussleState::OnInitDialog()
{
    m_pRzbTitle = FindChildByName("DlgTussle_Scoreboard_RzbTitle");
    m_pLblOwn = dynamic_cast<CHUDLabel*>(FindChildByName("DlgTussle_Scoreboard_Lbl"));
    m_pLblEnemy = dynamic_cast<CHUDLabel*>(FindChildByName("DlgTussle_Scoreboard_Lbl1"));
    m_pLblTimer = dynamic_cast<CHUDTimerLabel*>(FindChildByName("DlgTussle_Scoreboard_Lbl2"));
    const struct {
        const CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pRzbTitle, "m_ui.m_pRzbTitle", __LINE__},
                 {m_pLblOwn, "m_ui.m_pLblOwn", __LINE__},
                 {m_pLblEnemy, "m_ui.m_pLblEnemy", __LINE__},
                 {m_pLblTimer, "m_ui.m_pLblTimer", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            // SetTimes and OnStartTimer test m_pLblTimer and RefreshCounts tests m_pLblOwn, so
            // clearing these two turns the drawing off after a failed bind, whichever control was
            // missing.
            m_pLblTimer = nullptr;
            m_pLblOwn = nullptr;
            LogLoadControlFailed(bind.member, kTussleStateSource, bind.line);
            return 0;
        }
    // The position is stored on release as well as on press, so after a drag the origin is already
    // the window's new place.
    for (int32_t press : {kTussleStateEventDown, kTussleStateEventUp})
        m_pRzbTitle->AddEventHandler(this, press, [this](CHUDMessage*) { TitleDragBegin(this, m_DragOrigin); });
    m_pRzbTitle->AddEventHandler(this, kTussleStateEventDrag,
                                 [this](CHUDMessage* message) { TitleDragMove(this, m_DragOrigin, message); });
    return 1;
}

void DlgTussleState::SetTimes(uint32_t start, uint32_t end, uint32_t now)
{
    if (!m_pLblTimer)
        return;
    // A time already past counts as 0 rather than wrapping round.
    if (int64_t(start) - int64_t(now) <= 0) {
        // The match is running, so what counts is the time left: with start 1000, end 1600 and now
        // 1100 the label gets 500.
        m_nGameDuration = TussleSecondsBetween(now, end);
        m_pLblTimer->SetTimeFormat(GetHUDString("IDS_DLGTUSSLE_SCOREBOARD_GAME_TIME"));
        m_pLblTimer->SetTime(m_nGameDuration);
        return;
    }
    // The full length is stored now for OnStartTimer to show later: with start 1000, end 1600 and
    // now 940 the label counts down 60 and the stored length is 600.
    m_nGameDuration = TussleSecondsBetween(start, end);
    const uint32_t wait = start - now;
    m_pLblTimer->SetTimeFormat(GetHUDString("IDS_DLGTUSSLE_SCOREBOARD_START_COUNT_DOWN"));
    m_pLblTimer->SetTime(wait);
    // The timer is made and listed once; a later start time reuses it through Restart, with the
    // wait turned from seconds into milliseconds.
    if (!m_pStartTimer) {
        m_pStartTimer = std::make_unique<CTimer>(
            new TTimerCallback<DlgTussleState>(this, &DlgTussleState::OnStartTimer), wait * 1000);
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->FindOrAdd(m_pStartTimer.get());
    }
    m_pStartTimer->Restart(wait * 1000);
    m_pStartTimer->Start(true);
}

void DlgTussleState::OnStartTimer(CTimer*)
{
    if (!m_pLblTimer)
        return;
    m_pLblTimer->SetTimeFormat(GetHUDString("IDS_DLGTUSSLE_SCOREBOARD_GAME_TIME"));
    m_pLblTimer->SetTime(m_nGameDuration);
}

void DlgTussleState::RefreshCounts()
{
    // A side other than 0 or 1 means it is not known yet. The stored counts then wait until the
    // team sign calls this again.
    if (!m_pLblOwn || (m_nSide != 0 && m_nSide != 1))
        return;
    const int own = m_nSide, enemy = 1 - m_nSide;
    m_pLblOwn->SetCaption(TussleCount("IDS_DLGTUSSLE_SCOREBOARD_ONESELF_COUNT", m_Counts[own][0], m_Counts[own][1]));
    m_pLblEnemy->SetCaption(
        TussleCount("IDS_DLGTUSSLE_SCOREBOARD_ENEMY_COUNT", m_Counts[enemy][0], m_Counts[enemy][1]));
}

uint32_t DlgTussleState::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    auto read = [reader](uint32_t bits) { return reader ? reader->ReadBits(bits) : 0u; };
    switch (eventId) {
    case INLMSG_TUSSLE_ENTER_NOTIFY:
        return 1;
    case INLMSG_TUSSLE_INFO_NOTIFY: {
        // The fields are read in separate statements because their order in the message matters,
        // and C++ does not fix the order in which call arguments are evaluated.
        const uint32_t start = read(32);
        const uint32_t end = read(32);
        const uint32_t now = read(32);
        const uint8_t team0 = uint8_t(read(8));
        const uint8_t team1 = uint8_t(read(8));
        SetTimes(start, end, now);
        // The notice gives one number for each team, which serves as both current and starting
        // count; later updates change the current count alone.
        m_Counts[0][0] = m_Counts[0][1] = team0;
        m_Counts[1][0] = m_Counts[1][1] = team1;
        RefreshCounts();
        Show(true);
        return 1;
    }
    case INLMSG_TUSSLE_INFO_UPDATE:
        m_Counts[0][0] = uint8_t(read(8));
        m_Counts[1][0] = uint8_t(read(8));
        RefreshCounts();
        return 1;
    case INLMSG_TUSSLE_TEAMSIGN:
        m_nSide = int32_t(read(32));
        RefreshCounts();
        return 1;
    case INLMSG_TUSSLE_RESULT:
        PlayInterfaceFX(read(32) != 0 ? "PVP_shibai" : "PVP_shengli", kTussleStateFxPlacement, kTussleStateFxDepth);
        return 1;
    case INLMSG_TUSSLE_EXIT_NOTIFY:
    case INLMSG_S2C_PLAYER_LOGOUT:
        // Back to no side, so the counts of a next match are not drawn under the old one.
        m_nSide = -1;
        Show(false);
        return 1;
    default:
        return 0;
    }
}

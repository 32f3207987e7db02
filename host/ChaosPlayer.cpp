// The host's chaos player.
#include "ChaosPlayer.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ChaosMessages.h"
#include "GameStatus.h"
#include "InlMsg.h"
#include "KyvEngine.h"
#include "KyvHost.h"
#include "KyvProcess.h"
#include "NetWireLayouts.h"
#include "PeerControl.h"
#include "iclientshell.h"
#include "kyvwin.h"

// Present when a sanitizer's run-time is linked: told before the process
// dies of a report.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

constexpr uint32_t kGroupNotify = 7;
constexpr uint32_t kGroupStatus = 265;
constexpr uint16_t kHeartBeatId = 32;
// The fences' server times: seconds far from any real clock, one per fence,
// far enough apart that the round trip the client adds never makes one
// look like the next.
constexpr uint64_t kFenceBaseSeconds = 2000000000ull;
constexpr uint64_t kFenceSpacingSeconds = 1000;
constexpr uint64_t kFenceCycle = 100000;
constexpr uint64_t kFenceSlackSeconds = 300;
// Frames a fence may take (the dispatcher holds messages while a world
// loads), and frames a change of screen may take, before the session counts
// as lost and is walked again.
constexpr uint32_t kFenceFrames = 4000;
// Real time a change of screen or a new session may take (they wait on the
// network and the web).
constexpr auto kPhaseTime = std::chrono::seconds(30);
// Tries to walk the session again before the run gives up.
constexpr uint32_t kMaxRelogs = 5;
// The clock's time a way out of the world and back in is given, whatever
// it took: its frames move the clock by 16 ms each, and it gives up after
// 30 s of real time.
// Where the chaos clock starts: 2026-01-01 00:00 UTC, and some twelve days
// of monotonic time.
constexpr uint64_t kChaosWallMs = 1767225600000ull;
constexpr uint64_t kChaosMonotonicMs = 1ull << 30;
constexpr uint64_t kPhaseAllowanceMs = 3600 * 1000;
// Modal boxes opened inside modal boxes: deeper than this, only answers.
constexpr uint32_t kMaxModalDepth = 6;
// Events remembered for a failure report.
constexpr size_t kHistory = 24;
constexpr size_t kHistoryText = 200;

// The road's character, line and map (the peer's script lists them).
constexpr uint32_t kCharacter = 501;
constexpr uint32_t kLine = 1;
constexpr uint32_t kRoadMap = 3001;
constexpr uint16_t kWorldEnterId = 1018;

// --- what a dying process tells -------------------------------------------------

struct ChaosReport {
    std::atomic<uint64_t> seed{0};
    std::atomic<uint64_t> event{0};
    std::atomic<uint64_t> total{0};
    // Moves with every event played and every step of a way back into the
    // world: frames alone are no progress (a loop may run them for ever).
    std::atomic<uint64_t> progress{0};
    // Frames run, in loops or not: a main thread that runs them has not
    // stopped, however slowly it goes.
    std::atomic<uint64_t> frames{0};
    std::atomic<bool> active{false};
    // The latest events, oldest overwritten first; written by the main
    // thread only.
    char history[kHistory][kHistoryText] = {};
    std::atomic<uint64_t> written{0};
};

ChaosReport g_Report;

// Seed and event first, then the events before it; safe enough for a
// signal handler (no allocation, fixed buffers).
void PrintFailure(const char* what)
{
    // Once: a sanitizer's death callback may be followed by its abort.
    if (!g_Report.active.exchange(false))
        return;
    char line[256];
    std::snprintf(line, sizeof(line), "chaos: FAILURE (%s) at seed %llu event %llu of %llu\n", what,
                  static_cast<unsigned long long>(g_Report.seed.load()),
                  static_cast<unsigned long long>(g_Report.event.load()),
                  static_cast<unsigned long long>(g_Report.total.load()));
    KyvWriteError(line);
    const uint64_t written = g_Report.written.load();
    const uint64_t first = written > kHistory ? written - kHistory : 0;
    for (uint64_t i = first; i < written; ++i) {
        KyvWriteError("chaos:   ");
        KyvWriteError(g_Report.history[i % kHistory]);
        KyvWriteError("\n");
    }
    std::snprintf(line, sizeof(line), "chaos: replay with --chaos %llu --events %llu\n",
                  static_cast<unsigned long long>(g_Report.seed.load()),
                  static_cast<unsigned long long>(g_Report.event.load()));
    KyvWriteError(line);
}

void OnSanitizerDeath()
{
    PrintFailure("a sanitizer's report");
}

// AddressSanitizer calls the death callback; UndefinedBehaviorSanitizer does
// not, but aborts with abort_on_error=1 (scripts/chaos.sh sets it).
void InstallFailureReport()
{
    if (__sanitizer_set_death_callback) {
        // The sanitizer reports a bad access itself: only its abort here.
        __sanitizer_set_death_callback(OnSanitizerDeath);
        KyvOnFatalSignals(true, PrintFailure);
        return;
    }
    KyvOnFatalSignals(false, PrintFailure);
}

// --- the player -------------------------------------------------------------------

// Messages after which the session is over (the client drops its connection
// or goes back to the character or server choice).
bool EndsSession(uint16_t id)
{
    switch (id) {
    case 15:   // OpenConnectCommand
    case 1003: // LoginFail
    case 1006: // RegionServerList
    case 1008: // VersionFail
    case 1011: // CloseSessionConfirm
    case 1015: // AuthWorldLogoutNotify
    case 1016: // AuthLogoutCancelConfirm
    case 1020: // WorldLogoutConfirm
    case 1026: // WorldDisconnetedMessage
    case 1138: // ServerKickOut
    case 1238: // ClientParamModify
    case 1240: // ServerLineList
    case 1416: // ServerLineList
    case 5003: // CltDisconnectIndicatePacket
        return true;
    default:
        return false;
    }
}

enum class EPhase {
    InWorld,
    Leaving,     // the logout asked; waiting for the character selection
    Entering,    // Enter World pressed; waiting for the world
    Relogging,   // the road walked again from the login screen
};

// The keys a player presses: text and command keys, arrows, function keys,
// and the letters that open windows.
const uint32_t kKeys[] = {VK_RETURN, VK_ESCAPE, VK_TAB, VK_BACK, VK_SPACE, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN,
                          0x24 /* home */, 0x23 /* end */, 0x2E /* delete */, 0x21 /* page up */,
                          0x22 /* page down */, VK_F1, VK_F1 + 4, VK_F12, '0', '5', '9', 'A', 'B', 'C', 'K', 'L',
                          'M', 'O', 'P', 'Q', 'T', 'V', 'X', 'Y', 'Z', VK_OEM_3, VK_OEM_PLUS};

// One step of a sequence: a server message (its payload built when the
// sequence starts), an action of the hand, or a key.
struct ChaosStep {
    enum class EKind { Message, Hand, Key } eKind = EKind::Message;
    CChaosMessage message;
    const char* szAction = "";
    uint32_t nKey = 0;
};

// The other character of the sequences: the road's own character's arrival
// record with another id and name.
constexpr uint32_t kOtherCharacter = 502;

class CChaos {
public:
    CChaos(CKyvEngine& engine, CKyvHost& host, const LoginRoadOptions& road, const ChaosOptions& options)
        : m_Engine(engine), m_Host(host), m_Road(road), m_Options(options), m_Random(options.nSeed)
    {
    }

    int Run();

private:
    void Turn();
    bool ModalPass();
    void PlayEvent();
    void PlayServerMessage();
    void PlayDataUpdate();
    void StartSequence();
    void PlayStep(const ChaosStep& step);
    void SendMessage(CChaosMessage& message);
    void PlayHand(const char* action, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    void PlayKey(uint32_t key);
    void PlayCommand();
    void Send(const CChaosMessage& message);
    void OpenFence();
    void Frame(uint32_t stepMs);
    void ScanMessages();
    void OnDelivered(const CRecordedMessage& message);
    void AdvancePhase();
    void BackInWorld();
    void Relog();
    void StartRoad();
    void EnterPhase(EPhase phase)
    {
        m_ePhase = phase;
        m_nPhaseFrames = 0;
        m_PhaseStart = std::chrono::steady_clock::now();
    }
    void Note(const char* format, ...) __attribute__((format(printf, 2, 3)));

    CKyvEngine& m_Engine;
    CKyvHost& m_Host;
    LoginRoadOptions m_Road;
    ChaosOptions m_Options;
    CChaosRandom m_Random;
    CPeerControl m_Peer;
    // The steps of the sequence under way, played one an event.
    std::deque<ChaosStep> m_Sequence;

    uint64_t m_nPlayed = 0;
    bool m_bEnding = false;
    uint32_t m_nDepth = 0;
    EPhase m_ePhase = EPhase::InWorld;
    uint32_t m_nPhaseFrames = 0;
    std::chrono::steady_clock::time_point m_PhaseStart;
    uint32_t m_nStatus = GAME_STATUS_IN_WORLD;
    bool m_bChatLoggedIn = true;
    // The fence awaited: its seconds (0: none), and the frames it took.
    uint64_t m_nFence = 0;
    uint64_t m_nFences = 0;
    uint32_t m_nFenceFrames = 0;
    // Frames waited for the world after a message left it.
    uint32_t m_nSettleFrames = 0;
    // Figures for the closing line.
    uint64_t m_nMessages = 0;
    uint64_t m_nHands = 0;
    uint64_t m_nKeys = 0;
    uint64_t m_nSwitches = 0;
    uint64_t m_nSequences = 0;
    uint64_t m_nLost = 0;
    uint32_t m_nRelogs = 0; // tries since the world was last reached
    uint32_t m_nShutdownsSeen = 0;
    bool m_bRoadStarted = false;
    bool m_bRoadStopped = false;
    uint32_t m_nMaxDepth = 0;
    // The clock's way since the run began: as the frames moved it, and as
    // the seed plans it (the drawn steps, and an allowance for each way
    // back into the world).
    uint64_t m_nClockMoved = 0;
    uint64_t m_nClockPlanned = 0;
    // The progress count at the last frame, and the frames run since it moved.
    uint64_t m_nProgressSeen = 0;
    uint64_t m_nFramesWithout = 0;
};

void CChaos::Note(const char* format, ...)
{
    char text[kHistoryText];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    const uint64_t at = g_Report.written.load();
    std::memcpy(g_Report.history[at % kHistory], text, sizeof(text));
    g_Report.written.store(at + 1);
    if (m_Options.bVerbose)
        std::printf("chaos: %s\n", text);
}

void CChaos::Frame(uint32_t stepMs)
{
    // Progress is counted in frames, not in real time: a seed's hang shows
    // at the same frame on a fast machine and a loaded one.
    g_Report.frames.fetch_add(1);
    const uint64_t progress = g_Report.progress.load();
    if (progress != m_nProgressSeen) {
        m_nProgressSeen = progress;
        m_nFramesWithout = 0;
    } else if (++m_nFramesWithout > m_Options.nHangFrames) {
        PrintFailure("frames without an event played or a step towards the world: a hang");
        std::abort();
    }
    m_nClockMoved += stepMs;
    m_Engine.StepFrame(stepMs);
    ScanMessages();
}

// Back in the world after a way out or a new session, whose frames depend on
// the network's pace: the clock jumps to where the seed puts it, the same on
// every run.
void CChaos::BackInWorld()
{
    m_ePhase = EPhase::InWorld;
    g_Report.progress.fetch_add(1);
    m_nClockPlanned += kPhaseAllowanceMs;
    if (m_nClockMoved < m_nClockPlanned) {
        KyvClockAdvance(m_nClockPlanned - m_nClockMoved);
        m_nClockMoved = m_nClockPlanned;
    } else {
        Note("event %llu: the way back took %llu ms of frames", static_cast<unsigned long long>(m_nPlayed),
             static_cast<unsigned long long>(m_nClockMoved - m_nClockPlanned + kPhaseAllowanceMs));
        m_nClockPlanned = m_nClockMoved;
    }
}

// The status changes the client reported to the server side since the last
// look.
void CChaos::ScanMessages()
{
    const std::vector<CRecordedMessage> messages = m_Engine.GetRecordedMessages();
    for (const CRecordedMessage& message : messages)
        if (message.GetGroup() == kGroupStatus && message.m_Route == EMessageRoute::ToServer &&
            message.m_Data.size() >= 12) {
            uint32_t status = 0;
            std::memcpy(&status, message.m_Data.data() + 8, sizeof(status));
            m_nStatus = status;
        }
    m_Engine.ClearRecordedMessages();
    // A road that gave up (a box in its way) is walked again at once.
    if (m_ePhase == EPhase::Relogging && m_bRoadStarted)
        for (const std::string& line : m_Engine.GetConsoleLines())
            if (line.find("login road: the player stops") != std::string::npos)
                m_bRoadStopped = true;
    m_Engine.ClearConsoleLines();
}

void CChaos::OnDelivered(const CRecordedMessage& message)
{
    if (message.GetGroup() != kGroupNotify)
        return;
    switch (message.GetEventId()) {
    case INLMSG_NETLAGINFO:
        if (m_nFence != 0 && message.m_Data.size() >= 16) {
            uint32_t seconds = 0;
            std::memcpy(&seconds, message.m_Data.data() + 12, sizeof(seconds));
            // The clock adds half the round trip it estimates.
            if (seconds + kFenceSlackSeconds >= m_nFence && seconds < m_nFence + kFenceSlackSeconds)
                m_nFence = 0;
            else if (m_Options.bVerbose)
                std::printf("chaos: a heartbeat answer of second %u\n", seconds);
        }
        break;
    case INLMSG_LOGIN_TO_CHAT_SERVER_OK: m_bChatLoggedIn = true; break;
    default: break;
    }
}

void CChaos::Send(const CChaosMessage& message)
{
    const std::string answer = m_Peer.Run(ChaosSendCommand(message));
    if (answer == "ok")
        return;
    Note("event %llu: the peer answered \"%s\"", static_cast<unsigned long long>(m_nPlayed), answer.c_str());
    // The client dropped its connection (a login refusal does): the session
    // is over, and walked again.
    if (m_ePhase == EPhase::InWorld)
        Relog();
}

// The platform clock's wall time in milliseconds (the client stamps what it
// receives with it).
uint64_t WallClockMs()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const uint64_t fileTime = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return (fileTime - KYV_FILETIME_UNIX_EPOCH) / 10000;
}

// A heartbeat answer of a time of its own after the message: once the
// client reports it, everything before it was handled. Its client time is
// the clock's (which stands still while the fence is awaited), so the round
// trip the client derives stays near zero and the reported time near the
// fence's.
void CChaos::OpenFence()
{
    const uint64_t seconds = kFenceBaseSeconds + (++m_nFences % kFenceCycle) * kFenceSpacingSeconds;
    CChaosMessage fence;
    fence.wId = kHeartBeatId;
    fence.payload = CChaosPayload().U64(seconds * 1000).U64(WallClockMs()).Get();
    m_nFence = seconds;
    m_nFenceFrames = 0;
    const std::string answer = m_Peer.Run(ChaosSendCommand(fence));
    if (answer != "ok")
        m_nFence = 0; // no connection: nothing to wait for
}

void CChaos::PlayServerMessage()
{
    CChaosMessage message = DrawChaosMessage(m_Random);
    // The few that end the session come rarely: a kick, a disconnection,
    // the logout's confirmations, the login road's refusals and lists.
    while (EndsSession(message.wId) && !m_Random.Chance(5))
        message = DrawChaosMessage(m_Random);
    // A world entry names the road's map (a server moves the player into a
    // world it has): one the client has no files of would hold the loading
    // screen for good, waiting for a server that never sends such a map.
    if (message.wId == kWorldEnterId)
        message.payload = CChaosPayload().U32(m_Random.Below(3)).U32(kRoadMap).Get();
    SendMessage(message);
}

// A data update of a record the client keeps, mostly the player's own
// character's, its words at the extremes of integers and floats.
void CChaos::PlayDataUpdate()
{
    static const uint8_t kTargets[] = {0, 0, 0, 0, 0, 1, 2, 3};
    const uint8_t target = kTargets[m_Random.Below(uint32_t(sizeof(kTargets)))];
    const uint64_t id = target == 0 && m_Random.Chance(25) ? kOtherCharacter : kCharacter;
    CChaosMessage message;
    message.wId = 1040;
    message.szClass = "DataUpdateMessage";
    message.payload = BuildChaosDataUpdate(m_Random, id, target);
    SendMessage(message);
}

void CChaos::SendMessage(CChaosMessage& message)
{
    Note("event %llu: server message %u %s (%zu bytes%s)", static_cast<unsigned long long>(m_nPlayed),
         message.wId, message.szClass, message.payload.size(), message.bChat ? ", chat" : "");
    ++m_nMessages;
    Send(message);
    OpenFence();
}

// Message steps of the catalogue's layout: 'plain' draws small values, so
// that the messages of one sequence name the same containers, slots, grids
// and members.
ChaosStep MessageStep(uint16_t id, CChaosRandom& random, bool plain)
{
    ChaosStep step;
    const NetWireLayout* layout = FindChaosLayout(id);
    step.message.wId = id;
    step.message.szClass = layout ? layout->szClass : "";
    step.message.bChat = layout && std::strcmp(layout->szTable, "ChatClanMessages") == 0;
    step.message.payload = BuildChaosPayload(layout ? layout->szLayout : "", random, plain);
    return step;
}

ChaosStep MessageStep(uint16_t id, std::vector<uint8_t> payload)
{
    ChaosStep step;
    const NetWireLayout* layout = FindChaosLayout(id);
    step.message.wId = id;
    step.message.szClass = layout ? layout->szClass : "";
    step.message.payload = std::move(payload);
    return step;
}

ChaosStep HandStep(const char* action)
{
    ChaosStep step;
    step.eKind = ChaosStep::EKind::Hand;
    step.szAction = action;
    return step;
}

ChaosStep KeyStep(uint32_t key)
{
    ChaosStep step;
    step.eKind = ChaosStep::EKind::Key;
    step.nKey = key;
    return step;
}

// The arrival of the other character (the road's arrival record of its own
// character, with another id and name).
std::vector<uint8_t> OtherCharacterArrives()
{
    CChaosPayload payload;
    payload.U64(kOtherCharacter).U16(0x014C).U16(3).U32(0x31).Zeros(40).U32(kOtherCharacter);
    for (char c : std::string("Brann"))
        payload.U8(uint8_t(c));
    return payload.U8(0).U8(0).U8(0).U8(1).Get();
}

// Sequences of messages and player actions that matter together: what a
// window shows goes away under it while it is open, or arrives while it
// waits on a box. Hand actions among them click, point and answer boxes
// over whatever is shown then.
void CChaos::StartSequence()
{
    ++m_nSequences;
    std::vector<ChaosStep> steps;
    auto hands = [&](uint32_t count) {
        static const char* const kActions[] = {"click", "move", "rclick", "box", "dclick"};
        for (uint32_t i = 0; i < count; ++i)
            steps.push_back(HandStep(kActions[m_Random.Below(5)]));
    };
    const uint32_t kind = m_Random.Below(5);
    switch (kind) {
    case 0: // an item added, pointed at, removed, pointed at again
        steps.push_back(MessageStep(1042, m_Random, true)); // ItemDetailMessage
        steps.push_back(KeyStep('B'));
        hands(3);
        steps.push_back(MessageStep(1055, m_Random, true)); // ItemActionNotify
        steps.push_back(MessageStep(1052, m_Random, true)); // ItemDisappearedMessage
        hands(2);
        break;
    case 1: // a stall's goods shown, a buy begun, the goods sold out
        steps.push_back(MessageStep(1321, m_Random, true)); // PersonalShopBuyPageDetail
        steps.push_back(MessageStep(1322, m_Random, false)); // PersonalShopSalePageDetail
        hands(4);
        steps.push_back(MessageStep(1318, m_Random, true)); // NotifyPageGridDetail
        hands(3);
        break;
    case 2: // another character arrives, is targeted and leaves
        steps.push_back(MessageStep(1040, OtherCharacterArrives()));
        steps.push_back(KeyStep(VK_TAB));
        hands(2);
        steps.push_back(MessageStep(1059, CChaosPayload().U64(kOtherCharacter).Get())); // NotifyDeleteObject
        hands(3);
        break;
    case 3: { // a team shown, its member menu opened, the team dissolved
        steps.push_back(MessageStep(1127, m_Random, true)); // NotifyTeamInfo
        steps.push_back(HandStep("rclick"));
        steps.push_back(HandStep("rclick"));
        hands(1);
        // The team again, without members.
        steps.push_back(MessageStep(1127, CChaosPayload().U32(0).U32(0).U8(0).U32(0).U8(0).U16(0).U32(0).U32(0).Get()));
        steps.push_back(MessageStep(1126, m_Random, true)); // NotifySocietyResult
        hands(3);
        break;
    }
    default: // talismans shown, their synthesis asked, a detail during the question
        steps.push_back(MessageStep(1260, m_Random, true)); // TrumpDetailMessage
        steps.push_back(MessageStep(1260, m_Random, true));
        steps.push_back(KeyStep('L'));
        hands(4);
        for (uint32_t i = 0; i < 3; ++i)
            steps.push_back(MessageStep(1260, m_Random, i != 0));
        steps.push_back(MessageStep(1335, m_Random, true)); // TrumpMixResponse
        hands(2);
        break;
    }
    Note("event %llu: sequence %u of %zu steps", static_cast<unsigned long long>(m_nPlayed), kind, steps.size());
    m_Sequence.assign(steps.begin(), steps.end());
}

void CChaos::PlayStep(const ChaosStep& step)
{
    switch (step.eKind) {
    case ChaosStep::EKind::Message: {
        CChaosMessage message = step.message;
        SendMessage(message);
        return;
    }
    case ChaosStep::EKind::Hand: {
        const uint32_t a = m_Random.Draw(), b = m_Random.Draw(), c = m_Random.Draw(), d = m_Random.Draw();
        PlayHand(step.szAction, a, b, c, d);
        return;
    }
    case ChaosStep::EKind::Key: PlayKey(step.nKey); return;
    }
}

void CChaos::PlayHand(const char* action, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    Note("event %llu: hand %s %u %u %u %u", static_cast<unsigned long long>(m_nPlayed), action, a, b, c, d);
    ++m_nHands;
    char line[128];
    std::snprintf(line, sizeof(line), "ChaosHand %s %u %u %u %u", action, a, b, c, d);
    m_Engine.RunConsoleCommand(line);
}

void CChaos::PlayKey(uint32_t key)
{
    IClientShell* shell = m_Host.GetClientShell();
    Note("event %llu: key %u", static_cast<unsigned long long>(m_nPlayed), key);
    ++m_nKeys;
    if (!shell)
        return;
    KyvSetAsyncKeyState(int(key), true);
    shell->OnKeyDown(key, 0);
    KyvSetAsyncKeyState(int(key), false);
    shell->OnKeyUp(key, 0);
}

void CChaos::PlayCommand()
{
    IClientShell* shell = m_Host.GetClientShell();
    // The engine's input commands the client binds keys to (window
    // openers among them), and a few it does not.
    const uint32_t command = m_Random.Chance(80) ? 110 + m_Random.Below(20) : m_Random.Below(140);
    Note("event %llu: command %u", static_cast<unsigned long long>(m_nPlayed), command);
    ++m_nKeys;
    if (shell)
        shell->OnCommand(command);
}

void CChaos::PlayEvent()
{
    ++m_nPlayed;
    g_Report.event.store(m_nPlayed);
    g_Report.progress.fetch_add(1);
    const uint32_t draw = m_Random.Below(1000);
    const uint32_t a = m_Random.Draw(), b = m_Random.Draw(), c = m_Random.Draw(), d = m_Random.Draw();
    // Deep inside boxes inside boxes, only answers: the stack unwinds.
    if (m_nDepth > kMaxModalDepth) {
        PlayHand(draw % 2 ? "box" : "click", a, b, c, d);
        return;
    }
    // A sequence under way goes on (inside a box it opened, too).
    if (!m_Sequence.empty()) {
        const ChaosStep step = m_Sequence.front();
        m_Sequence.pop_front();
        PlayStep(step);
        return;
    }
    if (draw < 30) {
        StartSequence();
        const ChaosStep step = m_Sequence.front();
        m_Sequence.pop_front();
        PlayStep(step);
    } else if (draw < 340)
        PlayServerMessage();
    else if (draw < 380)
        PlayDataUpdate();
    else if (draw < 540)
        PlayHand(draw % 3 == 0 ? "rclick" : draw % 7 == 0 ? "dclick" : "click", a, b, c, d);
    else if (draw < 580)
        PlayHand("press", a, b, c, d);
    else if (draw < 630)
        PlayHand("release", a, b, c, d);
    else if (draw < 680)
        PlayHand("move", a, b, c, d);
    else if (draw < 710)
        PlayHand("wheel", a, b, c, d);
    else if (draw < 760)
        PlayHand("type", a, b, c, d);
    else if (draw < 840)
        PlayKey(kKeys[m_Random.Below(uint32_t(sizeof(kKeys) / sizeof(kKeys[0])))]);
    else if (draw < 900)
        PlayCommand();
    else if (draw < 995)
        PlayHand("box", a, b, c, d);
    else {
        // Out of the world in the middle of whatever is open, and back.
        Note("event %llu: logout", static_cast<unsigned long long>(m_nPlayed));
        ++m_nSwitches;
        m_Engine.RunConsoleCommand("ChaosHand logout 0 0 0 0");
        EnterPhase(EPhase::Leaving);
    }
}

// The session is walked again from the login screen: the peer drops the
// connections (the client goes back to the login screen), then the road.
void CChaos::Relog()
{
    Note("event %llu: the road again (status %u)", static_cast<unsigned long long>(m_nPlayed), m_nStatus);
    g_Report.progress.fetch_add(1);
    ++m_nLost;
    if (++m_nRelogs > kMaxRelogs) {
        PrintFailure("the session could not be walked again");
        std::fflush(stdout);
        std::_Exit(3);
    }
    m_Peer.Run("game close");
    m_Peer.Run("chat close");
    m_Engine.RunConsoleCommand("ChaosHand tologin 0 0 0 0");
    EnterPhase(EPhase::Relogging);
    m_bChatLoggedIn = false;
    m_bRoadStarted = false;
    m_bRoadStopped = false;
}

void CChaos::StartRoad()
{
    m_bRoadStarted = true;
    const std::string login = "LoginRoad " + std::to_string(m_Road.nServerId) + " " + kLoginRoadAccount + " " +
                              kLoginRoadPassword + " " + std::to_string(kLine) + " " + std::to_string(kCharacter) +
                              " stay";
    m_Engine.RunConsoleCommand(login.c_str());
}

// Between the world and the world again: one step of the way each turn.
void CChaos::AdvancePhase()
{
    ++m_nPhaseFrames;
    switch (m_ePhase) {
    case EPhase::InWorld: return;
    case EPhase::Leaving:
        if (m_nStatus == GAME_STATUS_CHAR_SELECT) {
            m_Engine.RunConsoleCommand("ChaosHand enter 0 0 0 0");
            EnterPhase(EPhase::Entering);
            return;
        }
        break;
    case EPhase::Entering:
        if (m_nStatus == GAME_STATUS_IN_WORLD) {
            BackInWorld();
            return;
        }
        // Enter World pressed at the character selection again now and then
        // (its button may have been off a moment).
        if (m_nStatus == GAME_STATUS_CHAR_SELECT && m_nPhaseFrames % 200 == 0)
            m_Engine.RunConsoleCommand("ChaosHand enter 0 0 0 0");
        break;
    case EPhase::Relogging:
        // Once the client stands at the login screen, the road.
        if (!m_bRoadStarted && m_nStatus == GAME_STATUS_LOGIN_SCREEN && m_nPhaseFrames > 20)
            StartRoad();
        if (m_nStatus == GAME_STATUS_IN_WORLD && m_bChatLoggedIn) {
            BackInWorld();
            m_nRelogs = 0;
            return;
        }
        break;
    }
    if (m_bRoadStopped || std::chrono::steady_clock::now() - m_PhaseStart > kPhaseTime)
        Relog();
}

void CChaos::Turn()
{
    if (m_nFence != 0) {
        Frame(0);
        if (m_nFence != 0 && ++m_nFenceFrames > kFenceFrames) {
            Note("event %llu: no fence after %u frames (status %u)", static_cast<unsigned long long>(m_nPlayed),
                 m_nFenceFrames, m_nStatus);
            m_nFence = 0;
            if (m_nStatus != GAME_STATUS_IN_WORLD)
                Relog();
        } else if (m_nFence != 0) {
            // The bytes are on their way through the loopback.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return;
    }
    // The client closed the program (a quit to the desktop, the last button
    // of a refusal): a real one ends there and is started again, so the
    // session is walked again from the login screen.
    if (const uint32_t shutdowns = m_Engine.GetShutdownCount(); shutdowns != m_nShutdownsSeen) {
        m_nShutdownsSeen = shutdowns;
        if (m_ePhase != EPhase::Relogging) {
            Note("event %llu: the client closed the program", static_cast<unsigned long long>(m_nPlayed));
            Relog();
            Frame(16);
            return;
        }
    }
    if (m_ePhase != EPhase::InWorld) {
        AdvancePhase();
        Frame(16);
        if (m_ePhase != EPhase::InWorld)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        return;
    }
    if (m_nPlayed >= m_Options.nEvents) {
        Frame(16);
        return;
    }
    // A message may have sent the player into the world again (a pick of
    // the character, a move to a map): the peer's answers take the client
    // there at the network's pace, which the next event does not depend on.
    if ((m_nStatus == GAME_STATUS_ENTERING_WORLD || m_nStatus == GAME_STATUS_LOADING_WORLD) &&
        ++m_nSettleFrames <= kFenceFrames) {
        Frame(0);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        return;
    }
    m_nSettleFrames = 0;
    // The session may have ended under the player (a kick, a lost line).
    if (m_nStatus != GAME_STATUS_IN_WORLD && m_nStatus != GAME_STATUS_LOADING_WORLD) {
        EnterPhase(m_nStatus == GAME_STATUS_CHAR_SELECT ? EPhase::Leaving : EPhase::Relogging);
        if (m_ePhase == EPhase::Relogging)
            Relog();
        Frame(16);
        return;
    }
    // The clock moves by a drawn step: mostly a frame, now and then seconds
    // or minutes (timers and countdowns run out). It is drawn before the
    // event, whose box may play the next events inside it.
    const uint32_t kind = m_Random.Below(1000);
    const uint32_t step = kind < 950 ? 10 + m_Random.Below(40) : kind < 995 ? 1000 + m_Random.Below(60000)
                                                                              : 600000;
    m_nClockPlanned += step;
    PlayEvent();
    Frame(step);
}

// Each pass of a modal loop (a box, a drag) is a turn: the events go on
// inside the box. Once the player is done every loop ends.
bool CChaos::ModalPass()
{
    // Once the events are played (and the last one handled), every loop
    // ends: a box left open would otherwise wait for an answer for ever.
    if (m_bEnding || (m_nPlayed >= m_Options.nEvents && m_nFence == 0 && m_ePhase == EPhase::InWorld))
        return true;
    ++m_nDepth;
    m_nMaxDepth = std::max(m_nMaxDepth, m_nDepth);
    Turn();
    --m_nDepth;
    return false;
}

int CChaos::Run()
{
    if (!m_Peer.Connect(m_Options.nControlPort)) {
        std::printf("chaos: cannot reach the protocol peer's control listener on port %u\n",
                    unsigned(m_Options.nControlPort));
        return 1;
    }
    LoginRoadOptions road = m_Road;
    road.bStayInWorld = true;
    if (RunLoginRoad(m_Engine, m_Host, road) != 0) {
        std::printf("chaos: the road did not reach the world\n");
        return 1;
    }
    std::printf("chaos: seed %llu, %llu events\n", static_cast<unsigned long long>(m_Options.nSeed),
                static_cast<unsigned long long>(m_Options.nEvents));
    g_Report.seed.store(m_Options.nSeed);
    g_Report.total.store(m_Options.nEvents);
    g_Report.event.store(0);
    g_Report.active.store(true);
    InstallFailureReport();

    // The clock from here on moves only by the drawn steps, from a time of
    // its own: the wall clock at a fixed date, the monotonic clock at a
    // fixed count (or later, on a machine up for longer).
    KyvClockSetManual(std::max<uint64_t>(timeGetTime(), kChaosMonotonicMs), kChaosWallMs);
    m_Engine.SetDrawRecording(false);
    m_nShutdownsSeen = m_Engine.GetShutdownCount();
    m_Engine.ClearRecordedMessages();
    m_Engine.ClearConsoleLines();
    m_Engine.SetClientDeliveryObserver([this](const CRecordedMessage& message) { OnDelivered(message); });
    m_Engine.SetShutdownPoll([this] { return ModalPass(); });

    // The watchdog: a main thread that stopped altogether (no event, no
    // step and no frame for a long while). Frames that run without events
    // are counted by the frames themselves (Frame).
    std::mutex lock;
    std::condition_variable stop;
    bool stopping = false;
    std::thread watchdog([&] {
        CChaosStallWatch watch(std::chrono::seconds(m_Options.nStallSeconds), CChaosStallWatch::Clock::now());
        std::unique_lock<std::mutex> guard(lock);
        while (!stop.wait_for(guard, std::chrono::seconds(1), [&] { return stopping; })) {
            if (watch.Stalled(g_Report.progress.load(), g_Report.frames.load(), CChaosStallWatch::Clock::now())) {
                PrintFailure("no event, step or frame for a long time: the player stopped");
                std::abort();
            }
        }
    });

    while (m_nPlayed < m_Options.nEvents || m_nFence != 0 || m_ePhase != EPhase::InWorld)
        Turn();
    // The loops still open end, and a few frames let the client settle.
    m_bEnding = true;
    for (int i = 0; i < 5; ++i)
        Frame(16);

    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    stop.notify_all();
    watchdog.join();
    m_Engine.SetShutdownPoll(nullptr);
    m_Engine.SetClientDeliveryObserver(nullptr);
    g_Report.active.store(false);
    std::printf("chaos: seed %llu: %llu events played (%llu server messages, %llu hand actions, %llu keys and "
                "commands, %llu sequences, %llu trips out of the world, %llu sessions walked again), boxes nested %u "
                "deep; no failure\n",
                static_cast<unsigned long long>(m_Options.nSeed), static_cast<unsigned long long>(m_nPlayed),
                static_cast<unsigned long long>(m_nMessages), static_cast<unsigned long long>(m_nHands),
                static_cast<unsigned long long>(m_nKeys), static_cast<unsigned long long>(m_nSequences),
                static_cast<unsigned long long>(m_nSwitches),
                static_cast<unsigned long long>(m_nLost), m_nMaxDepth);
    return 0;
}

} // namespace

int RunChaos(CKyvEngine& engine, CKyvHost& host, const LoginRoadOptions& road, const ChaosOptions& options)
{
    CChaos chaos(engine, host, road, options);
    return chaos.Run();
}

// Alerts, pack-file checks and click statistics.
#include "ClientAlertMgr.h"

#include <fstream>

#include "CharData.h"
#include "ClientInterfaces.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "HUDWindow.h"
#include "InlMsg.h"
#include "KyvClientShell.h"
#include "KyvNarrowText.h"
#include "KyvSystem.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SoundSamples.h"
#include "WindowHook.h"
#include "iltclient.h"
#include "iltserver.h"

// Set by the constructor and read by the static click handler, which does nothing while it is
// null.
CClientAlertMgr* g_pClientAlertMgr = nullptr;

namespace {

// With the test in ReadPackFileLines, the longest line accepted has 510 characters.
constexpr size_t kPackLineBuffer = 512;
// The clock of the last harmful-spell event (kept, never read).
uint32_t g_nLastAlertTime = 0;

bool IsGameWindowInFront()
{
    return GetForegroundWindow() == MainWindowHandle();
}

void FlashMainWindow()
{
    if (HWND window = MainWindowHandle())
        FlashGameWindow(window);
}

// The timer list is given the raw pointer, so the timer leaves the list before it is freed. An
// empty pointer is accepted, which lets callers stop a timer that was never made.
void RemoveTimer(std::unique_ptr<CTimer>& timer)
{
    if (!timer)
        return;
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(timer.get());
    timer.reset();
}

// The record's text may fill its whole field without a terminator, so the length is bounded by the
// field size.
bool SameNameIgnoringCase(const char* field, size_t size, const std::string& name)
{
    const std::string value(field, strnlen(field, size));
    return CompareNoCase(value.c_str(), name.c_str()) == 0;
}

} // namespace

std::vector<std::string> ReadPackFileLines(std::istream& in)
{
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The line and its terminator must fit the buffer.
        if (line.size() >= kPackLineBuffer - 1)
            break;
        lines.push_back(line);
    }
    return lines;
}

// For current {a, b, d} and known {a, c}: a matches and both lists advance, b sorts before c and
// is new, d moves the known list past c and is then new, giving {b, d}. A match uses up the known
// entry, so a second equal entry in current counts as new.
std::vector<std::string> NewPackEntries(const std::vector<std::string>& current, const std::vector<std::string>& known)
{
    // The ordered difference, walked as written: neither list is sorted, so
    // an entry that sorts after a known one moves the known list on.
    std::vector<std::string> fresh;
    size_t i = 0, j = 0;
    while (i < current.size()) {
        if (j >= known.size() || current[i] < known[j]) {
            fresh.push_back(current[i++]);
        } else if (current[i] == known[j]) {
            ++i;
            ++j;
        } else {
            ++j;
        }
    }
    return fresh;
}

// The callbacks hold this object's pointer, so an event added to this list must be added to the
// destructor's list too.
CClientAlertMgr::CClientAlertMgr()
{
    g_pClientAlertMgr = this;
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t event : {uint32_t(INLMSG_BEGIN_TIMER4CHECK_MAP), uint32_t(INLMSG_STOP_TIMER4CHECK_MAP),
                           uint32_t(INLMSG_S2C_PLAYER_DEAD), uint32_t(INLMSG_S2C_REBIRTH),
                           uint32_t(INLMSG_ON_NEGETIVE_SPELL), uint32_t(INLMSG_S2C_PLAYER_LOGOUT),
                           uint32_t(INLMSG_CHAR_DATA_INIT)})
        events->Register(event, NewDatalayerCallback(this, &CClientAlertMgr::OnEvent));
}

// Both timers call back into this object, so they are taken off the timer list here; the members'
// own destruction would free them without doing that.
CClientAlertMgr::~CClientAlertMgr()
{
    RemoveTimer(m_pCheckTimer);
    RemoveTimer(m_pAlertTimer);
    if (Datalayer* events = Datalayer::GetInstance())
        for (uint32_t event : {uint32_t(INLMSG_BEGIN_TIMER4CHECK_MAP), uint32_t(INLMSG_STOP_TIMER4CHECK_MAP),
                               uint32_t(INLMSG_S2C_PLAYER_DEAD), uint32_t(INLMSG_S2C_REBIRTH),
                               uint32_t(INLMSG_ON_NEGETIVE_SPELL), uint32_t(INLMSG_S2C_PLAYER_LOGOUT),
                               uint32_t(INLMSG_CHAR_DATA_INIT)})
            events->Unregister(event, this);
    // A manager made after this one has already taken the pointer and keeps it.
    if (g_pClientAlertMgr == this)
        g_pClientAlertMgr = nullptr;
}

// Returns 1 for an event handled here and 0 for any other. The message body is not read; the event
// number alone decides.
uint32_t CClientAlertMgr::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    (void)reader;
    CKyvClientShell* shell = CKyvClientShell::GetInstance();
    switch (eventId) {
    // Logout clears every full-screen effect, while rebirth below takes away only the death
    // effect.
    case INLMSG_S2C_PLAYER_LOGOUT:
        if (shell)
            shell->ClearFullScreenEffects();
        return 1;
    case INLMSG_S2C_REBIRTH:
        if (shell)
            shell->RemoveFullScreenEffect(kDeadEffect);
        return 1;
    case INLMSG_S2C_PLAYER_DEAD:
        OnPlayerDead();
        return 1;
    case INLMSG_CHAR_DATA_INIT: {
        const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
        // Character data that arrives with life state 2 is treated like the death event, so the
        // effect also appears when the player is already dead as the data comes in.
        if (data && data->nLifeState == 2)
            OnPlayerDead();
        return 1;
    }
    case INLMSG_BEGIN_TIMER4CHECK_MAP:
        // A second request replaces the running check instead of adding one
        // that would fire for ever.
        RemoveTimer(m_pCheckTimer);
        m_pCheckTimer = std::make_unique<CTimer>(NewTimerCallback(this, &CClientAlertMgr::OnCheckTimer),
                                                 kCheckPeriodMs);
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->FindOrAdd(m_pCheckTimer.get());
        m_pCheckTimer->Start(true);
        // Repeats until the stop event, a new begin event or the destructor removes the timer.
        m_pCheckTimer->SetOneShot(false);
        return 1;
    case INLMSG_STOP_TIMER4CHECK_MAP:
        StopCheckTimer();
        return 1;
    case INLMSG_ON_NEGETIVE_SPELL:
        if (!IsGameWindowInFront())
            FlashMainWindow();
        g_nLastAlertTime = timeGetTime();
        OnHarmfulSpell();
        return 1;
    default:
        return 0;
    }
}

// Reached from the death event and from character data with life state 2. No timer ends this
// effect; it stays until rebirth or logout.
void CClientAlertMgr::OnPlayerDead()
{
    if (CKyvClientShell* shell = CKyvClientShell::GetInstance())
        shell->AddFullScreenEffect(kDeadEffect);
    if (!IsGameWindowInFront())
        FlashMainWindow();
}

void CClientAlertMgr::OnHarmfulSpell()
{
    // The timer is made at the first harmful spell and kept, so later spells start the same one
    // again and at most one is ever in the list.
    if (!m_pAlertTimer) {
        m_pAlertTimer = std::make_unique<CTimer>(NewTimerCallback(this, &CClientAlertMgr::OnAlertTimer), kAlertMs);
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->FindOrAdd(m_pAlertTimer.get());
    }
    m_pAlertTimer->Start(true);
    if (CKyvClientShell* shell = CKyvClientShell::GetInstance())
        shell->AddFullScreenEffect(kHarmfulSpellEffect);
    // The sound is played only with the game window in front; in the background the event handler
    // flashes the window instead.
    if (g_pSoundSampleMgr && IsGameWindowInFront())
        g_pSoundSampleMgr->PlaySoundEx(kAlertSound, 0, -1, 0);
}

// Ends the effect but keeps the timer for the next spell.
void CClientAlertMgr::OnAlertTimer(CTimer* timer)
{
    (void)timer;
    if (CKyvClientShell* shell = CKyvClientShell::GetInstance())
        shell->RemoveFullScreenEffect(kHarmfulSpellEffect);
}

void CClientAlertMgr::StopAlertSound()
{
    if (g_pSoundSampleMgr)
        g_pSoundSampleMgr->StopSample(kAlertSound);
}

// The known packs are kept, so a check started later reports only what has been added since the
// last read.
void CClientAlertMgr::StopCheckTimer()
{
    RemoveTimer(m_pCheckTimer);
}

// Compares the list file with the previous read. The first read finds nothing known and reports
// every entry. A file that cannot be opened counts as an empty list and also replaces the known
// one, so the next successful read reports all its entries again.
void CClientAlertMgr::CheckPackFiles()
{
    std::vector<std::string> current;
    std::ifstream file(kPackListFile);
    if (file)
        current = ReadPackFileLines(file);
    const std::vector<std::string> fresh = NewPackEntries(current, m_KnownPacks);
    m_KnownPacks = std::move(current);
    for (const std::string& name : fresh)
        NotifyNewPackFile(name);
}

// Sends one map request, then one request for each resource record of the same pack. Names are
// compared without regard to case.
void CClientAlertMgr::NotifyNewPackFile(const std::string& name)
{
    std::vector<uint32_t> maps;
    if (g_pDataTemplate)
        for (const MapData* map : g_pDataTemplate->GetMapDataList())
            if (map && SameNameIgnoringCase(map->szPackName, sizeof(map->szPackName), name))
                maps.push_back(map->nMapId);
    CShellRequest request(INLMSG_NEW_MAP_FILE);
    // The count comes before the ids: maps 12 and 15 are sent as 2, 12, 15. A pack that matches no
    // map still sends a request, with a count of 0.
    request.U32(uint32_t(maps.size()));
    for (uint32_t id : maps)
        request.U32(id);
    request.ToServer();

    if (g_pDataTemplate)
        for (const PackRezFile* record : g_pDataTemplate->GetPackRezFileList())
            if (record && SameNameIgnoringCase(record->szPackFile, sizeof(record->szPackFile), name))
                ReportRezDownloaded(*record);
}

void CClientAlertMgr::ReportRezDownloaded(const PackRezFile& record)
{
    const std::string file(record.szRezFile, strnlen(record.szRezFile, sizeof(record.szRezFile)));
    if (!file.empty() && g_pILTServer)
        g_pILTServer->OutputText(file.c_str());
    CShellRequest request(INLMSG_REZ_DOWNLOADED);
    // The length includes the terminator, so a five-character name is sent with 6. An empty name
    // is still reported, with length 1; only the log output above is skipped.
    request.U32(uint32_t(file.size() + 1));
    request.Text(file.c_str());
    request.ToServer();
}

void CClientAlertMgr::OnControlClicked(CHUDWindow* control, int32_t value)
{
    (void)value;
    if (!g_pClientAlertMgr || !control)
        return;
    uint8_t marked = 0;
    // Only a control that has the LGS property with a nonzero value is reported; a missing
    // property and a zero one both end here.
    if (!control->GetProperties().GetBool("LGS", marked) || !marked)
        return;
    const std::string name = control->GetWindowName();
    CShellRequest request(INLMSG_SEND_UICLICK_STAT);
    request.U32(uint32_t(name.size() + 1));
    request.Text(name.c_str());
    request.ToServer();
}

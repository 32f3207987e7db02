// The music manager and the video player's volume.
#include "MusicMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <iterator>
#include <new>

#include "ClientInterfaces.h"
#include "DataTemplate.h"
#include "WindowHook.h"
#include "iltclient.h"
#include "iltserver.h"

// The static end callbacks reach the manager through this pointer. The constructor sets it, and
// the destructor clears it if it still names the same manager.
CAudioManager* g_pAudioManager = nullptr;

namespace {

// The list PlayMusic falls back to for an id of zero or below.
constexpr uint32_t kDefaultMusicList = 1000;
// The oldest library version whose streams the manager can drive.
constexpr float kMinimumMusicLibraryVersion = 3.73f;

bool FileExists(const char* fileName)
{
    return fileName && *fileName && GetFileAttributesA(fileName) != INVALID_FILE_ATTRIBUTES;
}

// A music file name of a list record, bounded by its field.
struct MusicFileName {
    // One byte more than the record's field, so a name that fills the field still gets its
    // terminator.
    char szName[sizeof(MusicIndex::szMusic1) + 1];
    const char* c_str() const { return szName; }
    bool empty() const { return szName[0] == '\0'; }
};

MusicFileName MusicFile(const MusicIndex& list, int32_t index)
{
    const char* field = index == 0 ? list.szMusic1 : index == 1 ? list.szMusic2 : list.szMusic3;
    MusicFileName name;
    // The field may lack a terminator; the length is bounded by the field's size, which keeps the
    // copy and the closing zero inside szName.
    const size_t length = strnlen(field, sizeof(list.szMusic1));
    std::memcpy(name.szName, field, length);
    name.szName[length] = '\0';
    return name;
}

// Whole milliseconds of the performance counter; callers use just the difference between two
// readings.
int64_t PerfNowMs()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart / GetPerfTicksPerMs();
}

} // namespace

const char* GetMusicErrorText(int error)
{
    static const char* const kTexts[] = {
        "No errors",
        "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
        "This command failed because FSOUND_Init was not called",
        "Error initializing output device.",
        "The output device is already in use and cannot be reused.",
        "Playing the sound failed.",
        "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
        "Error setting cooperative level for hardware.",
        "Error creating hardware sound buffer.",
        "File not found",
        "Unknown file format",
        "Error loading file",
        "Not enough memory ",
        "The version number of this file format is not supported",
        "An invalid parameter was passed to this function",
        "Tried to use an EAX command on a non EAX enabled channel or output.",
        "Failed to allocate a new channel",
        "Recording not supported on this device",
        "Required Mediaplayer codec is not installed",
    };
    // The negative test comes first, since the cast would turn -1 into a huge index. The table
    // covers 0 to 18, so 19 is already unknown.
    if (error < 0 || size_t(error) >= std::size(kTexts))
        return "Unknown error";
    return kTexts[error];
}

// Numbers without a case, 7 and 10 among them, give an empty string and not null, so the result
// can go straight to a %s.
const char* GetMusicOutputName(int output)
{
    switch (output) {
    case 0:
        return "Slient";
    case 1:
        return "Windows Multimedia Driver";
    case 2:
        return "DirectSound";
    case 3:
        return "A3D";
    case 4:
        return "Linux OSS";
    case 5:
        return "Linux ESD";
    case 6:
        return "Alsa";
    case 8:
        return "Xbox";
    case 9:
        return "PlayStation 2";
    case 11:
        return "GameCube";
    default:
        return "";
    }
}

// ---------------------------------------------------------------------------
// CAudioManager
// ---------------------------------------------------------------------------

CAudioManager::CAudioManager()
{
    g_pAudioManager = this;
}

CAudioManager::~CAudioManager()
{
    if (m_pTimer) {
        // The timer list was given the bare pointer, so the timer leaves the list before it is
        // freed.
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->Remove(m_pTimer.get());
        m_pTimer.reset();
    }
    CloseAllMusicStreams();
    if (g_pAudioManager == this)
        g_pAudioManager = nullptr;
}

// Checks the library version, starts the library, then sets the 3D factors. Just the first two
// steps can fail; without a client interface the same work is done and nothing is printed.
bool CAudioManager::Init(int32_t rate, int32_t channels)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("Initial MusicMgr...");
    if (FSOUND_GetVersion() < kMinimumMusicLibraryVersion) {
        if (g_pLTClient)
            g_pLTClient->PrintToConsole("MusicMgr version error.");
        return false;
    }
    if (!FSOUND_Init(rate, channels, 0)) {
        if (g_pLTClient)
            g_pLTClient->PrintToConsole("Internal init failed(%s).\n", GetMusicErrorText(FSOUND_GetError()));
        return false;
    }
    if (g_pLTClient) {
        const char* driver = FSOUND_GetDriverName(FSOUND_GetDriver());
        g_pLTClient->PrintToConsole("urrentSoundDriver:%s\xE3\x80\x82", driver ? driver : "");
        g_pLTClient->PrintToConsole("CurrentOutputDriver:%s.", GetMusicOutputName(FSOUND_GetOutput()));
    }
    FSOUND_3D_SetDistanceFactor(2.0f);
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("DistanceFactor:%.2f:1m", 2.0);
    FSOUND_3D_SetDopplerFactor(1.0f);
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("DopplerFactor:%.2f", 1.0);
    FSOUND_3D_SetRolloffFactor(1.0f);
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("RolloffFactor:%.2f\xE3\x80\x82", 1.0);
    return true;
}

// Posted ends are dropped and the interval timer stopped first, so no new track starts during the
// shutdown. The streams must be closed while the library still runs, so FSOUND_Close comes after
// them.
void CAudioManager::Term()
{
    {
        std::lock_guard<std::mutex> guard(m_EndedLock);
        m_Ended.clear();
    }
    if (m_pTimer)
        m_pTimer->Stop();
    CloseAllMusicStreams();
    m_pStream = nullptr;
    m_nChannel = -1;
    FSOUND_Close();
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("MusicMgr Term.");
}

void CAudioManager::PrintLastError()
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("%s", GetMusicErrorText(FSOUND_GetError()));
}

// Reads the whole file through the engine and opens the stream on that memory. Returns null on any
// failure, with the engine file released and the buffer freed.
FSOUND_STREAM* CAudioManager::OpenMusicStream(const char* fileName, unsigned int mode)
{
    if (!g_pLTClient || !fileName)
        return nullptr;
    ILTStream* file = nullptr;
    if (g_pLTClient->OpenFile(fileName, &file) != LT_OK || !file)
        return nullptr;
    uint32_t length = 0;
    // The library takes the length as an int, so anything above INT32_MAX is refused, as is an
    // empty file.
    if (file->GetLen(&length) != LT_OK || length == 0 || length > uint32_t(INT32_MAX)) {
        file->Release();
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[length]);
    if (!data || file->Read(data.get(), length) != LT_OK) {
        file->Release();
        return nullptr;
    }
    file->Release();
    // With FSOUND_LOADMEMORY the first argument is the data itself, not a file name.
    FSOUND_STREAM* stream =
        FSOUND_Stream_Open(reinterpret_cast<const char*>(data.get()), mode | FSOUND_LOADMEMORY, 0, int(length));
    if (!stream)
        return nullptr;
    // The stream plays from this buffer, so the cache entry owns it for as long as the stream is
    // open.
    CCachedStream& cached = m_Streams[stream];
    cached.pStream = stream;
    cached.Data = std::move(data);
    return stream;
}

// Closes just streams from OpenMusicStream that are still open; for any other pointer it returns
// false and does not touch it.
bool CAudioManager::CloseMusicStream(FSOUND_STREAM* stream)
{
    auto it = m_Streams.find(stream);
    if (it == m_Streams.end())
        return false;
    // Close before erase: erasing frees the memory the stream reads.
    FSOUND_Stream_Close(stream);
    m_Streams.erase(it);
    return true;
}

// Leaves m_pStream and m_nChannel alone; a caller that goes on using the manager has to reset
// them, as Term does.
void CAudioManager::CloseAllMusicStreams()
{
    for (auto& [stream, cached] : m_Streams)
        FSOUND_Stream_Close(stream);
    m_Streams.clear();
}

// Ends the current track, selects the list and starts its first track. From there the end
// callback, Update and the interval timer carry the list on. An unknown list, or one with none of
// its three files present, leaves the music silent.
void CAudioManager::PlayMusic(int32_t listId)
{
    if (m_pStream) {
        FSOUND_Stream_Stop(m_pStream);
        CloseMusicStream(m_pStream);
        m_pStream = nullptr;
        m_nChannel = -1;
    }
    // Otherwise a pause begun under the old list could start a track of its own.
    if (m_pTimer)
        m_pTimer->Stop();
    {
        // An end posted for the track just stopped has nothing left to do.
        std::lock_guard<std::mutex> guard(m_EndedLock);
        m_Ended.clear();
    }

    m_pList = g_pDataTemplate ? g_pDataTemplate->GetMusicIndex(listId > 0 ? uint32_t(listId) : kDefaultMusicList)
                              : nullptr;
    // Drawn once per call and used as the pause after its tracks: 2500.7 becomes 2500. The lower
    // bound of 0 matters because converting a negative float to unsigned is undefined.
    if (m_pList && g_pILTServer)
        m_nPauseMs = uint32_t(std::max(0.0f, std::trunc(g_pILTServer->GetRandomFloat(
                                                 float(m_pList->nMinInterval), float(m_pList->nMaxInterval)))));
    if (!m_pList)
        return;
    bool anyFile = false;
    for (int32_t index = 0; index < 3 && !anyFile; ++index) {
        const MusicFileName file = MusicFile(*m_pList, index);
        anyFile = !file.empty() && FileExists(file.c_str());
    }
    if (!anyFile)
        return;
    // A play mode other than these two starts nothing.
    if (m_pList->nPlayMode == uint32_t(kSequential)) {
        m_nNextIndex = 0;
        PlayNextSequential();
    } else if (m_pList->nPlayMode == uint32_t(kRandom)) {
        PlayRandom();
    }
}

void CAudioManager::PlayNextSequential()
{
    if (!m_pList)
        return;
    const MusicFileName file = MusicFile(*m_pList, m_nNextIndex);
    // Advanced before playing, so the next call takes the following file: 0, 1, 2, then 0 again.
    m_nNextIndex = (m_nNextIndex + 1) % 3;
    PlayFile(file.c_str(), &CAudioManager::OnSequentialEnd);
}

void CAudioManager::PlayRandom()
{
    if (!m_pList)
        return;
    // Without the server interface the first file is taken.
    int32_t index = g_pILTServer ? g_pILTServer->GetRandomInt(0, 2) : 0;
    // The generator is the engine's: an answer outside the range is drawn
    // again, a bounded number of times.
    for (int32_t tries = 0; (index < 0 || index > 2) && tries < 16 && g_pILTServer; ++tries)
        index = g_pILTServer->GetRandomInt(0, 2);
    // After 16 failed redraws the last answer is forced into range: 5 becomes 2, -1 becomes 0.
    index = std::clamp(index, 0, 2);
    const MusicFileName file = MusicFile(*m_pList, index);
    PlayFile(file.c_str(), &CAudioManager::OnRandomEnd);
}

void CAudioManager::PlayFile(const char* fileName, FSOUND_STREAMCALLBACK onEnd)
{
    // Looping is off so that the stream reaches its end and the callback can move the list on.
    FSOUND_STREAM* stream = OpenMusicStream(fileName, FSOUND_LOOP_OFF);
    if (!stream) {
        PrintLastError();
        return;
    }
    PlayStream(stream, onEnd);
}

void CAudioManager::PlayStream(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK onEnd)
{
    // Set before playback starts, so that even a very short track reports its end.
    FSOUND_Stream_SetEndCallback(stream, onEnd, nullptr);
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    if (channel == -1)
        return;
    m_nChannel = channel;
    m_pStream = stream;
    // The track starts paused; the next Update releases it and applies volume and mute.
    SetChannelPause(channel, true);
}

// Runs when the library reports the end, possibly on the library's own thread. It just posts the
// stream; closing it and choosing the next track is left to Update.
signed char CAudioManager::OnSequentialEnd(FSOUND_STREAM* stream, void*, int, void*)
{
    if (g_pAudioManager)
        g_pAudioManager->PostEnded(stream, kSequential);
    return 1;
}

// Same as OnSequentialEnd, but the posted mode makes the timer draw the next file at random.
signed char CAudioManager::OnRandomEnd(FSOUND_STREAM* stream, void*, int, void*)
{
    if (g_pAudioManager)
        g_pAudioManager->PostEnded(stream, kRandom);
    return 1;
}

void CAudioManager::PostEnded(FSOUND_STREAM* stream, int32_t mode)
{
    std::lock_guard<std::mutex> guard(m_EndedLock);
    m_Ended.emplace_back(stream, mode);
    // Set after the entry is in the list, so that a reader who sees the flag also finds the entry.
    m_bEndPosted.store(true, std::memory_order_release);
}

void CAudioManager::HandleEndedStreams()
{
    // The two lists trade places and keep their room, so that an end posted
    // and handled takes no allocation.
    if (!m_bEndPosted.load(std::memory_order_acquire))
        return;
    {
        // The flag is cleared under the same lock that guards posting, so an end posted later
        // raises it again and is handled by the next call.
        std::lock_guard<std::mutex> guard(m_EndedLock);
        m_bEndPosted.store(false, std::memory_order_relaxed);
        // The flag can be up with no entries, since PlayMusic and Term clear the list but not the
        // flag.
        if (m_Ended.empty())
            return;
        m_Handling.swap(m_Ended);
    }
    // Handled outside the lock: OnTrackEnded calls into the library, and a callback that posts
    // meanwhile must not have to wait for it.
    for (const auto& [stream, mode] : m_Handling)
        OnTrackEnded(stream, mode);
    m_Handling.clear();
}

void CAudioManager::OnTrackEnded(FSOUND_STREAM* stream, int32_t mode)
{
    // Only the current track's end continues the list; a stream closed
    // since (another map's music) is not touched.
    if (!stream || stream != m_pStream) {
        // With no current track, a late sequential end sets the list back to its first file.
        if (mode == kSequential && !m_pStream)
            m_nNextIndex = 0;
        return;
    }
    // The finished stream is closed and the members cleared before the pause begins, so Update
    // leaves the old channel alone until the next track plays.
    FSOUND_Stream_Stop(stream);
    CloseMusicStream(stream);
    m_pStream = nullptr;
    m_nChannel = -1;
    StartIntervalTimer(m_nPauseMs, mode);
}

void CAudioManager::StartIntervalTimer(uint32_t pauseMs, int32_t mode)
{
    // Made on first need and registered with the timer list; later pauses reuse it.
    if (!m_pTimer) {
        m_pTimer = std::make_unique<CTimer>(NewTimerCallback(this, &CAudioManager::OnIntervalTimer), pauseMs);
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->FindOrAdd(m_pTimer.get());
    }
    // Stored before the start, because OnIntervalTimer reads it to choose between the next file
    // and a random one.
    m_nTimerMode = mode;
    m_pTimer->Start(true);
}

void CAudioManager::OnIntervalTimer(CTimer* timer)
{
    (void)timer;
    if (m_nTimerMode == kSequential)
        PlayNextSequential();
    else
        PlayRandom();
}

void CAudioManager::Update()
{
    // Comes first: a track that has just ended resets m_nChannel, and the calls below then skip
    // its channel.
    HandleEndedStreams();
    if (m_nChannel == -1)
        return;
    SetChannelPause(m_nChannel, false);
    SetChannelVolume(m_nChannel, m_fVolume);
    const bool foreground = GetForegroundWindow() == MainWindowHandle();
    // In the background the channel is muted whatever m_bMuted says; the flag is not changed, so
    // the old state returns with the window.
    SetChannelMute(m_nChannel, foreground ? m_bMuted : true);
}

// m_bMusicOn is the lasting choice, m_bMuted the state of the moment; Update passes the latter to
// the channel.
void CAudioManager::SetMusicOn(bool on)
{
    m_bMusicOn = on;
    m_bMuted = !on;
}

// Lifts the mute if music is switched on and reports that choice, so coming back to the game does
// not start music that was turned off.
bool CAudioManager::OnAppActivated()
{
    if (m_bMusicOn)
        m_bMuted = false;
    return m_bMusicOn;
}

void CAudioManager::OnAppDeactivated()
{
    if (m_bMusicOn)
        m_bMuted = true;
}

bool CAudioManager::SetChannelPause(int32_t channel, bool paused)
{
    if (channel == -1)
        return false;
    if (FSOUND_SetPaused(channel, paused ? 1 : 0))
        return true;
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("CAudioManager::SetChannelPause: 音频通道『%d』暂停模式设定失败。", channel);
    PrintLastError();
    return false;
}

bool CAudioManager::SetChannelVolume(int32_t channel, float volume)
{
    if (channel == -1)
        return false;
    // The library's volume runs from 0 to 255: 0.5 becomes 127, and 1.7 is first cut to 1.0.
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (FSOUND_SetVolume(channel, int(volume * 255.0f)))
        return true;
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("CAudioManager::SetChannelVolume: 音频通道『%d』音量设定失败。", channel);
    PrintLastError();
    return false;
}

// Unlike its two neighbours it does not test for channel -1; Update returns before the call in
// that case.
bool CAudioManager::SetChannelMute(int32_t channel, bool muted)
{
    if (FSOUND_SetMute(channel, muted ? 1 : 0))
        return true;
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("CAudioManager::SetChannelMute: 音频通道『%d』静音模式设定失败。", channel);
    PrintLastError();
    return false;
}

// ---------------------------------------------------------------------------
// CVideoPlayer
// ---------------------------------------------------------------------------

namespace {
// Owns the single player. After DestroyInstance the slot is empty, and the next GetInstance builds
// a new player.
std::unique_ptr<CVideoPlayer>& VideoPlayerSlot()
{
    static std::unique_ptr<CVideoPlayer> player;
    return player;
}
} // namespace

CVideoPlayer* CVideoPlayer::GetInstance()
{
    std::unique_ptr<CVideoPlayer>& slot = VideoPlayerSlot();
    if (!slot)
        slot.reset(new CVideoPlayer());
    return slot.get();
}

void CVideoPlayer::DestroyInstance()
{
    VideoPlayerSlot().reset();
}

// Turns a level into the video volume in two straight parts: 0 gives -10000, 1999 gives -8001,
// 2000 gives -5000, 5000 gives -3125 and 10000 gives 0. The product is taken in 64 bits so that a
// large level cannot overflow.
int32_t CVideoPlayer::MapLevel(int32_t level)
{
    if (level < 2000)
        return level - 10000;
    return int32_t((5 * int64_t(level) - 10000) / 8 + 5000 - 10000);
}

CVideoPlayer::CVideoPlayer()
{
    m_pLock = CreateLock();
    m_nFadeStart.store(PerfNowMs());
    // Manual reset, initially unset: once StopWorker signals it, it stays signalled. It has to
    // exist before the thread, which waits on it.
    m_hStopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Raised before the thread starts, since FadeWorker leaves its loop as soon as it reads false.
    m_bRun.store(true);
    m_hThread = m_hStopEvent ? StartThreadSimple(&CVideoPlayer::FadeWorker, this) : nullptr;
    if (!m_hThread)
        m_bRun.store(false);
    std::srand(unsigned(std::time(nullptr)));
}

CVideoPlayer::~CVideoPlayer()
{
    // The worker goes first, because its fade steps use the lock and the video released below.
    StopWorker();
    if (m_pLock) {
        Lock(m_pLock);
        if (m_hVideo && g_pILTVideoMgr)
            g_pILTVideoMgr->ReleaseVideo(m_hVideo);
        m_hVideo = nullptr;
        Unlock(m_pLock);
        DestroyLock(m_pLock);
        m_pLock = nullptr;
    }
    if (m_hStopEvent)
        CloseHandle(m_hStopEvent);
}

// Ends the fade thread and waits for it; a second call finds no thread and returns. Do not call it
// with m_pLock held: the worker may be waiting for that lock in SetVolume, and the endless wait
// would hang.
void CVideoPlayer::StopWorker()
{
    if (!m_hThread)
        return;
    m_bRun.store(false);
    SetEvent(m_hStopEvent);
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
}

bool CVideoPlayer::IsPlaying() const
{
    Lock(m_pLock);
    const bool playing = m_hVideo != nullptr && m_nState.load() == 0;
    Unlock(m_pLock);
    return playing;
}

// The result tells whether a video is held, not whether the volume was set; without the video
// manager it can still be true.
bool CVideoPlayer::SetVolume(int32_t level)
{
    Lock(m_pLock);
    const bool held = m_hVideo != nullptr;
    if (held && g_pILTVideoMgr)
        g_pILTVideoMgr->SetVideoVolume(m_hVideo, MapLevel(level));
    Unlock(m_pLock);
    return held;
}

void CVideoPlayer::SilenceVideo()
{
    Lock(m_pLock);
    // -10000 is what MapLevel gives for level 0.
    if (m_hVideo && g_pILTVideoMgr)
        g_pILTVideoMgr->SetVideoVolume(m_hVideo, -10000);
    Unlock(m_pLock);
}

void CVideoPlayer::FadeIn(int32_t durationMs)
{
    // A fade climbs from level 5000, so a target at or below that has nothing to climb and is set
    // at once.
    if (m_nTargetLevel.load() <= 5000) {
        m_nState.store(kIdle);
        SetVolume(m_nTargetLevel.load());
        return;
    }
    m_nFadeDuration.store(durationMs);
    SilenceVideo();
    m_nFadeStart.store(PerfNowMs());
    // Stored last, so that a worker step seeing the new state already has the new duration and
    // start time.
    m_nState.store(kFadingIn);
}

// Switching on fades in over 5000 ms; switching off is immediate, and the new state ends a running
// fade because FadeStep acts on the two fading states.
void CVideoPlayer::SetAudible(bool on)
{
    if (on) {
        FadeIn(5000);
        return;
    }
    SilenceVideo();
    m_nState.store(kSilenced);
}

void CVideoPlayer::SetSoundEnabled(bool on)
{
    m_bSoundEnabled.store(on);
    SetAudible(on);
    if (g_pLTClient)
        g_pLTClient->RunConsoleCommand(on ? "SoundEnable 1" : "SoundEnable 0");
}

void CVideoPlayer::Stop()
{
    // Once the thread is gone, no fade step can reach the video being released.
    StopWorker();
    Lock(m_pLock);
    if (m_hVideo && g_pILTVideoMgr)
        g_pILTVideoMgr->ReleaseVideo(m_hVideo);
    m_hVideo = nullptr;
    Unlock(m_pLock);
}

// Elapsed time over the duration: 2500 of 5000 ms gives 0.5. It is not capped, so callers test for
// 1.0 or more.
float CVideoPlayer::GetFadeProgress() const
{
    const int32_t duration = m_nFadeDuration.load();
    // A fade of no length is over at once.
    if (duration <= 0)
        return 1.0f;
    return float(PerfNowMs() - m_nFadeStart.load()) / float(duration);
}

void CVideoPlayer::FadeStep()
{
    const int32_t state = m_nState.load();
    const int32_t target = m_nTargetLevel.load();
    if (state == kFadingIn) {
        const float progress = GetFadeProgress();
        if (progress >= 1.0f) {
            SetVolume(target);
            m_nState.store(kIdle);
        } else if (target > 5000) {
            // From 5000 up to the target: for target 9000, halfway gives 7000.
            SetVolume(int32_t(progress * float(target - 5000) + 5000.0f));
        }
    } else if (state == kFadingOut) {
        const float progress = GetFadeProgress();
        if (progress >= 1.0f)
            SetVolume(0);
        else
            SetVolume(int32_t((1.0f - progress) * float(target)));
    }
}

// Uses the player through a bare pointer, so the player must outlive the thread; the destructor
// ensures this by waiting in StopWorker.
DWORD CVideoPlayer::FadeWorker(void* parameter)
{
    auto* player = static_cast<CVideoPlayer*>(parameter);
    // Every 100 ms of real time; the stop event ends the wait at once.
    while (player->m_bRun.load()) {
        player->FadeStep();
        if (WaitForSingleObject(player->m_hStopEvent, 100) == WAIT_OBJECT_0)
            break;
    }
    return 0;
}

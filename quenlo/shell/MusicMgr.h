// Background music and the video player's volume. The music manager plays
// the music lists of the data tables through the streaming sound library:
// up to three files per list, in sequence or at random, with a random pause
// between two tracks. The library's end callbacks may come from its own
// thread: they only post the ended stream, and the next Update (main thread)
// stops and closes it and starts the pause. The video player keeps the
// volume state of an engine video and fades it from its worker thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "KyvTime.h"
#include "fmod.h"
#include "iltvideomgr.h"
#include "kyvwin.h"

struct MusicIndex;

// The library's error text of a code ("Unknown error" for others).
const char* GetMusicErrorText(int error);
// The name of an output driver number (empty for unknown ones).
const char* GetMusicOutputName(int output);

class CAudioManager {
public:
    // Play modes of a music list.
    enum : int32_t { kSequential = 0, kRandom = 1 };

    CAudioManager();
    ~CAudioManager();
    CAudioManager(const CAudioManager&) = delete;
    CAudioManager& operator=(const CAudioManager&) = delete;

    bool Init(int32_t rate, int32_t channels);
    void Term();
    // The music list of a map (0 or less: list 1000).
    void PlayMusic(int32_t listId);
    // Per frame, also while the window is minimised.
    void Update();
    void SetMusicVolume(float percent) { m_fVolume = percent * 0.01f; }
    void SetMusicOn(bool on);
    bool OnAppActivated();
    void OnAppDeactivated();
    void MuteChannel() { SetChannelMute(m_nChannel, true); }

    bool SetChannelPause(int32_t channel, bool paused);
    bool SetChannelVolume(int32_t channel, float volume);
    bool SetChannelMute(int32_t channel, bool muted);

    // The stream cache: each stream with the memory it reads from.
    FSOUND_STREAM* OpenMusicStream(const char* fileName, unsigned int mode);
    bool CloseMusicStream(FSOUND_STREAM* stream);
    void CloseAllMusicStreams();

    // What tests read back.
    int32_t GetChannel() const { return m_nChannel; }
    FSOUND_STREAM* GetCurrentStream() const { return m_pStream; }
    float GetMusicVolume() const { return m_fVolume; }
    bool IsMusicOn() const { return m_bMusicOn; }
    bool IsMuted() const { return m_bMuted; }
    uint32_t GetPauseMs() const { return m_nPauseMs; }
    const MusicIndex* GetCurrentList() const { return m_pList; }
    int32_t GetNextIndex() const { return m_nNextIndex; }
    CTimer* GetIntervalTimer() const { return m_pTimer.get(); }
    size_t GetCachedStreamCount() const { return m_Streams.size(); }

private:
    struct CCachedStream {
        FSOUND_STREAM* pStream = nullptr;
        std::unique_ptr<uint8_t[]> Data;
    };

    void PlayNextSequential();
    void PlayRandom();
    void PlayFile(const char* fileName, FSOUND_STREAMCALLBACK onEnd);
    void PlayStream(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK onEnd);
    // The ends the library posted, handled on the main thread.
    void HandleEndedStreams();
    void OnTrackEnded(FSOUND_STREAM* stream, int32_t mode);
    void StartIntervalTimer(uint32_t pauseMs, int32_t mode);
    void OnIntervalTimer(CTimer* timer);
    void PrintLastError();
    static signed char OnSequentialEnd(FSOUND_STREAM* stream, void* buffer, int length, void* userData);
    static signed char OnRandomEnd(FSOUND_STREAM* stream, void* buffer, int length, void* userData);
    void PostEnded(FSOUND_STREAM* stream, int32_t mode);

    float m_fVolume = 1.0f;
    int32_t m_nChannel = -1;
    FSOUND_STREAM* m_pStream = nullptr;
    const MusicIndex* m_pList = nullptr;
    uint32_t m_nPauseMs = 0;
    int32_t m_nNextIndex = 0;
    bool m_bMusicOn = false;
    bool m_bMuted = false;
    std::unique_ptr<CTimer> m_pTimer;
    int32_t m_nTimerMode = kSequential;
    std::map<FSOUND_STREAM*, CCachedStream> m_Streams;

    std::mutex m_EndedLock;
    std::vector<std::pair<FSOUND_STREAM*, int32_t>> m_Ended;
    // Set with an end posted, so that a frame without one takes no lock.
    std::atomic<bool> m_bEndPosted{false};
    // The ends being handled (main thread only).
    std::vector<std::pair<FSOUND_STREAM*, int32_t>> m_Handling;
};

// The music manager while the module is loaded.
extern CAudioManager* g_pAudioManager;

class CVideoPlayer {
public:
    enum : int32_t { kIdle = 1, kFadingOut = 2, kFadingIn = 3, kSilenced = 4 };

    // Made on first use; its fade worker runs until DestroyInstance.
    static CVideoPlayer* GetInstance();
    static void DestroyInstance();

    // Level to the engine's volume in hundredths of a decibel.
    static int32_t MapLevel(int32_t level);

    // True only while a video is held in state 0; this client holds none.
    bool IsPlaying() const;
    // False when no video is held.
    bool SetVolume(int32_t level);
    void FadeIn(int32_t durationMs);
    void SetAudible(bool on);
    void SetSoundEnabled(bool on);
    // Stops the fade worker and releases the video.
    void Stop();
    void ClearList() { m_List.clear(); }

    // One pass of the fade worker.
    void FadeStep();
    // Elapsed milliseconds of the fade over its duration (1 for none).
    float GetFadeProgress() const;

    int32_t GetState() const { return m_nState.load(); }
    int32_t GetTargetLevel() const { return m_nTargetLevel.load(); }
    int32_t GetFadeDuration() const { return m_nFadeDuration.load(); }
    bool IsSoundEnabled() const { return m_bSoundEnabled.load(); }
    bool IsWorkerRunning() const { return m_hThread != nullptr; }

    ~CVideoPlayer();

private:
    CVideoPlayer();
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;
    static DWORD FadeWorker(void* parameter);
    void SilenceVideo();
    void StopWorker();

    std::atomic<int32_t> m_nState{kIdle};
    std::atomic<int32_t> m_nTargetLevel{1000000};
    std::atomic<int32_t> m_nFadeDuration{0};
    std::atomic<int64_t> m_nFadeStart{0};
    std::atomic<bool> m_bSoundEnabled{true};
    std::atomic<bool> m_bRun{false};
    // Set to wake the worker from its wait when it is to stop.
    HANDLE m_hStopEvent = nullptr;
    HANDLE m_hThread = nullptr;
    CRITICAL_SECTION* m_pLock = nullptr;
    HVIDEO m_hVideo = nullptr;
    std::unordered_map<uint32_t, uint32_t> m_List;
};

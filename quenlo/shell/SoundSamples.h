// The client's interface and event sounds: one sample per data-table sound
// id, played through the engine's client sound manager, where a sound of
// higher priority cuts off the last one played; and the client's sound
// attribute manager, which decides whether a positioned sound is heard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "ConsoleCommands.h"
#include "WeskGameSoundMgr.h"
#include "iltsoundmgr.h"
#include "ltbasedefs.h"

// One played data-table sound: the engine's play record and handle.
class KyvSoundSample {
public:
    KyvSoundSample();
    ~KyvSoundSample();
    KyvSoundSample(const KyvSoundSample&) = delete;
    KyvSoundSample& operator=(const KyvSoundSample&) = delete;

    // Kind 0 plays as a plain sound, 1 ambient, 2 positioned.
    void SetKind(int32_t kind);
    void SetLoop(bool loop);
    void SetFileName(const std::string& fileName);
    void SetVolume(uint8_t volume) { m_Info.m_nVolume = volume; }

    // True when the engine took the sound.
    bool Play();
    bool IsPlaying() const;
    // True when a held sound was killed.
    bool Stop();

    uint32_t GetId() const { return m_nId; }
    uint32_t GetPriority() const { return m_nPriority; }
    const PlaySoundInfo& GetInfo() const { return m_Info; }
    HLTSOUND GetHandle() const { return m_hSound; }

    uint32_t m_nId = 0;
    uint32_t m_nPriority = 3;

private:
    PlaySoundInfo m_Info;
    HLTSOUND m_hSound = nullptr;
};

class KyvSoundSampleMgr {
public:
    KyvSoundSampleMgr();
    ~KyvSoundSampleMgr();
    KyvSoundSampleMgr(const KyvSoundSampleMgr&) = delete;
    KyvSoundSampleMgr& operator=(const KyvSoundSampleMgr&) = delete;

    // The game windows' entry: the data-table sound of that id; volume -1
    // (any negative value) takes the default volume.
    void PlaySoundEx(int32_t soundId, int32_t loop, int32_t volume, int32_t ignored);
    // Builds the sample and stores it under the id; a sample stored there
    // before is stopped and released.
    void PlaySample(const char* fileName, uint32_t soundId, uint32_t priority, int32_t ignored, bool loop,
                    int32_t unused, int32_t volume);
    void StopSample(uint32_t soundId);
    void SetDefaultVolume(int32_t volume);
    int32_t GetDefaultVolume() const { return m_nDefaultVolume; }
    // The engine's answer to SetVolume (0 on success).
    LTRESULT SetGlobalVolume(int32_t volume);
    // 0 after the engine's sound start-up was asked for, 1 when the engine
    // offers no 3-D provider.
    int32_t InitSound();
    void Term();

    KyvSoundSample* FindSample(uint32_t soundId) const;
    uint32_t GetLastPlayedId() const { return m_nLastId; }
    size_t GetSampleCount() const { return m_Samples.size(); }

private:
    std::unordered_map<uint32_t, std::unique_ptr<KyvSoundSample>> m_Samples;
    KyvSoundSample* m_pLastSample = nullptr;
    uint32_t m_nLastId = 0;
    int32_t m_nDefaultVolume = 100;
};

// The sample manager of the client shell while it exists.
extern KyvSoundSampleMgr* g_pSoundSampleMgr;

// The interface sounds the windows play take the default volume of the
// sample manager: the options' interface slider sets it (0..100).
class UISoundPlayer {
public:
    static void SetVolume(int32_t volume);
};

// The client's sound attribute manager ("Attributes\\ClientSnd.txt"): the
// shared sound manager's records, played through the client's sound manager.
class CClientSoundMgr : public WeskGameSoundMgr {
public:
    CClientSoundMgr() = default;
    ~CClientSoundMgr() override;

    // Registers the manager and "SoundPlayOnlyIfHeard", then reads the
    // attribute file; the read's result.
    bool Init(const char* fileName) override;
    // The engine's handle of the sound, or null when it is not played:
    // sound switched off, positioned and out of the listener's hearing, or
    // refused.
    HLTSOUND PlaySound(PlaySoundInfo& info) override;
    LTVector GetObjectPosition(HOBJECT object) override;
    LTVector GetObjectPos(HOBJECT object) { return GetObjectPosition(object); }
    virtual void Term();

private:
    ConsoleVariable m_PlayOnlyIfHeard;
};

// The client sound manager between its Init and Term.
extern CClientSoundMgr* g_pClientSoundMgr;

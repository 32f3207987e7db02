// Inside the engine: the sound manager (ILTSoundMgr), which records the
// sounds played, and the client's start-up of the sound system.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KyvEngine.h"
#include "iltsoundmgr.h"

struct LTSoundHandle {
    uint32_t m_Id = 0;
};

class CEngineObjects;

class CEngineSoundMgr final : public ILTSoundMgr {
public:
    const char* GetClassName() override { return "CLTSoundMgr"; }
    LTRESULT PlaySound(PlaySoundInfo* info, HLTSOUND* sound) override;
    LTRESULT KillSound(HLTSOUND sound) override;
    LTRESULT StopSound(HLTSOUND sound) override;
    LTRESULT GetSoundValue(HLTSOUND sound, float* length) override;
    LTRESULT IsSoundDone(HLTSOUND sound, bool* done) override;
    LTRESULT GetSound3DProviderList(Sound3DProvider** list, uint32_t flags, uint32_t maxVoices) override;
    LTRESULT ReleaseSound3DProviderList(Sound3DProvider* list) override;

    // The client's start-up and global volume.
    LTRESULT InitSound(InitSoundInfo* info);
    LTRESULT SetVolume(uint16_t volume);
    LTRESULT GetVolume(uint16_t* volume);

    std::vector<CRecordedSound> GetRecorded() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Played;
    }
    void SetLength(const char* fileName, float seconds);
    void SetProviders(std::vector<std::string> names);
    void SetInitResult(LTRESULT result) { m_InitResult = result; }
    std::optional<InitSoundInfo> GetInitRecord() const;
    uint16_t GetGlobalVolume() const;
    // A sound class's own volume, 0 to 1 (1 until set).
    float GetClassVolume(uint8_t soundClass) const;
    void SetClassVolume(uint8_t soundClass, float volume);
    // The sound's end, as the mixer would report it; false for an unknown
    // handle.
    bool EndSound(HLTSOUND sound);
    // What PlaySound answers from now on (LT_OK plays).
    void SetPlayResult(LTRESULT result) { m_PlayResult = result; }
    // The objects whose ids the record of a sound on an object keeps.
    void SetObjects(const CEngineObjects* objects) { m_pObjects = objects; }

    // How many sounds the record holds before it lets the oldest of those
    // without a handle go.
    static constexpr size_t kRecordedLimit = 4096;

private:
    CRecordedSound* FindLive(HLTSOUND sound);

    mutable std::mutex m_Lock;
    const CEngineObjects* m_pObjects = nullptr;
    std::vector<std::unique_ptr<LTSoundHandle>> m_Handles;
    std::vector<CRecordedSound> m_Played;
    std::map<std::string, float> m_Lengths;
    uint32_t m_NextId = 1;
    std::vector<std::string> m_Providers{"DirectSound Hardware", "DirectSound Software"};
    std::optional<InitSoundInfo> m_InitRecord;
    LTRESULT m_InitResult = LT_OK;
    LTRESULT m_PlayResult = LT_OK;
    uint16_t m_nVolume = 100;
    std::map<uint8_t, float> m_ClassVolumes;
};

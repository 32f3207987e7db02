// Inside the engine: the sound manager (ILTSoundMgr), which records the
// sounds played.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KyvEngine.h"
#include "iltsoundmgr.h"

struct LTSoundHandle {
    uint32_t m_Id = 0;
};

class CEngineSoundMgr final : public ILTSoundMgr {
public:
    const char* GetClassName() override { return "CLTSoundMgr"; }
    LTRESULT PlaySound(PlaySoundInfo* info, HLTSOUND* sound) override;
    LTRESULT KillSound(HLTSOUND sound) override;
    LTRESULT StopSound(HLTSOUND sound) override;
    LTRESULT GetSoundValue(HLTSOUND sound, float* length) override;

    std::vector<CRecordedSound> GetRecorded() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Played;
    }
    void SetLength(const char* fileName, float seconds);

private:
    CRecordedSound* FindLive(HLTSOUND sound);

    mutable std::mutex m_Lock;
    std::vector<std::unique_ptr<LTSoundHandle>> m_Handles;
    std::vector<CRecordedSound> m_Played;
    std::map<std::string, float> m_Lengths;
    uint32_t m_NextId = 1;
};

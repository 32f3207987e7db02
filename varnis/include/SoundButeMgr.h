// The sound records of "Attributes//SoundButes.txt": one record per section,
// with its weighted sound files and playing parameters, found by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ButeMgrNameMap.h"
#include "GameButeMgr.h"

// Play flags a sound record sets (bits of the engine's play-sound flags).
enum : uint32_t {
    SOUNDFLAG_POSITIONAL = 0x02,   // "PlaysoundLocal" is 0
    SOUNDFLAG_LOOP = 0x04 | 0x10,  // "LoopSound"
    SOUNDFLAG_CTRL_VOLUME = 0x40,  // the volume is not 100
    SOUNDFLAG_CTRL_PITCH = 0x80,   // the pitch is not 1.0
    SOUNDFLAG_REVERB = 0x100,      // "AllowReverb"
    SOUNDFLAG_CLIENT_LOCAL = 0x800, // "PlayClientLocal"
    SOUNDFLAG_PLAY_ONCE = 0x1000,  // "PlayOnce"
};

struct SoundRecord {
    float m_fInnerRadius = 0.0f;
    float m_fOuterRadius = 0.0f;
    float m_fPitch = 0.0f;
    float m_fPlayChance = 0.0f;
    uint8_t m_nVolume = 0;
    int32_t m_nPriority = 0;
    uint32_t m_dwPlayFlags = 0;
    int32_t m_nLipSync = 0;
    float m_fMinDelay = 0.0f;
    float m_fMaxDelay = 0.0f;
};

struct SoundFileList {
    uint32_t m_nNumFiles = 0;
    char m_szName[64] = {};     // the section
    char m_szRootName[64] = {}; // the last section of its "Parent" chain
    std::vector<std::string> m_Files;
    std::vector<float> m_Weights; // cumulative, rising to 1.0
};

class CSoundButeMgr : public CHierarchicalButeMgr {
public:
    CSoundButeMgr() = default;
    ~CSoundButeMgr() override;

    bool Init(const char* fileName) override;

    // The record number of a section, or -1.
    int32_t FindSoundRecord(const char* name) const;
    // One of the record's files, drawn by weight; empty when it has none.
    const char* GetRandomSoundFile(int32_t record) const;

    int32_t GetNumRecords() const { return m_nNumRecords; }
    const SoundRecord* GetSoundRecord(int32_t record) const;
    const SoundFileList* GetFileList(int32_t record) const;

private:
    void FillRecord(const char* section, SoundRecord& record, SoundFileList& files);

    int32_t m_nNumRecords = 0;
    std::unique_ptr<SoundRecord[]> m_pRecords;
    std::unique_ptr<SoundFileList[]> m_pFileLists;
    CButeNameMap<int32_t> m_nameMap;
};

// The manager that last ran Init; the game sound manager finds names in it.
extern CSoundButeMgr* g_pSoundButeMgr;

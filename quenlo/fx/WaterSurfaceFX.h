// Special effect 1: an animated water surface on an engine grid object, by a
// single plasma, a four-layer plasma or a wave simulation with raindrop
// emitters, tinted through a colour table and optionally textured.
#pragma once

#include <cstdint>
#include <vector>

#include "SFXCreateStruct.h"
#include "SpecialFXBase.h"
#include "iltmessage.h"

enum : uint32_t {
    WATER_MODE_PLASMA4 = 1,
    WATER_MODE_WAVES = 2,
    WATER_EMITTERS = 4,
};

struct WaterEmitter {
    float fStrength = 0.0f;
    uint32_t nDropsPerSecond = 0;
    uint32_t nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
};

// The data of effect 1 after its type id.
struct WaterSurfaceData {
    LTVector vExtents;
    uint32_t nColour1 = 0, nColour2 = 0; // RGB 5:6:5
    float fSweepAMin = 0, fSweepAMax = 0, fSweepBMin = 0, fSweepBMax = 0;
    float fSweepAPeriod = 0, fSweepBPeriod = 0;
    float fPanSpeedX = 0, fPanSpeedY = 0;
    float fAlpha = 1.0f;
    float fTimeScale = 1.0f, fDamping = 1.0f, fWaveStrength = 0.0f, fUnused = 0.0f, fSimulationRate = 0.0f;
    float fTextureValueA = 0, fTextureValueB = 0, fWaterTextureValue = 0;
    uint32_t nGridValue = 0;
    char szTexture[256] = {};
    char szEnvMap[256] = {};
    char szMask[256] = {};
    uint32_t nWidth = 0, nHeight = 0, nStartSteps = 0;
    bool bObjectFlag2 = false, bObjectFlag4 = false, bGridFlag2 = false, bGridFlag4 = false, bGridFlag1Off = false,
         bGridFlag8 = false;
    uint32_t nMode = 0;
    uint32_t nLayerSpeeds[4] = {};
    uint32_t nEmitterMask = 0;
    WaterEmitter Emitters[WATER_EMITTERS];
    HOBJECT hUnused = nullptr;
};

struct WaterSurfaceCreateStruct : public SFXCREATESTRUCT {
    void Read(IMessageReader* reader) override;
    WaterSurfaceData m_Data;
};

// The grid size of a requested size: both sides at least 2 (when one is
// below 2, both become 2); in mode 1 each side becomes the nearest power of
// two (the smaller on a tie).
void GetWaterGridSize(uint32_t mode, uint32_t width, uint32_t height, uint32_t* gridWidth, uint32_t* gridHeight);
// The shared sine table: 256 entries of trunc(128 sin(i x 0.07391983)).
const int32_t* GetWaterSineTable();
// The fake-water table is read again at its next use (another game folder).
void ForgetFakeWaterTable();
// The plasma accumulators shared by every surface, back to their start.
void ResetWaterPlasma();
const float* GetWaterPlasmaAccumulators();

// The wave simulation of a grid: two height buffers, the older one
// overwritten by each step.
class CWaterWaves {
public:
    void Init(uint32_t width, uint32_t height);
    // One step of 'dt' seconds (already scaled and limited): the new heights
    // go into the older buffer, which becomes the latest.
    void Step(float dt, float damping, float strength);
    // A drop on a cell of both buffers.
    void Drop(uint32_t column, uint32_t row, float depth);
    const float* GetLatest() const { return m_Buffers[m_nLatest].data(); }
    float GetPreviousStep() const { return m_fPreviousStep; }

private:
    uint32_t m_nWidth = 0, m_nHeight = 0;
    std::vector<float> m_Buffers[2];
    uint32_t m_nLatest = 1;
    float m_fPreviousStep = 1.0f;
};

class CWaterSurfaceFX final : public CSpecialFX {
public:
    static constexpr uint32_t kTypeId = 1;

    bool InitFromStruct(const SFXCREATESTRUCT* record) override;
    bool Init(ILTClient* client) override;
    bool Update() override;
    bool ReadUpdate(IMessageReader* message) override;
    uint32_t GetTypeId() const override { return kTypeId; }

    void ApplyWaterDetail(uint32_t shown, uint32_t shader);
    void RestoreWaterTexture();

    // One step of the wave simulation with the given time step.
    void StepWaves(float timeStep);
    uint32_t GetGridWidth() const { return m_nGridWidth; }
    uint32_t GetGridHeight() const { return m_nGridHeight; }

private:
    void AnimatePlasma(float frameTime);
    void AnimatePlasma4(float frameTime);
    void WriteCells(const int32_t* values);
    void PanTexture(float frameTime);

    WaterSurfaceData m_Data;
    uint32_t m_nGridWidth = 0, m_nGridHeight = 0;
    float m_fPlasmaTime = 0.0f;
    bool m_bSweepARising = true, m_bSweepBRising = true;
    CWaterWaves m_Waves;
    struct EmitterState {
        float fDropsLeft = 0.0f;
        uint32_t nColumn = 0, nRow = 0;
    } m_EmitterStates[WATER_EMITTERS];
    uint32_t m_bShaderApplied = 0;
    std::vector<uint8_t> m_Phase;
    std::vector<uint8_t> m_Mask;
    std::vector<int32_t> m_Scratch;
};

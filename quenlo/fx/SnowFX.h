// Special effect 48: falling snowflakes in a box cut into cells of at most
// 512 x 512 units; the cells near the camera draw flakes from one shared
// pool of random flakes, each stopping at the highest surface below it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleCommands.h"
#include "SFXCreateStruct.h"
#include "SpecialFXBase.h"

// The data of effect 48 after its type id.
struct SnowCreateStruct : public SFXCREATESTRUCT {
    // Frees the texture string.
    ~SnowCreateStruct() override;
    void Read(IMessageReader* reader) override;

    LTVector vHalfDims;
    float fDensity = 0.0f;
    // Doubled on reading.
    float fFlakeSize = 0.0f;
    float fFallSpeed = 0.0f;
    // Turns per second (degrees per second / 360 on reading).
    float fSpinSpeed = 0.0f;
    float fSwayAmplitude = 0.0f;
    float fFarDist = 0.0f;
    LTVector vColour;
    uint8_t nFlag1 = 0;
    uint8_t nFlag2 = 0;
    HSTRING hTexture = nullptr;
};

class CSnowFX;

class CSnowCell {
public:
    static constexpr uint32_t kPoolSize = 16384;
    static constexpr uint32_t kMaxFlakes = 16383;

    explicit CSnowCell(CSnowFX* effect);
    void SetupCell(const LTVector& centre, const LTVector& halfDims);
    void UpdateCount();
    void Activate(float fade);
    void Deactivate();
    // The engine's fetch of three vertices per flake.
    static bool Render(LTCanvasRequest& request, void* owner);

    bool IsActive() const { return m_bActive; }
    HOBJECT GetObject() const { return m_hObject; }
    const LTVector& GetCentre() const { return m_vCentre; }
    const LTVector& GetHalfDims() const { return m_vHalfDims; }
    uint32_t GetFlakeCount() const { return m_nFlakes; }
    uint32_t GetFirstFlake() const { return m_nFirst; }
    const std::vector<float>& GetFloors() const { return m_Floors; }

private:
    friend class CSnowFX;
    CSnowFX* m_pEffect;
    LTVector m_vCentre;
    LTVector m_vHalfDims;
    std::vector<uint32_t> m_Surfaces;
    uint32_t m_nFlakes = 0;
    uint32_t m_nFirst = 0;
    std::vector<float> m_Floors;
    HOBJECT m_hObject = nullptr;
    float m_fFade = 0.0f;
    bool m_bActive = false;
};

class CSnowFX final : public CSpecialFX {
public:
    static constexpr uint32_t kTypeId = 48;
    static constexpr float kCellSide = 512.0f;

    // Switches the cells off and empties the type's pool of render objects.
    ~CSnowFX() override;
    bool InitFromStruct(const SFXCREATESTRUCT* record) override;
    bool Init(ILTClient* client) override;
    bool Update() override;
    bool ReadUpdate(IMessageReader* message) override { return message != nullptr; }
    uint32_t GetTypeId() const override { return kTypeId; }

    // Cells along one axis of a box side: whole 512s, plus one for a rest
    // of at least a unit.
    static uint32_t CellsAlong(float side);

    size_t GetCellCount() const { return m_Cells.size(); }
    const CSnowCell& GetCell(size_t index) const { return *m_Cells[index]; }
    size_t GetActiveCount() const { return m_Active.size(); }
    uint32_t GetColour() const { return m_nColour; }
    uint64_t GetTime() const { return m_nTime; }

private:
    friend class CSnowCell;
    void DeactivateAll();

    LTVector m_vHalfDims;
    LTVector m_vMin, m_vMax;
    float m_fDensity = 0.0f;
    float m_fFlakeSize = 0.0f;
    float m_fFallSpeed = 0.0f;
    float m_fSpinSpeed = 0.0f;
    float m_fSwayAmplitude = 0.0f;
    float m_fFarDist = 0.0f;
    LTVector m_vColour;
    uint32_t m_nColour = 0;
    uint8_t m_nFlag1 = 0;
    uint8_t m_nFlag2 = 0;
    std::string m_strTexture;
    float m_fDensityScale = 0.0f;
    float m_fParticleScale = 0.0f;
    uint64_t m_nTime = 0;
    ConsoleVariable m_Enable;
    ConsoleVariable m_DensityScale;
    ConsoleVariable m_ParticleScale;
    std::vector<std::unique_ptr<CSnowCell>> m_Cells;
    std::vector<CSnowCell*> m_Active;
};

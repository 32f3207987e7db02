// Special effect 54: smoke or mist billboards that sway, placed in cells
// whose particles come from a world data block; the cells near the camera
// are switched on with a distance fade and drawn through the engine's
// canvas callback. Snow (SnowFX.h) shares the fade and the table rules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SFXCreateStruct.h"
#include "SpecialFXBase.h"

// The data of effect 54 after its type id.
struct VolumeEffectCreateStruct : public SFXCREATESTRUCT {
    // Frees the texture string.
    ~VolumeEffectCreateStruct() override;
    void Read(IMessageReader* reader) override;

    LTVector vHalfDims;
    uint32_t nBlockId = 0xFFFFFFFFu;
    float fHeightFactor = 0.0f;
    float fSpread = 0.0f;
    float fMaxSize = 0.0f;
    float fUnused = 0.0f;
    float fSwaySpeed = 0.0f;
    float fSwayAmplitude = 0.0f;
    float fFarDist = 0.0f;
    HSTRING hTexture = nullptr;
    uint8_t nFlags = 0;
};

// The tag of a volume's world data block.
constexpr uint32_t kVolumeEffectDataTag = 0x73F53A84u;

// How much of a cell shows from the camera: 1 within 0.8 of the far
// distance of its box, easing to 0 at the far distance.
float VolumeCellFade(const LTVector& camera, const LTVector& boxMin, const LTVector& boxMax, float farDistance);
// The shared tables of a type: 256 random bytes (the generator seeded with
// 1337) and 320 sines of i x 2 pi / 256 (entry i + 64 is the cosine of i).
struct VolumeTables {
    uint8_t m_Random[256];
    float m_Sine[320];
    void Build();
};

struct VolumeParticle {
    LTVector m_vPos;
    uint32_t m_nColour = 0;
    float m_fSize = 0.0f;
    uint8_t m_nPhase1 = 0;
    uint8_t m_nPhase2 = 0;
    uint8_t m_nFrame = 0;
    // The quad's horizontal half width.
    float m_fHalfX = 0.0f;
    float m_fHalfZ = 0.0f;
};

class CVolumeEffectFX;

class CVolumeCell {
public:
    CVolumeCell(CVolumeEffectFX* effect, const LTVector& centre, const LTVector& halfDims);
    void Activate(float fade);
    void Deactivate();
    // The engine's fetch of four vertices per particle.
    static bool Render(LTCanvasRequest& request, void* owner);

    bool IsActive() const { return m_bActive; }
    HOBJECT GetObject() const { return m_hObject; }
    const LTVector& GetCentre() const { return m_vCentre; }
    const LTVector& GetHalfDims() const { return m_vHalfDims; }
    const std::vector<VolumeParticle>& GetParticles() const { return m_Particles; }
    uint32_t GetFrameCount() const { return m_nFrames; }

private:
    friend class CVolumeEffectFX;
    CVolumeEffectFX* m_pEffect;
    LTVector m_vCentre;
    LTVector m_vHalfDims;
    std::vector<VolumeParticle> m_Particles;
    uint32_t m_nFrames = 1;
    HOBJECT m_hObject = nullptr;
    float m_fFade = 0.0f;
    bool m_bActive = false;
};

class CVolumeEffectFX final : public CSpecialFX {
public:
    static constexpr uint32_t kTypeId = 54;

    // Switches the cells off and empties the type's pool of render objects.
    ~CVolumeEffectFX() override;
    bool InitFromStruct(const SFXCREATESTRUCT* record) override;
    bool Init(ILTClient* client) override;
    bool Update() override;
    bool ReadUpdate(IMessageReader* message) override { return message != nullptr; }
    uint32_t GetTypeId() const override { return kTypeId; }

    // Grows a box (centre, half extents) by the tallest and widest quad
    // and the sway.
    void EnlargeBox(LTVector& centre, LTVector& halfDims) const;

    size_t GetCellCount() const { return m_Cells.size(); }
    const CVolumeCell& GetCell(size_t index) const { return *m_Cells[index]; }
    size_t GetActiveCount() const { return m_Active.size(); }
    // The effect's time in units of 0.0001 s.
    uint64_t GetTime() const { return m_nTime; }
    const LTVector& GetHalfDims() const { return m_vHalfDims; }

private:
    friend class CVolumeCell;
    void ReadCells(const uint8_t* data, uint32_t size);
    void DeactivateAll();

    LTVector m_vHalfDims;
    LTVector m_vMin, m_vMax;
    uint32_t m_nBlockId = 0xFFFFFFFFu;
    float m_fHeightFactor = 0.0f;
    float m_fSpread = 0.0f;
    float m_fMaxSize = 0.0f;
    float m_fUnused = 0.0f;
    float m_fSwaySpeed = 0.0f;
    float m_fSwayAmplitude = 0.0f;
    float m_fFarDist = 0.0f;
    std::string m_strTexture;
    uint8_t m_nFlags = 0;
    uint64_t m_nTime = 0;
    std::vector<std::unique_ptr<CVolumeCell>> m_Cells;
    std::vector<CVolumeCell*> m_Active;
};

// The hidden render objects of a type's switched-off cells: one is taken
// (moved to the centre and shown) or a canvas object made; given back
// hidden; all removed when an effect of the type goes.
HOBJECT TakeCellObject(std::vector<HOBJECT>& pool, ILTClient* client, const LTVector& centre, uint32_t flags2);
void ReturnCellObject(std::vector<HOBJECT>& pool, ILTClient* client, HOBJECT object);
void EmptyCellPool(std::vector<HOBJECT>& pool, ILTClient* client);
// The effect time in seconds, and one frame's whole units of 0.0001 s.
inline float EffectSeconds(uint64_t units) { return float(double(units) * 0.0001); }
uint64_t FrameUnits(float frameTime);
// centre + sign x half extents.
inline LTVector BoxCorner(const LTVector& centre, const LTVector& halfDims, float sign)
{
    return LTVector(centre.x + sign * halfDims.x, centre.y + sign * halfDims.y, centre.z + sign * halfDims.z);
}
// Has the engine draw a switched-on cell's box through 'render'.
void SetCellRenderCallback(ILTClient* client, HOBJECT object, LTCanvasFn render, void* owner, const LTVector& centre,
                           const LTVector& halfDims, const std::string& texture, uint32_t flags, uint32_t flags2);
// Switches a cell off: its object goes back to the pool and the cell leaves
// its effect's list of active cells.
template <class Cell>
void SwitchCellOff(Cell* cell, std::vector<Cell*>& active, std::vector<HOBJECT>& pool, ILTClient* client,
                   HOBJECT& object, bool& isActive)
{
    if (!isActive)
        return;
    ReturnCellObject(pool, client, object);
    object = nullptr;
    isActive = false;
    active.erase(std::remove(active.begin(), active.end(), cell), active.end());
}
// (integer part of 'value') mod 256, for any float.
uint32_t WrapByte(float value);

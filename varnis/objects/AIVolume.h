// The AI volumes: axis-aligned boxes of the level that mark the space AI
// paths may use, and the flight volumes among them, where a flying
// character may travel. Each volume is a lite object; once the world is
// loaded the volume manager gives it one neighbour record per adjoining
// volume of its kind, which the volume path search walks. AI regions are
// engine objects that group volumes by name.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineTypes.h"
#include "GameBaseLite.h"
#include "ltserverobj.h"

class AIRegion;
class AISpatialRepresentation;
class AIVolume;
class CGameObjectBase;

// A reference to a volume or region inside a saved state: a 1-bit 0 and the
// engine object, or a 1-bit 1 and the lite object's serial number.
void WriteAIObjectRef(IMessageWriter* writer, ILTBaseClass* object);
ILTBaseClass* ReadAIObjectRef(IMessageReader* reader);

// The connection between a volume and one adjoining volume of its kind.
class AISpatialNeighbor {
public:
    static constexpr float kSlotWidth = 48.0f;

    virtual ~AISpatialNeighbor() = default;
    AISpatialRepresentation* GetSpatialRepresentation() const { return m_pNeighbor; }
    // Sets the connection up from 'self' towards 'other'; false (with a line
    // in "DebugMsg.log") when it is shorter than one slot.
    bool Init(AISpatialRepresentation* self, AISpatialRepresentation* other);

    void Save(IMessageWriter* writer) const;
    void Load(IMessageReader* reader);

    AISpatialRepresentation* m_pNeighbor = nullptr;
    LTVector m_Centre;
    LTVector m_End1;
    LTVector m_End2;
    LTVector m_Midpoint;
    // Points from the connection into the owning volume (components -1, 0,
    // 1).
    LTVector m_Normal;
    // Unit, end 1 to end 2, horizontal.
    LTVector m_Direction;
    float m_fLength = 0.0f;
    int32_t m_nSlots = 0;
    // How many paths hold each slot.
    std::vector<float> m_SlotUsage;
    // 1 when the connection runs along x.
    int32_t m_nAxis = 0;
    // Where the neighbour lies: 1 +x, 2 -x, 4 -z, 8 +z.
    int32_t m_nSide = 0;
};

class AIVolumeNeighbor : public AISpatialNeighbor {
public:
    AIVolume* GetVolume() const;
    // The slot nearest the point that is least used; 'preferred' tells
    // whether it is the one nearest the point.
    int32_t ReserveSlot(const LTVector& point, bool& preferred);
    void ReleaseSlot(int32_t slot);
    LTVector GetSlotCentre(int32_t slot) const;
    // The centre of the piece of the connection (pieces 'spacing' long)
    // nearest the target; the midpoint for no spacing or a single piece.
    LTVector ClampToConnection(const LTVector& target, float spacing) const;
};

class AIGeometry : public GameBaseLite {
public:
    AIGeometry();
    ~AIGeometry() override = default;

    void SaveState(IMessageWriter* writer) override;
    void LoadState(IMessageReader* reader) override;
    bool AcceptCreation(const ObjectCreateStruct* record) override;
    // Reads "Pos", "Dims" and "Rotation" and computes the corners.
    virtual bool ReadProp(const ObjectCreateStruct* record);
    virtual int32_t Verify() { return 0; }

    // Twelve edge lines and the top face in the colour (0xRRGGBB).
    void DrawDebugBox(uint32_t colour) const;
    // Sets the box directly (centre and half extents, rounded).
    void SetBox(const LTVector& centre, const LTVector& dims);

    const LTVector& GetDims() const { return m_Dims; }
    const LTVector& GetCentre() const { return m_Centre; }
    const LTVector& GetCorner(int i) const { return m_Corners[i]; }
    const LTVector& GetFacing() const { return m_Facing; }
    int32_t GetDebugLineBase() const { return m_nDebugLineBase; }
    float MinX() const { return m_Corners[0].x; }
    float MaxX() const { return m_Corners[1].x; }
    float MinZ() const { return m_Corners[2].z; }
    float MaxZ() const { return m_Corners[0].z; }
    float MinY() const { return m_Corners[4].y; }
    float MaxY() const { return m_Corners[0].y; }

    // All bounds inclusive.
    bool ContainsPoint(const LTVector& p) const;
    bool ContainsInPlane(const LTVector& p) const;
    // Bit 1 tests x, bit 4 z, bit 2 y widened by the tolerance.
    bool ContainsWithFlags(const LTVector& p, uint32_t flags, float tolerance) const;
    // The nearest-volume measure: the summed whole distances outside the box
    // on each axis; 2147483647 inside.
    int32_t DistanceMeasure(const LTVector& p) const;

    // The next twelve debug-line ids go to each new object (module-wide,
    // never reset).
    static int32_t PeekNextDebugLineBase();

protected:
    void ComputeCorners();

    LTVector m_Dims;
    LTVector m_Centre;
    LTVector m_Corners[8];
    LTVector m_Facing;
    int32_t m_nDebugLineBase = 0;
};

class AISpatialRepresentation : public AIGeometry {
public:
    ~AISpatialRepresentation() override;

    void SaveState(IMessageWriter* writer) override;
    void LoadState(IMessageReader* reader) override;
    void InitialUpdate(float kind) override;
    bool ReadProp(const ObjectCreateStruct* record) override;
    virtual void AddToRegion(AIRegion* region) { (void)region; }
    virtual bool IsTouching(const AISpatialRepresentation* other) const
    {
        (void)other;
        return false;
    }
    virtual uint32_t GetVolumeKind() const { return 0; }
    virtual uint32_t GetDebugColour() const { return 0x00FFFF; }

    int32_t GetNeighborCount() const { return int32_t(m_Neighbors.size()); }
    AIVolumeNeighbor* GetNeighbor(int32_t i) { return i >= 0 && i < GetNeighborCount() ? &m_Neighbors[i] : nullptr; }
    std::vector<AIVolumeNeighbor>& GetNeighbors() { return m_Neighbors; }
    AIRegion* GetRegion() const { return m_pRegion; }
    HSTRING GetPendingRegionName() const { return m_hPendingRegion; }
    int32_t GetSearchable() const { return m_nSearchable; }
    bool IsEnabled() const { return m_bEnabled != 0; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled ? 1 : 0; }

protected:
    std::vector<AIVolumeNeighbor> m_Neighbors;
    HSTRING m_hPendingRegion = nullptr;
    AIRegion* m_pRegion = nullptr;
    int32_t m_nSearchable = 255;
    int32_t m_bEnabled = 1;
};

class AIVolume : public AISpatialRepresentation {
public:
    // How far apart two boxes may lie on each axis and still touch.
    static constexpr float kTouchDistance = 30.0f;

    AIVolume();
    ~AIVolume() override;

    void SaveState(IMessageWriter* writer) override;
    void LoadState(IMessageReader* reader) override;
    bool ReadProp(const ObjectCreateStruct* record) override;
    int32_t Verify() override;
    void AddToRegion(AIRegion* region) override;
    bool IsTouching(const AISpatialRepresentation* other) const override;
    uint32_t GetVolumeKind() const override { return 1; }
    uint32_t GetDebugColour() const override;
    virtual bool IsUsable() const { return true; }
    virtual bool CanLeaveTo(CGameObjectBase* owner, AIVolume* next) const
    {
        (void)owner, (void)next;
        return true;
    }
    virtual bool CanEnterFrom(CGameObjectBase* owner, AIVolume* previous) const
    {
        (void)owner, (void)previous;
        return true;
    }
    virtual bool CanPassThrough(CGameObjectBase* owner, AIVolume* previous, AIVolume* next) const
    {
        (void)owner, (void)previous, (void)next;
        return true;
    }
    void OnLinkBroken(LTObjRefNotifier* reference, HOBJECT object) override;

    float GetPathWeight() const { return m_fPathWeight; }
    bool IsLit() const { return m_bLit != 0; }
    HSTRING GetLightSwitchName() const { return m_hLightSwitchName; }

    // Scratch of the volume path search.
    float m_fSearchCost = 0.0f;
    AIVolume* m_pSearchPrevious = nullptr;
    LTVector m_SearchEntry[2];

private:
    float m_fPathWeight = 1.0f;
    LTObjRef m_Door;
    int32_t m_bDoorFlag = 0;
    int32_t m_nDoorCount = 0;
    LTObjRefNotifier m_Links[2];
    int32_t m_bLitAtStart = 1;
    int32_t m_bLit = 1;
    LTObjRef m_LightSwitch;
    HSTRING m_hLightSwitchName = nullptr;
};

class AIVolumeFly : public AIVolume {
public:
    uint32_t GetVolumeKind() const override { return 512; }
};

// A named group of volumes: every volume whose "Region" names it adds
// itself at its start-of-world update.
class AIRegion : public BaseClass {
public:
    ~AIRegion() override;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;
    int32_t ReadProp(const ObjectCreateStruct* record);
    void AddVolume(AISpatialRepresentation* volume);
    void Save(IMessageWriter* writer);
    void Load(IMessageReader* reader);

    const std::vector<AISpatialRepresentation*>& GetVolumes() const { return m_Volumes; }
    const LTVector& GetBoxMin() const { return m_BoxMin; }
    const LTVector& GetBoxMax() const { return m_BoxMax; }
    HSTRING GetRegionName() const { return m_hName; }

private:
    HSTRING m_hName = nullptr;
    std::vector<AISpatialRepresentation*> m_Volumes;
    LTVector m_BoxMin;
    LTVector m_BoxMax;
};

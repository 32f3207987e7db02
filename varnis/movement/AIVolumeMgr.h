// The AI volume manager: collects the world's AI volumes once its objects
// exist, checks their sizes, connects each to the touching volumes of its
// kind, and answers which volume contains or lies nearest a point. The
// region manager lists the world's AI regions.
#pragma once

#include <cstdint>
#include <vector>

#include "AIVolume.h"

class CGameObjectBase;

class IMessageReader;
class IMessageWriter;

class CAISpatialRepresentationMgr {
public:
    virtual ~CAISpatialRepresentationMgr() = default;
    virtual void Load(IMessageReader* reader);
    virtual void Save(IMessageWriter* writer);

    // Collects the lite objects of the class (or derived), verifies them and
    // builds every one's neighbour records.
    void Init(const char* className);
    bool IsInitialised() const { return m_bInitialised != 0; }
    // Builds one volume's neighbour records from the list.
    void FindNeighbors(AISpatialRepresentation* volume);

protected:
    // The records from those of 'others' (a part of the list, in list order,
    // holding every volume that may touch this one).
    void FindNeighborsAmong(AISpatialRepresentation* volume, const std::vector<AISpatialRepresentation*>& others);

    int32_t m_bInitialised = 0;
    std::vector<AISpatialRepresentation*> m_Volumes;
};

class CAIVolumeMgr : public CAISpatialRepresentationMgr {
public:
    static constexpr int kMaxNeighbors = 16;

    CAIVolumeMgr();
    ~CAIVolumeMgr() override;

    void Load(IMessageReader* reader) override;
    void Save(IMessageWriter* writer) override;

    void Init();
    void Term() { m_bInitialised = 0; }

    int32_t GetVolumeCount() const { return int32_t(m_Volumes.size()); }
    // Null while uninitialised or for an index out of range.
    AIVolume* GetVolume(int32_t index) const;
    // Kind 1 tests the x/z rectangle, kind 512 the box; other kinds find
    // nothing.
    AIVolume* FindContainingVolume(const LTVector& point, uint32_t kind) const;
    AIVolume* FindVolumeInPlane(const LTVector& point, uint32_t kind) const;
    AIVolume* FindNearestVolume(const LTVector& point, uint32_t kind) const;
    // A searchable, enabled volume passing the flag test: the hint, its
    // neighbours, then (with 'searchAll') the whole list.
    AIVolume* FindVolumeNear(const LTVector& point, uint32_t flags, float tolerance, AIVolume* hint,
                             bool searchAll) const;
    AIVolumeNeighbor* FindNeighborRecord(CGameObjectBase* owner, AIVolume* from, AIVolume* to) const;

private:
    int32_t m_bExtra = 0;
};

// The manager while it exists.
extern CAIVolumeMgr* g_pAIVolumeMgr;

class CAIRegionMgr {
public:
    CAIRegionMgr();
    ~CAIRegionMgr();

    void Init();
    void Term();
    bool IsInitialised() const { return m_bInitialised != 0; }
    int32_t GetRegionCount() const { return int32_t(m_Regions.size()); }
    AIRegion* GetRegion(int32_t index) const
    {
        return index >= 0 && index < GetRegionCount() ? m_Regions[size_t(index)] : nullptr;
    }

private:
    int32_t m_bInitialised = 0;
    std::vector<AIRegion*> m_Regions;
};

extern CAIRegionMgr* g_pAIRegionMgr;

// AI paths and the volume path planner: a breadth-first search over the
// volumes' neighbour records from the volume nearest the start to the one
// nearest the goal, turned into move waypoints through one crossing point
// per connection. Paths and waypoints are recycled through a class factory.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "EngineTypes.h"
#include "ltbasedefs.h"

class AIVolume;
class CAIRegionMgr;
class CAIVolumeMgr;
class CGameObjectBase;

// Whether the console variable "FlyPathDebug" is at least 1.
bool IsFlyPathDebugOn();

class CAIClassAbstract {
public:
    virtual ~CAIClassAbstract() = default;
    virtual int32_t GetClassId() const = 0;
    virtual const char* GetClassName() const = 0;
};

// Makes and recycles the AI objects by class id: released objects are
// destroyed in place and their memory is kept for the next of their class.
class CAIClassFactory {
public:
    using CreateFn = CAIClassAbstract* (*)(void* memory);
    using DestroyFn = void (*)(CAIClassAbstract* object);

    static CAIClassFactory& GetInstance();
    ~CAIClassFactory();

    // The next class id (1, 2, ...).
    int32_t Register(CreateFn create, DestroyFn destroy, size_t size);
    // Null for an unknown id.
    CAIClassAbstract* Create(int32_t classId);
    void Release(CAIClassAbstract* object);
    size_t GetFreeCount(int32_t classId) const;

private:
    struct Entry {
        CreateFn pCreate;
        DestroyFn pDestroy;
        size_t nSize;
    };
    std::map<int32_t, Entry> m_Classes;
    std::map<int32_t, std::vector<void*>> m_Free;
    std::set<void*> m_Allocated;
};

class CAIPathWaypoint : public CAIClassAbstract, public ILTObjRefReceiver {
public:
    enum : int32_t { kMove = 2, kCross = 20 };
    static const int32_t kClassId;

    CAIPathWaypoint();
    int32_t GetClassId() const override { return kClassId; }
    const char* GetClassName() const override { return "CAIPathWaypoint"; }
    void OnLinkBroken(LTObjRefNotifier* reference, HOBJECT object) override;

    void InitMove(CGameObjectBase* owner, int32_t instruction, const LTVector& position, int32_t ordinal);
    void InitCross(CGameObjectBase* owner, int32_t slot, AIVolume* from, AIVolume* to);

    CGameObjectBase* m_pOwner = nullptr;
    int32_t m_nInstruction = 0;
    LTVector m_Position;
    LTObjRefNotifier m_VolumeARef;
    AIVolume* m_pVolumeA = nullptr;
    LTObjRefNotifier m_VolumeBRef;
    AIVolume* m_pVolumeB = nullptr;
    int32_t m_nSlot = -1;
    int32_t m_nId = 0;
    int32_t m_nOrdinal = -1;
    int32_t m_bMove = 0;
};

class CAIPath : public CAIClassAbstract {
public:
    static const int32_t kClassId;

    explicit CAIPath(CGameObjectBase* owner = nullptr) : m_pOwner(owner) {}
    ~CAIPath() override { Clear(); }
    CAIPath(const CAIPath&) = delete;
    CAIPath& operator=(const CAIPath&) = delete;
    int32_t GetClassId() const override { return kClassId; }
    const char* GetClassName() const override { return "CAIPath"; }

    void SetOwner(CGameObjectBase* owner) { m_pOwner = owner; }
    CGameObjectBase* GetOwner() const { return m_pOwner; }
    // Stamps the waypoint with the planner's next id and appends it.
    void AddWaypoint(CAIPathWaypoint* waypoint);
    // Gives the crossing slots back and releases every waypoint.
    void Clear();
    void AppendPositions(std::vector<LTVector>& points) const;
    const std::vector<CAIPathWaypoint*>& GetWaypoints() const { return m_Waypoints; }

private:
    CGameObjectBase* m_pOwner;
    std::vector<CAIPathWaypoint*> m_Waypoints;
    int32_t m_nCurrent = 0;
};

class CAIPathPlanner {
public:
    // The open list's room; worlds with more volumes get no paths.
    static constexpr int32_t kMaxVolumes = 4096;

    CAIPathPlanner();
    ~CAIPathPlanner();
    CAIPathPlanner(const CAIPathPlanner&) = delete;
    CAIPathPlanner& operator=(const CAIPathPlanner&) = delete;

    // The world start: the volumes and regions again.
    void Init();
    void Term();
    bool IsInitialised() const { return m_bInitialised != 0; }
    int32_t FindPath(CGameObjectBase* owner, const LTVector& start, const LTVector& goal, int32_t flag, CAIPath* path,
                     uint32_t kind);
    int32_t NextWaypointId() { return m_nNextWaypointId++; }

    CAIVolumeMgr* GetVolumeMgr() const { return m_pVolumeMgr.get(); }
    CAIRegionMgr* GetRegionMgr() const { return m_pRegionMgr.get(); }

private:
    bool SearchVolumes(AIVolume* source, AIVolume* destination, const LTVector& start);

    int32_t m_bInitialised = 0;
    int32_t m_nNextWaypointId = 1;
    std::unique_ptr<CAIVolumeMgr> m_pVolumeMgr;
    std::unique_ptr<CAIRegionMgr> m_pRegionMgr;
};

// The planner while it exists.
extern CAIPathPlanner* g_pAIPathPlanner;

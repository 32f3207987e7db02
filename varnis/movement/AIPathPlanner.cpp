// The AI class factory, paths, waypoints and the volume path planner.
#include "AIPathPlanner.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "AIVolumeMgr.h"
#include "ConsoleLog.h"
#include "EngineInterfaces.h"
#include "GameObjectBase.h"
#include "iltclient.h"

// Plans flying paths through a graph of connected volumes and owns the pooled objects those paths
// are made of. FindPath looks up the volumes nearest to start and goal, SearchVolumes links them
// through each volume's m_pSearchPrevious, and the chain read back from those links becomes move
// and cross waypoints on the caller's path. Waypoints come from the class factory, which reuses
// the memory of released ones. Each crossing reserves a slot in a neighbour record, held until
// CAIPath::Clear gives it back. The search marks live in the shared volumes, so each search
// overwrites the last one's.
CAIPathPlanner* g_pAIPathPlanner = nullptr;

namespace {

// The largest finite float. While the destination still has this cost, the pruning test in
// SearchVolumes discards nothing.
constexpr float kUnreached = 3.4028235e38f;

template <class T>
CAIClassAbstract* CreateIn(void* memory)
{
    return memory ? new (memory) T() : new T();
}

// Runs the destructor only and leaves the memory allocated, so that Release can put the block on a
// free list. One function serves all registered classes, which relies on the base destructor being
// virtual.
void DestroyInPlace(CAIClassAbstract* object)
{
    object->~CAIClassAbstract();
}

} // namespace

// Waypoints register first (id 1), paths second (id 2).
const int32_t CAIPathWaypoint::kClassId =
    CAIClassFactory::GetInstance().Register(&CreateIn<CAIPathWaypoint>, &DestroyInPlace, sizeof(CAIPathWaypoint));
const int32_t CAIPath::kClassId =
    CAIClassFactory::GetInstance().Register(&CreateIn<CAIPath>, &DestroyInPlace, sizeof(CAIPath));

bool IsFlyPathDebugOn()
{
    if (!g_pLTClient)
        return false;
    HCONSOLEVAR variable = g_pLTClient->FindConsoleVariable("FlyPathDebug");
    return variable && g_pLTClient->GetConsoleVariableFloat(variable) >= 1.0f;
}

// --- the class factory -------------------------------------------------------------

CAIClassFactory& CAIClassFactory::GetInstance()
{
    // A function-local static is built on first use, so the kClassId initialisers above can
    // register during static initialisation.
    static CAIClassFactory factory;
    return factory;
}

CAIClassFactory::~CAIClassFactory()
{
    // Only released objects are left to free: their memory is in the free
    // lists; objects still alive belong to their holders.
    for (auto& [id, memories] : m_Free)
        for (void* memory : memories) {
            m_Allocated.erase(memory);
            ::operator delete(memory);
        }
}

int32_t CAIClassFactory::Register(CreateFn create, DestroyFn destroy, size_t size)
{
    // Ids run from 1 in registration order and entries are not removed, so an id stays unique.
    // Changing the order of the kClassId definitions changes the ids.
    const int32_t id = int32_t(m_Classes.size()) + 1;
    m_Classes[id] = Entry{create, destroy, size};
    return id;
}

CAIClassAbstract* CAIClassFactory::Create(int32_t classId)
{
    const auto entry = m_Classes.find(classId);
    if (entry == m_Classes.end())
        return nullptr;
    // The free list is per class, so a reused block always has the right size. The most recently
    // released block is taken first, and the constructor runs again on it, so no old state carries
    // over.
    std::vector<void*>& free = m_Free[classId];
    void* memory = nullptr;
    if (!free.empty()) {
        memory = free.back();
        free.pop_back();
    } else {
        memory = ::operator new(entry->second.nSize);
        m_Allocated.insert(memory);
    }
    return entry->second.pCreate(memory);
}

void CAIClassFactory::Release(CAIClassAbstract* object)
{
    if (!object)
        return;
    // The id must be read before the destructor runs. An object of an unregistered class is left
    // untouched.
    const int32_t id = object->GetClassId();
    const auto entry = m_Classes.find(id);
    if (entry == m_Classes.end())
        return;
    entry->second.pDestroy(object);
    // The base pointer is stored as the block's address, so CAIClassAbstract must sit at the very
    // start of each registered class. Releasing an object twice would list its block twice and
    // hand it to two holders.
    m_Free[id].push_back(static_cast<void*>(object));
}

size_t CAIClassFactory::GetFreeCount(int32_t classId) const
{
    const auto found = m_Free.find(classId);
    return found == m_Free.end() ? 0 : found->second.size();
}

// --- waypoints and paths --------------------------------------------------------------

CAIPathWaypoint::CAIPathWaypoint() : m_VolumeARef(this), m_VolumeBRef(this) {}

// Forgets the volume whose engine object went away. Clear then finds a null volume and skips the
// slot release instead of following a dead pointer.
void CAIPathWaypoint::OnLinkBroken(LTObjRefNotifier* reference, HOBJECT)
{
    if (reference == &m_VolumeARef)
        m_pVolumeA = nullptr;
    else if (reference == &m_VolumeBRef)
        m_pVolumeB = nullptr;
}

void CAIPathWaypoint::InitMove(CGameObjectBase* owner, int32_t instruction, const LTVector& position, int32_t ordinal)
{
    m_pOwner = owner;
    m_nInstruction = instruction;
    m_Position = position;
    m_nOrdinal = ordinal;
    m_bMove = 1;
}

void CAIPathWaypoint::InitCross(CGameObjectBase* owner, int32_t slot, AIVolume* from, AIVolume* to)
{
    m_pOwner = owner;
    m_nInstruction = kCross;
    m_nSlot = slot;
    m_pVolumeA = from;
    m_pVolumeB = to;
    // Volumes are lite objects: their engine objects, when there are any,
    // are what the references follow.
    m_VolumeARef = from ? from->m_hObject : nullptr;
    m_VolumeBRef = to ? to->m_hObject : nullptr;
}

void CAIPath::AddWaypoint(CAIPathWaypoint* waypoint)
{
    if (!waypoint)
        return;
    // Ids come from the planner's counter; without a planner the waypoint gets 0.
    waypoint->m_nId = g_pAIPathPlanner ? g_pAIPathPlanner->NextWaypointId() : 0;
    m_Waypoints.push_back(waypoint);
}

// Gives back the reserved slots and returns the waypoints to the factory. The slot must go first,
// because Release destroys the waypoint that holds its number.
void CAIPath::Clear()
{
    for (CAIPathWaypoint* waypoint : m_Waypoints) {
        if (waypoint->m_nInstruction == CAIPathWaypoint::kCross && waypoint->m_pVolumeA && waypoint->m_pVolumeB &&
            g_pAIVolumeMgr)
            if (AIVolumeNeighbor* record =
                    g_pAIVolumeMgr->FindNeighborRecord(m_pOwner, waypoint->m_pVolumeA, waypoint->m_pVolumeB))
                record->ReleaseSlot(waypoint->m_nSlot);
        CAIClassFactory::GetInstance().Release(waypoint);
    }
    m_Waypoints.clear();
    m_nCurrent = 0;
}

void CAIPath::AppendPositions(std::vector<LTVector>& points) const
{
    for (const CAIPathWaypoint* waypoint : m_Waypoints)
        if (waypoint->m_bMove)
            points.push_back(waypoint->m_Position);
}

// --- the planner -------------------------------------------------------------------------

CAIPathPlanner::CAIPathPlanner()
    : m_pVolumeMgr(std::make_unique<CAIVolumeMgr>()), m_pRegionMgr(std::make_unique<CAIRegionMgr>())
{
    g_pAIPathPlanner = this;
}

CAIPathPlanner::~CAIPathPlanner()
{
    // A newer planner may have taken over the global pointer, which must then stay.
    if (g_pAIPathPlanner == this)
        g_pAIPathPlanner = nullptr;
}

void CAIPathPlanner::Term()
{
    m_pRegionMgr->Term();
    m_pVolumeMgr->Term();
    m_bInitialised = 0;
}

void CAIPathPlanner::Init()
{
    // Starting with Term makes Init repeatable. Regions are set up after the volumes and torn down
    // before them.
    Term();
    m_pVolumeMgr->Init();
    m_pRegionMgr->Init();
    m_bInitialised = 1;
}

bool CAIPathPlanner::SearchVolumes(AIVolume* source, AIVolume* destination, const LTVector& start)
{
    if (!source || !destination)
        return false;
    // A shared but unusable volume falls through to the search and ends as false, since the source
    // never gets a predecessor.
    if (destination->IsUsable() && source == destination)
        return true;
    const int32_t count = m_pVolumeMgr->GetVolumeCount();
    if (count >= kMaxVolumes) {
        PrintWarning("**** Number of volumes exceed the max count (%d)!  No pathfinding possible! ****", kMaxVolumes);
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
        if (AIVolume* volume = m_pVolumeMgr->GetVolume(i)) {
            volume->m_pSearchPrevious = nullptr;
            volume->m_fSearchCost = kUnreached;
        }
    source->m_fSearchCost = 0.0f;
    source->m_SearchEntry[0] = start;
    // The standard heap functions keep the largest element in front; the reversed comparison
    // brings out the cheapest volume instead.
    const auto later = [](const AIVolume* a, const AIVolume* b) { return a->m_fSearchCost > b->m_fSearchCost; };
    std::vector<AIVolume*> open{source};
    int32_t popped = 0;
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), later);
        AIVolume* volume = open.back();
        open.pop_back();
        ++popped;
        // Once the destination has been reached at cost 3, say, volumes costing 4 or more are
        // dropped unexpanded.
        if (volume->m_fSearchCost > destination->m_fSearchCost)
            continue;
        for (AIVolumeNeighbor& record : volume->GetNeighbors()) {
            AIVolume* next = record.GetVolume();
            // Only the source has a cost of 0.1 or less, so this test keeps the search from
            // re-entering it. A volume that already has a predecessor keeps it: the first way in
            // wins.
            if (!next || next->m_fSearchCost <= 0.1f || !next->IsEnabled() || next->m_pSearchPrevious)
                continue;
            if (!volume->CanLeaveTo(nullptr, next) || !next->CanEnterFrom(nullptr, volume) ||
                !volume->CanPassThrough(nullptr, volume->m_pSearchPrevious, next))
                continue;
            if (int32_t(open.size()) >= kMaxVolumes)
                continue;
            // The cost is the number of volumes expanded so far, not a distance. The source is
            // popped first and gives its neighbours 1, the next volume gives its own 2, so the
            // search spreads breadth-first.
            next->m_fSearchCost = float(popped);
            next->m_pSearchPrevious = volume;
            next->m_SearchEntry[0] = record.m_Centre;
            open.push_back(next);
            std::push_heap(open.begin(), open.end(), later);
        }
    }
    return destination->m_pSearchPrevious != nullptr;
}

int32_t CAIPathPlanner::FindPath(CGameObjectBase* owner, const LTVector& start, const LTVector& goal, int32_t,
                                 CAIPath* path, uint32_t kind)
{
    if (!path)
        return 0;
    // Clearing first frees the slots of the previous path, and leaves the path empty when no route
    // is found.
    path->Clear();
    AIVolume* source = m_pVolumeMgr->FindNearestVolume(start, kind);
    AIVolume* destination = m_pVolumeMgr->FindNearestVolume(goal, kind);
    const bool debug = IsFlyPathDebugOn();
    if (!SearchVolumes(source, destination, start)) {
        if (debug && source && destination)
            for (int32_t i = 0; i < m_pVolumeMgr->GetVolumeCount(); ++i)
                if (AIVolume* volume = m_pVolumeMgr->GetVolume(i); volume && volume->m_pSearchPrevious)
                    volume->DrawDebugBox(0x00FF00);
        return 0;
    }
    // The chain, source first.
    std::vector<AIVolume*> chain;
    if (source != destination)
        for (AIVolume* volume = destination; volume; volume = volume->m_pSearchPrevious) {
            chain.insert(chain.begin(), volume);
            // The size limit ends the walk even if the links never lead back to the source.
            if (volume == source || int32_t(chain.size()) > m_pVolumeMgr->GetVolumeCount())
                break;
        }
    if (debug)
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            chain[i]->DrawDebugBox(0xFF0000);

    CAIClassFactory& factory = CAIClassFactory::GetInstance();
    const auto addMove = [&](const LTVector& position, int32_t ordinal) {
        auto* waypoint = static_cast<CAIPathWaypoint*>(factory.Create(CAIPathWaypoint::kClassId));
        waypoint->InitMove(owner, CAIPathWaypoint::kMove, position, ordinal);
        path->AddWaypoint(waypoint);
    };
    if (source == destination) {
        addMove(goal, 0);
        return 1;
    }
    // For volumes A, B, C the path is: move to start (0), move to the A-B crossing (1), cross,
    // move to the B-C crossing (2), cross, move to goal (3). Cross waypoints take no ordinal.
    int32_t ordinal = 0;
    addMove(start, ordinal++);
    LTVector current = start;
    const float spacing = 2.5f * GetPathRadius();
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        AIVolume* from = chain[i];
        AIVolume* to = chain[i + 1];
        AIVolumeNeighbor* record = m_pVolumeMgr->FindNeighborRecord(owner, from, to);
        if (!record)
            continue;
        // Only the last crossing aims at the goal; earlier ones stay close to the current
        // position. With three volumes, i = 0 uses current and i = 1 uses goal.
        const LTVector target = i + 2 < chain.size() ? current : goal;
        LTVector crossing = record->ClampToConnection(target, spacing);
        bool preferred = false;
        const int32_t slot = record->ReserveSlot(crossing, preferred);
        // Without the preferred spot, the path goes through the centre of the slot that was
        // actually reserved.
        if (!preferred)
            crossing = record->GetSlotCentre(slot);
        addMove(crossing, ordinal++);
        auto* cross = static_cast<CAIPathWaypoint*>(factory.Create(CAIPathWaypoint::kClassId));
        cross->InitCross(owner, slot, from, to);
        path->AddWaypoint(cross);
        current = crossing;
    }
    addMove(goal, ordinal);
    return 1;
}

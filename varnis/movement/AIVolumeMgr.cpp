// The AI volume and region managers.
#include "AIVolumeMgr.h"

#include <algorithm>

#include "ConsoleLog.h"
#include "EngineInterfaces.h"
#include "LiteObjectMgr.h"
#include "iltmessage.h"
#include "iltserver.h"

CAIVolumeMgr* g_pAIVolumeMgr = nullptr;
CAIRegionMgr* g_pAIRegionMgr = nullptr;

namespace {

// A candidate meeting the volume only at a corner is dropped.
constexpr float kMinOverlapSquared = 0.5f;

bool IsKind(const AISpatialRepresentation* volume, uint32_t kind)
{
    return volume && volume->GetVolumeKind() == kind;
}

} // namespace

void CAISpatialRepresentationMgr::Init(const char* className)
{
    m_bInitialised = 0;
    m_Volumes.clear();
    CLiteObjectMgr* manager = GetLiteObjectMgr();
    HCLASS objectClass = g_pLTServer ? g_pLTServer->GetClass(className) : nullptr;
    if (manager && objectClass) {
        std::vector<GameBaseLite*> found;
        manager->FindObjectsOfClass(objectClass, &found);
        for (GameBaseLite* object : found)
            if (auto* volume = dynamic_cast<AISpatialRepresentation*>(object))
                m_Volumes.push_back(volume);
    }
    for (AISpatialRepresentation* volume : m_Volumes)
        volume->Verify();
    for (AISpatialRepresentation* volume : m_Volumes)
        FindNeighbors(volume);
    m_bInitialised = 1;
}

void CAISpatialRepresentationMgr::Save(IMessageWriter* writer)
{
    if (!writer)
        return;
    writer->WriteBits(m_bInitialised ? 1 : 0, 1);
    writer->WriteBits(uint32_t(m_Volumes.size()), 32);
    for (AISpatialRepresentation* volume : m_Volumes)
        WriteAIObjectRef(writer, volume);
}

void CAISpatialRepresentationMgr::Load(IMessageReader* reader)
{
    if (!reader)
        return;
    m_bInitialised = int32_t(reader->ReadBits(1));
    uint32_t count = reader->ReadBits(32);
    const uint32_t left = reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0;
    if (count > left)
        count = 0;
    m_Volumes.clear();
    for (uint32_t i = 0; i < count; ++i)
        if (auto* volume = dynamic_cast<AISpatialRepresentation*>(ReadAIObjectRef(reader)))
            m_Volumes.push_back(volume);
}

// --- the volume manager -----------------------------------------------------------

CAIVolumeMgr::CAIVolumeMgr()
{
    g_pAIVolumeMgr = this;
}

CAIVolumeMgr::~CAIVolumeMgr()
{
    if (g_pAIVolumeMgr == this)
        g_pAIVolumeMgr = nullptr;
}

void CAIVolumeMgr::Init()
{
    CAISpatialRepresentationMgr::Init("AIVolume");
    m_bExtra = 0;
}

void CAIVolumeMgr::Save(IMessageWriter* writer)
{
    if (!writer)
        return;
    writer->WriteBits(m_bExtra ? 1 : 0, 1);
    CAISpatialRepresentationMgr::Save(writer);
}

void CAIVolumeMgr::Load(IMessageReader* reader)
{
    if (!reader)
        return;
    m_bExtra = int32_t(reader->ReadBits(1));
    CAISpatialRepresentationMgr::Load(reader);
}

AIVolume* CAIVolumeMgr::GetVolume(int32_t index) const
{
    if (!m_bInitialised || index < 0 || index >= GetVolumeCount())
        return nullptr;
    return dynamic_cast<AIVolume*>(m_Volumes[size_t(index)]);
}

AIVolume* CAIVolumeMgr::FindContainingVolume(const LTVector& point, uint32_t kind) const
{
    if (kind != 1 && kind != 512)
        return nullptr;
    for (AISpatialRepresentation* volume : m_Volumes) {
        if (!IsKind(volume, kind))
            continue;
        if (kind == 1 ? volume->ContainsInPlane(point) : volume->ContainsPoint(point))
            return dynamic_cast<AIVolume*>(volume);
    }
    return nullptr;
}

AIVolume* CAIVolumeMgr::FindVolumeInPlane(const LTVector& point, uint32_t kind) const
{
    for (AISpatialRepresentation* volume : m_Volumes)
        if (IsKind(volume, kind) && volume->ContainsInPlane(point))
            return dynamic_cast<AIVolume*>(volume);
    return nullptr;
}

AIVolume* CAIVolumeMgr::FindNearestVolume(const LTVector& point, uint32_t kind) const
{
    if (m_Volumes.empty())
        return nullptr;
    if (AIVolume* containing = FindContainingVolume(point, kind))
        return containing;
    AIVolume* nearest = nullptr;
    int32_t best = 0;
    for (AISpatialRepresentation* volume : m_Volumes) {
        if (!IsKind(volume, kind))
            continue;
        const int32_t distance = volume->DistanceMeasure(point);
        if (!nearest || distance < best) {
            nearest = dynamic_cast<AIVolume*>(volume);
            best = distance;
        }
    }
    return nearest;
}

AIVolume* CAIVolumeMgr::FindVolumeNear(const LTVector& point, uint32_t flags, float tolerance, AIVolume* hint,
                                       bool searchAll) const
{
    const auto qualifies = [&](AISpatialRepresentation* volume) {
        return volume && volume->GetSearchable() != 0 && volume->IsEnabled() &&
               volume->ContainsWithFlags(point, flags, tolerance);
    };
    if (hint) {
        if (qualifies(hint))
            return hint;
        for (AIVolumeNeighbor& neighbor : hint->GetNeighbors())
            if (qualifies(neighbor.GetSpatialRepresentation()))
                return neighbor.GetVolume();
        if (!searchAll)
            return nullptr;
    }
    for (AISpatialRepresentation* volume : m_Volumes)
        if (qualifies(volume))
            return dynamic_cast<AIVolume*>(volume);
    return nullptr;
}

AIVolumeNeighbor* CAIVolumeMgr::FindNeighborRecord(CGameObjectBase*, AIVolume* from, AIVolume* to) const
{
    if (!from)
        return nullptr;
    for (AIVolumeNeighbor& neighbor : from->GetNeighbors())
        if (neighbor.GetSpatialRepresentation() == to)
            return &neighbor;
    return nullptr;
}

void CAISpatialRepresentationMgr::FindNeighbors(AISpatialRepresentation* volume)
{
    std::vector<AISpatialRepresentation*> candidates;
    for (AISpatialRepresentation* other : m_Volumes) {
        if (other == volume || other->GetVolumeKind() != volume->GetVolumeKind() || !volume->IsTouching(other))
            continue;
        if (int(candidates.size()) == CAIVolumeMgr::kMaxNeighbors) {
            PrintWarning("Volume '%s' has exceeded the max (%d) number of neighboring volumes!!!!",
                         volume->GetName(), CAIVolumeMgr::kMaxNeighbors);
            break;
        }
        candidates.push_back(other);
    }
    std::vector<AIVolumeNeighbor>& records = volume->GetNeighbors();
    records.clear();
    for (AISpatialRepresentation* other : candidates) {
        const float xOverlap = std::min(volume->MaxX(), other->MaxX()) - std::max(volume->MinX(), other->MinX());
        const float zOverlap = std::min(volume->MaxZ(), other->MaxZ()) - std::max(volume->MinZ(), other->MinZ());
        if (xOverlap * xOverlap + zOverlap * zOverlap < kMinOverlapSquared)
            continue;
        AIVolumeNeighbor record;
        if (record.Init(volume, other))
            records.push_back(std::move(record));
    }
}

// --- the region manager -------------------------------------------------------------

CAIRegionMgr::CAIRegionMgr()
{
    g_pAIRegionMgr = this;
}

CAIRegionMgr::~CAIRegionMgr()
{
    Term();
    if (g_pAIRegionMgr == this)
        g_pAIRegionMgr = nullptr;
}

void CAIRegionMgr::Init()
{
    Term();
    if (!g_pLTServer)
        return;
    HCLASS regionClass = g_pLTServer->GetClass("AIRegion");
    if (!regionClass)
        return;
    std::vector<AIRegion*> found;
    for (bool active : {true, false}) {
        HOBJECT object = nullptr;
        while ((object = active ? g_pLTServer->GetNextObject(object) : g_pLTServer->GetNextInactiveObject(object))) {
            if (g_pLTServer->IsKindOf(g_pLTServer->GetObjectClass(object), regionClass) != LT_YES)
                continue;
            if (auto* region = dynamic_cast<AIRegion*>(g_pLTServer->HandleToObject(object)))
                found.push_back(region);
        }
    }
    if (found.empty())
        return;
    m_Regions = std::move(found);
    ConsolePrintf("Added %d regions", int(m_Regions.size()));
    m_bInitialised = 1;
}

void CAIRegionMgr::Term()
{
    m_Regions.clear();
    m_bInitialised = 0;
}

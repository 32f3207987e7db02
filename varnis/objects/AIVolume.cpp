// AI volumes, their neighbour records and AI regions.
#include "AIVolume.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "ClientNotify.h"
#include "ConsoleLog.h"
#include "DebugLog.h"
#include "EngineInterfaces.h"
#include "KyvNarrowText.h"
#include "LiteObjectMgr.h"
#include "ServerUtilities.h"
#include "iltmessage.h"
#include "iltserver.h"

namespace {

constexpr uint32_t kMessageDebugLine = 260;
constexpr uint32_t kMessageDebugFace = 263;
// Volume records of a saved state are bounded by what is left of it.
constexpr uint32_t kMinNeighborBits = 1 + 6 * 96 + 5 * 32;

// Each AIGeometry takes the current value and moves it on by 12, one id for each edge of its box,
// so debug lines of different volumes do not replace each other.
int32_t g_nNextDebugLineBase = 0;

// Halves go up, also below zero: 2.5 becomes 3 and -2.5 becomes -2, unlike std::round, which gives
// -3.
float Round(float v)
{
    return std::floor(v + 0.5f);
}

LTVector Round(const LTVector& v)
{
    return LTVector(Round(v.x), Round(v.y), Round(v.z));
}

// Copies the bit pattern instead of converting the number, so a float comes back from a saved
// state exactly as it was.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void WriteFloat(IMessageWriter* writer, float value)
{
    writer->WriteBits(Bits(value), 32);
}

float ReadFloat(IMessageReader* reader)
{
    return FromBits(reader->ReadBits(32));
}

void WriteVector(IMessageWriter* writer, const LTVector& v)
{
    WriteFloat(writer, v.x);
    WriteFloat(writer, v.y);
    WriteFloat(writer, v.z);
}

LTVector ReadVector(IMessageReader* reader)
{
    // The reads are separate statements because C++ leaves the order of evaluating arguments open;
    // inside the constructor call x, y and z could be swapped.
    const float x = ReadFloat(reader);
    const float y = ReadFloat(reader);
    const float z = ReadFloat(reader);
    return LTVector(x, y, z);
}

uint32_t BitsLeft(IMessageReader* reader)
{
    // The comparison comes first because the unsigned difference would wrap to a huge count once
    // the reader stands past the end.
    return reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0;
}

// The property of the creation record, by name without regard to case.
const GenericPropEntry* FindCreateProp(const ObjectCreateStruct* record, const char* name)
{
    if (!record || !record->m_pProperties || !record->m_pProperties->m_pEntries)
        return nullptr;
    const GenericPropList& list = *record->m_pProperties;
    // When a name occurs twice, the first entry wins.
    for (uint32_t i = 0; i < list.m_nEntries; ++i)
        if (CompareNoCase(list.m_pEntries[i].m_Name, name) == 0)
            return &list.m_pEntries[i];
    return nullptr;
}

HSTRING MakeString(const char* text)
{
    // A null or empty text, or no server, gives a null handle, which the rest of the code reads as
    // "no name".
    return text && *text && g_pLTServer ? g_pLTServer->CreateString(text) : nullptr;
}

// Clears the caller's handle as well, so a second call on the same handle does nothing.
void FreeString(HSTRING& text)
{
    if (text && g_pLTServer)
        g_pLTServer->FreeString(text);
    text = nullptr;
}

float Sign(float v)
{
    // Zero counts as negative, so the result is never 0 and a facing built from it always has unit
    // length.
    return v > 0.0f ? 1.0f : -1.0f;
}

void SendDebugLine(const LTVector& a, const LTVector& b, uint32_t colour, uint32_t id)
{
    CClientMessage(kMessageDebugLine)
        .Vector(a)
        .Vector(b)
        .Bits((colour >> 16) & 0xFF, 8)
        .Bits((colour >> 8) & 0xFF, 8)
        .Bits(colour & 0xFF, 8)
        .U32(id)
        .Send(MESSAGE_GUARANTEED);
}

} // namespace

// Writes one flag bit and then the reference: 1 is followed by the 32-bit serial of a lite object,
// 0 by an engine object handle. A null object fails both casts and is stored as 0 with a null
// handle. ReadAIObjectRef must mirror this layout bit for bit.
void WriteAIObjectRef(IMessageWriter* writer, ILTBaseClass* object)
{
    if (auto* lite = dynamic_cast<GameBaseLite*>(object)) {
        CLiteObjectMgr* manager = GetLiteObjectMgr();
        writer->WriteBits(1, 1);
        // Without a manager the serial is -1, stored as 0xFFFFFFFF and turned back into -1 by the
        // signed cast when read.
        writer->WriteBits(uint32_t(manager ? manager->GetSerial(lite) : -1), 32);
        return;
    }
    writer->WriteBits(0, 1);
    auto* base = dynamic_cast<BaseClass*>(object);
    writer->WriteObject(base ? base->m_hObject : nullptr);
}

// The result may be of any class or null, so callers cast it dynamically and have to cope with
// null.
ILTBaseClass* ReadAIObjectRef(IMessageReader* reader)
{
    if (reader->ReadBits(1)) {
        const int32_t serial = int32_t(reader->ReadBits(32));
        CLiteObjectMgr* manager = GetLiteObjectMgr();
        return manager ? manager->GetBySerial(serial) : nullptr;
    }
    HOBJECT object = reader->ReadObject();
    return object && g_pLTServer ? g_pLTServer->HandleToObject(object) : nullptr;
}

// --- neighbour records ----------------------------------------------------------

bool AISpatialNeighbor::Init(AISpatialRepresentation* self, AISpatialRepresentation* other)
{
    const AISpatialRepresentation& v = *self;
    const AISpatialRepresentation& o = *other;
    m_pNeighbor = other;
    // Seen from above, these pairs are the corners of the rectangle both boxes share: (a, b) low x
    // and high z, (d, f) high x and high z, (h, m) low x and low z, (t, u) high x and low z. For
    // boxes that just touch it shrinks to a line: x -100..100, z -100..100 beside x 100..300, z
    // -50..50 gives x = 100, z from 50 to -50, centre (100, 0).
    const float a = std::max(v.GetCorner(0).x, o.GetCorner(0).x), b = std::min(v.GetCorner(0).z, o.GetCorner(0).z);
    const float d = std::min(v.GetCorner(1).x, o.GetCorner(1).x), f = std::min(v.GetCorner(1).z, o.GetCorner(1).z);
    const float h = std::max(v.GetCorner(2).x, o.GetCorner(2).x), m = std::max(v.GetCorner(2).z, o.GetCorner(2).z);
    const float t = std::min(v.GetCorner(3).x, o.GetCorner(3).x), u = std::max(v.GetCorner(3).z, o.GetCorner(3).z);
    m_Centre.x = (a + d + h + t) / 4.0f;
    m_Centre.z = (b + f + m + u) / 4.0f;

    // The height is the middle of the shared y range: 0..100 against 60..200 gives (100 + 60) / 2
    // = 80. Without a shared range it is the edge of this volume nearest to the other one. The
    // last branch catches heights that no comparison can place, such as NaN.
    const float vMin = v.MinY(), vMax = v.MaxY(), oMin = o.MinY(), oMax = o.MaxY();
    float y;
    if (oMin >= vMin && oMax <= vMax)
        y = (oMin + oMax) / 2.0f;
    else if (vMin >= oMin && vMax <= oMax)
        y = (vMin + vMax) / 2.0f;
    else if (oMin < vMin && oMax >= vMin && oMax <= vMax)
        y = (oMax + vMin) / 2.0f;
    else if (oMax > vMax && oMin <= vMax && oMin >= vMin)
        y = (vMax + oMin) / 2.0f;
    else if (oMax < vMin)
        y = vMin;
    else if (oMin > vMax)
        y = vMax;
    else
        y = -2147483648.0f;
    m_Centre.y = y;

    bool cornerInside = false;
    // These are two diagonally opposite corners of the top face and the two below them. The result
    // selects which diagonal of the shared rectangle becomes the connection; when the rectangle is
    // only a line, both choices give the same line, at most with its ends swapped.
    for (int corner : {0, 3, 4, 7})
        cornerInside = cornerInside || v.ContainsWithFlags(o.GetCorner(corner), 7, 0.0f);
    if (cornerInside) {
        m_End1 = LTVector(d, y, f);
        m_End2 = LTVector(h, y, m);
    } else {
        m_End1 = LTVector(a, y, b);
        m_End2 = LTVector(t, y, u);
    }
    LTVector along(m_End2.x - m_End1.x, 0.0f, m_End2.z - m_End1.z);
    m_fLength = std::sqrt(along.x * along.x + along.z * along.z);
    // A connection of zero length keeps a zero direction instead of dividing by zero.
    m_Direction = m_fLength > 0.0f ? LTVector(along.x / m_fLength, 0.0f, along.z / m_fLength) : LTVector();
    m_Midpoint = LTVector(m_End1.x + m_Direction.x * m_fLength / 2.0f, m_End1.y,
                          m_End1.z + m_Direction.z * m_fLength / 2.0f);

    // Swapping the x and z differences gives a perpendicular only for a line that runs along one
    // axis, which is what touching boxes produce. In the example above it is (100, 0), scaled to
    // (1, 0).
    LTVector normal(m_End1.z - m_End2.z, 0.0f, m_End1.x - m_End2.x);
    const float normalLength = std::sqrt(normal.x * normal.x + normal.z * normal.z);
    if (normalLength > 0.0f)
        normal = LTVector(normal.x / normalLength, 0.0f, normal.z / normalLength);
    normal = Round(normal);
    LTVector inward(v.GetCentre().x - m_Centre.x, 0.0f, v.GetCentre().z - m_Centre.z);
    const float inwardLength = std::sqrt(inward.x * inward.x + inward.z * inward.z);
    if (inwardLength > 0.0f)
        inward = LTVector(inward.x / inwardLength, 0.0f, inward.z / inwardLength);
    // The normal has to point from the connection back into this volume, so it is turned round
    // when it disagrees with the direction to the centre. In the example (1, 0) becomes (-1, 0).
    // Adding 0.0f turns a negative zero into a plain zero.
    if (normal.x * inward.x + normal.z * inward.z < 0.0f)
        normal = LTVector(-normal.x + 0.0f, 0.0f, -normal.z + 0.0f);
    m_Normal = normal;

    // Only whole slots count; a remainder at the m_End2 end belongs to no slot. With none at all
    // the record is refused, and the usage list, axis and side are left unset.
    m_nSlots = int32_t(m_fLength * (1.0f / kSlotWidth));
    if (m_nSlots == 0) {
        CDebugLog().Write("Volume has Invalid Neighbor %s -> %s. Connection < 48 units!", v.GetName(), o.GetName());
        return false;
    }
    m_SlotUsage.assign(size_t(m_nSlots), 0.0f);

    // Axis 1 is a connection along x, with side 4 for a neighbour towards lower z and 8 otherwise.
    // Axis 0 is one along z, with side 2 for a neighbour towards lower x and 1 otherwise.
    // ClampToConnection picks its coordinate by this axis.
    if (m_End1.z == m_End2.z) {
        m_nAxis = 1;
        m_nSide = o.GetCentre().z < m_Centre.z ? 4 : 8;
    } else {
        m_nAxis = 0;
        m_nSide = o.GetCentre().x < m_Centre.x ? 2 : 1;
    }
    return true;
}

void AISpatialNeighbor::Save(IMessageWriter* writer) const
{
    WriteAIObjectRef(writer, m_pNeighbor);
    for (const LTVector* v : {&m_Centre, &m_End1, &m_End2, &m_Midpoint, &m_Normal, &m_Direction})
        WriteVector(writer, *v);
    WriteFloat(writer, m_fLength);
    writer->WriteBits(uint32_t(m_nSlots), 32);
    // Load reads exactly m_nSlots usage values, so the list must have that length; Init and Load
    // both size it so.
    for (float usage : m_SlotUsage)
        WriteFloat(writer, usage);
    writer->WriteBits(uint32_t(m_nAxis), 32);
    writer->WriteBits(uint32_t(m_nSide), 32);
}

void AISpatialNeighbor::Load(IMessageReader* reader)
{
    m_pNeighbor = dynamic_cast<AISpatialRepresentation*>(ReadAIObjectRef(reader));
    for (LTVector* v : {&m_Centre, &m_End1, &m_End2, &m_Midpoint, &m_Normal, &m_Direction})
        *v = ReadVector(reader);
    m_fLength = ReadFloat(reader);
    uint32_t slots = reader->ReadBits(32);
    // Each usage value takes 32 bits, so a count the remaining data cannot hold is dropped before
    // it sizes an allocation: with 320 bits left, 10 slots pass and 11 become 0.
    if (slots > BitsLeft(reader) / 32)
        slots = 0;
    m_nSlots = int32_t(slots);
    m_SlotUsage.assign(slots, 0.0f);
    for (float& usage : m_SlotUsage)
        usage = ReadFloat(reader);
    m_nAxis = int32_t(reader->ReadBits(32));
    m_nSide = int32_t(reader->ReadBits(32));
}

AIVolume* AIVolumeNeighbor::GetVolume() const
{
    // Null when the neighbour is unset or is a spatial representation other than a volume.
    return dynamic_cast<AIVolume*>(m_pNeighbor);
}

// Picks the slot with the lowest sum of distance from the wanted slot, counted in slots, and
// current usage. The slot stays taken until ReleaseSlot gets the returned index. Returns -1 when
// the connection has no slots; preferred tells whether the wanted slot was the one given.
int32_t AIVolumeNeighbor::ReserveSlot(const LTVector& point, bool& preferred)
{
    preferred = false;
    if (m_nSlots <= 0)
        return -1;
    const float dx = point.x - m_End1.x, dy = point.y - m_End1.y, dz = point.z - m_End1.z;
    const float fromEnd = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The distance from m_End1 is rounded to the nearest multiple of the slot width and capped at
    // the last slot, so a point beyond the far end still gets a valid index.
    const int32_t wanted = std::min(m_nSlots - 1, int32_t((fromEnd + kSlotWidth / 2.0f) * (1.0f / kSlotWidth)));
    int32_t chosen = -1;
    float best = 0.0f;
    for (int32_t i = 0; i < m_nSlots; ++i) {
        const float score = float(std::abs(i - wanted)) + m_SlotUsage[size_t(i)];
        // An unused slot at the wanted place cannot be beaten, so the search ends there.
        if (score == 0.0f) {
            chosen = i;
            break;
        }
        // The strict comparison lets the lower index win a tie. With slot 2 wanted and used once
        // and the others free, slots 1 and 2 both score 1 and slot 1 is taken.
        if (chosen < 0 || score < best) {
            chosen = i;
            best = score;
        }
    }
    m_SlotUsage[size_t(chosen)] += 1.0f;
    preferred = chosen == wanted;
    return chosen;
}

void AIVolumeNeighbor::ReleaseSlot(int32_t slot)
{
    // The range check lets a caller hand back the -1 of a failed reservation without harm.
    if (slot >= 0 && slot < m_nSlots)
        m_SlotUsage[size_t(slot)] -= 1.0f;
}

LTVector AIVolumeNeighbor::GetSlotCentre(int32_t slot) const
{
    // Slots are counted from m_End1, so slot 2 has its centre two and a half slot widths along the
    // connection.
    const float along = kSlotWidth * float(slot) + kSlotWidth / 2.0f;
    return LTVector(m_End1.x + m_Direction.x * along, m_End1.y + m_Direction.y * along,
                    m_End1.z + m_Direction.z * along);
}

// Cuts the connection into pieces of the given spacing and returns the centre of the piece nearest
// the target. A zero spacing, or one that leaves fewer than two pieces, gives the midpoint.
LTVector AIVolumeNeighbor::ClampToConnection(const LTVector& target, float spacing) const
{
    const int32_t pieces = spacing != 0.0f ? int32_t(m_fLength / spacing) : 0;
    if (spacing == 0.0f || pieces <= 1)
        return m_Midpoint;
    LTVector result = m_End1;
    if (m_nAxis == 1) {
        // Either end may have the lower coordinate, so the pieces are counted from the smaller
        // one. For x 0..200 and spacing 50, a target at 130 falls in piece 2 and gives 125; one at
        // 500 is held to piece 3 and gives 175.
        const float lower = std::min(m_End1.x, m_End2.x);
        int32_t index = int32_t((target.x - lower) / spacing);
        index = index < 0 ? 0 : std::min(index, pieces - 1);
        result.x = lower + float(index) * spacing + spacing / 2.0f;
    } else {
        const float lower = std::min(m_End1.z, m_End2.z);
        int32_t index = int32_t((target.z - lower) / spacing);
        index = index < 0 ? 1 : std::min(index, pieces - 1);
        result.z = lower + float(index) * spacing + spacing / 2.0f;
    }
    return result;
}

// --- geometry --------------------------------------------------------------------

AIGeometry::AIGeometry() : m_nDebugLineBase(g_nNextDebugLineBase)
{
    g_nNextDebugLineBase += 12;
}

// Tells the base the next geometry will get, without claiming it.
int32_t AIGeometry::PeekNextDebugLineBase()
{
    return g_nNextDebugLineBase;
}

bool AIGeometry::AcceptCreation(const ObjectCreateStruct* record)
{
    if (!record)
        return false;
    ReadProp(record);
    return true;
}

bool AIGeometry::ReadProp(const ObjectCreateStruct* record)
{
    const GenericPropEntry* pos = FindCreateProp(record, "Pos");
    const GenericPropEntry* dims = FindCreateProp(record, "Dims");
    // The type is checked before the value is read because the value's members are chosen by it. A
    // missing or mistyped property falls back to the origin or to a half size of 1.
    SetBox(pos && pos->m_Type == PT_VECTOR ? pos->m_Value.m_Vec : LTVector(),
           dims && dims->m_Type == PT_VECTOR ? dims->m_Value.m_Vec : LTVector(1.0f, 1.0f, 1.0f));
    if (const GenericPropEntry* rotation = FindCreateProp(record, "Rotation");
        rotation && rotation->m_Type == PT_ROTATION) {
        const float* q = rotation->m_Value.m_Rotation.m_Quat;
        // These are the x and z parts of the rotated forward axis; its y part is ignored. The
        // facing then snaps to the stronger of the two, with z winning a tie. A quarter turn about
        // y, (0, 0.707, 0, 0.707), gives fx = 1 and fz = 0, so the facing is (1, 0, 0).
        const float fx = 2.0f * (q[0] * q[2] + q[1] * q[3]);
        const float fz = 1.0f - 2.0f * (q[0] * q[0] + q[1] * q[1]);
        m_Facing = std::fabs(fz) < std::fabs(fx) ? LTVector(Sign(fx), 0.0f, 0.0f) : LTVector(0.0f, 0.0f, Sign(fz));
    }
    return true;
}

// The dims are half sizes, measured from the centre to each face. Rounding comes before the
// corners are built, so the corners also lie on whole units.
void AIGeometry::SetBox(const LTVector& centre, const LTVector& dims)
{
    m_Centre = Round(centre);
    m_Dims = Round(dims);
    ComputeCorners();
}

void AIGeometry::ComputeCorners()
{
    const LTVector& p = m_Centre;
    const LTVector& d = m_Dims;
    // The index encodes the corner: bit 0 set is high x, bit 1 set is low z, bit 2 set is the
    // bottom. Corner 1 is therefore the box maximum and corner 6 the minimum. The neighbour
    // records, the region bounds and the debug edges rely on this order.
    int i = 0;
    for (float y : {p.y + d.y, p.y - d.y})
        for (float z : {p.z + d.z, p.z - d.z})
            for (float x : {p.x - d.x, p.x + d.x})
                m_Corners[i++] = LTVector(x, y, z);
}

bool AIGeometry::ContainsPoint(const LTVector& p) const
{
    return ContainsWithFlags(p, 7, 0.0f);
}

bool AIGeometry::ContainsInPlane(const LTVector& p) const
{
    return ContainsWithFlags(p, 5, 0.0f);
}

// Flag 1 tests x, 2 tests y and 4 tests z; an axis without its flag is ignored. Points on a face
// count as inside, and the tolerance widens the box in y only.
bool AIGeometry::ContainsWithFlags(const LTVector& p, uint32_t flags, float tolerance) const
{
    if ((flags & 1) && (p.x < MinX() || p.x > MaxX()))
        return false;
    if ((flags & 4) && (p.z < MinZ() || p.z > MaxZ()))
        return false;
    if ((flags & 2) && (p.y < MinY() - tolerance || p.y > MaxY() + tolerance))
        return false;
    return true;
}

// Adds up how far the point lies outside the box on each axis, a cheap measure rather than the
// straight distance. A point 30.9 out in x and 20 out in z gives 30 + 20 = 50, since fractions are
// cut per axis.
int32_t AIGeometry::DistanceMeasure(const LTVector& p) const
{
    const float centre[3] = {m_Centre.x, m_Centre.y, m_Centre.z};
    const float point[3] = {p.x, p.y, p.z};
    const float corner[3] = {m_Corners[3].x, m_Corners[3].y, m_Corners[3].z};
    int64_t sum = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float outside = std::fabs(point[axis] - centre[axis]) - std::fabs(corner[axis] - centre[axis]);
        if (outside > 0.0f)
            sum += int64_t(outside);
    }
    // A sum of zero, for a point inside or less than one unit out on each axis, is reported as the
    // largest value, so such a box ranks last in a search for the smallest measure.
    return sum == 0 ? INT32_MAX : int32_t(std::min<int64_t>(sum, INT32_MAX));
}

void AIGeometry::DrawDebugBox(uint32_t colour) const
{
    // Pairs of corner indices: the ring of the top face, the ring of the bottom face, then the
    // four uprights.
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                          {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int k = 0; k < 12; ++k)
        SendDebugLine(m_Corners[kEdges[k][0]], m_Corners[kEdges[k][1]], colour,
                      uint32_t(m_nDebugLineBase + k + 50));
    const LTVector& p = m_Centre;
    const LTVector& d = m_Dims;
    // The face is the top of the box, its corners sent in ring order so that neighbours in the
    // list share an edge.
    CClientMessage(kMessageDebugFace)
        .Vector(LTVector(p.x - d.x, p.y + d.y, p.z + d.z))
        .Vector(LTVector(p.x + d.x, p.y + d.y, p.z + d.z))
        .Vector(LTVector(p.x + d.x, p.y + d.y, p.z - d.z))
        .Vector(LTVector(p.x - d.x, p.y + d.y, p.z - d.z))
        .U32(colour)
        .Bits(50, 8)
        .Send(MESSAGE_GUARANTEED);
}

void AIGeometry::SaveState(IMessageWriter* writer)
{
    if (!writer)
        return;
    GameBaseLite::SaveState(writer);
    WriteVector(writer, m_Dims);
    WriteVector(writer, m_Facing);
    WriteVector(writer, m_Centre);
    // The corners are stored as well as centre and dims, so LoadState restores the box without
    // computing it again. The debug line base is not stored; a loaded object keeps the one from
    // its constructor.
    for (const LTVector& corner : m_Corners)
        WriteVector(writer, corner);
}

void AIGeometry::LoadState(IMessageReader* reader)
{
    if (!reader)
        return;
    GameBaseLite::LoadState(reader);
    m_Dims = ReadVector(reader);
    m_Facing = ReadVector(reader);
    m_Centre = ReadVector(reader);
    for (LTVector& corner : m_Corners)
        corner = ReadVector(reader);
}

// --- spatial representation ---------------------------------------------------------

AISpatialRepresentation::~AISpatialRepresentation()
{
    // The name is still held here if InitialUpdate never found the region.
    FreeString(m_hPendingRegion);
}

bool AISpatialRepresentation::ReadProp(const ObjectCreateStruct* record)
{
    AIGeometry::ReadProp(record);
    const GenericPropEntry* region = FindCreateProp(record, "Region");
    if (region && region->m_Value.m_String[0]) {
        // Only the name is kept here; InitialUpdate looks the object up. An earlier name is
        // released first so that reading the properties twice does not leak it.
        FreeString(m_hPendingRegion);
        m_hPendingRegion = MakeString(region->m_Value.m_String);
    }
    return true;
}

void AISpatialRepresentation::InitialUpdate(float kind)
{
    GameBaseLite::InitialUpdate(kind);
    // The pending name doubles as the "still to do" mark. It stays when the region is not found or
    // is of another class, so a later call tries again, and it is freed after the lookup so that
    // the volume does not join its region twice.
    if (!m_hPendingRegion || !g_pLTServer)
        return;
    HOBJECT object = nullptr;
    const char* name = g_pLTServer->GetStringData(m_hPendingRegion);
    if (FindNamedObject(name, &object, false) != LT_OK || !object)
        return;
    HCLASS regionClass = g_pLTServer->GetClass("AIRegion");
    if (!regionClass || g_pLTServer->IsKindOf(g_pLTServer->GetObjectClass(object), regionClass) != LT_YES)
        return;
    m_pRegion = dynamic_cast<AIRegion*>(g_pLTServer->HandleToObject(object));
    if (m_pRegion)
        AddToRegion(m_pRegion);
    FreeString(m_hPendingRegion);
}

void AISpatialRepresentation::SaveState(IMessageWriter* writer)
{
    if (!writer)
        return;
    AIGeometry::SaveState(writer);
    WriteAIObjectRef(writer, m_pRegion);
    writer->WriteBits(uint32_t(m_nSearchable), 32);
    writer->WriteBits(m_bEnabled ? 1 : 0, 1);
    writer->WriteBits(uint32_t(m_Neighbors.size()), 32);
    for (const AIVolumeNeighbor& neighbor : m_Neighbors)
        neighbor.Save(writer);
}

void AISpatialRepresentation::LoadState(IMessageReader* reader)
{
    if (!reader)
        return;
    AIGeometry::LoadState(reader);
    m_pRegion = dynamic_cast<AIRegion*>(ReadAIObjectRef(reader));
    m_nSearchable = int32_t(reader->ReadBits(32));
    m_bEnabled = int32_t(reader->ReadBits(1));
    uint32_t count = reader->ReadBits(32);
    // A record takes at least 737 bits by this reckoning: flag and serial, six vectors, and
    // length, slot count, axis and side. With 7370 bits left, at most 10 neighbours are accepted;
    // a larger count becomes 0 before it sizes the list.
    if (count > BitsLeft(reader) / kMinNeighborBits)
        count = 0;
    m_Neighbors.assign(count, AIVolumeNeighbor());
    for (AIVolumeNeighbor& neighbor : m_Neighbors)
        neighbor.Load(reader);
}

// --- volumes ------------------------------------------------------------------------

AIVolume::AIVolume() : m_Links{LTObjRefNotifier(this), LTObjRefNotifier(this)} {}

AIVolume::~AIVolume()
{
    FreeString(m_hLightSwitchName);
}

bool AIVolume::ReadProp(const ObjectCreateStruct* record)
{
    AISpatialRepresentation::ReadProp(record);
    if (const GenericPropEntry* lit = FindCreateProp(record, "Lit"))
        m_bLit = m_bLitAtStart = lit->m_Value.m_Bool ? 1 : 0;
    const GenericPropEntry* lightSwitch = FindCreateProp(record, "LightSwitchNode");
    if (lightSwitch && lightSwitch->m_Value.m_String[0]) {
        FreeString(m_hLightSwitchName);
        m_hLightSwitchName = MakeString(lightSwitch->m_Value.m_String);
    }
    const GenericPropEntry* preferred = FindCreateProp(record, "PreferredPath");
    // Only a property that is present and false changes the weight; a missing one leaves the
    // default.
    if (preferred && !preferred->m_Value.m_Bool)
        m_fPathWeight = 500.0f;
    return true;
}

// Only warns and returns 0 either way. The dims are half sizes, so the limit of 24 stands for 48
// units, and a half size of 20 is printed as 40.
int32_t AIVolume::Verify()
{
    if (m_Dims.x < 24.0f)
        PrintWarning("Volume \"%s\" is only %d units wide/x (should be at least 48)", GetName(),
                     int32_t(m_Dims.x * 2.0f));
    if (m_Dims.z < 24.0f)
        PrintWarning("Volume \"%s\" is only %d units deep/z (should be at least 48)", GetName(),
                     int32_t(m_Dims.z * 2.0f));
    return 0;
}

void AIVolume::AddToRegion(AIRegion* region)
{
    if (region)
        region->AddVolume(this);
}

// The boxes touch when no axis separates them by more than kTouchDistance; overlapping boxes count
// too. The three axes are tested apart, so a gap on one of them is enough to refuse.
bool AIVolume::IsTouching(const AISpatialRepresentation* other) const
{
    if (!other)
        return false;
    if (MaxX() + kTouchDistance < other->MinX() || MinX() - kTouchDistance > other->MaxX())
        return false;
    if (MaxZ() + kTouchDistance < other->MinZ() || MinZ() - kTouchDistance > other->MaxZ())
        return false;
    if (MaxY() + kTouchDistance < other->MinY() || MinY() - kTouchDistance > other->MaxY())
        return false;
    return true;
}

uint32_t AIVolume::GetDebugColour() const
{
    // The disabled colour goes before the light state, so a disabled volume looks the same lit or
    // unlit.
    if (!IsEnabled())
        return 0x00FFFF;
    return m_bLit ? 0xFFFF00 : 0xFF0000;
}

void AIVolume::OnLinkBroken(LTObjRefNotifier* reference, HOBJECT)
{
    // The reference is compared by address: only the two link members count as doors, and a notice
    // from another reference leaves the count alone.
    if (reference == &m_Links[0] || reference == &m_Links[1])
        --m_nDoorCount;
}

void AIVolume::SaveState(IMessageWriter* writer)
{
    if (!writer)
        return;
    AISpatialRepresentation::SaveState(writer);
    WriteFloat(writer, m_fPathWeight);
    writer->WriteObject(m_Door.GetObject());
    writer->WriteBits(m_bDoorFlag ? 1 : 0, 1);
    // The count is stored as it stands and is not derived from the links on loading, so it must be
    // kept in step with them.
    writer->WriteBits(uint32_t(m_nDoorCount), 32);
    writer->WriteBits(m_bLit ? 1 : 0, 1);
    writer->WriteBits(m_bLitAtStart ? 1 : 0, 1);
    writer->WriteObject(m_LightSwitch.GetObject());
    writer->WriteObject(m_Links[0].GetObject());
    writer->WriteObject(m_Links[1].GetObject());
}

void AIVolume::LoadState(IMessageReader* reader)
{
    if (!reader)
        return;
    AISpatialRepresentation::LoadState(reader);
    m_fPathWeight = ReadFloat(reader);
    m_Door = reader->ReadObject();
    m_bDoorFlag = int32_t(reader->ReadBits(1));
    m_nDoorCount = int32_t(reader->ReadBits(32));
    m_bLit = int32_t(reader->ReadBits(1));
    m_bLitAtStart = int32_t(reader->ReadBits(1));
    m_LightSwitch = reader->ReadObject();
    m_Links[0] = reader->ReadObject();
    m_Links[1] = reader->ReadObject();
}

// --- regions ---------------------------------------------------------------------------

AIRegion::~AIRegion()
{
    FreeString(m_hName);
}

uint32_t AIRegion::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    switch (code) {
    case MID_PRECREATE: {
        // The base class handles this message first and its result is returned directly, so it
        // does not run a second time at the end. The data is read as a creation record only for
        // kinds 1 and 2.
        const uint32_t result = BaseClass::EngineMessageFn(code, data, parameter);
        const int32_t kind = int32_t(parameter);
        if (kind == 1 || kind == 2)
            ReadProp(static_cast<const ObjectCreateStruct*>(data));
        return result;
    }
    case MID_INITIALUPDATE:
        ScheduleObjectUpdate(m_hObject, 0.0f);
        break;
    case MID_LOADOBJECT:
        // The region's own data goes before the base class's, here and when saving; both cases
        // must keep that order or the stream is misread.
        Load(static_cast<IMessageReader*>(data));
        break;
    case MID_SAVEOBJECT:
        Save(static_cast<IMessageWriter*>(data));
        break;
    default:
        break;
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

int32_t AIRegion::ReadProp(const ObjectCreateStruct* record)
{
    if (!g_pLTServer || !record)
        return 0;
    const GenericPropEntry* name = FindCreateProp(record, "Name");
    if (name && name->m_Value.m_String[0]) {
        FreeString(m_hName);
        m_hName = MakeString(name->m_Value.m_String);
    }
    return 1;
}

void AIRegion::AddVolume(AISpatialRepresentation* volume)
{
    if (!volume)
        return;
    // Corner 6 is the lowest and corner 1 the highest point of the volume's box.
    const LTVector& low = volume->GetCorner(6);
    const LTVector& high = volume->GetCorner(1);
    // The first volume sets the box outright; merging it with the initial values could stretch the
    // region to a place no volume covers. After that the box only grows: x -100..100 joined by
    // 100..300 gives -100..300.
    if (m_Volumes.empty()) {
        m_BoxMin = low;
        m_BoxMax = high;
    } else {
        m_BoxMin = LTVector(std::min(m_BoxMin.x, low.x), std::min(m_BoxMin.y, low.y), std::min(m_BoxMin.z, low.z));
        m_BoxMax =
            LTVector(std::max(m_BoxMax.x, high.x), std::max(m_BoxMax.y, high.y), std::max(m_BoxMax.z, high.z));
    }
    // The list holds plain pointers and does not look for duplicates, so a volume should be added
    // once.
    m_Volumes.push_back(volume);
}

void AIRegion::Save(IMessageWriter* writer)
{
    if (!writer)
        return;
    writer->WriteStringHandle(m_hName);
    writer->WriteBits(uint32_t(m_Volumes.size()), 32);
    for (AISpatialRepresentation* volume : m_Volumes)
        WriteAIObjectRef(writer, volume);
    WriteVector(writer, m_BoxMin);
    WriteVector(writer, m_BoxMax);
}

void AIRegion::Load(IMessageReader* reader)
{
    if (!reader)
        return;
    FreeString(m_hName);
    m_hName = reader->ReadStringHandle();
    uint32_t count = reader->ReadBits(32);
    // A reference takes at least one bit, so a count above the bits left cannot be genuine and is
    // treated as 0.
    if (count > BitsLeft(reader))
        count = 0;
    m_Volumes.clear();
    // References that do not resolve to a spatial representation are skipped, so the list can end
    // up shorter than the saved count. The box is then read as saved, not rebuilt from the volumes
    // found.
    for (uint32_t i = 0; i < count; ++i)
        if (auto* volume = dynamic_cast<AISpatialRepresentation*>(ReadAIObjectRef(reader)))
            m_Volumes.push_back(volume);
    m_BoxMin = ReadVector(reader);
    m_BoxMax = ReadVector(reader);
}

/*
 * Loads swaying billboards from a world data block and draws them cell by cell around the camera.
 * InitFromStruct must run before Init, because Init builds the effect's box from the copied
 * extents and ReadCells uses the copied size factors. Each Update advances the effect's clock,
 * computes a fade per cell and switches cells on or off; a cell that is on owns a canvas object
 * whose callback, Render, writes the quads. Canvas objects move between cells through one pool
 * shared by all volume effects, and the sine table is shared as well.
 */
#include "VolumeEffectFX.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CameraMgr.h"
#include "ClientInterfaces.h"
#include "ClientUtilities.h"
#include "KyvText.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "kyvwin.h"
#include "ltserverobj.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
// Set in an object's second flag word while its cell is partly faded, and cleared at full
// strength.
constexpr uint32_t kFadingFlag = 64;

VolumeTables g_VolumeTables;
bool g_bVolumeTablesBuilt = false;
// Shared by all effects of this type, so an object one effect gave back may next serve another.
std::vector<HOBJECT> g_VolumeObjectPool;

// Little-endian fields of a world data block, bounded by its size.
class CBlockReader {
public:
    CBlockReader(const uint8_t* data, uint32_t size) : m_pData(data), m_nSize(size) {}
    size_t Left() const { return m_nSize - m_nAt; }
    // A read with fewer than 4 bytes left gives 0 and jumps to the end, so Left() becomes 0 and
    // the loops that test it stop. m_nAt never passes m_nSize, which keeps the unsigned
    // subtraction in Left() from wrapping.
    uint32_t U32()
    {
        uint32_t value = 0;
        if (Left() >= 4) {
            value = uint32_t(m_pData[m_nAt]) | uint32_t(m_pData[m_nAt + 1]) << 8 |
                    uint32_t(m_pData[m_nAt + 2]) << 16 | uint32_t(m_pData[m_nAt + 3]) << 24;
            m_nAt += 4;
        } else {
            m_nAt = m_nSize;
        }
        return value;
    }
    float F32()
    {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    LTVector Vector()
    {
        // Named locals fix the reading order x, y, z; as constructor arguments the three calls
        // could run in any order.
        const float x = F32(), y = F32(), z = F32();
        return LTVector(x, y, z);
    }
    uint8_t U8() { return Left() ? m_pData[m_nAt++] : 0; }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nAt = 0;
};

// A cell record before its particles, and one particle record.
constexpr size_t kCellHeadBytes = 6 * 4 + 4;
// 23 bytes, in the order ReadCells takes them: position, colour, size, then two phases and the
// frame. A cell head is 28 bytes: centre, half extents and particle count. These sums must change
// together with the reads there.
constexpr size_t kParticleBytes = 3 * 4 + 4 + 4 + 3;

// Each axis adds only the part by which the point lies outside, so a point inside gives 0. For a
// box from 0 to 10 on each axis, the point (13, 5, -4) gives 9 + 0 + 16 = 25.
float SquaredDistanceToBox(const LTVector& p, const LTVector& boxMin, const LTVector& boxMax)
{
    auto axis = [](float v, float lo, float hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0.0f); };
    const float dx = axis(p.x, boxMin.x, boxMax.x);
    const float dy = axis(p.y, boxMin.y, boxMax.y);
    const float dz = axis(p.z, boxMin.z, boxMax.z);
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

VolumeEffectCreateStruct::~VolumeEffectCreateStruct()
{
    if (hTexture && g_pLTClient)
        g_pLTClient->FreeString(hTexture);
}

void VolumeEffectCreateStruct::Read(IMessageReader* reader)
{
    if (!reader)
        return;
    // The reads follow the order of the message, so moving one shifts all the fields after it.
    vHalfDims = ReadVector(reader);
    nBlockId = reader->ReadBits(32);
    fHeightFactor = ReadFloat(reader);
    fSpread = ReadFloat(reader);
    fMaxSize = ReadFloat(reader);
    fUnused = ReadFloat(reader);
    fSwaySpeed = ReadFloat(reader);
    fSwayAmplitude = ReadFloat(reader);
    fFarDist = ReadFloat(reader);
    hTexture = reader->ReadStringHandle();
    nFlags = uint8_t(reader->ReadBits(8));
}

float VolumeCellFade(const LTVector& camera, const LTVector& boxMin, const LTVector& boxMax, float farDistance)
{
    const float d2 = SquaredDistanceToBox(camera, boxMin, boxMax);
    // Without a far distance only a camera inside the box sees the cell.
    if (!(farDistance > 0.0f))
        return d2 > 0.0f ? 0.0f : 1.0f;
    if (d2 > farDistance * farDistance)
        return 0.0f;
    const float d = std::sqrt(d2);
    const float start = 0.8f * farDistance;
    if (d < start)
        return 1.0f;
    // A smooth step over the last fifth of the distance. With a far distance of 1000 the fade
    // starts at 800: at 850, a = 0.25 gives about 0.84, and at 900, a = 0.5 gives 0.5.
    const float a = (d - start) / (farDistance - start);
    return 1.0f - a * a * (3.0f - 2.0f * a);
}

void VolumeTables::Build()
{
    // The fixed seed has to come right before the draws for the table to be the same on every run.
    win_srand(1337);
    for (uint8_t& value : m_Random)
        value = uint8_t(win_rand() * 255 / WIN_RAND_MAX);
    // 64 entries beyond a full turn let an index from 0 to 255 be raised by 64 for the cosine
    // without wrapping; the highest is 319.
    for (int i = 0; i < 320; ++i)
        m_Sine[i] = std::sin(float(i) * kTwoPi / 256.0f);
}

uint64_t FrameUnits(float frameTime)
{
    // Fractions of a unit are dropped: a frame of 0.01667 s adds 166. The comparisons also turn a
    // NaN into 0.
    const double units = double(frameTime) * 10000.0;
    // A frame longer than a day or a broken clock adds nothing odd.
    return units > 0.0 && units < 864000000.0 ? uint64_t(units) : 0;
}

uint32_t WrapByte(float value)
{
    // fmod keeps the sign and brings the value into the range of int32_t before the cast. 300.7
    // gives 44, and -1.5 is cut to -1 and wraps to 255. Infinity and NaN give 0.
    const float wrapped = std::fmod(value, 256.0f);
    if (!std::isfinite(wrapped))
        return 0;
    const int32_t whole = int32_t(wrapped);
    return uint32_t((whole % 256 + 256) % 256);
}

HOBJECT TakeCellObject(std::vector<HOBJECT>& pool, ILTClient* client, const LTVector& centre, uint32_t flags2)
{
    if (!client)
        return nullptr;
    // A reused object gets only a new position and visibility. flags2 applies to new objects
    // alone, so Activate sets the fading flag itself afterwards.
    if (!pool.empty()) {
        HOBJECT object = pool.back();
        pool.pop_back();
        client->SetObjectPos(object, &centre);
        if (g_pLTCommon)
            g_pLTCommon->SetObjectFlags(object, OFT_Flags, FLAG_VISIBLE, FLAG_VISIBLE);
        return object;
    }
    ObjectCreateStruct record{};
    record.m_ObjectType = OT_CANVAS;
    record.m_Flags = FLAG_VISIBLE;
    record.m_Flags2 = flags2;
    record.m_Pos = centre;
    return client->CreateObject(&record);
}

void ReturnCellObject(std::vector<HOBJECT>& pool, ILTClient* client, HOBJECT object)
{
    if (!object)
        return;
    // Hidden rather than removed, so that TakeCellObject can show it again. The caller must drop
    // its handle, as SwitchCellOff does.
    if (g_pLTCommon)
        g_pLTCommon->SetObjectFlags(object, OFT_Flags, 0, FLAG_VISIBLE);
    if (client)
        pool.push_back(object);
}

void SetCellRenderCallback(ILTClient* client, HOBJECT object, LTCanvasFn render, void* owner, const LTVector& centre,
                           const LTVector& halfDims, const std::string& texture, uint32_t flags, uint32_t flags2)
{
    LTCanvasCallback callback;
    // 'owner' comes back as the second argument of 'render'. For a volume cell it is the cell
    // itself, whose address stays fixed because the effect holds it through a unique_ptr.
    callback.m_pFn = render;
    callback.m_pOwner = owner;
    callback.m_Min = BoxCorner(centre, halfDims, -1.0f);
    callback.m_Max = BoxCorner(centre, halfDims, 1.0f);
    callback.m_pTexture = texture.c_str();
    callback.m_Flags = flags;
    callback.m_Flags2 = flags2;
    client->SetRenderCallback(object, callback);
}

void EmptyCellPool(std::vector<HOBJECT>& pool, ILTClient* client)
{
    if (client)
        for (HOBJECT object : pool)
            client->RemoveObject(object);
    pool.clear();
}

// --- cells ------------------------------------------------------------------

CVolumeCell::CVolumeCell(CVolumeEffectFX* effect, const LTVector& centre, const LTVector& halfDims)
    : m_pEffect(effect), m_vCentre(centre), m_vHalfDims(halfDims)
{
    // The first cell of any effect fills the shared tables, so they are ready before a cell can be
    // drawn.
    if (!g_bVolumeTablesBuilt) {
        g_VolumeTables.Build();
        g_bVolumeTablesBuilt = true;
    }
}

void CVolumeCell::Activate(float fade)
{
    // Update calls this every frame for a visible cell. The fade and its flag are refreshed each
    // time, while the object, the callback and the entry in m_Active are set up only on the switch
    // from off to on.
    m_fFade = fade;
    if (m_hObject && g_pLTCommon)
        g_pLTCommon->SetObjectFlags(m_hObject, OFT_Flags2, fade < 1.0f ? kFadingFlag : 0, kFadingFlag);
    if (m_bActive)
        return;
    ILTClient* client = m_pEffect->m_pClientDE;
    m_hObject = TakeCellObject(g_VolumeObjectPool, client, m_vCentre, 0);
    // The cell stays inactive when no object could be had, so the next Update tries again.
    if (!m_hObject)
        return;
    m_bActive = true;
    // Needed again for the object just taken: one from the pool may still carry the fading flag of
    // its last cell.
    if (g_pLTCommon)
        g_pLTCommon->SetObjectFlags(m_hObject, OFT_Flags2, fade < 1.0f ? kFadingFlag : 0, kFadingFlag);
    SetCellRenderCallback(client, m_hObject, &CVolumeCell::Render, this, m_vCentre, m_vHalfDims, m_pEffect->m_strTexture,
                          m_pEffect->m_nFlags, 0);
    m_pEffect->m_Active.push_back(this);
}

void CVolumeCell::Deactivate()
{
    // Does nothing for a cell that is already off, so Update may call it every frame.
    SwitchCellOff(this, m_pEffect->m_Active, g_VolumeObjectPool, m_pEffect->m_pClientDE, m_hObject, m_bActive);
}

bool CVolumeCell::Render(LTCanvasRequest& request, void* owner)
{
    const auto* cell = static_cast<const CVolumeCell*>(owner);
    request.m_nVertices = 0;
    request.m_nLights = 0;
    if (!cell)
        return true;
    const CVolumeEffectFX& fx = *cell->m_pEffect;
    const VolumeTables& t = g_VolumeTables;
    const float seconds = EffectSeconds(fx.m_nTime);
    // The sway angle is in degrees and is turned into a table index: speed 90 after 1 s gives 90
    // degrees and index 64, the sine's peak. WrapByte brings the negative angle of a negative
    // speed back into 0 to 255.
    const float h = std::fmod(fx.m_fSwaySpeed * seconds, 360.0f);
    const uint32_t swayBase = WrapByte(h / 360.0f * 256.0f);
    const uint32_t alpha = cell->m_fFade < 1.0f ? uint32_t(std::clamp(cell->m_fFade * 255.0f, 0.0f, 255.0f)) : 255u;
    const float frames = float(cell->m_nFrames);
    const size_t count = cell->m_Particles.size();
    // Four vertices make one particle, so a request that starts at vertex 256 resumes at particle
    // 64. The loop writes whole quads only and stops when the next would not fit.
    size_t index = request.m_nFirstVertex / 4;
    LTCanvasVertex* out = request.m_pVertices;
    while (index < count && out && request.m_nVertices + 4 <= request.m_nMaxVertices) {
        const VolumeParticle& p = cell->m_Particles[index++];
        // m_nPhase2 shifts a particle in time, so neighbours do not sway in step, and m_nPhase1
        // sets the direction of its sway. Only the two top corners get the offset; the bottom edge
        // stays in place.
        const float m = fx.m_fSwayAmplitude * t.m_Sine[(swayBase + p.m_nPhase2) % 256];
        const float topX = t.m_Sine[p.m_nPhase1] * m;
        const float topZ = t.m_Sine[p.m_nPhase1 + 64] * m;
        const float top = p.m_vPos.y + fx.m_fHeightFactor * p.m_fSize;
        // Frames lie side by side in the texture: frame 2 of 4 spans u from 0.5 to 0.75.
        const float u0 = float(p.m_nFrame) / frames, u1 = float(p.m_nFrame + 1) / frames;
        const uint32_t colour = alpha << 24 | (p.m_nColour & 0xFFFFFFu);
        LTCanvasVertex* v = out + request.m_nVertices;
        v[0] = {LTVector(p.m_vPos.x - p.m_fHalfX + topX, top, p.m_vPos.z - p.m_fHalfZ + topZ), u0, 0.0f, colour};
        v[1] = {LTVector(p.m_vPos.x - p.m_fHalfX, p.m_vPos.y, p.m_vPos.z - p.m_fHalfZ), u0, 1.0f, colour};
        v[2] = {LTVector(p.m_vPos.x + p.m_fHalfX + topX, top, p.m_vPos.z + p.m_fHalfZ + topZ), u1, 0.0f, colour};
        v[3] = {LTVector(p.m_vPos.x + p.m_fHalfX, p.m_vPos.y, p.m_vPos.z + p.m_fHalfZ), u1, 1.0f, colour};
        request.m_nVertices += 4;
    }
    // True once the last particle is written; false tells the caller that more vertices remain.
    return index >= count;
}

// --- the effect -----------------------------------------------------------------

CVolumeEffectFX::~CVolumeEffectFX()
{
    // The order matters: m_Active holds bare pointers into m_Cells, so the cells are switched off
    // before they are destroyed, and their objects must be back in the pool before it is emptied.
    // Spare objects left by other volume effects go too, while their active cells keep theirs.
    DeactivateAll();
    m_Cells.clear();
    EmptyCellPool(g_VolumeObjectPool, m_pClientDE ? m_pClientDE : g_pLTClient);
}

void CVolumeEffectFX::EnlargeBox(LTVector& centre, LTVector& halfDims) const
{
    // Quads grow upwards from their particle, so only the top of the box rises: maximum size 10
    // and factor 2 add 10 to both the centre and the half height, which lifts the top by 20 and
    // leaves the bottom. Sideways it adds the widest half quad plus the sway. This counts on
    // m_fMaxSize being no less than any particle's size.
    const float up = m_fMaxSize * m_fHeightFactor;
    centre.y += up * 0.5f;
    halfDims.y += up * 0.5f;
    const float side = m_fSpread * 0.5f * m_fMaxSize + m_fSwayAmplitude;
    halfDims.x += side;
    halfDims.z += side;
}

bool CVolumeEffectFX::InitFromStruct(const SFXCREATESTRUCT* record)
{
    if (!CSpecialFX::InitFromStruct(record))
        return false;
    // The cast is unchecked, so the record must be the one for this effect type.
    const auto* data = static_cast<const VolumeEffectCreateStruct*>(record);
    m_nBlockId = data->nBlockId;
    m_fHeightFactor = data->fHeightFactor;
    m_fSpread = data->fSpread;
    m_fMaxSize = data->fMaxSize;
    m_fUnused = data->fUnused;
    m_fSwaySpeed = data->fSwaySpeed;
    m_fSwayAmplitude = data->fSwayAmplitude;
    m_fFarDist = data->fFarDist;
    m_nFlags = data->nFlags;
    // The text is copied because the record frees its string handle when it is destroyed.
    const char* texture = data->hTexture && g_pLTClient ? g_pLTClient->GetStringData(data->hTexture) : nullptr;
    m_strTexture = texture ? texture : "";
    m_vHalfDims = data->vHalfDims;
    LTVector centre;
    EnlargeBox(centre, m_vHalfDims);
    return true;
}

bool CVolumeEffectFX::Init(ILTClient* client)
{
    if (!CSpecialFX::Init(client))
        return false;
    LTVector position;
    if (m_hServerObject)
        client->GetObjectPos(m_hServerObject, &position);
    m_vMin = BoxCorner(position, m_vHalfDims, -1.0f);
    m_vMax = BoxCorner(position, m_vHalfDims, 1.0f);
    // All bits set, the default, means the effect has no data block. An effect without a block, or
    // with one that cannot be read, still starts and simply has no cells.
    if (m_nBlockId != 0xFFFFFFFFu) {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        if (client->ReadWorldData(m_nBlockId, kVolumeEffectDataTag, &data, &size) == LT_OK) {
            // ReadCells copies all it needs into the cells, so the block can be released right
            // after.
            ReadCells(data, size);
            client->ReleaseWorldData(m_nBlockId, kVolumeEffectDataTag);
        }
    }
    return true;
}

void CVolumeEffectFX::ReadCells(const uint8_t* data, uint32_t size)
{
    if (!data)
        return;
    CBlockReader block(data, size);
    // Counts come from the world file: never more than its bytes hold.
    const uint32_t cells = std::min<size_t>(block.U32(), block.Left() / kCellHeadBytes);
    m_Cells.reserve(cells);
    const float widthFactor = m_fSpread * 0.5f;
    // Particles use up bytes that the first limit on cells does not account for, so the space for
    // a head is tested again before each cell.
    for (uint32_t c = 0; c < cells && block.Left() >= kCellHeadBytes; ++c) {
        LTVector centre = block.Vector();
        LTVector halfDims = block.Vector();
        const uint32_t count = std::min<size_t>(block.U32(), block.Left() / kParticleBytes);
        EnlargeBox(centre, halfDims);
        auto cell = std::make_unique<CVolumeCell>(this, centre, halfDims);
        cell->m_Particles.resize(count);
        uint32_t largestFrame = 0;
        for (VolumeParticle& p : cell->m_Particles) {
            p.m_vPos = block.Vector();
            p.m_nColour = block.U32() & 0xFFFFFFu;
            p.m_fSize = block.F32();
            p.m_nPhase1 = block.U8();
            p.m_nPhase2 = block.U8();
            p.m_nFrame = block.U8();
            largestFrame = std::max<uint32_t>(largestFrame, p.m_nFrame);
            // Each quad gets a random heading once, at load. Sine and cosine of one angle keep its
            // half width at widthFactor * size whichever way it faces.
            const float a = GetRandomFloat(0.0f, kTwoPi);
            p.m_fHalfX = widthFactor * p.m_fSize * std::sin(a);
            p.m_fHalfZ = widthFactor * p.m_fSize * std::cos(a);
        }
        // The number of texture columns follows from the highest frame in use, so it is at least 1
        // and Render can divide by it. A highest frame of 2 counts as 4 columns, not 3.
        cell->m_nFrames = largestFrame + 1 == 3 ? 4 : largestFrame + 1;
        m_Cells.push_back(std::move(cell));
    }
}

void CVolumeEffectFX::DeactivateAll()
{
    // Deactivate erases the cell from m_Active, which would break an iterator over the list;
    // taking the last one until none is left avoids that.
    while (!m_Active.empty())
        m_Active.back()->Deactivate();
}

bool CVolumeEffectFX::Update()
{
    if (m_bWantRemove || !m_hServerObject || !m_pClientDE)
        return false;
    // Time is added before the early returns below, so the sway keeps running while nothing is in
    // view.
    m_nTime += FrameUnits(m_pClientDE->GetFrameTime());
    const LTVector camera = CCameraMgr::GetInstance()->GetCameraPosition();
    if (HCONSOLEVAR draw = m_pClientDE->FindConsoleVariable("DrawVolumeEffects"))
        if (!(m_pClientDE->GetConsoleVariableFloat(draw) > 0.0f))
            return true;
    // One test on the box of the whole effect spares the test of each cell when the camera is out
    // of range.
    if (VolumeCellFade(camera, m_vMin, m_vMax, m_fFarDist) <= 0.0f) {
        DeactivateAll();
        return true;
    }
    // Each cell is measured by its own enlarged box, so cells of one effect can be at full
    // strength, fading or off in the same frame.
    for (auto& cell : m_Cells) {
        const float fade = VolumeCellFade(camera, BoxCorner(cell->m_vCentre, cell->m_vHalfDims, -1.0f),
                                          BoxCorner(cell->m_vCentre, cell->m_vHalfDims, 1.0f), m_fFarDist);
        if (fade > 0.0f)
            cell->Activate(fade);
        else
            cell->Deactivate();
    }
    return true;
}

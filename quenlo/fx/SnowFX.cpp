/*
 * Reads a snow box from a server message, cuts it into a grid of cells and draws the flakes of the
 * cells near enough to the camera. The data goes from SnowCreateStruct through InitFromStruct to
 * Init, which builds the cells; after that Update switches each cell on or off by its fade, and
 * the engine fetches vertices through CSnowCell::Render. Flakes keep no moving state: Render works
 * out each position from the effect's clock and a fixed pool entry. The flake pool, the lookup
 * tables and the spare render objects are shared by all snow effects.
 */
#include "SnowFX.h"

#include <algorithm>
#include <cmath>

#include "CameraMgr.h"
#include "ClientInterfaces.h"
#include "ClientUtilities.h"
#include "KyvText.h"
#include "VolumeEffectFX.h"
#include "iltclient.h"
#include "iltmessage.h"
#include "kyvwin.h"

namespace {

constexpr uint32_t kSnowObjectFlags2 = 64;
// A cell query keeps at most this many surfaces.
constexpr uint32_t kMaxCellSurfaces = 4096;
// Cells along one side of a box: 128 cells of 512 units cover 65,536 units,
// more than twice the widest map. The sides come from the level's data and
// the cells are made from them; a side asking for more gets this many.
constexpr uint32_t kMaxCellsAlong = 128;

// Coordinates are fractions of a cell's half dimensions, from -1 to 1, so one entry fits a cell of
// any size.
struct SnowFlake {
    float x, y, z;
    uint8_t m_nPhase;
};

VolumeTables g_SnowTables;
bool g_bSnowTablesBuilt = false;
SnowFlake g_Flakes[CSnowCell::kPoolSize];
std::vector<HOBJECT> g_SnowObjectPool;

void BuildSnowTables()
{
    // Each new cell calls this; without the guard a later cell would redraw the pool while active
    // cells hold floors worked out from the old entries.
    if (g_bSnowTablesBuilt)
        return;
    g_SnowTables.Build();
    win_srand(101374);
    for (SnowFlake& flake : g_Flakes) {
        flake.x = GetRandomFloat(-1.0f, 1.0f);
        flake.y = GetRandomFloat(-1.0f, 1.0f);
        flake.z = GetRandomFloat(-1.0f, 1.0f);
        flake.m_nPhase = uint8_t(GetRandomInt(0, 255));
    }
    g_bSnowTablesBuilt = true;
}

// A colour channel from a server's float: out-of-range values saturate and a
// NaN is dark.
uint8_t Channel(float value)
{
    if (!(value > 0.0f))
        return 0;
    return value < 255.0f ? uint8_t(value) : 255;
}

float ReadScale(const ConsoleVariable& variable)
{
    const float value = variable.GetFloat(0.0f);
    return value > 0.0f ? value : 0.0f;
}

} // namespace

SnowCreateStruct::~SnowCreateStruct()
{
    if (hTexture && g_pLTClient)
        g_pLTClient->FreeString(hTexture);
}

// The order and widths of the reads are the message layout, so they have to change together with
// the sender.
void SnowCreateStruct::Read(IMessageReader* reader)
{
    if (!reader)
        return;
    vHalfDims = ReadVector(reader);
    fDensity = ReadFloat(reader);
    fFlakeSize = ReadFloat(reader) * 2.0f;
    fFallSpeed = ReadFloat(reader);
    // Degrees become turns: 90 is stored as 0.25, which Render multiplies by 256 to get 64 table
    // steps per second.
    fSpinSpeed = ReadFloat(reader) / 360.0f;
    fSwayAmplitude = ReadFloat(reader);
    fFarDist = ReadFloat(reader);
    vColour = ReadVector(reader);
    nFlag1 = uint8_t(reader->ReadBits(8));
    nFlag2 = uint8_t(reader->ReadBits(8));
    hTexture = reader->ReadStringHandle();
}

// --- cells ------------------------------------------------------------------

CSnowCell::CSnowCell(CSnowFX* effect) : m_pEffect(effect)
{
    BuildSnowTables();
}

void CSnowCell::SetupCell(const LTVector& centre, const LTVector& halfDims)
{
    m_vCentre = centre;
    m_vHalfDims = halfDims;
    m_Surfaces.clear();
    if (ILTClient* client = m_pEffect->m_pClientDE) {
        const LTVector boxMin = BoxCorner(centre, halfDims, -1.0f), boxMax = BoxCorner(centre, halfDims, 1.0f);
        uint32_t count = 0;
        // The first call passes no buffer and only asks for the count; the second fills a buffer
        // of that size, capped at kMaxCellSurfaces.
        if (client->QueryBoxSurfaces(boxMin, boxMax, nullptr, 0, &count) == LT_OK && count) {
            m_Surfaces.resize(std::min(count, kMaxCellSurfaces));
            client->QueryBoxSurfaces(boxMin, boxMax, m_Surfaces.data(), uint32_t(m_Surfaces.size()), &count);
            m_Surfaces.resize(std::min<size_t>(count, m_Surfaces.size()));
        }
    }
    UpdateCount();
}

// The count follows the cell's volume: half dimensions of 256, 512 and 256 with a density of 100
// and a scale of 1 give 1 * 2 * 1 * 100 = 200 flakes. A negative or NaN product gives none.
void CSnowCell::UpdateCount()
{
    const float wanted = (m_vHalfDims.x / 256.0f) * (m_vHalfDims.y / 256.0f) * (m_vHalfDims.z / 256.0f) *
                         m_pEffect->m_fDensity * m_pEffect->m_fDensityScale;
    m_nFlakes = wanted > 0.0f ? (wanted < float(kMaxFlakes) ? uint32_t(wanted) : kMaxFlakes) : 0;
    // m_nFirst and m_Floors belong to the old count, so an active cell is restarted with a new run
    // and new floors. With a new count of 0, Activate returns early and the cell stays off.
    if (m_bActive) {
        const float fade = m_fFade;
        Deactivate();
        Activate(fade);
    }
}

void CSnowCell::Activate(float fade)
{
    // Stored before the early return, because Update calls this every frame and an active cell
    // needs only its new opacity.
    m_fFade = fade;
    if (m_bActive)
        return;
    // No flakes: no run of the pool to draw.
    if (m_nFlakes == 0)
        return;
    ILTClient* client = m_pEffect->m_pClientDE;
    if (!client)
        return;
    // At the upper bound m_nFirst + m_nFlakes equals kPoolSize, so the run cannot leave the pool.
    m_nFirst = uint32_t(GetRandomInt(0, int(kPoolSize - m_nFlakes)));
    const float bottom = m_vCentre.y - m_vHalfDims.y;
    m_Floors.assign(m_nFlakes, bottom);
    for (uint32_t surface : m_Surfaces) {
        LTSurfacePlanes planes;
        if (client->GetSurfacePlane(surface, &planes) != LT_OK)
            continue;
        const LTVector& n = planes.m_Plane.m_Normal;
        // A vertical surface has no single height at a point, and the division by n.y below needs
        // a value well away from 0.
        if (std::fabs(n.y) < 0.00001f)
            continue;
        for (uint32_t i = 0; i < m_nFlakes; ++i) {
            const SnowFlake& flake = g_Flakes[m_nFirst + i];
            const float x = m_vCentre.x + m_vHalfDims.x * flake.x;
            const float z = m_vCentre.z + m_vHalfDims.z * flake.z;
            // Solves the plane equation for y at the flake's column: a normal of (0, 1, 0) with a
            // distance of 64 gives 64. The sway that Render adds is not counted.
            const float height = (planes.m_Plane.m_Dist - n.x * x - n.z * z) / n.y;
            bool inside = true;
            for (uint32_t e = 0; e < planes.m_nEdges && inside; ++e) {
                const LTPlane& edge = planes.m_pEdges[e];
                // The point is on the surface when it lies behind or on every edge plane; the
                // first edge it is in front of ends the test.
                inside = edge.m_Normal.x * x + edge.m_Normal.y * height + edge.m_Normal.z * z - edge.m_Dist <= 0.0f;
            }
            if (inside && height > m_Floors[i])
                m_Floors[i] = height;
        }
    }
    m_hObject = TakeCellObject(g_SnowObjectPool, client, m_vCentre, kSnowObjectFlags2);
    // Without an object the cell stays off, and the next Update that finds it in range tries
    // again.
    if (!m_hObject)
        return;
    m_bActive = true;
    // Render gets this cell back as a raw pointer, so the cell must keep its address and be
    // switched off before it is destroyed.
    SetCellRenderCallback(client, m_hObject, &CSnowCell::Render, this, m_vCentre, m_vHalfDims, m_pEffect->m_strTexture,
                          m_pEffect->m_nFlag1, m_pEffect->m_nFlag2);
    m_pEffect->m_Active.push_back(this);
}

void CSnowCell::Deactivate()
{
    SwitchCellOff(this, m_pEffect->m_Active, g_SnowObjectPool, m_pEffect->m_pClientDE, m_hObject, m_bActive);
}

// Fills one batch and returns true once the last flake is written. A batch that runs full returns
// false; the place to go on from comes with the request, so the cell stores no progress.
bool CSnowCell::Render(LTCanvasRequest& request, void* owner)
{
    const auto* cell = static_cast<const CSnowCell*>(owner);
    request.m_nVertices = 0;
    request.m_nLights = 0;
    if (!cell)
        return true;
    const CSnowFX& fx = *cell->m_pEffect;
    const VolumeTables& t = g_SnowTables;
    const float seconds = EffectSeconds(fx.m_nTime);
    const LTVector& c = cell->m_vCentre;
    const LTVector& half = cell->m_vHalfDims;
    // The box is 2 high in flake coordinates, so the fall wraps at 2: a speed of 100 after 3
    // seconds with a half height of 256 gives 300 / 256 = 1.17.
    const float fall = half.y > 0.0f ? std::fmod(fx.m_fFallSpeed * seconds / half.y, 2.0f) : 0.0f;
    const float size = fx.m_fFlakeSize * fx.m_fParticleScale;
    const float spinBase = fx.m_fSpinSpeed * seconds * 256.0f;
    const float faded = cell->m_fFade * 255.0f;
    const bool lights = fx.m_nFlag1 != 0 && request.m_pLights;
    size_t index = request.m_nFirstVertex / 3;
    const size_t count = cell->m_nFlakes;
    LTCanvasVertex* out = request.m_pVertices;
    // A flake is started only when its three vertices, and its light if lights are on, still fit.
    // Batches therefore end on a whole flake, and m_nFirstVertex / 3 stays exact.
    while (index < count && out && request.m_nVertices + 3 <= request.m_nMaxVertices &&
           (!lights || request.m_nLights < request.m_nMaxLights)) {
        const SnowFlake& flake = g_Flakes[cell->m_nFirst + index];
        const float floor = index < cell->m_Floors.size() ? cell->m_Floors[index] : c.y - half.y;
        ++index;
        float j = flake.y - fall;
        // A flake past the bottom comes in again at the top: 0 - 1.17 becomes 0.83.
        if (j < -1.0f)
            j += 2.0f;
        const float y = c.y + half.y * j;
        // With 256 steps to a turn, the offset of 64 below is a quarter turn, so the sway in x and
        // z traces a circle. The index can reach 255 + 64 = 319, so m_Sine needs at least 320
        // entries.
        const uint32_t spin = (WrapByte(spinBase) + t.m_Random[flake.m_nPhase]) % 256;
        const float x = c.x + half.x * flake.x + fx.m_fSwayAmplitude * t.m_Sine[spin + 64];
        const float z = c.z + half.z * flake.z + fx.m_fSwayAmplitude * t.m_Sine[spin];
        const float dx = size * t.m_Sine[flake.m_nPhase + 64];
        const float dz = size * t.m_Sine[flake.m_nPhase];
        // A flake below its floor gets alpha 0 instead of being skipped, which keeps three
        // vertices per flake. The last factor fades flakes in over the top fifth of the box: j =
        // 0.8 gives 0.2 * 2.5 = 0.5.
        const float alpha = y < floor ? 0.0f : faded * std::min(1.0f, (1.0f - j) * 2.5f);
        const uint32_t colour = uint32_t(Channel(alpha)) << 24 | fx.m_nColour;
        LTCanvasVertex* v = out + request.m_nVertices;
        // One triangle is enough for a flake: the texture square from 0 to 1 just fits inside it,
        // with its corner (1, 0) on the middle of the long side.
        v[0] = {LTVector(x - dx, y + size, z - dz), 0.0f, -1.0f, colour};
        v[1] = {LTVector(x - dx, y - size, z - dz), 0.0f, 1.0f, colour};
        v[2] = {LTVector(x + dx, y - size, z + dz), 2.0f, 1.0f, colour};
        request.m_nVertices += 3;
        if (lights)
            request.m_pLights[request.m_nLights++] = {LTVector(x, y, z), fx.m_vColour};
    }
    return index >= count;
}

// --- the effect -----------------------------------------------------------------

CSnowFX::~CSnowFX()
{
    // The cells go off first, because their render objects point back at them; only then can the
    // cells be destroyed and the pool emptied.
    DeactivateAll();
    m_Cells.clear();
    EmptyCellPool(g_SnowObjectPool, m_pClientDE ? m_pClientDE : g_pLTClient);
}

uint32_t CSnowFX::CellsAlong(float side)
{
    if (!(side > 0.0f))
        return 0;
    // Tested before the conversion, since a float too large for uint32_t has no defined result.
    // Below this line whole is at most 127, so one more cell still keeps to the limit.
    if (side >= kCellSide * float(kMaxCellsAlong))
        return kMaxCellsAlong;
    const uint32_t whole = uint32_t(side / kCellSide);
    return whole + (side - float(whole) * kCellSide >= 1.0f ? 1 : 0);
}

bool CSnowFX::InitFromStruct(const SFXCREATESTRUCT* record)
{
    if (!CSpecialFX::InitFromStruct(record))
        return false;
    const auto* data = static_cast<const SnowCreateStruct*>(record);
    m_vHalfDims = data->vHalfDims;
    m_fDensity = data->fDensity;
    m_fFlakeSize = data->fFlakeSize;
    m_fFallSpeed = data->fFallSpeed;
    m_fSpinSpeed = data->fSpinSpeed;
    m_fSwayAmplitude = data->fSwayAmplitude;
    m_fFarDist = data->fFarDist;
    m_vColour = data->vColour;
    // Red, green and blue fill the low 24 bits and leave the top byte for Render's alpha: (255,
    // 128, 0) gives 0xFF8000.
    m_nColour = uint32_t(Channel(m_vColour.x)) << 16 | uint32_t(Channel(m_vColour.y)) << 8 | Channel(m_vColour.z);
    m_nFlag1 = data->nFlag1;
    m_nFlag2 = data->nFlag2;
    const char* texture = data->hTexture && g_pLTClient ? g_pLTClient->GetStringData(data->hTexture) : nullptr;
    // The text is copied because the record frees its string when it is destroyed.
    m_strTexture = texture ? texture : "";
    return true;
}

bool CSnowFX::Init(ILTClient* client)
{
    if (!CSpecialFX::Init(client))
        return false;
    m_Enable.Init(client, "SnowEnable", nullptr, 1.0f);
    m_DensityScale.Init(client, "SnowDensityScale", nullptr, 1.0f);
    m_ParticleScale.Init(client, "SnowParticleScale", nullptr, 1.0f);
    // Has to be set before the cells are made: SetupCell ends in UpdateCount, which multiplies by
    // it.
    m_fDensityScale = ReadScale(m_DensityScale);
    m_fParticleScale = m_ParticleScale.GetFloat(0.0f);
    LTVector position;
    if (m_hServerObject)
        client->GetObjectPos(m_hServerObject, &position);
    m_vMin = BoxCorner(position, m_vHalfDims, -1.0f);
    m_vMax = BoxCorner(position, m_vHalfDims, 1.0f);
    const uint32_t across = CellsAlong(2.0f * m_vHalfDims.x);
    const uint32_t deep = CellsAlong(2.0f * m_vHalfDims.z);
    m_Cells.reserve(size_t(across) * deep);
    const float centreY = (m_vMin.y + m_vMax.y) * 0.5f;
    for (uint32_t row = 0; row < deep; ++row) {
        const float z0 = m_vMin.z + float(row) * kCellSide;
        // The last row ends at the box edge: a side of 1300 makes three cells, the last one 276
        // deep. Columns work the same way.
        const float z1 = std::min(z0 + kCellSide, m_vMax.z);
        for (uint32_t column = 0; column < across; ++column) {
            const float x0 = m_vMin.x + float(column) * kCellSide;
            const float x1 = std::min(x0 + kCellSide, m_vMax.x);
            auto cell = std::make_unique<CSnowCell>(this);
            cell->SetupCell(LTVector((x0 + x1) * 0.5f, centreY, (z0 + z1) * 0.5f),
                            LTVector((x1 - x0) * 0.5f, m_vHalfDims.y, (z1 - z0) * 0.5f));
            m_Cells.push_back(std::move(cell));
        }
    }
    return true;
}

void CSnowFX::DeactivateAll()
{
    // Each Deactivate has to take its cell out of m_Active, or this loop would not end.
    while (!m_Active.empty())
        m_Active.back()->Deactivate();
}

bool CSnowFX::Update()
{
    if (m_bWantRemove || !m_hServerObject || !m_pClientDE)
        return false;
    // When this variable exists, it overwrites SnowEnable on every update.
    if (HCONSOLEVAR draw = m_pClientDE->FindConsoleVariable("DrawVolumeEffects"))
        m_Enable.SetFloat(m_pClientDE->GetConsoleVariableFloat(draw));
    const bool enabled = m_Enable.GetFloat(0.0f) > 0.0f;
    const float densityScale = ReadScale(m_DensityScale);
    // UpdateCount restarts active cells with other flakes, so it runs only when the scale has
    // changed.
    if (densityScale != m_fDensityScale) {
        m_fDensityScale = densityScale;
        for (auto& cell : m_Cells)
            cell->UpdateCount();
    }
    m_fParticleScale = m_ParticleScale.GetFloat(0.0f);
    // The clock also runs while the snow is disabled or out of range, as it comes before the early
    // return.
    m_nTime += FrameUnits(m_pClientDE->GetFrameTime());
    const LTVector camera = CCameraMgr::GetInstance()->GetCameraPosition();
    if (!enabled || VolumeCellFade(camera, m_vMin, m_vMax, m_fFarDist) <= 0.0f) {
        DeactivateAll();
        return true;
    }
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

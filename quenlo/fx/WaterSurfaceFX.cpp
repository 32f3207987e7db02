/*
 * Draws water by writing a height into every cell of an engine poly grid each frame. A message is
 * read into the creation record, InitFromStruct copies it, Init builds the grid with its colours,
 * textures and per-mode tables, and Update then picks one of three animations by mode. All three
 * fill m_Scratch and hand it to WriteCells, which stores it in the engine's signed byte cells. The
 * sine table, the four-layer accumulators and the fake-water table are shared by all surfaces;
 * phases, wave buffers and emitter states belong to one surface.
 */
#include "WaterSurfaceFX.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "ButeMgr.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "ClientUtilities.h"
#include "EffectShaderMgr.h"
#include "KyvClientShell.h"
#include "KyvNumbers.h"
#include "KyvText.h"
#include "MessageRef.h"
#include "SpecialFXMgr.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltphysics.h"
#include "ilttexinterface.h"
#include "kyvwin.h"
#include "ltserverobj.h"

namespace {

constexpr uint32_t kVisibleFlag = 1;
// Read from the grid object in Update and not set by this code; a grid without it stays visible
// but is not moved or animated.
constexpr uint32_t kAnimateFlag = 0x10;
// Sine table entries the single plasma moves through per second: at 50, the 256 entries wrap after
// 5.12 seconds.
constexpr float kPlasmaRate = 50.0f;

int32_t g_Sine[256];
bool g_bSineBuilt = false;
constexpr float kPlasmaStart[4] = {0.0f, 1.0f, 4.0f, 3.0f};
// Starts with the same values as kPlasmaStart, so a first run and one after ResetWaterPlasma begin
// alike; keep the two in step.
float g_PlasmaAccumulators[4] = {0.0f, 1.0f, 4.0f, 3.0f};
constexpr uint32_t kLayerOffsets[4][2] = {{6, 10}, {13, 3}, {17, 1}, {31, 22}}; // column, row

// Finds the largest power of two not above n, then compares the distance to it and to the next
// one. For 6 both are 2 away and 4 wins; for 7 the answer is 8. Inputs below 2 give 2.
uint32_t NearestPowerOfTwo(uint32_t n)
{
    uint32_t lower = 2;
    // Comparing with n / 2 instead of doubling first keeps lower from overflowing for large n.
    while (lower <= n / 2)
        lower *= 2;
    if (n <= lower)
        return lower;
    return n - lower <= lower * 2 - n ? lower : lower * 2;
}

uint32_t Colour565(uint32_t value, float* rgb)
{
    DecodeColor565(uint16_t(value), rgb);
    return 0;
}

// "FW%d" sections of "Attributes\FakeWater.txt": the surface heights of
// water objects by map, the first section of a map winning.
class CFakeWaterTable {
public:
    static CFakeWaterTable& Get()
    {
        CFakeWaterTable& table = Instance();
        if (!table.m_bLoaded) {
            // Set before loading, so a missing or unreadable file leaves an empty table and is not
            // tried again at every lookup until Forget.
            table.m_bLoaded = true;
            table.Load();
        }
        return table;
    }
    static void Forget()
    {
        Instance().m_Maps.clear();
        Instance().m_bLoaded = false;
    }
    // The pointer refers into the table itself and is good only until Forget clears it.
    const std::vector<LTVector>* Find(const std::string& map) const
    {
        auto it = m_Maps.find(map);
        return it == m_Maps.end() ? nullptr : &it->second;
    }

private:
    static CFakeWaterTable& Instance()
    {
        static CFakeWaterTable table;
        return table;
    }
    void Load()
    {
        ButeMgr bute;
        if (!bute.ParseFile("Attributes\\FakeWater.txt", 0))
            return;
        char tag[32];
        // Sections are numbered from 0 without gaps: with FW0, FW1 and FW3 the loop ends at the
        // absent FW2 and FW3 is not read. The pos keys inside a section follow the same rule.
        for (int section = 0;; ++section) {
            std::snprintf(tag, sizeof(tag), "%s%d", "FW", section);
            if (!bute.Exist(tag))
                break;
            const std::string map = bute.GetString(tag, "map", "");
            std::vector<LTVector> positions;
            char key[32];
            for (int i = 0;; ++i) {
                std::snprintf(key, sizeof(key), "%s%d", "pos", i);
                if (!bute.Exist(tag, key))
                    break;
                const ButeVector v = bute.GetVector(tag, key);
                positions.emplace_back(float(v.x), float(v.y), float(v.z));
            }
            // emplace leaves an existing entry alone, which is what makes the first section of a
            // map win.
            m_Maps.emplace(map, std::move(positions));
        }
    }

    bool m_bLoaded = false;
    std::map<std::string, std::vector<LTVector>> m_Maps;
};

// A non-zero "connect_to_server" takes the name from the client shell, or an empty string while
// there is no shell; otherwise the "runworld" console text names the map.
std::string CurrentMapName()
{
    bool exists = false;
    const float connected = GetConsoleFloat("connect_to_server", 0.0f, &exists);
    if (exists && connected != 0.0f) {
        CKyvClientShell* shell = GetLoadedClientShell();
        return shell ? shell->GetWorldName() : std::string();
    }
    return GetConsoleText("runworld");
}

HTEXTURE WaterTexture()
{
    return CEffectShaderMgr::GetInstance()->GetWaterTexture();
}

// The grid's valid cells from a mask image: a cell is valid when the area
// average of the image's values over it (partial pixels weighted by the
// part they cover) is at least 1. Null, for no mask, when the image cannot
// be had.
std::unique_ptr<bool[]> LoadWaterMask(const char* file, uint32_t gridWidth, uint32_t gridHeight)
{
    uint8_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    if (!file || !*file || !g_pILTTexInterface ||
        g_pILTTexInterface->LoadImagePixels(file, &pixels, &w, &h) != LT_OK || !pixels)
        return nullptr;
    auto valid = std::make_unique<bool[]>(size_t(gridWidth) * gridHeight);
    // Cell sizes in pixels may be fractional. An image 3 pixels wide over 2 columns gives 1.5:
    // column 0 covers pixel 0 whole and half of pixel 1, column 1 the other half and pixel 2.
    const double cellWidth = double(w) / gridWidth, cellHeight = double(h) / gridHeight;
    for (uint32_t row = 0; row < gridHeight; ++row) {
        const double top = row * cellHeight, bottom = top + cellHeight;
        for (uint32_t column = 0; column < gridWidth; ++column) {
            const double left = column * cellWidth, right = left + cellWidth;
            double sum = 0.0;
            // The checks against h and w matter as well as those against the cell's edge: rounding
            // may put the last cell's edge slightly past the image.
            for (uint32_t y = uint32_t(top); y < h && y < bottom; ++y) {
                const double spanY = std::min(bottom, double(y) + 1.0) - std::max(top, double(y));
                for (uint32_t x = uint32_t(left); x < w && x < right; ++x) {
                    const double spanX = std::min(right, double(x) + 1.0) - std::max(left, double(x));
                    sum += spanX * spanY * pixels[size_t(y) * w + x];
                }
            }
            // The cast drops the fraction, so an average of 0.9 becomes 0 and the cell is invalid,
            // while 1.0 makes it valid.
            const uint8_t average = uint8_t(std::min(255.0, sum / (cellWidth * cellHeight)));
            valid[size_t(row) * gridWidth + column] = average != 0;
        }
    }
    g_pILTTexInterface->FreeImagePixels(pixels);
    return valid;
}

} // namespace

// The order of the reads is the layout of the message, including the order inside the braced
// lists. A field added, moved or read with another width shifts everything after it.
void WaterSurfaceCreateStruct::Read(IMessageReader* reader)
{
    WaterSurfaceData& d = m_Data;
    // The length is in bits: 96 are the three 32-bit floats of the vector.
    reader->ReadData(&d.vExtents, 96);
    d.nColour1 = reader->ReadBits(16);
    d.nColour2 = reader->ReadBits(16);
    for (float* value : {&d.fSweepAMin, &d.fSweepAMax, &d.fSweepBMin, &d.fSweepBMax, &d.fSweepAPeriod,
                         &d.fSweepBPeriod, &d.fPanSpeedX, &d.fPanSpeedY, &d.fAlpha, &d.fTimeScale, &d.fDamping,
                         &d.fWaveStrength, &d.fUnused, &d.fSimulationRate, &d.fTextureValueA, &d.fTextureValueB,
                         &d.fWaterTextureValue})
        *value = ReadFloat(reader);
    d.nGridValue = reader->ReadBits(32);
    reader->ReadString(d.szTexture, sizeof(d.szTexture));
    reader->ReadString(d.szEnvMap, sizeof(d.szEnvMap));
    reader->ReadString(d.szMask, sizeof(d.szMask));
    d.nWidth = reader->ReadBits(16);
    d.nHeight = reader->ReadBits(16);
    d.nStartSteps = reader->ReadBits(16);
    for (bool* flag : {&d.bObjectFlag2, &d.bObjectFlag4, &d.bGridFlag2, &d.bGridFlag4, &d.bGridFlag1Off, &d.bGridFlag8})
        *flag = reader->ReadBits(1) != 0;
    d.nMode = reader->ReadBits(8);
    for (uint32_t& speed : d.nLayerSpeeds)
        speed = reader->ReadBits(8);
    d.nEmitterMask = reader->ReadBits(8);
    for (WaterEmitter& emitter : d.Emitters) {
        emitter.fStrength = ReadFloat(reader);
        emitter.nDropsPerSecond = reader->ReadBits(16);
        emitter.nLeft = reader->ReadBits(16);
        emitter.nTop = reader->ReadBits(16);
        emitter.nRight = reader->ReadBits(16);
        emitter.nBottom = reader->ReadBits(16);
    }
    // Ends the record's data, so it is read although the surface makes no use of the object.
    d.hUnused = reader->ReadObject();
}

void GetWaterGridSize(uint32_t mode, uint32_t width, uint32_t height, uint32_t* gridWidth, uint32_t* gridHeight)
{
    // Also keeps the phase calculation in Init from dividing by zero: a 2 by 2 grid has half sizes
    // of 1 and a denominator of 2.
    if (width < 2 || height < 2)
        width = height = 2;
    if (mode == WATER_MODE_PLASMA4) {
        width = NearestPowerOfTwo(width);
        height = NearestPowerOfTwo(height);
    }
    *gridWidth = width;
    *gridHeight = height;
}

const int32_t* GetWaterSineTable()
{
    if (!g_bSineBuilt) {
        // 255 x 0.07391983 is about 6 pi, so the table holds three whole waves and its last entry
        // is back at 0, which lets an index wrap from 255 to 0 without a jump. The entries stay
        // within -127 to 127 and fit a signed byte cell.
        for (int i = 0; i < 256; ++i)
            g_Sine[i] = int32_t(128.0 * std::sin(double(i) * 0.07391983));
        g_bSineBuilt = true;
    }
    return g_Sine;
}

void ForgetFakeWaterTable()
{
    CFakeWaterTable::Forget();
}

void ResetWaterPlasma()
{
    std::copy(std::begin(kPlasmaStart), std::end(kPlasmaStart), g_PlasmaAccumulators);
}

const float* GetWaterPlasmaAccumulators()
{
    return g_PlasmaAccumulators;
}

void CWaterWaves::Init(uint32_t width, uint32_t height)
{
    m_nWidth = width;
    m_nHeight = height;
    // Sets the size and flattens both buffers, so a second Init starts from still water.
    for (std::vector<float>& buffer : m_Buffers)
        buffer.assign(size_t(width) * height, 0.0f);
    // Buffer 0 is the older one.
    m_nLatest = 1;
    m_fPreviousStep = 1.0f;
}

void CWaterWaves::Drop(uint32_t column, uint32_t row, float depth)
{
    // The unsigned comparison also turns away a negative position that was converted by the
    // caller.
    if (column >= m_nWidth || row >= m_nHeight)
        return;
    const size_t cell = size_t(row) * m_nWidth + column;
    // Lowering both buffers equally leaves their difference, which Step takes as the cell's
    // motion, unchanged: the drop makes a dent but gives it no speed.
    m_Buffers[0][cell] -= depth;
    m_Buffers[1][cell] -= depth;
}

// Each inner cell gets its height, plus a pull towards its eight neighbours, plus its last
// movement carried on, all damped. With dt 0.1 and strength 20 the spread is 0.01: a resting cell
// at -8 among neighbours at 0 gains 64 x 0.01 and rises to -7.36 before damping.
void CWaterWaves::Step(float dt, float damping, float strength)
{
    // Damping is the share of height kept per unit of time, so the result does not hang on the
    // step length: 0.5 over two steps of 0.5 keeps the same half as over one step of 1.
    const float dampingFactor = std::pow(damping, dt);
    const float spread = dt * dt * strength * 0.05f;
    // The older buffer lies one previous step back. If that step was 0.02 and this one is 0.01,
    // only half the last movement is carried on.
    const float inertia = dt / m_fPreviousStep;
    const uint32_t older = 1 - m_nLatest;
    const float* latest = m_Buffers[m_nLatest].data();
    float* out = m_Buffers[older].data();
    const size_t w = m_nWidth;
    // The outermost cells are read as neighbours but not written, which holds the edge fixed and
    // keeps every neighbour index inside the buffer.
    for (uint32_t row = 1; row + 1 < m_nHeight; ++row)
        for (uint32_t column = 1; column + 1 < m_nWidth; ++column) {
            const size_t cell = row * w + column;
            const float h = latest[cell];
            const float neighbours = latest[cell - w - 1] + latest[cell - w] + latest[cell - w + 1] +
                                     latest[cell - 1] + latest[cell + 1] + latest[cell + w - 1] + latest[cell + w] +
                                     latest[cell + w + 1];
            // out[cell] still holds the older height here. Each cell reads only its own older
            // value before replacing it, so no third buffer is needed.
            float value = (h + (neighbours - 8.0f * h) * spread + (h - out[cell]) * inertia) * dampingFactor;
            out[cell] = std::clamp(value, -127.0f, 127.0f);
        }
    m_nLatest = older;
    m_fPreviousStep = dt;
}

bool CWaterSurfaceFX::InitFromStruct(const SFXCREATESTRUCT* record)
{
    if (!CSpecialFX::InitFromStruct(record))
        return false;
    // The cast is unchecked: the record must be a WaterSurfaceCreateStruct. The data is copied, so
    // the record need not outlive this call.
    m_Data = static_cast<const WaterSurfaceCreateStruct*>(record)->m_Data;
    return true;
}

// Order matters here: the grid size sets the mask and the buffers, the object must exist before it
// is configured, and the wave buffers must be ready before the starting steps run. It returns
// false when the base class refuses, no object can be made or the engine refuses the grid.
bool CWaterSurfaceFX::Init(ILTClient* client)
{
    if (!CSpecialFX::Init(client))
        return false;
    LTVector position = m_vLastServerPos;

    const std::string map = CurrentMapName();
    if (const std::vector<LTVector>* fakes = CFakeWaterTable::Get().Find(map))
        for (const LTVector& fake : *fakes)
            if (fake.x == position.x && fake.z == position.z) {
                position.y = fake.y;
                break;
            }
    LTRotation rotation;
    if (m_hServerObject)
        m_pClientDE->GetObjectRotation(m_hServerObject, &rotation);

    GetWaterGridSize(m_Data.nMode, m_Data.nWidth, m_Data.nHeight, &m_nGridWidth, &m_nGridHeight);
    const uint32_t cells = m_nGridWidth * m_nGridHeight;
    uint32_t gridFlags = 0;
    if (m_Data.bGridFlag2)
        gridFlags |= 2;
    if (m_Data.bGridFlag4)
        gridFlags |= 4;
    // This flag works the other way round from its neighbours: bit 1 is set unless the message
    // turns it off.
    if (!m_Data.bGridFlag1Off)
        gridFlags |= 1;
    if (m_Data.bGridFlag8)
        gridFlags |= 8;

    ObjectCreateStruct record{};
    record.m_ObjectType = OT_POLYGRID;
    record.m_Flags = kVisibleFlag;
    record.m_Pos = position;
    record.m_Rotation = rotation;
    m_hObject = m_pClientDE->CreateObject(&record);
    if (!m_hObject)
        return false;
    m_pClientDE->SetObjectPos(m_hObject, &position);
    if (g_pLTPhysics)
        g_pLTPhysics->SetObjectDims(m_hObject, &m_Data.vExtents, 0);
    // The engine bounds the grid; a refused size makes no surface.
    const std::unique_ptr<bool[]> valid = LoadWaterMask(m_Data.szMask, m_nGridWidth, m_nGridHeight);
    if (m_pClientDE->SetupPolyGrid(m_hObject, m_nGridWidth, m_nGridHeight, gridFlags, valid.get()) != LT_OK)
        return false;
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    // The colour is read back so that only the alpha changes.
    m_pClientDE->GetObjectColor(m_hObject, &r, &g, &b, &a);
    m_pClientDE->SetObjectColor(m_hObject, r, g, b, m_Data.fAlpha);

    if (m_Data.szTexture[0]) {
        m_pClientDE->SetPolyGridTexture(m_hObject, m_Data.szTexture);
        // Slots 2 and 3 start at their minimums, in keeping with the sweep flags that start as
        // rising. PanTexture later changes slots 0 to 3 and carries 4 and 5 through unchanged.
        const float pan[6] = {m_Data.fPanSpeedX, m_Data.fPanSpeedY, m_Data.fSweepAMin,
                              m_Data.fSweepBMin, m_Data.fTextureValueA, m_Data.fTextureValueB};
        m_pClientDE->SetPolyGridPan(m_hObject, pan);
    }
    if (m_Data.szEnvMap[0])
        m_pClientDE->SetPolyGridEnvMap(m_hObject, m_Data.szEnvMap);
    CSpecialFXMgr* manager = CSpecialFXMgr::GetInstance();
    m_bShaderApplied = manager ? manager->IsWaterShaderUsed() : 0;
    m_pClientDE->SetPolyGridWaterTexture(m_hObject, m_bShaderApplied ? WaterTexture() : nullptr,
                                         m_Data.fWaterTextureValue);

    float from[3], to[3];
    Colour565(m_Data.nColour1, from);
    Colour565(m_Data.nColour2, to);
    uint32_t colours[256];
    // Blends from the first colour towards the second in 256 steps, dividing by 256, so the last
    // entry stops just short: a channel going from 0 to 200 is 100 at entry 128 and 199 at entry
    // 255. Every entry is opaque.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t channel[3];
        for (int c = 0; c < 3; ++c)
            channel[c] = uint32_t(from[c] + (to[c] - from[c]) * float(i) / 256.0f) & 0xFF;
        colours[i] = 0xFF000000u | channel[0] << 16 | channel[1] << 8 | channel[2];
    }
    m_pClientDE->SetPolyGridColorTable(m_hObject, colours);
    m_pClientDE->SetPolyGridValue(m_hObject, m_Data.nGridValue);

    // Needed in every mode: its size bounds WriteCells and the animation loops, and StepWaves does
    // nothing while it is empty.
    m_Scratch.assign(cells, 0);
    if (m_Data.nMode == WATER_MODE_WAVES) {
        m_Waves.Init(m_nGridWidth, m_nGridHeight);
    } else {
        GetWaterSineTable();
        m_Phase.assign(cells, 0);
        // The phase is the squared distance from the centre, scaled so that the farthest corner
        // gets 255. On a 4 by 4 grid the denominator is 8: the corner cell (0, 0) gets 255 and a
        // cell next to the centre gets 255 / 8, cut to 31.
        const int32_t c = int32_t(m_nGridWidth / 2), rr = int32_t(m_nGridHeight / 2);
        const double denominator = double(rr * rr + c * c);
        for (uint32_t j = 0; j < m_nGridHeight; ++j)
            for (uint32_t i = 0; i < m_nGridWidth; ++i) {
                const int32_t dj = int32_t(j) - rr, di = int32_t(i) - c;
                m_Phase[j * m_nGridWidth + i] = uint8_t(int32_t(255.0 * double(dj * dj + di * di) / denominator));
            }
    }

    // Flag 2 wins when both are set. The value is also the mask, so no bit is cleared, and with
    // neither flag nothing changes.
    uint32_t objectFlags = m_Data.bObjectFlag2 ? 2u : (m_Data.bObjectFlag4 ? 4u : 0u);
    if (g_pLTCommon)
        g_pLTCommon->SetObjectFlags(m_hObject, OFT_Flags2, objectFlags, objectFlags);
    ApplyWaterDetail(manager ? manager->IsWaterShown() : 0, m_bShaderApplied);

    // Runs the simulation ahead so that the surface does not first appear flat. The limit on the
    // rate keeps the division from giving an enormous step.
    if (m_Data.nMode == WATER_MODE_WAVES && m_Data.fSimulationRate >= 0.01f)
        for (uint32_t i = 0; i < m_Data.nStartSteps; ++i)
            StepWaves(1.0f / m_Data.fSimulationRate);
    return true;
}

// Returns false once removal is wanted or an object or interface is gone, and true otherwise, even
// for a frame in which the water is hidden or not animated.
bool CWaterSurfaceFX::Update()
{
    if (m_bWantRemove || !m_hObject || !m_hServerObject || !m_pClientDE || !g_pLTCommon)
        return false;
    uint32_t serverFlags = 0;
    g_pLTCommon->GetObjectFlags(m_hServerObject, OFT_Flags, &serverFlags);
    // The grid follows the server object's visibility, and hidden water skips its animation, so
    // plasma and waves stand still until it shows again.
    if (!(serverFlags & kVisibleFlag)) {
        g_pLTCommon->SetObjectFlags(m_hObject, OFT_Flags, 0, kVisibleFlag);
        return true;
    }
    g_pLTCommon->SetObjectFlags(m_hObject, OFT_Flags, kVisibleFlag, kVisibleFlag);
    uint32_t gridFlags = 0;
    g_pLTCommon->GetObjectFlags(m_hObject, OFT_Flags, &gridFlags);
    if (!(gridFlags & kAnimateFlag))
        return true;
    LTVector position;
    m_pClientDE->GetObjectPos(m_hServerObject, &position);
    m_pClientDE->SetObjectPos(m_hObject, &position);
    const float frameTime = m_pClientDE->GetFrameTime();
    if (m_Data.nMode == WATER_MODE_PLASMA4)
        AnimatePlasma4(frameTime);
    else if (m_Data.nMode == WATER_MODE_WAVES)
        StepWaves(frameTime);
    else
        AnimatePlasma(frameTime);
    if (m_Data.szTexture[0])
        PanTexture(frameTime);
    return true;
}

// The emitter mask is the only thing the server can change after creation. Bits 0 to 3 switch the
// four emitters; higher bits have no effect.
bool CWaterSurfaceFX::ReadUpdate(IMessageReader* message)
{
    if (!message)
        return false;
    m_Data.nEmitterMask = message->ReadBits(8);
    return true;
}

// Expects at least m_Scratch.size() values, already within -128 to 127, because the cast to a byte
// would wrap larger ones.
void CWaterSurfaceFX::WriteCells(const int32_t* values)
{
    int8_t* cells = nullptr;
    uint32_t width = 0, height = 0;
    if (m_pClientDE->GetPolyGridData(m_hObject, &cells, &width, &height) != LT_OK || !cells)
        return;
    // The engine reports its own grid size; taking the smaller count keeps both buffers within
    // bounds if the two differ.
    const size_t count = std::min(size_t(width) * height, m_Scratch.size());
    for (size_t i = 0; i < count; ++i) {
        int32_t value = values[i];
        if (!m_Mask.empty())
            value = (int32_t(m_Mask[i]) * value) >> 8;
        cells[i] = int8_t(value);
    }
}

// Cells equally far from the centre share a phase and so a height, which gives rings; as the base
// grows, a given height moves to smaller phases and the rings run inwards.
void CWaterSurfaceFX::AnimatePlasma(float frameTime)
{
    const int32_t* sine = GetWaterSineTable();
    m_fPlasmaTime += frameTime * kPlasmaRate;
    const uint32_t base = uint32_t(int64_t(m_fPlasmaTime));
    // The mask wraps the index round the table: base 250 with phase 31 is 281, which reads entry
    // 25.
    for (size_t i = 0; i < m_Scratch.size(); ++i)
        m_Scratch[i] = sine[(base + m_Phase[i]) & 0xFF];
    WriteCells(m_Scratch.data());
}

void CWaterSurfaceFX::AnimatePlasma4(float frameTime)
{
    const int32_t* sine = GetWaterSineTable();
    // Every surface in this mode adds its own layer speeds to the shared accumulators. The speeds
    // are table entries per second.
    for (int k = 0; k < 4; ++k)
        g_PlasmaAccumulators[k] += frameTime * float(m_Data.nLayerSpeeds[k]);
    const uint32_t w = m_nGridWidth, h = m_nGridHeight;
    for (uint32_t j = 0; j < h; ++j)
        for (uint32_t i = 0; i < w; ++i) {
            int32_t sum = 0;
            for (int k = 0; k < 4; ++k) {
                const uint32_t row = (kLayerOffsets[k][1] + j) % h;
                // Mirrors the column and shifts it by the layer's offset. Adding w - 1 before
                // subtracting i keeps the unsigned value from going below zero: with w 16 and
                // offset 6, columns 0, 1 and 2 read 5, 4 and 3.
                const uint32_t column = (kLayerOffsets[k][0] + w - 1 - i) % w;
                const uint32_t base = uint32_t(int64_t(g_PlasmaAccumulators[k]));
                sum += sine[(m_Phase[row * w + column] + base) & 0xFF];
            }
            // Four entries add up to at most 508 either way, so a quarter of the sum fits the cell
            // again.
            m_Scratch[j * w + i] = sum >> 2;
        }
    WriteCells(m_Scratch.data());
}

// Turns elapsed time into drops, advances the waves once and publishes the heights. Init calls it
// for the starting steps and Update once a frame.
void CWaterSurfaceFX::StepWaves(float timeStep)
{
    if (m_Scratch.empty())
        return;
    float dt = timeStep * m_Data.fTimeScale;
    // A long frame is cut to one simulation interval, not split into several: at rate 20, a scaled
    // step of 0.1 becomes 0.05 and the waves run slower for that frame.
    if (m_Data.fSimulationRate > 0.01f && dt > 1.0f / m_Data.fSimulationRate)
        dt = 1.0f / m_Data.fSimulationRate;
    for (uint32_t n = 0; n < WATER_EMITTERS; ++n) {
        const WaterEmitter& emitter = m_Data.Emitters[n];
        EmitterState& state = m_EmitterStates[n];
        // An empty rectangle must be skipped because its width or height is the divisor of the
        // random position below.
        if (!(m_Data.nEmitterMask & (1u << n)) || emitter.nRight == emitter.nLeft ||
            emitter.nBottom == emitter.nTop || emitter.fStrength == 0.0f)
            continue;
        // Drops may be spread over several steps. At 30 a second and a step of 0.05 the amount is
        // 1.5: one whole drop falls on a cell, half of the next falls on a newly chosen cell, and
        // fDropsLeft keeps the other half for that same cell in the next step.
        float amount = float(emitter.nDropsPerSecond) * dt;
        while (amount > 0.01f) {
            const float d = std::min(amount, state.fDropsLeft);
            amount -= d;
            state.fDropsLeft -= d;
            m_Waves.Drop(state.nColumn, state.nRow, d * emitter.fStrength);
            // A fresh emitter starts with nothing left, so its first pass adds a drop of depth 0
            // and then comes here to choose its first real cell.
            if (state.fDropsLeft < 0.01f) {
                state.fDropsLeft = 1.0f;
                // Rectangles drawn backwards or beyond the grid keep their
                // drops inside it.
                const int32_t width = int32_t(emitter.nRight) - int32_t(emitter.nLeft);
                const int32_t height = int32_t(emitter.nBottom) - int32_t(emitter.nTop);
                const int32_t column = int32_t(emitter.nLeft) + win_rand() % width;
                const int32_t row = int32_t(emitter.nTop) + win_rand() % height;
                state.nColumn = uint32_t(std::clamp(column, 0, int32_t(m_nGridWidth) - 1));
                state.nRow = uint32_t(std::clamp(row, 0, int32_t(m_nGridHeight) - 1));
            }
        }
    }
    // Runs after the drops, so new dents already spread in this step.
    m_Waves.Step(dt, m_Data.fDamping, m_Data.fWaveStrength);
    const float* latest = m_Waves.GetLatest();
    for (size_t i = 0; i < m_Scratch.size(); ++i)
        m_Scratch[i] = std::clamp(SaturateCast<int32_t>(latest[i]), -128, 127);
    if (m_hObject && m_pClientDE)
        WriteCells(m_Scratch.data());
}

// The current offsets live in the engine's grid, not in this class: they are read, advanced by the
// frame time and written back. If they cannot be read, nothing moves.
void CWaterSurfaceFX::PanTexture(float frameTime)
{
    float pan[6];
    if (m_pClientDE->GetPolyGridPan(m_hObject, pan) != LT_OK)
        return;
    auto sweep = [frameTime](float& value, bool& rising, float minimum, float maximum, float period) {
        if (period <= 0.0f)
            return;
        // The period is the time for one direction: from 0 to 2 with period 4 the value climbs 0.5
        // a second and needs 8 seconds to go up and back. Stopping at each end keeps a long frame
        // from overshooting.
        const float step = frameTime * (maximum - minimum) / period;
        if (rising) {
            value += step;
            if (value >= maximum) {
                value = maximum;
                rising = false;
            }
        } else {
            value -= step;
            if (value <= minimum) {
                value = minimum;
                rising = true;
            }
        }
    };
    sweep(pan[2], m_bSweepARising, m_Data.fSweepAMin, m_Data.fSweepAMax, m_Data.fSweepAPeriod);
    sweep(pan[3], m_bSweepBRising, m_Data.fSweepBMin, m_Data.fSweepBMax, m_Data.fSweepBPeriod);
    pan[0] += frameTime * m_Data.fPanSpeedX;
    pan[1] += frameTime * m_Data.fPanSpeedY;
    m_pClientDE->SetPolyGridPan(m_hObject, pan);
}

void CWaterSurfaceFX::ApplyWaterDetail(uint32_t shown, uint32_t shader)
{
    m_bShaderApplied = shader;
    if (g_pLTCommon) {
        const uint32_t value = shown ? kVisibleFlag : 0;
        // The server object's flag is changed too, because Update copies the grid's visibility
        // from it and would otherwise undo this setting on the next frame.
        if (m_hServerObject)
            g_pLTCommon->SetObjectFlags(m_hServerObject, OFT_Flags, value, kVisibleFlag);
        if (m_hObject)
            g_pLTCommon->SetObjectFlags(m_hObject, OFT_Flags, value, kVisibleFlag);
    }
    if (m_hObject && m_pClientDE)
        m_pClientDE->SetPolyGridWaterTexture(m_hObject, shader ? WaterTexture() : nullptr,
                                             m_Data.fWaterTextureValue);
}

void CWaterSurfaceFX::RestoreWaterTexture()
{
    if (!m_hObject || !m_pClientDE)
        return;
    HTEXTURE texture = nullptr;
    float value = 0.0f;
    m_pClientDE->GetPolyGridWaterTexture(m_hObject, &texture, &value);
    // Sets the water texture afresh, keeping the grid's stored value, where the shader is on or
    // the grid still holds a texture; other surfaces stay without one.
    if (m_bShaderApplied || texture)
        m_pClientDE->SetPolyGridWaterTexture(m_hObject, WaterTexture(), value);
}

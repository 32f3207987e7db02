// Volume smoke and snow: cells cut from the box or read from the world's
// data block, switched on near the camera with a distance fade, drawn
// through the canvas callback, and their render objects reused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CameraMgr.h"
#include "SnowFX.h"
#include "SpecialFxTestSupport.h"
#include "VolumeEffectFX.h"
#include "iltclient.h"
#include "kyvwin.h"
#include "ltserverobj.h"

namespace sfxtest {
namespace {

class VolumeTest : public FxTest {
protected:
    void SetUp() override
    {
        FxTest::SetUp();
        // Effects draw their random values from the run-time generator.
        win_srand(7);
        m_hCamera = m_Engine.CreateTestObject("camera");
        CCameraControllerList::Fill();
        CCamera* camera = new CCamera();
        camera->m_hObject = m_hCamera;
        camera->SetActive(true);
        CCameraMgr::GetInstance()->AddCamera(camera);
        MoveCamera(LTVector());
        m_hBox = m_Engine.CreateTestObject("box");
    }
    void TearDown() override
    {
        CCameraMgr::GetInstance()->DestroyCameras();
        CCameraControllerList::Destroy();
        FxTest::TearDown();
    }
    void MoveCamera(const LTVector& at) { m_Engine.GetClient()->SetObjectPos(m_hCamera, &at); }
    void Frame()
    {
        KyvClockAdvance(100);
        m_Engine.RunFrame();
        m_pManager->Update();
    }
    void SetVariable(const char* name, float value)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "%s %f", name, double(value));
        m_Engine.GetClient()->RunConsoleCommand(line);
    }
    CSnowFX* MakeSnow(const LTVector& half, float density, float far, uint8_t flag1 = 0,
                      const LTVector& colour = LTVector(255.0f, 128.0f, 16.0f))
    {
        return static_cast<CSnowFX*>(Create(m_hBox, [&](IMessageWriter& w) {
            w.WriteBits(48, 8);
            WriteVector(w, half);
            // density, size, fall speed, spin (degrees per second), sway, far
            for (float v : {density, 2.0f, 50.0f, 90.0f, 3.0f, far})
                WriteFloat(w, v);
            WriteVector(w, colour);
            w.WriteBits(flag1, 8);
            w.WriteBits(1, 8);
            w.WriteString("Snow.dtx");
        }));
    }
    // Calls an active cell's callback for every vertex, 'room' at a time.
    static std::vector<LTCanvasVertex> Fetch(const LTCanvasCallback& callback, uint32_t room,
                                             std::vector<LTCanvasLight>* lights = nullptr)
    {
        std::vector<LTCanvasVertex> all;
        std::vector<LTCanvasVertex> buffer(room);
        std::vector<LTCanvasLight> lightBuffer(room);
        for (int guard = 0; guard < 100000; ++guard) {
            LTCanvasRequest request;
            request.m_nFirstVertex = uint32_t(all.size());
            request.m_pVertices = buffer.data();
            request.m_nMaxVertices = room;
            request.m_pLights = lightBuffer.data();
            request.m_nMaxLights = room;
            const bool last = callback.m_pFn(request, callback.m_pOwner);
            all.insert(all.end(), buffer.begin(), buffer.begin() + request.m_nVertices);
            if (lights)
                lights->insert(lights->end(), lightBuffer.begin(), lightBuffer.begin() + request.m_nLights);
            if (last)
                break;
        }
        return all;
    }

    HOBJECT m_hCamera = nullptr;
    HOBJECT m_hBox = nullptr;
};

TEST(VolumeRulesTest, FadeAndCellCountsFollowTheTables)
{
    const LTVector boxMin(0, 0, 0), boxMax(10, 10, 10);
    const struct {
        LTVector camera;
        float far;
        float fade;
    } fades[] = {
        {{5, 5, 5}, 100, 1.0f},    // inside the box
        {{90, 5, 5}, 100, 1.0f},   // 80 away: 0.8 x far
        {{50, 5, 5}, 100, 1.0f},
        {{100, 5, 5}, 100, 0.5f},  // 90 away: 0.9 x far
        {{110, 5, 5}, 100, 0.0f},  // at the far distance
        {{111, 5, 5}, 100, 0.0f},
        {{5, 5, 5}, 0, 1.0f},      // far 0 divides nothing: inside shows,
        {{11, 5, 5}, 0, 0.0f},     // outside does not
        {{11, 5, 5}, -5, 0.0f},
    };
    for (const auto& c : fades)
        EXPECT_NEAR(VolumeCellFade(c.camera, boxMin, boxMax, c.far), c.fade, 1e-5f)
            << c.camera.x << " far " << c.far;

    const struct {
        float side;
        uint32_t cells;
    } sides[] = {{1200, 3}, {600, 2}, {512, 1}, {1024, 2}, {1024.5f, 2}, {1025, 3}, {0.5f, 0}, {0, 0}, {-600, 0},
                 {1e30f, 128}};
    for (const auto& c : sides)
        EXPECT_EQ(CSnowFX::CellsAlong(c.side), c.cells) << c.side;
}

TEST_F(VolumeTest, SnowBoxIsCutIntoCellsWithFlakeCountsFromTheDensity)
{
    const int32_t strings = m_Engine.GetLiveStringCount();
    const LTVector centre(1000, 0, 2000);
    m_Engine.GetClient()->SetObjectPos(m_hBox, &centre);
    CSnowFX* snow = MakeSnow(LTVector(600, 100, 300), 10.0f, 5000.0f);
    ASSERT_NE(snow, nullptr);
    EXPECT_EQ(m_nReadPastEnd, 0u);
    // The data's texture string is not kept.
    EXPECT_EQ(m_Engine.GetLiveStringCount(), strings);
    EXPECT_EQ(snow->GetColour(), 0xFF8010u);
    ASSERT_EQ(snow->GetCellCount(), 6u); // 3 x 2
    const struct {
        LTVector centre, half;
        uint32_t flakes;
    } cells[] = {
        {{656, 0, 1956}, {256, 100, 256}, 3}, // 1 x 0.390625 x 1 x 10 = 3.9
        {{1168, 0, 1956}, {256, 100, 256}, 3},
        {{1512, 0, 1956}, {88, 100, 256}, 1}, // the last column 176 wide
        {{656, 0, 2256}, {256, 100, 44}, 0},  // the last row 88 deep
        {{1168, 0, 2256}, {256, 100, 44}, 0},
        {{1512, 0, 2256}, {88, 100, 44}, 0},
    };
    for (size_t i = 0; i < 6; ++i) {
        const CSnowCell& cell = snow->GetCell(i);
        EXPECT_EQ(cell.GetCentre(), cells[i].centre) << i;
        EXPECT_EQ(cell.GetHalfDims(), cells[i].half) << i;
        EXPECT_EQ(cell.GetFlakeCount(), cells[i].flakes) << i;
    }
    // A larger density scale counts again; the count stops at 16383.
    SetVariable("SnowDensityScale", 4.0f);
    Frame();
    EXPECT_EQ(snow->GetCell(0).GetFlakeCount(), 15u);
    EXPECT_EQ(snow->GetCell(3).GetFlakeCount(), 2u);
    SetVariable("SnowDensityScale", 1e9f);
    Frame();
    EXPECT_EQ(snow->GetCell(0).GetFlakeCount(), CSnowCell::kMaxFlakes);
    SetVariable("SnowDensityScale", -1.0f);
    Frame();
    EXPECT_EQ(snow->GetCell(0).GetFlakeCount(), 0u);
}

// A snow box as wide as the widest map (25,600 units a side) is cut into
// cells to its far edge: the camera there sees snow falling.
TEST_F(VolumeTest, SnowFallsToTheFarEdgeOfABoxAsWideAsAMap)
{
    const LTVector centre(0, 0, 0);
    m_Engine.GetClient()->SetObjectPos(m_hBox, &centre);
    CSnowFX* snow = MakeSnow(LTVector(12800, 100, 12800), 10.0f, 1000.0f);
    ASSERT_NE(snow, nullptr);
    ASSERT_EQ(snow->GetCellCount(), 50u * 50u);
    MoveCamera(LTVector(12700, 0, 12700));
    Frame();
    size_t active = 0;
    bool farCorner = false;
    for (size_t i = 0; i < snow->GetCellCount(); ++i) {
        const CSnowCell& cell = snow->GetCell(i);
        if (!cell.IsActive())
            continue;
        ++active;
        farCorner |= cell.GetCentre().x > 12000.0f && cell.GetCentre().z > 12000.0f;
    }
    EXPECT_GT(active, 0u);
    EXPECT_TRUE(farCorner);
}

TEST_F(VolumeTest, SnowColourChannelsFromTheServerSaturateAndANaNIsDark)
{
    const float nan = std::nanf("");
    const struct {
        LTVector colour;
        uint32_t packed;
    } cases[] = {
        {LTVector(nan, 128.0f, 16.0f), 0x008010u},
        {LTVector(-5.0f, 1e30f, 254.9f), 0x00FFFEu},
        {LTVector(nan, nan, nan), 0x000000u},
        {LTVector(-INFINITY, INFINITY, 0.5f), 0x00FF00u},
    };
    for (const auto& c : cases) {
        CSnowFX* snow = MakeSnow(LTVector(256, 100, 256), 100.0f, 2000.0f, 0, c.colour);
        ASSERT_NE(snow, nullptr);
        Frame();
        const CSnowCell& cell = snow->GetCell(0);
        ASSERT_TRUE(cell.IsActive());
        LTCanvasCallback callback;
        ASSERT_TRUE(m_Engine.GetCanvasCallback(cell.GetObject(), &callback));
        const auto vertices = Fetch(callback, 30);
        ASSERT_FALSE(vertices.empty());
        for (const LTCanvasVertex& v : vertices)
            ASSERT_EQ(v.m_Colour & 0xFFFFFFu, c.packed) << std::hex << v.m_Colour;
    }
}

TEST_F(VolumeTest, SnowCellsNearTheCameraDrawFlakesDownToTheirFloors)
{
    // One cell of 512 x 200 x 512 around the origin; a flat surface at
    // height 10 over the half x > 0.
    const LTPlane ground{LTVector(0, 1, 0), 10.0f};
    m_Engine.AddWorldSurface(LTVector(0, 10, -256), LTVector(256, 10, 256), ground,
                             {LTPlane{LTVector(-1, 0, 0), 0.0f}});
    CSnowFX* snow = MakeSnow(LTVector(256, 100, 256), 100.0f, 2000.0f, 1);
    ASSERT_NE(snow, nullptr);
    ASSERT_EQ(snow->GetCellCount(), 1u);
    const CSnowCell& cell = snow->GetCell(0);
    ASSERT_EQ(cell.GetFlakeCount(), 39u);
    Frame();
    ASSERT_TRUE(cell.IsActive());
    EXPECT_EQ(snow->GetActiveCount(), 1u);
    HOBJECT object = cell.GetObject();
    uint32_t flags2 = 0;
    m_Engine.GetCommon()->GetObjectFlags(object, OFT_Flags2, &flags2);
    EXPECT_EQ(flags2, 64u);
    LTCanvasCallback callback;
    ASSERT_TRUE(m_Engine.GetCanvasCallback(object, &callback));
    EXPECT_STREQ(callback.m_pTexture, "Snow.dtx");
    EXPECT_EQ(callback.m_Flags, 1u);
    EXPECT_EQ(callback.m_Flags2, 1u);
    EXPECT_EQ(callback.m_Min, LTVector(-256, -100, -256));
    EXPECT_EQ(callback.m_Max, LTVector(256, 100, 256));

    // Floors: the flakes over the surface stop at 10, the others at the
    // bottom.
    const std::vector<float>& floors = cell.GetFloors();
    ASSERT_EQ(floors.size(), 39u);
    size_t raised = 0;
    for (float floor : floors) {
        EXPECT_TRUE(floor == 10.0f || floor == -100.0f) << floor;
        raised += floor == 10.0f;
    }
    EXPECT_GT(raised, 0u);
    EXPECT_LT(raised, 39u);

    // Three vertices per flake, fetched in parts; a light record per flake
    // with flag 1. A flake below its floor is clear.
    std::vector<LTCanvasLight> lights;
    const auto vertices = Fetch(callback, 10, &lights);
    ASSERT_EQ(vertices.size(), 39u * 3);
    ASSERT_EQ(lights.size(), 39u);
    for (size_t i = 0; i < 39; ++i) {
        const LTCanvasVertex* v = &vertices[i * 3];
        const float y = lights[i].m_Pos.y;
        EXPECT_EQ(lights[i].m_Colour, LTVector(255.0f, 128.0f, 16.0f));
        EXPECT_EQ(v[0].m_Colour & 0xFFFFFFu, 0xFF8010u);
        EXPECT_FLOAT_EQ(v[0].m_Pos.y, y + 2.0f * 2.0f); // flake size 2, doubled
        EXPECT_FLOAT_EQ(v[1].m_Pos.y, y - 4.0f);
        EXPECT_EQ(v[0].m_V, -1.0f);
        EXPECT_EQ(v[2].m_U, 2.0f);
        if (y < floors[i]) {
            EXPECT_EQ(v[0].m_Colour >> 24, 0u) << i;
        }
    }

    // Switched off, the object is hidden and pooled; back on it is reused.
    SetVariable("DrawVolumeEffects", 0.0f);
    Frame();
    EXPECT_FALSE(cell.IsActive());
    uint32_t flags = 0;
    m_Engine.GetCommon()->GetObjectFlags(object, OFT_Flags, &flags);
    EXPECT_EQ(flags & FLAG_VISIBLE, 0u);
    SetVariable("DrawVolumeEffects", 1.0f);
    Frame();
    ASSERT_TRUE(cell.IsActive());
    EXPECT_EQ(cell.GetObject(), object);
    m_Engine.GetCommon()->GetObjectFlags(object, OFT_Flags, &flags);
    EXPECT_EQ(flags & FLAG_VISIBLE, FLAG_VISIBLE);

    // A camera beyond the far distance switches the box off.
    MoveCamera(LTVector(0, 0, 3000));
    Frame();
    EXPECT_EQ(snow->GetActiveCount(), 0u);
    // The effect goes with the pooled objects.
    m_pManager->Clear();
    LTVector at;
    EXPECT_NE(m_Engine.GetClient()->GetObjectPos(object, &at), LT_OK);
}

std::vector<uint8_t> VolumeBlock()
{
    std::vector<uint8_t> bytes;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    auto f32 = [&](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    };
    u32(2);
    // Cell 1 at (100, 0, 0), half 10: particles of frames 0 and 2.
    for (float f : {100.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.0f})
        f32(f);
    u32(2);
    for (float f : {100.0f, 1.0f, 2.0f})
        f32(f);
    u32(0xAB112233u);
    f32(4.0f);
    bytes.insert(bytes.end(), {0, 64, 0});
    for (float f : {101.0f, 1.0f, 2.0f})
        f32(f);
    u32(0x00445566u);
    f32(2.0f);
    bytes.insert(bytes.end(), {0, 0, 2});
    // Cell 2 far off, claiming more particles than the block holds.
    for (float f : {5000.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.0f})
        f32(f);
    u32(1000000);
    return bytes;
}

TEST_F(VolumeTest, VolumeCellsComeFromTheWorldBlockAndDrawSwayingQuads)
{
    m_Engine.SetBlindObjectData(7, kVolumeEffectDataTag, VolumeBlock());
    auto make = [&](uint32_t block) {
        return static_cast<CVolumeEffectFX*>(Create(m_hBox, [&](IMessageWriter& w) {
            w.WriteBits(54, 8);
            WriteVector(w, LTVector(200, 50, 200));
            w.WriteBits(block, 32);
            // height factor, spread, largest size, unused, sway speed,
            // sway amplitude, far
            for (float v : {2.0f, 1.0f, 4.0f, 0.0f, 90.0f, 3.0f, 1000.0f})
                WriteFloat(w, v);
            w.WriteString("Smoke.dtx");
            w.WriteBits(1, 8);
        }));
    };
    // Without a block: no cells, nothing drawn.
    CVolumeEffectFX* empty = make(0xFFFFFFFFu);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCellCount(), 0u);
    Frame();
    EXPECT_EQ(empty->GetActiveCount(), 0u);

    CVolumeEffectFX* volume = make(7);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(m_nReadPastEnd, 0u);
    EXPECT_EQ(m_Engine.GetHeldWorldDataCount(), 0);
    // Grown by 4 x 2 upwards and 1 / 2 x 4 + 3 sideways.
    EXPECT_EQ(volume->GetHalfDims(), LTVector(205, 54, 205));
    ASSERT_EQ(volume->GetCellCount(), 2u);
    const CVolumeCell& near = volume->GetCell(0);
    EXPECT_EQ(near.GetCentre(), LTVector(100, 4, 0));
    EXPECT_EQ(near.GetHalfDims(), LTVector(15, 14, 15));
    EXPECT_EQ(near.GetFrameCount(), 4u); // 3 frames count as 4
    ASSERT_EQ(near.GetParticles().size(), 2u);
    EXPECT_EQ(near.GetParticles()[0].m_nColour, 0x112233u);
    EXPECT_EQ(volume->GetCell(1).GetParticles().size(), 0u);
    for (const VolumeParticle& p : near.GetParticles())
        EXPECT_NEAR(std::hypot(p.m_fHalfX, p.m_fHalfZ), 0.5f * p.m_fSize, 1e-5f);

    // 900 from the cell, 0.9 of the far distance: half faded.
    MoveCamera(LTVector(100, 0, 915));
    Frame();
    ASSERT_TRUE(near.IsActive());
    EXPECT_FALSE(volume->GetCell(1).IsActive());
    uint32_t flags2 = 0;
    m_Engine.GetCommon()->GetObjectFlags(near.GetObject(), OFT_Flags2, &flags2);
    EXPECT_EQ(flags2 & 64u, 64u); // fading: 900 of far 1000 gives 0.5
    LTCanvasCallback callback;
    ASSERT_TRUE(m_Engine.GetCanvasCallback(near.GetObject(), &callback));
    EXPECT_STREQ(callback.m_pTexture, "Smoke.dtx");
    EXPECT_EQ(callback.m_Flags, 1u);
    const auto v = Fetch(callback, 4);
    ASSERT_EQ(v.size(), 8u);
    const VolumeParticle& p = near.GetParticles()[0];
    // One frame of 0.1 s at 90 degrees a second: 9 degrees, sine index
    // 6 + the phase 64.
    const float m = 3.0f * std::sin(float(70) * 6.28318530717958647692f / 256.0f);
    const float topX = 0.0f * m, topZ = 1.0f * m; // phase 0: sine 0, cosine 1
    EXPECT_NEAR(v[0].m_Pos.x, 100.0f - p.m_fHalfX + topX, 1e-4f);
    EXPECT_NEAR(v[0].m_Pos.y, 1.0f + 2.0f * 4.0f, 1e-4f);
    EXPECT_NEAR(v[0].m_Pos.z, 2.0f - p.m_fHalfZ + topZ, 1e-4f);
    EXPECT_NEAR(v[1].m_Pos.x, 100.0f - p.m_fHalfX, 1e-4f);
    EXPECT_NEAR(v[3].m_Pos.z, 2.0f + p.m_fHalfZ, 1e-4f);
    EXPECT_EQ(v[0].m_U, 0.0f);
    EXPECT_EQ(v[2].m_U, 0.25f);
    EXPECT_EQ(v[1].m_V, 1.0f);
    EXPECT_EQ(v[4].m_U, 0.5f); // frame 2 of 4
    EXPECT_EQ(v[0].m_Colour, 0x7F112233u);

    // Near enough, the cell shows whole.
    MoveCamera(LTVector(100, 0, 15 + 700));
    Frame();
    m_Engine.GetCommon()->GetObjectFlags(near.GetObject(), OFT_Flags2, &flags2);
    EXPECT_EQ(flags2 & 64u, 0u);
    EXPECT_EQ(Fetch(callback, 8)[0].m_Colour >> 24, 0xFFu);
    // Drawing switched off leaves the cells as they are.
    SetVariable("DrawVolumeEffects", 0.0f);
    MoveCamera(LTVector(0, 0, 100000));
    Frame();
    EXPECT_TRUE(near.IsActive());
}

// The world block's cell count is the file's word: a count beyond what the
// block holds makes the cells the block carries and takes no room for the
// rest.
TEST_F(VolumeTest, CellCountsBeyondTheWorldBlockMakeOnlyTheCellsItHolds)
{
    const struct {
        uint32_t count;
        uint32_t cellsWritten;
        size_t cells;
    } cases[] = {{0xFFFFFFFFu, 1, 1}, {0x20000000u, 2, 2}, {3, 2, 2}, {1, 2, 1}};
    uint32_t blockId = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<uint8_t> bytes;
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(v >> (8 * i)));
        };
        auto f32 = [&](float f) {
            uint32_t v;
            std::memcpy(&v, &f, 4);
            u32(v);
        };
        u32(c.count);
        for (uint32_t i = 0; i < c.cellsWritten; ++i) {
            for (float f : {100.0f * float(i), 0.0f, 0.0f, 10.0f, 10.0f, 10.0f})
                f32(f);
            u32(0);
        }
        m_Engine.SetBlindObjectData(blockId, kVolumeEffectDataTag, bytes);
        auto* volume = static_cast<CVolumeEffectFX*>(Create(m_hBox, [&](IMessageWriter& w) {
            w.WriteBits(54, 8);
            WriteVector(w, LTVector(200, 50, 200));
            w.WriteBits(blockId, 32);
            for (float v : {2.0f, 1.0f, 4.0f, 0.0f, 90.0f, 3.0f, 1000.0f})
                WriteFloat(w, v);
            w.WriteString("Smoke.dtx");
            w.WriteBits(1, 8);
        }));
        ++blockId;
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ(volume->GetCellCount(), c.cells);
        for (size_t i = 0; i < volume->GetCellCount(); ++i)
            EXPECT_TRUE(volume->GetCell(i).GetParticles().empty());
    }
}

} // namespace
} // namespace sfxtest

// The water surface: its grid size, the wave simulation's limits, and a
// surface made from its data, animated and raised by the fake-water table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "EffectShaderMgr.h"
#include "SpecialFxTestSupport.h"
#include "WaterSurfaceFX.h"
#include "kyvwin.h"

namespace sfxtest {
namespace {

// Only mode 1 rounds. Modes 0 and 2 pass the sides through, so 20 x 12 stays 20 x 12. Under mode 1
// each side is rounded separately: 20 is 4 away from 16 and 12 away from 32, so it becomes 16.
TEST(WaterGridSizeTest, PlasmaGridsTakeTheNearestPowerOfTwo)
{
    // A side below 2 turns both sides into 2, whatever the mode: 1 x 50 gives 2 x 2, although 50
    // alone would round to 64. Ties go down at other sizes too: 3 becomes 2 and 48 becomes 32.
    const struct {
        uint32_t mode, width, height, gridWidth, gridHeight;
    } cases[] = {
        {1, 20, 12, 16, 8},   // 12 lies as far from 8 as from 16: the smaller
        {1, 3, 100, 2, 128},  {1, 48, 65, 32, 64}, {1, 1, 50, 2, 2},
        {2, 20, 12, 20, 12},  {0, 20, 12, 20, 12}, {2, 0, 12, 2, 2}, {0, 7, 1, 2, 2},
    };
    for (const auto& c : cases) {
        uint32_t width = 0, height = 0;
        GetWaterGridSize(c.mode, c.width, c.height, &width, &height);
        EXPECT_EQ(width, c.gridWidth) << c.mode << " " << c.width << "x" << c.height;
        EXPECT_EQ(height, c.gridHeight) << c.mode << " " << c.width << "x" << c.height;
    }
}

TEST(WaterWavesTest, HeightsStayWithinASignedByteAndBordersRest)
{
    // A 3 x 3 grid has a single inner point, column 1 of row 1, stored at index 1 x 3 + 1 = 4. The
    // other eight points are border.
    CWaterWaves waves;
    waves.Init(3, 3);
    waves.Drop(1, 1, 1000.0f);
    waves.Drop(0, 0, 5.0f);
    waves.Drop(3, 0, 5.0f); // outside: ignored
    // The third argument is 0 here, so the height dropped at the centre is not spread and only the
    // limit shows: a drop of 1000 pushes the surface down and ends at -127. The first argument is
    // what GetPreviousStep reports afterwards.
    waves.Step(1.0f, 1.0f, 0.0f);
    EXPECT_EQ(waves.GetLatest()[4], -127.0f);
    EXPECT_EQ(waves.GetLatest()[0], -5.0f); // not simulated
    EXPECT_EQ(waves.GetPreviousStep(), 1.0f);
    // A spreading step moves height to the neighbours' share.
    CWaterWaves spread;
    spread.Init(3, 3);
    spread.Drop(1, 1, 10.0f);
    spread.Step(0.5f, 1.0f, 40.0f);
    // h = -10: (-10 + (0 + 80) x 0.5 + 0) = 30.
    EXPECT_FLOAT_EQ(spread.GetLatest()[4], 30.0f);
    EXPECT_EQ(spread.GetPreviousStep(), 0.5f);
}

// Gives each test an empty game folder with an Attributes directory, shader versions that allow
// water, and fresh shared water state. The plasma and the fake-water table are reached through
// free functions and not through the manager, so a new manager alone would not reset them between
// tests.
class WaterSurfaceTest : public FxTest {
protected:
    void SetUp() override
    {
        FxTest::SetUp();
        m_Root = shelltest::TestFolder("water");
        // Files left by a run that stopped before TearDown would otherwise be found by this one.
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root / "Attributes");
        m_Previous = KyvGetGameFolder();
        KyvSetGameFolder(m_Root.string().c_str());
        CEffectShaderMgr::GetInstance()->ApplyShaderVersions(0xFFFE0200u, 0xFFFF0101u);
        // The manager from the base SetUp is replaced, so that the one under test is constructed
        // with the folder and shader versions already in place.
        delete m_pManager;
        m_pManager = new CSpecialFXMgr();
        ResetWaterPlasma();
        ForgetFakeWaterTable();
    }
    void TearDown() override
    {
        CEffectShaderMgr::GetInstance()->ApplyShaderVersions(0, 0);
        // The previous folder is put back before the temporary one is deleted, so the game folder
        // does not point at a removed directory.
        KyvSetGameFolder(m_Previous.c_str());
        std::filesystem::remove_all(m_Root);
        FxTest::TearDown();
    }
    // The parts of the creation data that the tests vary. With these defaults, mode 1 turns 20 x
    // 12 into a 16 x 8 grid.
    struct Surface {
        uint32_t mode = 1, width = 20, height = 12;
        uint32_t colour1 = 0xF800, colour2 = 0x001F; // red to blue
        const char* texture = "Tex\\Water.dtx";
        uint32_t speeds[4] = {10, 20, 30, 40};
        const char* mask = "";
    };
    // Writes the creation message field by field. The message carries no field names, so order and
    // bit widths must match what the effect reads. The leading 1 is the effect type that
    // FindEffectByObject and GetTypeList are asked for later.
    CSpecialFX* Make(HOBJECT object, const Surface& s)
    {
        return Create(object, [&](IMessageWriter& w) {
            w.WriteBits(1, 8);
            WriteVector(w, LTVector(100, 1, 100));
            w.WriteBits(s.colour1, 16);
            w.WriteBits(s.colour2, 16);
            // Counting from 0, values 6 and 7 come back as the first two pan values, 8 as the
            // alpha, 14 and 15 as the last two pan values, and 16 as the grid's water value.
            for (float v : {0.0f, 1.0f, 0.0f, 1.0f, 2.0f, 2.0f, 0.5f, 0.25f, 0.75f, 1.0f, 0.9f, 1.0f, 0.0f, 30.0f,
                            3.0f, 4.0f, 5.0f})
                WriteFloat(w, v);
            w.WriteBits(77, 32);
            w.WriteString(s.texture);
            w.WriteString("");
            w.WriteString(s.mask);
            w.WriteBits(s.width, 16);
            w.WriteBits(s.height, 16);
            w.WriteBits(0, 16);
            for (int i = 0; i < 6; ++i)
                w.WriteBits(0, 1);
            w.WriteBits(s.mode, 8);
            for (uint32_t speed : s.speeds)
                w.WriteBits(speed, 8);
            w.WriteBits(0, 8);
            for (int i = 0; i < 4; ++i) {
                WriteFloat(w, 0.0f);
                for (int j = 0; j < 5; ++j)
                    w.WriteBits(0, 16);
            }
            w.WriteObject(nullptr);
        });
    }
    HOBJECT Water(LTVector at)
    {
        HOBJECT object = m_Engine.CreateTestObject("water");
        m_Engine.GetClient()->SetObjectPos(object, &at);
        return object;
    }

    std::filesystem::path m_Root;
    std::string m_Previous;
};

TEST_F(WaterSurfaceTest, DataBuildsTheGridItsColoursAndItsTexture)
{
    CSpecialFX* effect = Make(Water(LTVector(5, 6, 7)), Surface{});
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(m_nReadPastEnd, 0u);
    CPolyGridSnapshot grid;
    ASSERT_TRUE(m_Engine.GetPolyGrid(effect->GetObject(), &grid));
    EXPECT_EQ(grid.m_Width, 16u);
    EXPECT_EQ(grid.m_Height, 8u);
    EXPECT_EQ(grid.m_Flags, 1u);
    EXPECT_EQ(grid.m_Value, 77u);
    ASSERT_EQ(grid.m_Colours.size(), 256u);
    // The 16-bit colours hold 5 bits of red, 6 of green and 5 of blue. Full red, 31, is shifted up
    // to 0xF8 and not stretched to 0xFF; halfway along the table red and blue are both 0x7C, half
    // of 0xF8.
    EXPECT_EQ(grid.m_Colours[0], 0xFFF80000u);
    EXPECT_EQ(grid.m_Colours[128], 0xFF7C007Cu);
    EXPECT_EQ(grid.m_Texture, "Tex\\Water.dtx");
    const float pan[6] = {0.5f, 0.25f, 0.0f, 0.0f, 3.0f, 4.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(grid.m_Pan[i], pan[i]) << i;
    EXPECT_EQ(grid.m_WaterValue, 5.0f);
    LTVector at;
    m_Engine.GetClient()->GetObjectPos(effect->GetObject(), &at);
    EXPECT_EQ(at, LTVector(5, 6, 7));
    float r, g, b, a;
    m_Engine.GetClient()->GetObjectColor(effect->GetObject(), &r, &g, &b, &a);
    EXPECT_EQ(a, 0.75f);
}

// A named mask image (grey values, here 8 x 4 pixels over a 4 x 2 grid:
// two pixels a cell side) leaves valid only the cells whose area average is
// not 0; a mask that cannot be loaded leaves every cell valid.
TEST_F(WaterSurfaceTest, AMaskImageLeavesOnlyItsLitCellsValid)
{
    // Cell (0,0) dark, (1,0) one faint pixel of 3 (average 3/4: 0), (2,0)
    // one pixel of 8 (average 2), (3,0) bright; the lower row the other way.
    const uint8_t grey[4][8] = {
        {0, 0, 3, 0, 8, 0, 200, 200},
        {0, 0, 0, 0, 0, 0, 200, 200},
        {90, 90, 0, 0, 0, 0, 0, 0},
        {90, 90, 0, 0, 0, 0, 0, 4},
    };
    std::string image = "P5\n8 4\n255\n";
    // The length is passed explicitly because the rows contain zero bytes, which would end a C
    // string.
    for (const auto& row : grey)
        image.append(reinterpret_cast<const char*>(row), 8);
    std::filesystem::create_directories(m_Root / "Tex");
    std::FILE* file = std::fopen((m_Root / "Tex" / "mask.pgm").string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);

    // Validity is listed row by row, starting with the image's top rows. The last cell holds one
    // pixel of 4, average 1, the smallest that still counts as lit.
    const struct {
        const char* mask;
        std::vector<uint8_t> valid;
    } cases[] = {
        {"Tex\\mask.pgm", {0, 0, 1, 1, 1, 0, 0, 1}},
        {"Tex\\none.pgm", std::vector<uint8_t>(8, 1)},
        {"", std::vector<uint8_t>(8, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        Surface surface;
        surface.mode = 2;
        surface.width = 4;
        surface.height = 2;
        surface.mask = c.mask;
        CSpecialFX* effect = Make(Water(LTVector(0, 0, 0)), surface);
        ASSERT_NE(effect, nullptr);
        CPolyGridSnapshot grid;
        ASSERT_TRUE(m_Engine.GetPolyGrid(effect->GetObject(), &grid));
        ASSERT_EQ(grid.m_Width, 4u);
        ASSERT_EQ(grid.m_Height, 2u);
        EXPECT_EQ(grid.m_Valid, c.valid);
    }
}

TEST_F(WaterSurfaceTest, TwoSurfacesAdvanceTheSharedPlasmaTwicePerFrame)
{
    HOBJECT first = Water(LTVector());
    HOBJECT second = Water(LTVector(10, 0, 0));
    ASSERT_NE(Make(first, Surface{}), nullptr);
    ASSERT_NE(Make(second, Surface{}), nullptr);
    KyvClockAdvance(100);
    m_Engine.RunFrame();
    const float frame = m_Engine.GetClient()->GetFrameTime();
    ASSERT_GT(frame, 0.0f);
    m_pManager->Update();
    // The grids animate only with the engine's flag 0x10 set.
    EXPECT_EQ(GetWaterPlasmaAccumulators()[1], 1.0f);
    for (CSpecialFX* effect : {m_pManager->FindEffectByObject(1, first), m_pManager->FindEffectByObject(1, second)})
        m_Engine.GetCommon()->SetObjectFlags(effect->GetObject(), OFT_Flags, 0x10, 0x10);
    for (HOBJECT object : {first, second})
        m_Engine.GetCommon()->SetObjectFlags(object, OFT_Flags, 1, 1);
    KyvClockAdvance(100);
    m_Engine.RunFrame();
    m_pManager->Update();
    const float step = m_Engine.GetClient()->GetFrameTime();
    // Each surface's update adds frame time x speed to the shared accumulators, hence the factor
    // 2. With a step of 0.1 and speed 20, accumulator 1 goes from 1 to 1 + 2 x 0.1 x 20 = 5.
    EXPECT_FLOAT_EQ(GetWaterPlasmaAccumulators()[1], 1.0f + 2.0f * step * 20.0f);
    EXPECT_FLOAT_EQ(GetWaterPlasmaAccumulators()[3], 3.0f + 2.0f * step * 40.0f);
}

TEST_F(WaterSurfaceTest, FakeWaterRaisesOnlyExactMatchesOfItsMap)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a surface looks for it.
    std::ofstream(m_Root / "Attributes" / "FakeWater.txt", std::ios::binary)
        << "[FW0]\nmap = \"Lake\"\npos0 = <5.000000, 40.000000, 7.000000>\npos1 = <9.000000, 50.000000, 3.000000>\n"
           "[FW1]\nmap = \"Lake\"\npos0 = <1.000000, 99.000000, 1.000000>\n";
    m_Engine.GetClient()->SetConsoleVariable("runworld", "Lake");
    // Only x and z are compared, and the table supplies the new y. At (5, 8) z differs, so the
    // height stays 6. (1, 1) is listed only in the second section for Lake and is not raised
    // either: the first section naming the map is the one used.
    const struct {
        LTVector at;
        float y;
    } cases[] = {{LTVector(5, 6, 7), 40.0f}, {LTVector(9, 6, 3), 50.0f}, {LTVector(5, 6, 8), 6.0f},
                 {LTVector(1, 6, 1), 6.0f}};
    for (const auto& c : cases) {
        CSpecialFX* effect = Make(Water(c.at), Surface{});
        ASSERT_NE(effect, nullptr);
        LTVector at;
        m_Engine.GetClient()->GetObjectPos(effect->GetObject(), &at);
        EXPECT_EQ(at.y, c.y) << c.at.x << " " << c.at.z;
    }
}

TEST_F(WaterSurfaceTest, NoSurfaceOnADeviceWithoutTheShaders)
{
    // Only the first version differs from the one in SetUp, so the refusal comes from that value
    // alone.
    CEffectShaderMgr::GetInstance()->ApplyShaderVersions(0xFFFE0101u, 0xFFFF0101u);
    EXPECT_EQ(Make(Water(LTVector()), Surface{}), nullptr);
    EXPECT_EQ(m_pManager->GetTypeList(1)->GetCount(), 0u);
}

// The grid is allocated from its sides, which come from the server's data:
// a side above 1024 is refused and makes no surface; 1024 still does.
TEST_F(WaterSurfaceTest, AGridWithASideAbove1024MakesNoSurface)
{
    // The limit applies to the grid after rounding: in mode 1, 1600 is 448 from 2048 and 576 from
    // 1024, so it becomes 2048 and is refused. 65535 is the largest side the 16-bit fields can
    // carry.
    const struct {
        uint32_t mode, width, height;
        bool made;
    } cases[] = {
        {2, 1024, 12, true}, {2, 12, 1024, true}, {2, 1025, 12, false},
        {2, 12, 1025, false}, {2, 65535, 65535, false}, {1, 1600, 12, false}, // 2048 wide
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.width << "x" << c.height);
        Surface data;
        data.mode = c.mode;
        data.width = c.width;
        data.height = c.height;
        // Surfaces from earlier cases stay in the manager, so the count is compared with its value
        // just before this one.
        const size_t before = m_pManager->GetTypeList(1)->GetCount();
        CSpecialFX* effect = Make(Water(LTVector()), data);
        EXPECT_EQ(effect != nullptr, c.made);
        EXPECT_EQ(m_pManager->GetTypeList(1)->GetCount(), before + (c.made ? 1 : 0));
        CPolyGridSnapshot grid;
        if (effect) {
            ASSERT_TRUE(m_Engine.GetPolyGrid(effect->GetObject(), &grid));
            EXPECT_EQ(grid.m_Width, c.width);
            EXPECT_EQ(grid.m_Height, c.height);
        }
    }
}

} // namespace
} // namespace sfxtest

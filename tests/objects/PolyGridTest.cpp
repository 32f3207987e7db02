// Poly grids and their modifiers: the cells a modifier covers and the effect
// data, bit for bit.
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "FrameUtil.h"
#include "PolyGrid.h"
#include "iltphysics.h"

namespace {

// Builds poly grids and modifiers as world objects in a test engine, then checks them from both
// sides: through the grid's own accessors and by decoding its effect message. Objects are created
// first, and NotifyAllObjectsCreated comes after them, since a grid sends its message only at that
// point. The message has no field markers, so a read of the wrong width shifts whatever follows
// it.
class PolyGridTest : public WorldTest {
protected:
    // The name goes into the creation record because grids refer to their modifiers by that text
    // in Modifier1 to Modifier4. A caller must give the same spelling in both places.
    ILTBaseClass* Make(const char* className, std::vector<CWorldProp> props, const char* name,
                       LTVector position = LTVector())
    {
        ObjectCreateStruct record{};
        std::strcpy(record.m_Name, name);
        record.m_Pos = position;
        return m_Engine.CreateWorldObject(className, props, &record);
    }
    // Dims are half sizes: the grid is 200 units wide around (1000, 1000), so it spans 900 to 1100
    // on both axes. Sixteen polygons across make cells of 12.5 units, the figure behind the cell
    // numbers expected below.
    PolyGrid* Grid(std::vector<CWorldProp> props)
    {
        props.push_back(CWorldProp::Vector("Dims", LTVector(100, 0, 100)));
        props.push_back(CWorldProp::Long("NumPoliesX", 16));
        props.push_back(CWorldProp::Long("NumPoliesY", 16));
        return static_cast<PolyGrid*>(Make("PolyGrid", props, "grid", LTVector(1000, 0, 1000)));
    }
};

} // namespace

TEST_F(PolyGridTest, ColoursPackAsFiveSixFive)
{
    EXPECT_EQ(PackColor565(LTVector(255, 255, 255)), 0xffffu);
    // The smallest step of the three channels: 8 >> 3 is 1 at bit 11, 4 >> 2 is 1 at bit 5 and 8
    // >> 3 is 1 at bit 0, giving 0x0800 + 0x20 + 1.
    EXPECT_EQ(PackColor565(LTVector(8, 4, 8)), 0x0821u);
    // Rounding would turn these into 9, 8 and 16 and pack as 0x0842, so this value tells
    // truncation from rounding.
    EXPECT_EQ(PackColor565(LTVector(8.9f, 7.9f, 15.9f)), 0x0821u) << "channels are truncated";
}

TEST_F(PolyGridTest, GridData1BitForBit)
{
    ObjectCreateStruct record{};
    auto* grid = static_cast<PolyGrid*>(m_Engine.CreateWorldObject(
        "PolyGrid",
        {CWorldProp::Vector("Dims", LTVector(64, 0, 32)), CWorldProp::Color("Color1", LTVector(8, 4, 8)),
         CWorldProp::Color("Color2", LTVector(255, 255, 255)), CWorldProp::Real("XPan", 0.5f),
         CWorldProp::Long("EffectID", 34), CWorldProp::Text("EnvMapName", "env.dtx"),
         CWorldProp::Long("NumPoliesX", 70000), CWorldProp::Long("NumPoliesY", 8), CWorldProp::Long("SurfaceType", 258),
         CWorldProp::Long("Ring3Rate", 77), CWorldProp::Bool("Fresnel", false), CWorldProp::Bool("RenderEarly", true)},
        &record));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(record.m_Flags, 0x1000001u);
    LTVector dims;
    m_Engine.GetPhysics()->GetObjectDims(grid->m_hObject, &dims);
    EXPECT_EQ(dims, LTVector(64, 0, 32));
    EXPECT_EQ(m_Engine.GetObjectEffectMessage(grid->m_hObject).m_SizeBits, 0u) << "sent once every object exists";
    // The message must be read after this call; before it the size is still 0 bits.
    m_Engine.NotifyAllObjectsCreated();

    BitCursor read(m_Engine.GetObjectEffectMessage(grid->m_hObject));
    EXPECT_EQ(read.U(8), 1u);
    EXPECT_EQ(read.V(), LTVector(64, 0, 32));
    EXPECT_EQ(read.U(16), 0x0821u);
    EXPECT_EQ(read.U(16), 0xffffu);
    // Seventeen 32-bit reals in wire order. The properties given above set just one of them, XPan,
    // so the rest are the class defaults.
    const float reals[] = {15, 15, 15, 15, 10, 10, 0.5f, 10, 0.7f, 1, 0.99f, 40, 10, 10, 0.5f, 1.33f, 10000};
    for (float value : reals)
        EXPECT_EQ(read.F(), value);
    EXPECT_EQ(read.U(), 34u);
    EXPECT_EQ(read.S(), "");
    EXPECT_EQ(read.S(), "env.dtx");
    EXPECT_EQ(read.S(), "");
    // The count is clamped, not cut to its low bits, which would give 4464. SurfaceType below
    // behaves the other way: 258 keeps its low byte.
    EXPECT_EQ(read.U(16), 32767u) << "70000 polygons are limited";
    EXPECT_EQ(read.U(16), 8u);
    EXPECT_EQ(read.U(16), 0u);
    EXPECT_EQ(read.U(1), 0u); // additive
    EXPECT_EQ(read.U(1), 0u); // multiply
    EXPECT_EQ(read.U(1), 0u); // Fresnel
    EXPECT_EQ(read.U(1), 1u); // back-face cull
    EXPECT_EQ(read.U(1), 1u); // render early
    EXPECT_EQ(read.U(1), 0u); // normal-map sprite
    EXPECT_EQ(read.U(8), 2u) << "the low byte of 258";
    EXPECT_EQ(read.U(8), 50u);
    EXPECT_EQ(read.U(8), 10u);
    EXPECT_EQ(read.U(8), 77u);
    EXPECT_EQ(read.U(8), 20u);
    // The enable mask: no modifier was named, so no bit is set.
    EXPECT_EQ(read.U(8), 0u);
    // Four modifier areas are written even when none is in use, as one real and five 16-bit values
    // per area. A reader can therefore rely on a fixed layout.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(read.F(), 0.0f);
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(read.U(16), 0u);
    }
    EXPECT_EQ(read.U(), 0u) << "no linked object";
    EXPECT_TRUE(read.AtEnd());
}

TEST_F(PolyGridTest, ModifiersCoverTheirCells)
{
    Make("PolyGridModifier", {CWorldProp::Vector("Dims", LTVector(50, 10, 50)), CWorldProp::Real("AccelAmount", 3.5f),
                              CWorldProp::Long("NumAccelPoints", 12)},
         "centre", LTVector(1000, 0, 1000));
    Make("PolyGridModifier", {CWorldProp::Vector("Dims", LTVector(10, 10, 10)), CWorldProp::Bool("StartEnabled", false)},
         "corner", LTVector(950, 0, 1050));
    // Local position 4100 on a grid 200 wide, so even with its own extent of 10 it cannot touch a
    // cell.
    Make("PolyGridModifier", {CWorldProp::Vector("Dims", LTVector(10, 10, 10))}, "away", LTVector(5000, 0, 5000));
    // It stands exactly where "centre" does, so only its class can keep it from covering cells.
    Make("GameStartPoint", {}, "imposter", LTVector(1000, 0, 1000));
    PolyGrid* grid = Grid({CWorldProp::Text("Modifier1", "centre"), CWorldProp::Text("Modifier2", "corner"),
                           CWorldProp::Text("Modifier3", "away"), CWorldProp::Text("Modifier4", "imposter")});
    ASSERT_NE(grid, nullptr);
    m_Engine.NotifyAllObjectsCreated();

    // At the centre with half the grid's size: cells n/4 to 3n/4.
    const PolyGrid::ModifierArea& centre = grid->GetArea(0);
    EXPECT_EQ(centre.m_fAccelAmount, 3.5f);
    EXPECT_EQ(centre.m_nNumAccelPoints, 12u);
    EXPECT_EQ(centre.m_nFirstX, 4u);
    EXPECT_EQ(centre.m_nFirstY, 4u);
    EXPECT_EQ(centre.m_nLastX, 12u);
    EXPECT_EQ(centre.m_nLastY, 12u);
    // Near a corner: local (50, 150), cells 3..5 across and 11..13 along.
    const PolyGrid::ModifierArea& corner = grid->GetArea(1);
    EXPECT_EQ(corner.m_nFirstX, 3u);
    EXPECT_EQ(corner.m_nLastX, 5u);
    EXPECT_EQ(corner.m_nFirstY, 11u);
    EXPECT_EQ(corner.m_nLastY, 13u);
    EXPECT_EQ(grid->GetArea(2).m_nLastX, 0u) << "wholly outside the grid: nothing";
    EXPECT_EQ(grid->GetArea(3).m_nLastX, 0u) << "not a modifier";
    // Bit 0 stands for Modifier1. The corner keeps its computed area while its bit is clear, so
    // being disabled does not discard the cells.
    EXPECT_EQ(grid->GetEnableMask(), 0x1u) << "the corner starts disabled";

    BitCursor read(m_Engine.GetObjectEffectMessage(grid->m_hObject));
    read.U(8);
    read.V();
    // Both 16-bit colours in one read.
    read.U(32);
    // The seventeen reals and the effect ID.
    for (int i = 0; i < 18; ++i)
        read.U();
    read.S();
    read.S();
    read.S();
    for (int i = 0; i < 3; ++i)
        read.U(16);
    read.U(6);
    // Surface type and the ring rates fill five bytes, skipped as four and one. The enable mask
    // follows.
    read.U(8 * 4);
    read.U(8);
    EXPECT_EQ(read.U(8), 1u);
    EXPECT_EQ(read.F(), 3.5f);
    EXPECT_EQ(read.U(16), 12u);
    EXPECT_EQ(read.U(16), 4u);
}

TEST_F(PolyGridTest, RestoredOrFlatGridsPlaceNothing)
{
    Make("PolyGridModifier", {CWorldProp::Vector("Dims", LTVector(50, 10, 50))}, "mod", LTVector(0, 0, 0));
    auto* flat = static_cast<PolyGrid*>(Make("PolyGrid", {CWorldProp::Vector("Dims", LTVector(0, 0, 0)),
                                                          CWorldProp::Text("Modifier1", "mod")},
                                             "flat"));
    auto* restored = static_cast<PolyGrid*>(Make("PolyGrid", {}, "restored"));
    // This has to come before the notification, which would otherwise make the grid send its data.
    restored->OnInitialUpdate(INITIALUPDATE_SAVEGAME);
    m_Engine.NotifyAllObjectsCreated();
    EXPECT_EQ(flat->GetEnableMask(), 0u);
    EXPECT_EQ(flat->GetArea(0).m_nLastX, 0u);
    // A flat grid has no cells to place a modifier on, yet it still sends its effect data.
    EXPECT_NE(m_Engine.GetObjectEffectMessage(flat->m_hObject).m_SizeBits, 0u);
    EXPECT_EQ(m_Engine.GetObjectEffectMessage(restored->m_hObject).m_SizeBits, 0u) << "a restored grid sends nothing";
}

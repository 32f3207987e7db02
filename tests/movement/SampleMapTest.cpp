// The map of the sample game folder (MapData 3, the world the login road
// enters): its walk grid and its height data, built by data/gen_game_folder.py
// from data/built.txt, read through the path finder and the height maps.
#include <gtest/gtest.h>

#include "AStarTools.h"
#include "DataTemplate.h"
#include "HeightMapMgr.h"
#include "KyvEngine.h"
#include "ModuleLoad.h"
#include "SampleGameCopy.h"
#include "kyvwin.h"

extern "C" void SetMasterDatabase(CInterfaceDatabase* database);

namespace {

class SampleMapTest : public ::testing::Test {
protected:
    SampleMapTest()
    {
        VarnisModuleLoad();
        SetMasterDatabase(m_Engine.GetMasterDatabase());
        InitDataTemplate(".xds", m_Engine.GetClient());
    }
    ~SampleMapTest() override
    {
        CHeightMapMgr::DestroyInstance();
        CAStarTools::DestroyInstance();
        FreeDataTemplate();
        VarnisModuleUnload();
    }

    CKyvEngine m_Engine;
    CSampleGameCopy m_Sample{KYV_SAMPLE_GAME_FOLDER};
};

TEST_F(SampleMapTest, TheWalkGridIsOpenInsideItsBlockedEdge)
{
    const MapData* map = g_pDataTemplate ? g_pDataTemplate->GetMapData(3) : nullptr;
    ASSERT_NE(map, nullptr);
    CAStarTools& tools = CAStarTools::GetInstance();
    ASSERT_TRUE(tools.SetMap(*map));
    // A cell of 100 units: the map's 25600 units a side.
    EXPECT_EQ(tools.GetWidth(), 256);
    EXPECT_EQ(tools.GetHeight(), 256);
    EXPECT_NE(tools.IsWalkable(128, 128), 0u);
    EXPECT_NE(tools.IsWalkable(2, 253), 0u);
    EXPECT_EQ(tools.IsWalkable(1, 128), 0u);
    EXPECT_EQ(tools.IsWalkable(128, 254), 0u);
    int32_t code = 0;
    EXPECT_TRUE(tools.FindPath(LTVector(1250.0f, 0.0f, 1250.0f), LTVector(20050.0f, 0.0f, 18050.0f), code));
}

TEST_F(SampleMapTest, TheGroundLiesAtZeroWithAHillInTheMiddle)
{
    CHeightMapMgr& heights = *CHeightMapMgr::GetInstance();
    ASSERT_NE(heights.GetHeightMap(3), nullptr);
    float height = -1.0f;
    ASSERT_TRUE(heights.GetHeight(3, 100.0f, 100.0f, &height));
    EXPECT_NEAR(height, 0.0f, 0.01f);
    ASSERT_TRUE(heights.GetHeight(3, 12800.0f, 12800.0f, &height));
    EXPECT_NEAR(height, 50.0f, 0.01f);
    ASSERT_TRUE(heights.GetHeight(3, 6400.0f, 12800.0f, &height));
    EXPECT_GT(height, 0.0f);
    EXPECT_LT(height, 50.0f);
}

} // namespace

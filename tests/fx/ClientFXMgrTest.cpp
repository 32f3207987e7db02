/*
 * Runs the interface effect manager against three loaded groups whose single keys differ only in
 * their layer, and checks what is drawn, which effects stay alive and where pixels land in front
 * of the camera. The fixture sets up groups, screen, game camera and ini file; each test then
 * calls Init, plays effects by name or by ini section, and reads the result from the recorded
 * engine calls and the manager's active list. The manager is one shared instance, so effects and
 * camera have to be taken down after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CameraMgr.h"
#include "ClientFXMgr.h"
#include "FxTestSupport.h"
#include "iltclient.h"

using namespace fxtest;

namespace {

// Id and link id are equal, so the key names itself and hangs on no other key. Its end at 2.0 s
// matches the 2000 ms groups that use it, so the effect covers the whole group.
Key LayerKey(int32_t layer)
{
    Key key;
    key.nId = 1;
    key.nLinkId = 1;
    key.fStart = 0.0f;
    key.fEnd = 2.0f;
    key.Props = {IntProp("Layer", layer)};
    return key;
}

// Intro3 is left out on purpose so that a run over the numbered sections has a gap before Intro4.
// The fractions in pos show that pixels are cut to whole numbers.
const char kFxIni[] =
    "[Intro1]\nname = \"L1\"\npos = <400.7, 300.2, 9.0>\nloop = 1\n"
    "[Intro2]\nname = \"L2\"\n"
    "[Intro4]\nname = \"L3\"\n"
    "[Quiet1]\nname = \"none\"\n";

} // namespace

class ClientFXMgrTest : public FxTest {
protected:
    void SetUp() override
    {
        FxTest::SetUp();
        ASSERT_TRUE(LoadGroups("a.fxf", TextForm({{"L1", 2000, {LayerKey(1)}},
                                                  {"L2", 2000, {LayerKey(2)}},
                                                  {"L3", 2000, {LayerKey(3)}}})));
        m_Engine.SetScreenSize(800, 600);
        CCameraMgr::GetInstance()->CreateMainCamera();
        HOBJECT game = CCameraMgr::GetInstance()->GetCameraObject();
        ASSERT_NE(game, nullptr);
        // The half angles have tangents 1 and 0.75, the proportions of 800 x 600. At depth z the
        // view therefore reaches z sideways and 0.75 z up, which gives the pixel test its plain
        // expected numbers.
        g_pLTClient->SetCameraFOV(game, float(M_PI / 2), 2.0f * std::atan(0.75f));
        m_Folder.Write("hud/fx.ini", kFxIni);
    }
    // The manager goes before the cameras, and the base fixture last. Term and Shutdown must also
    // bear a manager that is already shut down, because one test calls Shutdown itself.
    void TearDown() override
    {
        Fx().Term();
        Fx().Shutdown();
        CCameraMgr::GetInstance()->DestroyCameras();
        FxTest::TearDown();
    }
    static CClientFXMgr& Fx() { return *CClientFXMgr::GetInstance(); }
    // Needs an instance with at least one key, since front() on an empty list is undefined.
    uint32_t IdOf(FxInstance* instance) const
    {
        return m_Engine.GetObjectId(instance->m_Keys.front().m_pEffect->m_hObject);
    }
    std::vector<std::string> RenderCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& call : m_Engine.GetClientCalls())
            if (call.rfind("RenderObjects", 0) == 0)
                calls.push_back(call);
        return calls;
    }
    // Without a link the instance comes back as the result; with one, the result is null.
    FxInstance* Create(const char* name, bool loop = false)
    {
        return Fx().CreateInterfaceFX(nullptr, name, LTVector(0, 0, 9), loop);
    }
};

TEST_F(ClientFXMgrTest, LayersRenderInBatchesFromTheLowest)
{
    ASSERT_TRUE(Fx().Init());
    // Layer 3 is created before layer 1, so the expected order can only come from the layers and
    // not from creation.
    FxInstance* three = Create("L3");
    FxInstance* one = Create("L1");
    ASSERT_NE(three, nullptr);
    ASSERT_NE(one, nullptr);
    m_Engine.ClearClientCalls();
    EXPECT_TRUE(Fx().RenderInterfaceFX());
    EXPECT_EQ(RenderCalls(), (std::vector<std::string>{"RenderObjects " + std::to_string(IdOf(one)),
                                                       "RenderObjects " + std::to_string(IdOf(three))}));

    Fx().Term();
    FxInstance* a = Create("L2");
    FxInstance* b = Fx().CreateInterfaceFX(nullptr, "L2", LTVector(1, 1, 9), false);
    FxInstance* c = Create("L2");
    m_Engine.ClearClientCalls();
    Fx().RenderInterfaceFX();
    // Effects of one layer share a single call, with the newest first: c, b, a.
    EXPECT_EQ(RenderCalls(), (std::vector<std::string>{"RenderObjects " + std::to_string(IdOf(c)) + " " +
                                                       std::to_string(IdOf(b)) + " " + std::to_string(IdOf(a))}));
    // The map keeps the first of a name; the position went to every key.
    EXPECT_EQ(Fx().FindInterfaceFX("L2"), a);
    EXPECT_EQ(b->m_Keys.front().m_pEffect->m_vScreenPos, LTVector(1, 1, 9));
}

TEST_F(ClientFXMgrTest, NamedEffectsPlayOnceWhenTheyLoop)
{
    ASSERT_TRUE(Fx().Init());
    FxInstance* first = Create("L1", true);
    ASSERT_NE(first, nullptr);
    // A second looping request for a name that already plays returns the running instance, so the
    // active list stays at one.
    EXPECT_EQ(Create("L1", true), first);
    EXPECT_EQ(Fx().GetInstanceMgr()->GetActive().size(), 1u);

    // Held by a caller's link: the result is null and the link holds it.
    FxLink link;
    EXPECT_EQ(Fx().CreateInterfaceFX(&link, "L2", LTVector(0, 0, 9), false), nullptr);
    ASSERT_NE(link.m_pInstance, nullptr);
    EXPECT_EQ(link.m_pInstance->m_pLink, &link);

    m_Engine.ClearConsoleLines();
    EXPECT_EQ(Create("nothing"), nullptr);
    EXPECT_EQ(m_Engine.GetConsoleLines(), std::vector<std::string>{"ERROR: Failed to create interface FX nothing"});

    EXPECT_TRUE(Fx().RemoveInterfaceFX("L1"));
    EXPECT_EQ(Fx().FindInterfaceFX("L1"), nullptr);
    Fx().RenderInterfaceFX();
    // L1 is gone after this render, and the one instance left is the linked L2.
    EXPECT_EQ(Fx().GetInstanceMgr()->GetActive().size(), 1u);
    Fx().Term();
    // Term also empties the caller's link, so no pointer to a removed instance stays behind.
    EXPECT_EQ(link.m_pInstance, nullptr);
}

TEST_F(ClientFXMgrTest, SectionsPlayUpToTheFirstGap)
{
    ASSERT_TRUE(Fx().Init());
    EXPECT_FALSE(Fx().LoadFxSection(nullptr));
    EXPECT_TRUE(Fx().LoadFxSection("Intro"));
    ASSERT_NE(Fx().FindInterfaceFX("L1"), nullptr);
    EXPECT_NE(Fx().FindInterfaceFX("L2"), nullptr);
    // Intro4 exists, but the search stops at the missing Intro3, so L3 never plays.
    EXPECT_EQ(Fx().FindInterfaceFX("L3"), nullptr);
    // (400.7, 300.2) is cut to the centre pixel of 800 x 600.
    EXPECT_EQ(Fx().FindInterfaceFX("L1")->m_Keys.front().m_pEffect->m_vScreenPos, LTVector(0, 0, 9));
    EXPECT_TRUE(Fx().FindInterfaceFX("L1")->m_bLoop);

    Fx().Term();
    EXPECT_TRUE(Fx().LoadFxSection("Quiet") == false); // the file went with Term
    ASSERT_TRUE(Fx().Init());
    // The section is found, so the call succeeds, although the name "none" starts no effect.
    EXPECT_TRUE(Fx().LoadFxSection("Quiet"));
    EXPECT_TRUE(Fx().GetInstanceMgr()->GetActive().empty());
}

TEST_F(ClientFXMgrTest, PixelsMapToTheInterfaceCamera)
{
    ASSERT_TRUE(Fx().Init());
    struct Case {
        LTVector Pixel;
        LTVector Expected;
    };
    // Centre, top right and bottom left. At depth 9 the right edge is 9 and the top 0.75 * 9 =
    // 6.75; pixel rows count downwards while y points up.
    const Case cases[] = {
        {{400, 300, 9}, {0, 0, 9}},
        {{800, 0, 9}, {9, 6.75f, 9}},
        {{0, 600, 4}, {-4, -3, 4}},
    };
    for (const Case& c : cases) {
        const LTVector mapped = Fx().ScreenToCamera(c.Pixel.x, c.Pixel.y, c.Pixel.z);
        EXPECT_NEAR(mapped.x, c.Expected.x, 1e-4f);
        EXPECT_NEAR(mapped.y, c.Expected.y, 1e-4f);
        EXPECT_NEAR(mapped.z, c.Expected.z, 1e-4f);
    }
    // GetInterfaceFXPos cuts to whole pixels and, below 1024 wide, scales
    // the depth by width / 1024.
    LTVector position(800.9f, 0.9f, 1024.0f);
    // The depth becomes 1024 * 800 / 1024 = 800 first, and x and y are then taken at that depth:
    // pixel 800 is the right edge, 800, and pixel 0 the top, 0.75 * 800 = 600.
    Fx().GetInterfaceFXPos(&position);
    EXPECT_NEAR(position.z, 800.0f, 1e-3f);
    EXPECT_NEAR(position.x, 800.0f, 1e-2f);
    EXPECT_NEAR(position.y, 600.0f, 1e-2f);

    const FxCreateRecord record = CClientFXMgr::MakeCreateRecord("L1", 1, LTVector(1, 2, 3));
    EXPECT_STREQ(record.m_szFxName, "L1");
    EXPECT_EQ(record.m_dwFlags, 1u);
    EXPECT_EQ(record.m_rRot, LTRotation(0, 0, 0, 1));
    EXPECT_EQ(record.m_hParent, nullptr);
}

TEST_F(ClientFXMgrTest, WithoutTheFileEffectsStillPlayAndShutdownRemovesTheCamera)
{
    m_Folder.Write("hud/fx.ini", "");
    std::remove((m_Folder.Game() + "/hud/fx.ini").c_str());
    // Init reports the missing file but still makes the camera, so effects can be played by name
    // while sections cannot.
    EXPECT_FALSE(Fx().Init());
    HOBJECT camera = Fx().GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(Create("L1"), nullptr);
    EXPECT_FALSE(Fx().LoadFxSection("Intro"));
    Fx().Shutdown();
    EXPECT_FALSE(m_Engine.IsObjectAlive(camera));
    EXPECT_EQ(Fx().GetInstanceMgr(), nullptr);
    EXPECT_FALSE(Fx().RenderInterfaceFX());
}

// The game camera: distances and zoom, the follow camera's pitch limits and
// its socket, the messages to the server shell, the last distance in the
// system settings profile, and the manager's active flags.
#include "ShellTestSupport.h"

#include <cstdio>

#include "CameraMgr.h"
#include "LoginScreenFunctions.h"
#include "SystemSetting.h"
#include "UserProfile.h"
#include "ltserverobj.h"

namespace {

using shelltest::ClientTest;

class CameraTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        CCameraControllerList::Fill();
        m_Status.SetOfflineMode(1); // the follow camera
        CCameraMgr::GetInstance()->CreateMainCamera();
        ASSERT_NE(Camera(), nullptr);
        ASSERT_EQ(Camera()->GetController()->GetType(), CCameraController::kFollow);
    }
    void TearDown() override
    {
        CCameraMgr::GetInstance()->DestroyCameras();
        CCameraControllerList::Destroy();
        g_pSystemSetting = nullptr;
        ClientTest::TearDown();
    }
    static CCamera* Camera() { return CCameraMgr::GetInstance()->GetActiveCamera(); }

    // A model object with the socket "controlcamera" 100 units above it,
    // or without it.
    HOBJECT Player(bool withSocket)
    {
        CModelDesc model;
        if (withSocket)
            model.m_Sockets.push_back({"controlcamera", LTVector(0, 100, 0)});
        m_Engine.RegisterModel(withSocket ? "Models\\Player.ltb" : "Models\\Bare.ltb", model);
        ObjectCreateStruct record{};
        record.m_ObjectType = OT_MODEL;
        std::snprintf(record.m_Filename, sizeof(record.m_Filename), "%s",
                      withSocket ? "Models\\Player.ltb" : "Models\\Bare.ltb");
        return m_Engine.GetClient()->CreateObject(&record);
    }
};

TEST_F(CameraTest, DistancesStayWithinTheLimits)
{
    const struct {
        float value, target, distance;
    } cases[] = {{100, 100, 150}, {5000, 5000, 1500}, {700, 700, 700}};
    for (const auto& c : cases) {
        Camera()->SetDistance(c.value);
        EXPECT_FLOAT_EQ(Camera()->m_fTargetDistance, c.target) << c.value;
        EXPECT_FLOAT_EQ(Camera()->GetDistance(), c.distance) << c.value;
    }
}

TEST_F(CameraTest, AWheelNotchMovesTheTargetBy84AndTheDistanceFollows)
{
    Camera()->SetDistance(600);
    CCameraMgr::GetInstance()->Zoom(42); // towards the player
    EXPECT_FLOAT_EQ(Camera()->m_fTargetDistance, 516);
    EXPECT_LT(Camera()->m_fZoomVelocity, 0.0f);
    CCameraMgr::GetInstance()->Zoom(-42);
    CCameraMgr::GetInstance()->Zoom(-42);
    EXPECT_FLOAT_EQ(Camera()->m_fTargetDistance, 684);
    // Zooming out past the maximum stops at it; in, at the minimum.
    for (int i = 0; i < 20; ++i)
        CCameraMgr::GetInstance()->Zoom(-42);
    EXPECT_FLOAT_EQ(Camera()->m_fTargetDistance, 1500);
    for (int i = 0; i < 40; ++i)
        CCameraMgr::GetInstance()->Zoom(42);
    EXPECT_FLOAT_EQ(Camera()->m_fTargetDistance, 150);

    // The follow camera's frames bring the distance to the target (the
    // engine's first frame time, measured from its start, is ignored).
    HOBJECT player = Player(true);
    Camera()->SetDistance(600);
    CCameraMgr::GetInstance()->Zoom(-42);
    for (int i = 0; i < 200; ++i) {
        KyvClockAdvance(50);
        m_Engine.RunFrame();
        CCameraMgr::GetInstance()->UpdateCameras(player);
    }
    EXPECT_NEAR(Camera()->GetDistance(), 684.0f, 0.01f);
}

TEST_F(CameraTest, PitchStaysWithin45DegreesEitherWay)
{
    for (int i = 0; i < 50; ++i)
        CCameraMgr::GetInstance()->Pitch(1.0f);
    EXPECT_FLOAT_EQ(Camera()->m_fPitch, 45.0f);
    for (int i = 0; i < 100; ++i)
        CCameraMgr::GetInstance()->Pitch(-1.0f);
    EXPECT_FLOAT_EQ(Camera()->m_fPitch, -45.0f);

    // The engine's pitch commands are clamped the same way.
    HOBJECT player = Player(true);
    m_Engine.SetCommandOn(1, true);
    for (int i = 0; i < 100; ++i) {
        KyvClockAdvance(100);
        m_Engine.RunFrame();
        CCameraMgr::GetInstance()->UpdateCameras(player);
    }
    EXPECT_FLOAT_EQ(Camera()->m_fPitch, 45.0f);
}

// The follow view's rotation follows its angles on the frame they change,
// whether a held key, a turn of the mouse or a hand-set angle changed them,
// and goes back with them.
TEST_F(CameraTest, TheFollowViewTurnsOnTheFrameItsAnglesChange)
{
    HOBJECT player = Player(true);
    CCameraMgr* cameras = CCameraMgr::GetInstance();
    const auto expectFacing = [](const char* step) {
        SCOPED_TRACE(step);
        const LTRotation wanted = EulerRotation(Camera()->m_fPitch * 0.017453292f, Camera()->m_fYaw * 0.017453292f, 0);
        const LTRotation rotation = Camera()->GetRotation();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rotation.m_Quat[i], wanted.m_Quat[i]) << i;
    };
    const auto frame = [&] {
        KyvClockAdvance(100);
        m_Engine.RunFrame();
        cameras->UpdateCameras(player);
    };
    frame();
    expectFacing("at rest");
    const float startYaw = Camera()->m_fYaw;
    m_Engine.SetCommandOn(4, true); // turn right while held
    frame();
    EXPECT_NE(Camera()->m_fYaw, startYaw);
    expectFacing("key held");
    m_Engine.SetCommandOn(4, false);
    const float heldYaw = Camera()->m_fYaw;
    frame();
    EXPECT_EQ(Camera()->m_fYaw, heldYaw);
    expectFacing("key let go");
    cameras->Turn(0.5f);
    cameras->Pitch(-1.0f);
    frame();
    expectFacing("mouse");
    Camera()->m_fYaw = startYaw;
    Camera()->m_fPitch = 0.0f;
    frame();
    expectFacing("set back");
}

TEST_F(CameraTest, WithoutTheSocketTheCameraStays)
{
    const LTVector start(5, 6, 7);
    m_Engine.GetClient()->SetObjectPos(Camera()->GetObject(), &start);
    CCameraMgr::GetInstance()->UpdateCameras(Player(false));
    EXPECT_EQ(Camera()->GetPosition(), start);

    // With it the camera stands behind the socket at the distance.
    Camera()->SetDistance(300);
    CCameraMgr::GetInstance()->UpdateCameras(Player(true));
    const LTVector at = Camera()->GetPosition();
    EXPECT_NEAR(at.x, 0.0f, 1e-3f);
    EXPECT_NEAR(at.y, 100.0f, 1e-3f);
    EXPECT_NEAR(at.z, -300.0f, 1e-3f);
}

TEST_F(CameraTest, UpdatesSendThePositionAndTurnsTheRotation)
{
    HOBJECT player = Player(true);
    m_Engine.ClearRecordedMessages();
    CCameraMgr::GetInstance()->UpdateCameras(player);
    CCameraMgr::GetInstance()->UpdateCameras(player);
    const std::vector<CRecordedMessage> positions = SentToServer(257);
    ASSERT_EQ(positions.size(), 2u);
    shelltest::CRecordReader position(positions[1], 32);
    const LTVector sent = position.Vector();
    EXPECT_EQ(sent, Camera()->GetPosition());
    EXPECT_TRUE(position.AtEnd());

    CCameraMgr::GetInstance()->Turn(0.5f);
    CCameraMgr::GetInstance()->UpdateCameras(player);
    const std::vector<CRecordedMessage> turns = SentToServer(256);
    ASSERT_EQ(turns.size(), 1u);
    shelltest::CRecordReader rotation(turns[0], 32);
    for (int i = 0; i < 4; ++i)
        rotation.Float();
    EXPECT_TRUE(rotation.AtEnd());
    EXPECT_FLOAT_EQ(Camera()->m_fYaw, 25.0f); // 0.5 at the yaw speed 50
}

TEST_F(CameraTest, TheLastDistanceRoundTripsThroughTheProfile)
{
    const std::string path = shelltest::TestFolder("camera_profile").string() + ".xml";
    UserProfile profile;
    ASSERT_EQ(profile.Create(path.c_str()), 1);

    // Without the profile nothing is read or written.
    Camera()->SetDistance(400);
    CCameraMgr::GetInstance()->SaveLastCameraDist();
    CCameraMgr::GetInstance()->RestoreLastCameraDist();
    EXPECT_FLOAT_EQ(Camera()->GetDistance(), 400);

    g_pSystemSetting = &profile;
    CCameraMgr::GetInstance()->RestoreLastCameraDist(); // no setting yet
    EXPECT_FLOAT_EQ(Camera()->GetDistance(), 400);
    Camera()->SetDistance(876.7f);
    CCameraMgr::GetInstance()->SaveLastCameraDist();
    Camera()->SetDistance(200);

    UserProfile reloaded;
    ASSERT_EQ(reloaded.Load(path.c_str()), 1);
    int stored = 0;
    ASSERT_EQ(reloaded.GetSetting("LastCameraDist", stored), 1);
    EXPECT_EQ(stored, 876);
    g_pSystemSetting = &reloaded;
    CCameraMgr::GetInstance()->RestoreLastCameraDist();
    EXPECT_FLOAT_EQ(Camera()->GetDistance(), 876);
    std::remove(path.c_str());
}

TEST_F(CameraTest, SetActiveClearsEveryFlagFirst)
{
    CCameraMgr* cameras = CCameraMgr::GetInstance();
    cameras->SetActive(2, true); // one camera only
    EXPECT_EQ(cameras->GetActiveCamera(), nullptr);
    EXPECT_EQ(cameras->GetCameraObject(), nullptr);
    EXPECT_FLOAT_EQ(cameras->GetDistance(), 0.0f);
    cameras->SetActive(1, true);
    EXPECT_NE(cameras->GetActiveCamera(), nullptr);
}

TEST_F(CameraTest, TheFreeFlightSpeedStaysWithin0And2000)
{
    CCameraMgr::GetInstance()->SetController(1, CCameraController::kFreeFlight);
    EXPECT_TRUE(CCameraMgr::GetInstance()->IsFreeCameraActive());
    m_Engine.SetCommandOn(100, true);
    for (int i = 0; i < 400; ++i)
        CCameraMgr::GetInstance()->UpdateCameras(nullptr);
    EXPECT_FLOAT_EQ(Camera()->m_fFreeSpeed, 2000.0f);
    m_Engine.SetCommandOn(100, false);
    m_Engine.SetCommandOn(101, true);
    for (int i = 0; i < 500; ++i)
        CCameraMgr::GetInstance()->UpdateCameras(nullptr);
    EXPECT_FLOAT_EQ(Camera()->m_fFreeSpeed, 0.0f);
}

} // namespace

namespace {

// The login screens' camera distance: the scripted controller glides the
// first camera to its distance of the screen, only in the login stages.
TEST_F(CameraTest, AdjustCameraDistGlidesToTheLoginScreensDistance)
{
    auto* scripted = static_cast<CScriptedCameraController*>(CCameraControllerList::Get(CCameraController::kScripted));
    ASSERT_NE(scripted, nullptr);
    m_Status.SetOfflineMode(0);
    struct Case {
        uint32_t status;
        float wantZ; // the glide target's z; 0: no glide
    } cases[] = {
        {1, 1000.0f - float(scripted->GetDistNormal())},
        {8, 1000.0f - float(scripted->GetDistCharSel())},
        {5, 0.0f},  // a login stage without a distance of its own
        {10, 0.0f}, // in the world
    };
    for (const Case& c : cases) {
        Camera()->Place(LTVector(0, 0, 0), LTRotation());
        scripted->SetStart(LTVector(0, 0, 1000), LTRotation());
        scripted->SetCameraDist(Camera(), 0.0f); // glide to the goal itself
        const LTVector before = scripted->GetGlideTarget();
        m_Status.SetStatus(c.status);
        AdjustCameraDist();
        if (c.wantZ != 0.0f)
            EXPECT_FLOAT_EQ(scripted->GetGlideTarget().z, c.wantZ) << c.status;
        else
            EXPECT_FLOAT_EQ(scripted->GetGlideTarget().z, before.z) << c.status;
    }
}

} // namespace

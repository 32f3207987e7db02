// Particle systems, smoke and steam: placement, colours, the distance fade
// of the emission count, and steam made from its data with its loop sound.
#include <gtest/gtest.h>

#include <cmath>

#include "CameraMgr.h"
#include "SpecialFxTestSupport.h"
#include "ParticleSystemFX.h"
#include "kyvwin.h"

namespace sfxtest {
namespace {

// Checks smoke and steam effects by reading back what they leave in the headless engine. The
// fixture puts one active camera at the origin, and a shared helper fills the smoke record that
// the tests then vary. Smoke is driven directly, with InitFromStruct() before Init() and Update(),
// while steam goes through the manager from a written message. Emission hangs on a user flag of
// the source object, so a test sets that flag, advances the clock and runs a frame before it
// counts particles.
class ParticleTest : public FxTest {
protected:
    void SetUp() override
    {
        FxTest::SetUp();
        m_hCamera = m_Engine.CreateTestObject("camera");
        CCameraControllerList::Fill();
        CCamera* camera = new CCamera();
        camera->m_hObject = m_hCamera;
        camera->SetActive(true);
        CCameraMgr::GetInstance()->AddCamera(camera);
        const LTVector origin;
        // With the camera at the origin, an effect placed at (0, 0, d) is exactly d away, so the
        // tables below can give distances as plain z values.
        m_Engine.GetClient()->SetObjectPos(m_hCamera, &origin);
    }
    void TearDown() override
    {
        CCameraMgr::GetInstance()->DestroyCameras();
        CCameraControllerList::Destroy();
        FxTest::TearDown();
    }
    // Leaves the position, the fade switch and its two distances to the caller. The colour 200,
    // 100, 50 stands in the ratio 4:2:1, which the hue test relies on.
    static void SmokeRecord(ParticleSystemCreateStruct& record, HOBJECT object)
    {
        record.hServerObj = object;
        record.fDuration = 100.0f;
        record.fEmissionInterval = 0.5f;
        record.fLifetimeMin = 1.0f;
        record.fLifetimeMax = 2.0f;
        record.nParticlesPerEmission = 12;
        record.fRadius = 1024.0f;
        record.vColourMax = LTVector(200, 100, 50);
    }
    HOBJECT m_hCamera = nullptr;
};

TEST_F(ParticleTest, EmissionFadesWithTheCameraDistance)
{
    HOBJECT object = m_Engine.CreateTestObject("vent");
    ParticleSystemCreateStruct record;
    SmokeRecord(record, object);
    record.bDistanceFade = 1;
    record.fNearDistance = 100.0f;
    record.fFarDistance = 200.0f;
    CSmokeFX smoke;
    ASSERT_TRUE(smoke.InitFromStruct(&record));
    ASSERT_TRUE(smoke.Init(m_Engine.GetClient()));
    const struct {
        float distance;
        uint32_t count;
    } cases[] = {{50, 12}, {100, 12}, {150, 7}, {199, 0}, {200, 0}, {300, 0}};
    for (const auto& c : cases) {
        const LTVector at(0, 0, c.distance);
        // The distance counts from the smoke's own object, not from the vent it was made for, so
        // that is the one moved. The near distance itself still gives the full 12; the far
        // distance gives 0.
        m_Engine.GetClient()->SetObjectPos(smoke.GetObject(), &at);
        EXPECT_EQ(smoke.GetEmissionCount(12), c.count) << c.distance;
    }
    // A far distance at the near one (or both 0) divides nothing: within
    // the near distance all, beyond it none.
    const struct {
        float near, far, distance;
        uint32_t count;
    } flat[] = {{100, 100, 50, 12}, {100, 100, 100, 12}, {100, 100, 101, 0}, {0, 0, 0, 12}, {0, 0, 1, 0}};
    for (const auto& c : flat) {
        // The distances enter through InitFromStruct(), so each row needs a fresh record and a
        // fresh effect.
        ParticleSystemCreateStruct edge;
        SmokeRecord(edge, object);
        edge.bDistanceFade = 1;
        edge.fNearDistance = c.near;
        edge.fFarDistance = c.far;
        CSmokeFX flatSmoke;
        ASSERT_TRUE(flatSmoke.InitFromStruct(&edge));
        ASSERT_TRUE(flatSmoke.Init(m_Engine.GetClient()));
        const LTVector at(0, 0, c.distance);
        m_Engine.GetClient()->SetObjectPos(flatSmoke.GetObject(), &at);
        EXPECT_EQ(flatSmoke.GetEmissionCount(12), c.count) << c.near << " " << c.far << " " << c.distance;
    }
    // Without a camera the count stands.
    CCameraMgr::GetInstance()->DestroyCameras();
    // The smoke was last placed at 300, where the fade gave 0, so the 12 here can come only from
    // the missing camera. TearDown() then calls DestroyCameras() again on an empty manager.
    EXPECT_EQ(smoke.GetEmissionCount(12), 12u);
}

TEST_F(ParticleTest, ColoursKeepOneHueAndAPlacedSystemStays)
{
    HOBJECT object = m_Engine.CreateTestObject("vent");
    ParticleSystemCreateStruct record;
    SmokeRecord(record, object);
    record.vPosition = LTVector(5, 6, 7);
    CSmokeFX smoke;
    ASSERT_TRUE(smoke.InitFromStruct(&record));
    ASSERT_TRUE(smoke.Init(m_Engine.GetClient()));
    EXPECT_TRUE(smoke.IsFixed());
    // The colour is random, so the ratio is checked over 20 draws: one factor scales all channels,
    // and a red of 120 must come with 60 and 30.
    for (int i = 0; i < 20; ++i) {
        const LTVector colour = smoke.GetRandomColor();
        EXPECT_FLOAT_EQ(colour.y, colour.x / 2.0f);
        EXPECT_FLOAT_EQ(colour.z, colour.x / 4.0f);
        EXPECT_LE(colour.x, 200.0f);
    }
    CParticleSystemSnapshot system;
    ASSERT_TRUE(m_Engine.GetParticleSystem(smoke.GetObject(), &system));
    // The test names no texture, so this is the one used when none is given.
    EXPECT_EQ(system.m_Texture, "SFX\\Particle\\Smoke1.dtx");
    EXPECT_EQ(system.m_Gravity, 0.0f);
    EXPECT_EQ(system.m_Radius, 1.0f); // 1024 over the screen's 1024
    const LTVector moved(50, 50, 50);
    m_Engine.GetClient()->SetObjectPos(object, &moved);
    // Bit 0x80 of the source's user flags turns emission on; the last two arguments are the value
    // and the mask, so other flags keep their state.
    m_Engine.GetCommon()->SetObjectFlags(object, OFT_User, 0x80, 0x80);
    KyvClockAdvance(100);
    m_Engine.RunFrame();
    ASSERT_TRUE(smoke.Update());
    LTVector at;
    m_Engine.GetClient()->GetObjectPos(smoke.GetObject(), &at);
    // The source now stands at (50, 50, 50), yet the placed system has not followed it.
    EXPECT_EQ(at, LTVector(5, 6, 7));
    // The first update emits at once.
    ASSERT_TRUE(m_Engine.GetParticleSystem(smoke.GetObject(), &system));
    EXPECT_EQ(system.m_Particles.size(), 12u);
}

class SteamTest : public ParticleTest {
protected:
    // Writes the type 35 data field by field. The reader takes the fields by position, so their
    // order and bit widths must match it; the test's m_nReadPastEnd check catches data that is too
    // short.
    CSpecialFX* MakeSteam(HOBJECT object, float speed)
    {
        return Create(object, [&](IMessageWriter& w) {
            w.WriteBits(35, 8);
            // range, speed, sound radius, particle radius, alphas, scales,
            // interval, spread
            for (float v : {100.0f, speed, 500.0f, 64.0f, 1.0f, 0.0f, 1.0f, 2.0f, 0.1f, 5.0f})
                WriteFloat(w, v);
            // Three particles per puff, the count the test later finds.
            w.WriteBits(3, 8);
            w.WriteStringHandle(nullptr);
            w.WriteStringHandle(nullptr);
            for (int i = 0; i < 4; ++i)
                WriteVector(w, LTVector(float(i), 0, 0));
            w.WriteBits(0, 1);
            WriteFloat(w, 0.0f);
            WriteFloat(w, 0.0f);
        });
    }
};

TEST_F(SteamTest, SpeedZeroMakesNothingAndAJetRunsItsSmoke)
{
    HOBJECT object = m_Engine.CreateTestObject("pipe");
    EXPECT_EQ(MakeSteam(object, 0.0f), nullptr);
    EXPECT_EQ(m_pManager->GetTypeList(35)->GetCount(), 0u);
    const int32_t strings = m_Engine.GetLiveStringCount();
    // Type 35 data yields a CSteamFX, which makes the downcast valid; a null result stays null and
    // is caught by the next line.
    auto* steam = static_cast<CSteamFX*>(MakeSteam(object, 50.0f));
    ASSERT_NE(steam, nullptr);
    EXPECT_EQ(m_nReadPastEnd, 0u);
    CParticleSystemSnapshot system;
    ASSERT_TRUE(m_Engine.GetParticleSystem(steam->GetSmoke().GetObject(), &system));
    EXPECT_EQ(system.m_Texture, "SFX\\Particle\\Smoke1.dtx");
    // Off: no particles; on: the first puff of 3.
    KyvClockAdvance(100);
    m_Engine.RunFrame();
    m_pManager->Update();
    ASSERT_TRUE(m_Engine.GetParticleSystem(steam->GetSmoke().GetObject(), &system));
    EXPECT_TRUE(system.m_Particles.empty());
    m_Engine.GetCommon()->SetObjectFlags(object, OFT_User, 0x80, 0x80);
    KyvClockAdvance(100);
    m_Engine.RunFrame();
    m_pManager->Update();
    ASSERT_TRUE(m_Engine.GetParticleSystem(steam->GetSmoke().GetObject(), &system));
    ASSERT_EQ(system.m_Particles.size(), 3u);
    // Forward is +z: velocities lie between 0.75 and 1 times the speed.
    for (const LTParticle& p : system.m_Particles) {
        // With a speed of 50 the lower bound is 0.75 * 50 = 37.5; the 0.1 absorbs rounding.
        EXPECT_GE(p.m_Velocity.z, 37.5f - 0.1f);
        EXPECT_LE(p.m_Velocity.z, 50.0f + 0.1f);
        // The range 100 over the speed 50 gives 2, and the bounds are 0.8 and 1.2 times that.
        EXPECT_GE(p.m_Lifetime, 1.6f);
        EXPECT_LE(p.m_Lifetime, 2.4f);
    }
    m_pManager->Clear();
    // Counted after Clear(), so strings still held by a living effect do not disturb the
    // comparison.
    EXPECT_LE(m_Engine.GetLiveStringCount(), strings);
}

} // namespace
} // namespace sfxtest

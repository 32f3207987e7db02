// Sprinkles: model and sprite kinds made from the data, sprinkles that
// appear near the player, drift, fade with their distance and wait again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SpecialFxTestSupport.h"
#include "SprinklesFX.h"
#include "iltclient.h"
#include "kyvwin.h"
#include "ltserverobj.h"

namespace sfxtest {
namespace {

// Builds sprinkles effects from written messages and follows them frame by frame around a player
// object. The fixture seeds the generator, registers the player and makes the source object; each
// test then describes its kinds with this struct, whose fields go into the message. New sprinkles
// start out waiting, so a test that needs them visible runs frames until none waits. From then on
// it moves a particle, or lets a model drift, and compares the alpha and position with the
// distance from the player.
struct KindData {
    const char* file;
    uint32_t count;
    float speed;
    float radius;
};

class SprinklesTest : public FxTest {
protected:
    void SetUp() override
    {
        FxTest::SetUp();
        // Where sprinkles appear and how they move comes from the run-time
        // generator.
        win_srand(11);
        // The effect measures distances from the engine's client object, so the player must be
        // registered as such before any frame runs.
        m_hPlayer = m_Engine.CreateTestObject("player");
        m_Engine.SetClientObject(m_hPlayer);
        m_hSource = m_Engine.CreateTestObject("sprinkles");
    }
    // A count of 0 writes the true number of kinds. Another value makes the data claim that many
    // while only the listed kinds follow, which the limit test uses.
    SprinklesFX* Make(std::initializer_list<KindData> kinds, uint32_t count = 0)
    {
        return static_cast<SprinklesFX*>(Create(m_hSource, [&](IMessageWriter& w) {
            w.WriteBits(29, 8);
            w.WriteBits(count ? count : uint32_t(kinds.size()), 32);
            for (const KindData& k : kinds) {
                w.WriteString(k.file);
                w.WriteString("Skin.dtx");
                w.WriteBits(k.count, 32);
                WriteFloat(w, k.speed);
                WriteFloat(w, 8.0f); // size
                WriteFloat(w, k.radius);
                // This vector bounds the spin: the drift test expects at most 3 about z. The next
                // two are the ends of the colour range, with blue 30 in both, so blue is the same
                // for every sprinkle.
                WriteVector(w, LTVector(1, 2, 3));
                WriteVector(w, LTVector(10, 20, 30));
                WriteVector(w, LTVector(110, 220, 30));
            }
        }));
    }
    // The order matters: the clock moves by 100 ms, the engine takes it up in its frame, and the
    // effects then update with that frame time.
    void Frame()
    {
        KyvClockAdvance(100);
        m_Engine.RunFrame();
        m_pManager->Update();
    }
    // Frames until every sprinkle of the kind has appeared.
    void ShowAll(const SprinklesFX& fx, uint32_t kind)
    {
        for (int i = 0; i < 50 && !fx.GetKind(kind).m_Waiting.empty(); ++i)
            Frame();
        ASSERT_TRUE(fx.GetKind(kind).m_Waiting.empty());
    }

    HOBJECT m_hPlayer = nullptr;
    HOBJECT m_hSource = nullptr;
};

TEST_F(SprinklesTest, KindsFollowTheirFileNames)
{
    const int32_t strings = m_Engine.GetLiveStringCount();
    const struct {
        const char* file;
        bool model;
        uint32_t made;
    } cases[] = {
        {"Models\\Leaf.ltb", true, 3},  // small letters still a model
        {"Models\\LEAF.LTB", true, 3},
        {"SFX\\Dust.dtx", false, 3},    // any other name: a sprite
        {"", false, 0},                 // no file: no sprinkles
    };
    for (const auto& c : cases) {
        SprinklesFX* fx = Make({{c.file, 3, 0.0f, 10.0f}});
        ASSERT_NE(fx, nullptr) << c.file;
        EXPECT_EQ(m_nReadPastEnd, 0u);
        ASSERT_EQ(fx->GetKindCount(), 1u);
        const SprinklesFX::Kind& kind = fx->GetKind(0);
        EXPECT_EQ(kind.m_bModel, c.model) << c.file;
        EXPECT_EQ(kind.m_Sprinkles.size(), c.made) << c.file;
        // Everything a kind makes starts in the waiting list, with nothing shown before the first
        // update.
        EXPECT_EQ(kind.m_Waiting.size(), c.made) << c.file;
        for (const SprinklesFX::Sprinkle& s : kind.m_Sprinkles) {
            if (c.model) {
                ASSERT_NE(s.m_hObject, nullptr);
                EXPECT_EQ(m_Engine.GetObjectModelFile(s.m_hObject), c.file);
                EXPECT_EQ(m_Engine.GetObjectSkin(s.m_hObject), "Skin.dtx");
                uint32_t flags = 0;
                m_Engine.GetCommon()->GetObjectFlags(s.m_hObject, OFT_Flags, &flags);
                EXPECT_EQ(flags, 0x200u); // made visible, then hidden
            } else {
                // A sprite is a particle in a system shared by its kind, while a model has an
                // engine object of its own. The alpha of 0 keeps the waiting sprite unseen.
                ASSERT_NE(s.m_pParticle, nullptr);
                EXPECT_EQ(s.m_pParticle->m_Alpha, 0.0f);
            }
        }
        if (!c.model && c.made) {
            CParticleSystemSnapshot system;
            ASSERT_TRUE(m_Engine.GetParticleSystem(kind.m_hSystem, &system));
            EXPECT_EQ(system.m_Texture, c.file);
            EXPECT_EQ(system.m_Flags, 8u);
            EXPECT_EQ(system.m_Gravity, 0.0f);
            // The size 8 from the data over the screen width of 1024.
            EXPECT_FLOAT_EQ(system.m_Radius, 8.0f / 1024.0f);
            EXPECT_EQ(system.m_Particles.size(), 3u);
        }
        // The data's strings are freed once read.
        EXPECT_EQ(m_Engine.GetLiveStringCount(), strings) << c.file;
        // Empties list 29 so that the next row starts without this row's effect.
        m_pManager->Clear();
    }
    // Eight kinds are all read; data that claims nine (more than the effect
    // holds) makes nothing and says so; a screen without width makes nothing.
    const std::initializer_list<KindData> eightKinds = {{"a.dtx", 1, 0, 1}, {"b.dtx", 1, 0, 1}, {"c.dtx", 1, 0, 1},
                                                        {"d.dtx", 1, 0, 1}, {"e.dtx", 1, 0, 1}, {"f.dtx", 1, 0, 1},
                                                        {"g.dtx", 1, 0, 1}, {"h.dtx", 1, 0, 1}};
    SprinklesFX* eight = Make(eightKinds);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->GetKindCount(), 8u);
    // Checking the last kind shows that the reader kept its place through all eight records,
    // strings included.
    EXPECT_EQ(eight->GetKind(7).m_strFile, "h.dtx");
    m_pManager->Clear();
    // The next check compares the whole console, so earlier lines must go first.
    m_Engine.ClearConsoleLines();
    EXPECT_EQ(Make(eightKinds, 9), nullptr);
    EXPECT_EQ(m_Engine.GetConsoleLines(), std::vector<std::string>{"SprinklesFX::Init, too many FX types (9)"});
    EXPECT_EQ(m_pManager->GetTypeList(SFX_SPRINKLES_ID)->GetCount(), 0u);
    // The particle size is divided by the screen width, so a width of 0 has to be turned away
    // before that step.
    m_Engine.SetScreenSize(0, 0);
    EXPECT_EQ(Make({{"a.dtx", 1, 0, 1}}), nullptr);
    EXPECT_EQ(m_Engine.GetLiveStringCount(), strings);
}

TEST_F(SprinklesTest, TooManyKindsInARecordMakeNothing)
{
    SPRINKLESCREATESTRUCT record;
    record.m_nTypes = 9;
    SprinklesFX fx;
    // Goes past the message reader to the record itself, which has to refuse nine kinds on its
    // own. The effect is local and never enters a manager list.
    EXPECT_FALSE(fx.InitFromStruct(&record));
    const auto lines = m_Engine.GetConsoleLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "SprinklesFX::Init, too many FX types (9)");
}

// A kind asks the level data for any count: it makes at most 4096.
TEST_F(SprinklesTest, AKindMakesAtMostItsCapOfSprinkles)
{
    SprinklesFX* fx = Make({{"Dust.spr", 1000000, 0.0f, 10.0f}});
    ASSERT_NE(fx, nullptr);
    // The million asked for is cut down to the cap, and the kind keeps the reduced count.
    EXPECT_EQ(fx->GetKind(0).m_nCount, SprinklesFX::kMaxSprinklesPerKind);
    EXPECT_EQ(SprinklesFX::kMaxSprinklesPerKind, 4096u);
}

TEST_F(SprinklesTest, SpritesFadeWithDistanceAndWaitBeyondTheRadius)
{
    const LTVector player(50, 0, 0);
    m_Engine.GetClient()->SetObjectPos(m_hPlayer, &player);
    SprinklesFX* fx = Make({{"Dust.dtx", 4, 0.0f, 10.0f}});
    ASSERT_NE(fx, nullptr);
    ShowAll(*fx, 0);
    const SprinklesFX::Kind& kind = fx->GetKind(0);
    EXPECT_EQ(kind.m_Shown.size(), 4u);
    for (const SprinklesFX::Sprinkle& s : kind.m_Sprinkles) {
        const LTVector at = fx->GetWorldPos(kind, s);
        // Sprinkles appear within the radius of the player along each axis, so x lies between 40
        // and 60, not around the origin.
        EXPECT_LE(std::abs(at.x - 50.0f), 10.0f);
        EXPECT_LE(std::abs(at.y), 10.0f);
        // One random step for all three channels.
        const float u = (s.m_pParticle->m_Color.x - 10.0f) / 100.0f;
        EXPECT_NEAR(s.m_pParticle->m_Color.y, 20.0f + u * 200.0f, 1e-3f);
        EXPECT_EQ(s.m_pParticle->m_Color.z, 30.0f);
    }
    // Exactly at the radius: alpha 0, still shown; beyond it: hidden and
    // waiting.
    const struct {
        float x;
        bool shown;
    } cases[] = {{50.0f, true}, {55.0f, true}, {60.0f, true}, {60.5f, false}};
    LTParticle* particle = kind.m_Sprinkles[0].m_pParticle;
    for (const auto& c : cases) {
        // The kind has speed 0, so the particle stays where it is put and the frame changes only
        // its alpha and state.
        particle->m_Pos = LTVector(c.x, 0, 0); // the system sits at the origin
        Frame();
        const bool shown = kind.m_Sprinkles[0].m_bShown;
        EXPECT_EQ(shown, c.shown) << c.x;
        // The alpha is 1 less the distance over the radius: x = 55 is 5 from the player, which
        // gives 1 - 5 / 10 = 0.5.
        EXPECT_NEAR(particle->m_Alpha, c.shown ? 1.0f - (c.x - 50.0f) / 10.0f : 0.0f, 1e-6f) << c.x;
        if (!c.shown) {
            EXPECT_EQ(kind.m_Waiting.size(), 1u);
        }
    }
}

TEST_F(SprinklesTest, ModelsDriftAndSpinAndNothingMovesWithoutAPlayer)
{
    SprinklesFX* fx = Make({{"Leaf.ltb", 2, 5.0f, 1000.0f}});
    ASSERT_NE(fx, nullptr);
    ShowAll(*fx, 0);
    const SprinklesFX::Kind& kind = fx->GetKind(0);
    const SprinklesFX::Sprinkle& s = kind.m_Sprinkles[0];
    uint32_t flags = 0;
    m_Engine.GetCommon()->GetObjectFlags(s.m_hObject, OFT_Flags, &flags);
    EXPECT_EQ(flags & FLAG_VISIBLE, FLAG_VISIBLE);
    // The speed limits each component by itself, not the length of the vector.
    for (float v : {s.m_vVelocity.x, s.m_vVelocity.y, s.m_vVelocity.z}) {
        EXPECT_LE(std::abs(v), 5.0f);
    }
    EXPECT_LE(std::abs(s.m_vSpin.z), 3.0f);
    LTVector before, after;
    m_Engine.GetClient()->GetObjectPos(s.m_hObject, &before);
    // Taken as a copy because s refers to live data that the next frame may change, while the move
    // must be checked against the velocity that caused it.
    const LTVector velocity = s.m_vVelocity;
    Frame();
    m_Engine.GetClient()->GetObjectPos(s.m_hObject, &after);
    const float t = m_Engine.GetClient()->GetFrameTime();
    // Plain motion by frame time: with 0.1 s and at most 5 a second, a component shifts by no more
    // than 0.5.
    EXPECT_NEAR(after.x, before.x + t * velocity.x, 1e-4f);
    EXPECT_NEAR(after.z, before.z + t * velocity.z, 1e-4f);
    LTRotation rotation;
    m_Engine.GetClient()->GetObjectRotation(s.m_hObject, &rotation);
    EXPECT_NE(rotation, LTRotation());
    float r = 0, g = 0, b = 0, a = 0;
    m_Engine.GetClient()->GetObjectColor(s.m_hObject, &r, &g, &b, &a);
    // The alpha follows the distance from the player at the origin.
    const float distance = std::sqrt(after.x * after.x + after.y * after.y + after.z * after.z);
    if (s.m_bShown) {
        EXPECT_NEAR(a, 1.0f - distance / 1000.0f, 1e-5f);
    }
    // Blue can be checked exactly because both ends of its range are 30; the engine's colour runs
    // from 0 to 1, hence the 255.
    EXPECT_NEAR(b, 30.0f / 255.0f, 1e-6f);

    // No player object: nothing moves and the effect stays.
    m_Engine.SetClientObject(nullptr);
    Frame();
    LTVector still;
    m_Engine.GetClient()->GetObjectPos(s.m_hObject, &still);
    EXPECT_EQ(still, after);
    EXPECT_EQ(m_pManager->GetTypeList(29)->GetCount(), 1u);
    // The effect takes its models with it.
    HOBJECT model = s.m_hObject;
    m_pManager->Clear();
    EXPECT_NE(m_Engine.GetClient()->GetObjectPos(model, &still), LT_OK);
}

} // namespace
} // namespace sfxtest

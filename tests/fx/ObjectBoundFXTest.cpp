// The effects bound to their object: object alpha, footsteps on the local
// player's foot keys, and the near switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SpecialFxTestSupport.h"
#include "ModelKeyFX.h"
#include "NearSwitchFX.h"
#include "SoundSamples.h"
#include "SurfaceMgr.h"
#include "kyvwin.h"

namespace sfxtest {
namespace {

using Calls = std::vector<std::string>;

// Writes a message for effect type 11 in the exact widths and order the effect reads. Alpha comes
// last, so a field read with the wrong width before it shows up as a wrong alpha or as a read past
// the end.
void WriteAlphaData(IMessageWriter& w, float alpha)
{
    w.WriteBits(11, 8);
    w.WriteBits(1, 1);
    w.WriteBits(2, 32);
    w.WriteBits(3, 32);
    for (int i = 0; i < 3; ++i)
        FxTest::WriteVector(w, LTVector(float(i), 1, 2));
    w.WriteBits(7, 8);
    w.WriteBits(1, 1);
    w.WriteBits(9, 8);
    FxTest::WriteVector(w, LTVector(4, 5, 6));
    for (uint32_t v : {11u, 12u, 13u})
        w.WriteBits(v, 32);
    w.WriteBits(14, 8);
    FxTest::WriteFloat(w, alpha);
}

TEST_F(FxTest, ObjectAlphaAppliesToModelsAndWorldModelsOnly)
{
    // Each kind is paired with whether the effect may touch the object; the three refused kinds
    // must still yield an effect.
    const struct {
        uint32_t kind;
        bool applied;
    } cases[] = {{1, true}, {2, true}, {4, true}, {0, false}, {3, false}, {7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        HOBJECT object = m_Engine.CreateTestObject("prop");
        m_Engine.SetObjectKind(object, c.kind);
        // The starting alpha of 1 differs from the 0.3 in the message, so an object left alone can
        // be told from a changed one. The colour channels differ from each other, so a swap would
        // show.
        m_Engine.GetClient()->SetObjectColor(object, 0.25f, 0.5f, 0.75f, 1.0f);
        const uint64_t readsBefore = m_Engine.GetReadPastEndCount();
        CSpecialFX* effect = Create(object, [](IMessageWriter& w) { WriteAlphaData(w, 0.3f); });
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(m_nReadPastEnd, readsBefore);
        float r = 0, g = 0, b = 0, a = 0;
        m_Engine.GetClient()->GetObjectColor(object, &r, &g, &b, &a);
        EXPECT_EQ(r, 0.25f);
        EXPECT_EQ(b, 0.75f);
        EXPECT_EQ(a, c.applied ? 0.3f : 1.0f);
        uint32_t flags = 0;
        m_Engine.GetCommon()->GetObjectFlags(object, OFT_Flags, &flags);
        // The flag goes with the alpha: it is set on the objects that take the new alpha and stays
        // clear on the others.
        EXPECT_EQ((flags & 4096) != 0, c.applied);
        // It stays until its object goes.
        m_pManager->Update();
        EXPECT_EQ(m_pManager->FindEffectByObject(11, object), effect);
    }
}

class NearSwitchTest : public FxTest {
protected:
    // Returns the calls recorded since the last take and clears them, so each expectation sees
    // just the calls of the step before it.
    Calls TakeCalls()
    {
        Calls calls = m_Engine.GetSwitchCalls();
        m_Engine.ClearSwitchCalls();
        return calls;
    }
    // Writes type 53, a handle count, the handles numbered from 101, a code count and the codes.
    // Both counts and each code are 8 bits wide, so they must stay below 256. Twelve handles and
    // two codes make 8 + 8 + 384 + 8 + 16 = 424 bits.
    CNearSwitchFX* MakeSwitch(HOBJECT object, uint32_t handles, std::vector<uint32_t> codes)
    {
        return static_cast<CNearSwitchFX*>(Create(object, [&](IMessageWriter& w) {
            w.WriteBits(53, 8);
            w.WriteBits(handles, 8);
            for (uint32_t i = 1; i <= handles; ++i)
                w.WriteBits(100 + i, 32);
            w.WriteBits(uint32_t(codes.size()), 8);
            for (uint32_t code : codes)
                w.WriteBits(code, 8);
        }));
    }
};

// The effect keeps handles 101 to 110 but has to read 111 and 112 as well; if it stopped at ten,
// the code count would be taken from the bits of handle 111.
TEST_F(NearSwitchTest, TwelveHandlesKeepTenAndTheCodesStillRead)
{
    HOBJECT object = m_Engine.CreateTestObject("lamp");
    CNearSwitchFX* effect = MakeSwitch(object, 12, {5, 6});
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(m_nReadPastEnd, 0u);
    Calls off;
    for (int i = 1; i <= 10; ++i)
        off.push_back("handle " + std::to_string(100 + i) + " 0");
    // Creation alone turns the kept handles off and sends no code.
    EXPECT_EQ(TakeCalls(), off);
    EXPECT_EQ(effect->GetSwitch().GetCodes(), (std::vector<uint8_t>{5, 6}));
    // A new switch starts in state 1, the near state, although its handles are off. The first sort
    // that finds it away is therefore a change and sends calls.
    EXPECT_EQ(effect->GetSwitch().GetState(), 1);

    // Away: the codes come on and the handles stay off; near again: the
    // codes go off and the handles on.
    m_pManager->SetNearSwitches(nullptr, 0);
    Calls away{"code 5 1", "code 6 1"};
    // Codes are sent before handles, and the two move in opposite directions.
    away.insert(away.end(), off.begin(), off.end());
    EXPECT_EQ(TakeCalls(), away);
    m_pManager->SetNearSwitches(&object, 1);
    Calls on{"code 5 0", "code 6 0"};
    for (int i = 1; i <= 10; ++i)
        on.push_back("handle " + std::to_string(100 + i) + " 1");
    EXPECT_EQ(TakeCalls(), on);
    // The same sort again changes no state, so it sends nothing.
    m_pManager->SetNearSwitches(&object, 1);
    EXPECT_TRUE(TakeCalls().empty());
}

// With 72 switches made and 50 kept, a sort with no near object turns each kept one from 1 to 0.
// Each has one handle and no codes, which gives 50 calls.
TEST_F(NearSwitchTest, OnlySeventyFarSwitchesArePassedInOneSort)
{
    std::vector<CNearSwitchFX*> effects;
    for (int i = 0; i < 72; ++i)
        effects.push_back(MakeSwitch(m_Engine.CreateTestObject("lamp"), 1, {}));
    // The list holds 50: the oldest went for the newest.
    EXPECT_EQ(m_pManager->GetTypeList(53)->GetCount(), 50u);
    // Drops the calls recorded while the switches were made, which would otherwise add to the
    // count below.
    TakeCalls();
    m_pManager->SetNearSwitches(nullptr, 0);
    EXPECT_EQ(TakeCalls().size(), 50u);
}

TEST_F(NearSwitchTest, SwitchesMadeAfterEmptySortsAndBehindAGapAreStillSorted)
{
    // Sorts with no switch at all change nothing.
    m_pManager->SetNearSwitches(nullptr, 0);
    EXPECT_TRUE(TakeCalls().empty());
    HOBJECT first = m_Engine.CreateTestObject("lamp");
    HOBJECT second = m_Engine.CreateTestObject("lamp");
    HOBJECT third = m_Engine.CreateTestObject("lamp");
    CNearSwitchFX* gone = MakeSwitch(first, 1, {});
    // Every switch here has the same handle, 101, so the codes 7 and 8 are what tell the calls of
    // these two apart.
    CNearSwitchFX* middle = MakeSwitch(second, 1, {7});
    CNearSwitchFX* last = MakeSwitch(third, 1, {8});
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(last, nullptr);
    // The first slot empties; the two behind it are still found.
    CSpecialFXList* list = m_pManager->GetTypeList(53);
    // The count falls to 2 while the remaining switches sit behind the empty slot. A walk that
    // stopped after two slots would miss the last one.
    ASSERT_TRUE(list->Remove(gone));
    ASSERT_EQ(list->GetCount(), 2u);
    TakeCalls();
    m_pManager->SetNearSwitches(&second, 1);
    EXPECT_EQ(middle->GetSwitch().GetState(), 1);
    EXPECT_EQ(last->GetSwitch().GetState(), 0);
    // The middle switch was already in state 1 and stays near, so it sends nothing; only the last
    // one goes away.
    EXPECT_EQ(TakeCalls(), (Calls{"code 8 1", "handle 101 0"}));
    m_pManager->SetNearSwitches(&third, 1);
    EXPECT_EQ(middle->GetSwitch().GetState(), 0);
    EXPECT_EQ(last->GetSwitch().GetState(), 1);
    // Both switches change in this sort, and their calls come in list order: the middle one goes
    // away, then the last one comes near.
    EXPECT_EQ(TakeCalls(), (Calls{"code 7 1", "handle 101 0", "code 8 0", "handle 101 1"}));
    // Every switch gone: nothing is left to sort.
    ASSERT_TRUE(list->Remove(middle));
    ASSERT_TRUE(list->Remove(last));
    TakeCalls();
    m_pManager->SetNearSwitches(&second, 1);
    EXPECT_TRUE(TakeCalls().empty());
}

// Footsteps: the local player stands above a ground object whose surface is
// "Stone" (id 10).
class FootstepTest : public FxTest {
protected:
    // The game folder is switched before the surface file is loaded, because the file is written
    // under the test's own root. The previous folder is saved first so that TearDown can put it
    // back. Both sounds of a foot have the same name, so the expected sound doesn't depend on
    // which of the two is picked.
    void SetUp() override
    {
        FxTest::SetUp();
        m_Root = shelltest::TestFolder("footsteps");
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root / "Attributes");
        m_Previous = KyvGetGameFolder();
        KyvSetGameFolder(m_Root.string().c_str());
        std::ofstream(m_Root / "Attributes" / "Surface.txt", std::ios::binary)
            << "[Surface0]\nName = \"Default\"\nId = 0\n"
               "[Surface1]\nName = \"Stone\"\nId = 10\n"
               "LtFootSnd1 = \"left.wav\"\nLtFootSnd2 = \"left.wav\"\n"
               "RtFootSnd1 = \"right.wav\"\nRtFootSnd2 = \"right.wav\"\n"
               "LtFootFx = \"StepLeft\"\nRtFootFx = \"StepRight\"\n";
        ASSERT_TRUE(m_Surfaces.Init("Attributes\\Surface.txt"));
        m_Sounds.Init("Attributes\\ClientSnd.txt");

        m_hPlayer = m_Engine.CreateTestObject("player");
        // The walker's type matters to the surface search: the last test gives another walker type
        // 1 and gets no surface from the same ground.
        m_Engine.SetObjectType(m_hPlayer, 2);
        const LTVector at(0, 100, 0);
        m_Engine.GetClient()->SetObjectPos(m_hPlayer, &at);
        m_Engine.SetClientObject(m_hPlayer);
        m_hGround = m_Engine.CreateTestObject("ground");
        // The ground lies 40 units below the player, within reach of the search; from height 1000
        // it is out of reach.
        const LTVector below(0, 60, 0);
        m_Engine.GetClient()->SetObjectPos(m_hGround, &below);
        m_Engine.SetObjectHitRadius(m_hGround, 5.0f);
        // The surface id sits in the top byte of the user flags: 10 shifted by 24 is 0x0A000000,
        // and the mask leaves the lower 24 bits as they were.
        m_Engine.GetCommon()->SetObjectFlags(m_hGround, OFT_User, 10u << 24, 0xFF000000u);
    }
    // Undoes SetUp in reverse: the managers end first, then the game folder is restored before the
    // test's root is deleted, and the base goes last.
    void TearDown() override
    {
        m_Sounds.Term();
        m_Surfaces.Term();
        KyvSetGameFolder(m_Previous.c_str());
        std::filesystem::remove_all(m_Root);
        FxTest::TearDown();
    }
    // Create gets no object here, because this effect takes its object from the message;
    // GetServerObject returns that one.
    CModelKeyFX* MakeEffect(HOBJECT object)
    {
        return static_cast<CModelKeyFX*>(Create(nullptr, [&](IMessageWriter& w) {
            w.WriteBits(24, 8);
            w.WriteObject(object);
        }));
    }

    std::filesystem::path m_Root;
    std::string m_Previous;
    CSurfaceMgr m_Surfaces;
    CClientSoundMgr m_Sounds;
    HOBJECT m_hPlayer = nullptr;
    HOBJECT m_hGround = nullptr;
};

TEST_F(FootstepTest, FootKeysOfTheLocalPlayerMakeSteps)
{
    HOBJECT other = m_Engine.CreateTestObject("other");
    const LTVector there(0, 100, 0);
    // The other walker stands at the same point as the player, so its missing step isn't due to
    // its place.
    m_Engine.GetClient()->SetObjectPos(other, &there);
    // The first two rows also show that the case of the key doesn't matter. A foot key of a walker
    // who isn't local makes no sound or effect, and neither does a key without a number.
    const struct {
        const char* key;
        bool local;
        uint32_t foot;        // afterwards
        const char* sound;    // null: none
        const char* effect;   // null: none
    } cases[] = {
        {"FOOT_KEY1", true, 1, "left.wav", "StepLeft"},
        {"foot_key2", true, 0, "right.wav", "StepRight"},
        {"foot_key1", false, 1, nullptr, nullptr},
        {"foot_key", true, 1, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        HOBJECT walker = c.local ? m_hPlayer : other;
        CModelKeyFX* effect = MakeEffect(walker);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetServerObject(), walker);
        uint32_t clientFlags = 0;
        // The client flag has to be set on the walker once the effect exists, before any key
        // arrives.
        m_Engine.GetCommon()->GetObjectFlags(walker, OFT_Client, &clientFlags);
        EXPECT_TRUE(clientFlags & 2);
        // Recorded sounds and played effects pile up over the cases, so each case compares with
        // the counts taken just before its key.
        const size_t soundsBefore = m_Engine.GetRecordedSounds().size();
        const size_t effectsBefore = m_Effects.m_Played.size();
        const char* args[] = {c.key};
        m_pManager->OnModelKey(walker, ModelKeyArgs{1, args});
        EXPECT_EQ(effect->GetFoot(), c.foot);
        const std::vector<CRecordedSound> sounds = m_Engine.GetRecordedSounds();
        if (c.sound) {
            ASSERT_EQ(sounds.size(), soundsBefore + 1);
            EXPECT_STREQ(sounds.back().m_Info.m_szSoundName, c.sound);
            EXPECT_EQ(sounds.back().m_Info.m_vPosition, LTVector(0, 100, 0));
            EXPECT_EQ(sounds.back().m_Info.m_nVolume, 100);
            EXPECT_TRUE(sounds.back().m_Info.m_dwFlags & 2048);
        } else {
            EXPECT_EQ(sounds.size(), soundsBefore);
        }
        if (c.effect) {
            ASSERT_EQ(m_Effects.m_Played.size(), effectsBefore + 1);
            EXPECT_EQ(m_Effects.m_Played.back().strName, c.effect);
        } else {
            EXPECT_EQ(m_Effects.m_Played.size(), effectsBefore);
        }
        // Removes this case's effect, so the next one starts with a fresh foot; otherwise the
        // second case would have two effects on the player.
        m_pManager->Clear();
    }
}

TEST_F(FootstepTest, TheSurfaceComesFromWhatLiesBelow)
{
    // Nothing below: surface 0.
    const LTVector high(0, 1000, 0);
    EXPECT_EQ(CModelKeyFX::FindSurfaceUnder(m_hPlayer, high), 0u);
    EXPECT_EQ(CModelKeyFX::FindSurfaceUnder(m_hPlayer, LTVector(0, 100, 0)), 10u);
    // A walker of another kind takes no surface from a plain object.
    HOBJECT other = m_Engine.CreateTestObject("other");
    m_Engine.SetObjectType(other, 1);
    EXPECT_EQ(CModelKeyFX::FindSurfaceUnder(other, LTVector(0, 100, 0)), 0u);
    // Without flags the polygon's surface answers.
    m_Engine.GetCommon()->SetObjectFlags(m_hGround, OFT_User, 0, 0xFF000000u);
    // With the top byte of the flags cleared, the answer changes from 10 to the 20 set here, so a
    // surface id in the flags takes precedence over this value.
    m_Engine.SetObjectSurfaceValues(m_hGround, 20, 0);
    EXPECT_EQ(CModelKeyFX::FindSurfaceUnder(m_hPlayer, LTVector(0, 100, 0)), 20u);
    // A model effect needs its object.
    EXPECT_EQ(Create(nullptr, [](IMessageWriter& w) {
                  // The type is the valid 24 and only the object is null, so that is what makes
                  // Create return null.
                  w.WriteBits(24, 8);
                  w.WriteObject(nullptr);
              }),
              nullptr);
}

} // namespace
} // namespace sfxtest

// The peace duel window on its layout: the countdown effects second by
// second at their screen place, the duel's time after them, the result
// effects, the duel markers through the sociality spec, and the resets.
#include "WorldWindowTestSupport.h"

#include <string>
#include <utility>
#include <vector>

#include "DlgPeaceDuel.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"

namespace {

using worldtest::WorldWindowTest;

// The marker calls: +id for apply, -id for end (0 for the logout's end).
class CPeaceDuelMarkers final : public CSocialitySpec {
public:
    // Kept in call order, so back() is the latest call and an empty list means that neither method
    // below ran.
    std::vector<std::pair<char, uint32_t>> m_Calls;
    void ApplyDuelEffects(uint32_t id) override { m_Calls.push_back({'+', id}); }
    void EndDuelEffects(uint32_t id) override { m_Calls.push_back({'-', id}); }
};

class DlgPeaceDuelTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgPeaceDuelTime.xml", logintest::ReadSourceFile("DlgPeaceDuelTime.xml"));
        // Set before the window loads, so that every marker call the window makes in a test lands
        // in the recorder.
        g_pSocialitySpec = &m_Markers;
        m_pDuel = LoadWorld<DlgPeaceDuel>("DlgPeaceDuelTime.xml");
        ASSERT_NE(m_pDuel, nullptr);
        ASSERT_TRUE(m_pDuel->IsVisible());
    }
    void TearDown() override
    {
        // The recorder is a member of this fixture and goes with it, so the global pointer is
        // cleared before the base fixture tears down.
        g_pSocialitySpec = nullptr;
        WorldWindowTest::TearDown();
    }
    // Returns a copy of the names in playing order. Nothing in these tests empties the list, so
    // counts grow over a whole test.
    std::vector<std::string> Effects() const
    {
        std::vector<std::string> names;
        for (const auto& played : m_Effects.m_Interface)
            names.push_back(played.strName);
        return names;
    }
    void Start(uint32_t opponent)
    {
        // The start notice carries no fields here: the window takes the opponent from this member,
        // which therefore has to be set before the notice. Start(55) leads to the marker call
        // {'+', 55}.
        m_pDuel->m_nOpponentId = opponent;
        Notify(INLMSG_S2C_PEACEDUEL_START);
    }

    CPeaceDuelMarkers m_Markers;
    DlgPeaceDuel* m_pDuel = nullptr;
};

TEST_F(DlgPeaceDuelTest, EveryControlIsNeeded)
{
    EXPECT_EQ(g_pDlgPeaceDuel, m_pDuel);
    for (const char* control : {"DlgPeaceDuelTime_Lbl", "DlgPeaceDuelTime_Pic"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgPeaceDuelTime.xml", control));
        // Without this the second pass could match the error line left by the first and pass for
        // the wrong reason.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgPeaceDuel>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(", File DlgPeaceDuel, Line "));
    }
}

TEST_F(DlgPeaceDuelTest, TheCountdownPlaysEachSecondThenTheDuelTimeShows)
{
    Start(55);
    EXPECT_EQ(m_Markers.m_Calls, (std::vector<std::pair<char, uint32_t>>{{'+', 55}}));
    const char* expected[] = {"PVP_3", "PVP_2", "PVP_1", "PVP_kaishi"};
    // The short frame plays PVP_3 at once; the three frames of 1000 then play one effect each, at
    // 1016, 2016 and 3016 in total. The last, PVP_kaishi, comes together with the change to
    // kFighting.
    m_pBed->Frame(16);
    for (int second = 1; second <= 3; ++second)
        m_pBed->Frame(1000);
    ASSERT_EQ(Effects(), std::vector<std::string>(std::begin(expected), std::end(expected)));
    for (const auto& played : m_Effects.m_Interface) {
        EXPECT_FLOAT_EQ(played.Position.x, 400.0f);
        EXPECT_FLOAT_EQ(played.Position.y, 150.0f);
        EXPECT_FLOAT_EQ(played.Position.z, 70.0f);
    }
    EXPECT_EQ(m_pDuel->GetState(), DlgPeaceDuel::kFighting);
    EXPECT_TRUE(m_pDuel->GetLabel()->IsVisible());
    // The duel's time shows inside its format, not bare.
    const std::u16string format = GetHUDString("IDS_DLG_PEACEDUEL_REMAINTIME");
    // Only the text before the placeholder is compared, as the time itself depends on the clock.
    // It must not be empty, because rfind with an empty string at position 0 matches every
    // caption.
    const std::u16string lead = format.substr(0, format.find(u"%s"));
    ASSERT_FALSE(lead.empty());
    EXPECT_EQ(m_pDuel->GetLabel()->GetCaption().rfind(lead, 0), 0u);
    EXPECT_GT(m_pDuel->GetLabel()->GetCaption().size(), lead.size());
    // One more second in the fighting state must not add a fifth effect.
    m_pBed->Frame(1000);
    EXPECT_EQ(Effects().size(), 4u);

    // A lost duel: the markers off, its effect, and the reset.
    Notify(INLMSG_S2C_PEACEDUEL_FINISH, [](IMessageWriter& w) { w.WriteBits(2, 32); });
    EXPECT_EQ(Effects().back(), "PVP_shibai");
    // The markers end with 55 although the member is 0 afterwards, so the window has to use the id
    // before its reset clears it.
    EXPECT_EQ(m_Markers.m_Calls.back(), (std::pair<char, uint32_t>{'-', 55}));
    EXPECT_EQ(m_pDuel->GetState(), DlgPeaceDuel::kIdle);
    EXPECT_EQ(m_pDuel->m_nOpponentId, 0u);
    EXPECT_FALSE(m_pDuel->GetLabel()->IsVisible());
}

TEST_F(DlgPeaceDuelTest, AFrameGapSkipsEffectsAndOtherResultsPlayNothing)
{
    Start(9);
    m_pBed->Frame(16);
    m_pBed->Frame(1000);
    // The total goes from 1016 to 4016 in one frame, past the moments of PVP_1 and PVP_kaishi.
    // Missed effects are dropped, not played late, and the state still reaches kFighting.
    m_pBed->Frame(3000);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"PVP_3", "PVP_2"}));
    EXPECT_EQ(m_pDuel->GetState(), DlgPeaceDuel::kFighting);
    for (uint32_t result : {0u, 4u}) {
        SCOPED_TRACE(result);
        // Counted before Start, and no frame runs until the finish notice, so the countdown cannot
        // add an effect and the comparison concerns the result alone. Results 0 and 4 lie just
        // outside the range 1 to 3 that has effects.
        const size_t played = Effects().size();
        Start(9);
        Notify(INLMSG_S2C_PEACEDUEL_FINISH, [result](IMessageWriter& w) { w.WriteBits(result, 32); });
        EXPECT_EQ(Effects().size(), played);
        EXPECT_EQ(m_pDuel->GetState(), DlgPeaceDuel::kIdle);
    }
    EXPECT_STREQ(DlgPeaceDuel::ResultFX(1), "PVP_shengli");
    EXPECT_STREQ(DlgPeaceDuel::ResultFX(3), "PVP_pingju");
}

TEST_F(DlgPeaceDuelTest, TheOpponentsReturnAndLogoutFollowTheDuelState)
{
    auto added = [this](uint64_t id, uint32_t kind) {
        Notify(INLMSG_WORLD_OBJECT_ADD, [id, kind](IMessageWriter& w) {
            w.WriteBits64(id, 64);
            w.WriteObject(nullptr);
            w.WriteBits(kind, 32);
        });
    };
    // Set directly, without the start notice: the window knows an opponent but is still idle, so
    // neither the opponent's return nor the logout may touch the markers.
    m_pDuel->m_nOpponentId = 9;
    added(9, 2);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(m_Markers.m_Calls.empty());
    Start(9);
    // Drops the '+' call made by Start, so that an empty list below speaks only for the added
    // objects.
    m_Markers.m_Calls.clear();
    added(9, 1);
    // The low 32 bits of this id are 9 but the high word is 1. It must not match, so the
    // comparison has to use all 64 bits. The calls around it fail on the kind and on the id.
    added((uint64_t(1) << 32) | 9, 2);
    added(8, 2);
    EXPECT_TRUE(m_Markers.m_Calls.empty());
    added(9, 2);
    EXPECT_EQ(m_Markers.m_Calls, (std::vector<std::pair<char, uint32_t>>{{'+', 9}}));
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_Markers.m_Calls.back(), (std::pair<char, uint32_t>{'-', 0}));
    EXPECT_EQ(m_pDuel->GetState(), DlgPeaceDuel::kIdle);
}

} // namespace

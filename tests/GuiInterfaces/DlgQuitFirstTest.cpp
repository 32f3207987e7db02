// The first-quit offer window on its layout: opening on a kind-0 answer,
// the left reward line, the buff, rebirth and transfer requests and their
// refusals, the status and GUI control while shown.
#include "WorldWindowTestSupport.h"

#include <algorithm>

#include "BuffInfo.h"
#include "BuffSpec.h"
#include "DlgQuitFirst.h"
#include "HUDButton.h"
#include "HUDRichLabel.h"
#include "HUDScrollBar.h"
#include "PlayerStatus.h"
#include "SpecPointers.h"

namespace {

using worldtest::WorldWindowTest;

// Serves one buff at a time: the lookup succeeds only for the id in m_nCarried and gives null for
// any other, so a test makes the player carry a buff by setting that one field.
class CQuitFirstTestBuffs final : public CBuffSpec {
public:
    uint32_t m_nCarried = 0;
    CBuffInfo m_Info{BUFF_ENTRY{}};
    const CBuffInfo* FindBuff(uint64_t, uint32_t buffId) override { return buffId == m_nCarried ? &m_Info : nullptr; }
};

// Index of the player object's word that Dead writes, 2 for dead and 1 for alive.
constexpr int kQuitFirstTestWordLife = 47;

class DlgQuitFirstTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgQuit_First.xml", logintest::ReadSourceFile("DlgQuit_First.xml"));
        g_pBuffSpec = &m_Buffs;
        m_Objects.m_bHasPlayer = true;
        // The transfer request must carry this 77 back, so the value here and the one expected in
        // the offers test have to change together.
        m_Objects.m_Player.SetWordAt(0, 77);
        m_pDlg = LoadWorld<DlgQuitFirst>("DlgQuit_First.xml");
        ASSERT_NE(m_pDlg, nullptr);
        // Drops whatever loading the window sent, so a test counts just the requests it causes
        // itself.
        ClearSent();
    }
    void TearDown() override
    {
        // The base clears up first, while g_pBuffSpec still points at m_Buffs, so a buff lookup
        // during the clean-up does not meet a null pointer.
        WorldWindowTest::TearDown();
        g_pBuffSpec = nullptr;
    }
    // The window reads the answer in this order and these widths: the kind in 8 bits, then the
    // left reward in 32.
    void Answer(uint32_t kind, uint32_t left)
    {
        Notify(INLMSG_QUIT_DLG_RESPONSE, [kind, left](IMessageWriter& w) {
            w.WriteBits(kind, 8);
            w.WriteBits(left, 32);
        });
    }
    void Dead(bool dead) { m_Objects.m_Player.SetWordAt(kQuitFirstTestWordLife, dead ? 2 : 1); }
    static bool HasStatus(uint32_t status)
    {
        const std::vector<uint32_t>& set = GetPlayerStatusSet();
        return std::find(set.begin(), set.end(), status) != set.end();
    }
    // The requests other than the GUI controls.
    std::vector<worldtest::Request> Asked() const
    {
        // words[1] is the message id. GUI controls are sent as a side effect of showing the
        // window, so they are left out here to let a test compare the offers alone.
        std::vector<worldtest::Request> asked;
        for (const auto& r : Requests())
            if (r.words.size() >= 2 && r.words[1] != uint32_t(INLMSG_C2D_REQUEST_GUICONTROL))
                asked.push_back(r);
        return asked;
    }
    CQuitFirstTestBuffs m_Buffs;
    DlgQuitFirst* m_pDlg = nullptr;
};

TEST_F(DlgQuitFirstTest, AMissingControlFailsTheWindow)
{
    EXPECT_EQ(g_pDlgQuitFirst, m_pDlg);
    EXPECT_FALSE(m_pDlg->IsVisible());
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgQuit_First.xml", "DlgQuit_First_RblTodayReward"));
    EXPECT_EQ(LoadWorld<DlgQuitFirst>("Broken.xml"), nullptr);
    // The expected text stops before the line number, so edits that move the check within the
    // window's source do not break the test.
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_ui.m_pRblTodayReward, File DlgQuitFirst, Line "));
}

TEST_F(DlgQuitFirstTest, OnlyKindZeroOpensItWithTheLeftReward)
{
    // Kinds 1 and 2 come with a reward of 5, so it is the kind and not an empty reward that keeps
    // the window closed.
    Answer(1, 5);
    Answer(2, 5);
    EXPECT_FALSE(m_pDlg->IsVisible());
    Answer(0, 0);
    EXPECT_TRUE(m_pDlg->IsVisible());
    EXPECT_TRUE(HasStatus(DlgQuitFirst::kPlayerStatus));
    // A left reward of 0 leaves the label without a paragraph; the 25 sent further down fills one.
    EXPECT_TRUE(m_pDlg->GetControls().m_pRblFishReward->GetParagraphs().empty());
    // Shown: the GUI control state 1 with the quit windows' flag.
    auto requests = Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].words[1], uint32_t(INLMSG_C2D_REQUEST_GUICONTROL));
    // The window is already open here, so a repeated answer has to update the reward line in
    // place.
    Answer(0, 25);
    EXPECT_EQ(m_pDlg->GetControls().m_pRblFishReward->GetParagraphs().size(), 1u);
    EXPECT_FALSE(m_pDlg->GetScrollBar(2)->IsVisible());
    m_pDlg->GetControls().m_pBtnResume->Click();
    EXPECT_FALSE(m_pDlg->IsVisible());
    EXPECT_FALSE(HasStatus(DlgQuitFirst::kPlayerStatus));
}

TEST_F(DlgQuitFirstTest, TheOffersAreCheckedAndSentOnce)
{
    // The life word is set before the answer because opening the window decides whether the
    // rebirth button shows.
    Dead(false);
    Answer(0, 0);
    EXPECT_FALSE(m_pDlg->GetControls().m_pBtnRebirth->IsVisible());
    // Alive: no rebirth; the buff goes once.
    ClearSent();
    // The button is hidden, so the handler is called directly: it has to refuse a living player on
    // its own.
    m_pDlg->OnRebirth();
    EXPECT_TRUE(Asked().empty());
    m_pDlg->GetControls().m_pBtnBuff->Click();
    auto asked = Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].words, (std::vector<uint32_t>{6, INLMSG_CLIENT_QUIT_DLG_GIVE_BUFF_REQUEST, 402110}));
    // Disabling the button after the first click is what keeps the buff from being asked for
    // twice.
    EXPECT_FALSE(m_pDlg->GetControls().m_pBtnBuff->IsEnable());

    // The transfer is refused while a blocking buff is carried.
    ClearSent();
    m_Buffs.m_nCarried = 308101;
    m_pDlg->OnTransfer();
    EXPECT_TRUE(Asked().empty());
    m_Buffs.m_nCarried = 0;
    // With m_nCarried back at 0 the lookup for the blocking buff fails, and the same offer that
    // was just refused goes out.
    m_pDlg->GetControls().m_pBtnTransport->Click();
    asked = Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].words, (std::vector<uint32_t>{6, INLMSG_CLIENT_QUIT_DLG_TRANSFER_REQUEST, 77}));

    // Dead: the rebirth button shows and sends kind 4; the buff is refused.
    Dead(true);
    Notify(INLMSG_S2C_PLAYER_DEAD);
    EXPECT_TRUE(m_pDlg->GetControls().m_pBtnRebirth->IsVisible());
    ClearSent();
    m_pDlg->GetControls().m_pBtnRebirth->Click();
    asked = Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_REQUEST_REBIRTH}));
    // The rebirth kind is written in 8 bits, too few for a whole word, so it shows up as rest bits
    // and not as a third entry in words.
    EXPECT_EQ(asked[0].restBits, 8u);
    EXPECT_FALSE(m_pDlg->GetControls().m_pBtnRebirth->IsEnable());
    ClearSent();
    // Both handlers are called directly, so a disabled button cannot be what holds the requests
    // back.
    m_pDlg->OnBuff();
    m_pDlg->OnTransfer();
    EXPECT_TRUE(Asked().empty());
}

} // namespace

// The learner window on its layout and the learner manager on the bus: the
// controls the window binds, what it shows of a teaching guide, its prize
// and guide buttons, and one window per guide, hidden at logout and shown
// again for the same guide.
#include <string>
#include <vector>

#include "GuideListTestSupport.h"

#include "DlgLearner.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "LearnerMgr.h"

namespace {

using guidelisttest::GuideListTest;
using LearnerAction = guidelisttest::CGuideListSpec::Action;

class DlgLearnerTest : public GuideListTest {
protected:
    void SetUp() override
    {
        GuideListTest::SetUp();
        GuideTemplate& guide = m_Guides.Add(1, 0);
        std::snprintf(guide.szDesc, sizeof(guide.szDesc), "<Paragraph><String>Open your bag</String></Paragraph>");
        std::snprintf(guide.szCheckDesc1, sizeof(guide.szCheckDesc1), "Open the bag");
        guide.iRewardSilver = 30;
        m_Guides.Add(2, 0); // no prize
        m_Guides.Add(3, 1); // not a teaching guide
        m_Spec.AddEntry(1, 0, 0, 0);
        m_Spec.AddEntry(2, 0, 0, 0);
        m_Spec.AddEntry(3, 0, 0, 0);
    }
    void TearDown() override
    {
        CLearnerMgr::DestroyInstance();
        GuideListTest::TearDown();
    }
    DlgLearner* Load() { return LoadLearnerDialog("DlgLearner.xml", GetWindowManager()->FindScreen(kScreenWorld)); }
    size_t LearnersOnScreen() const
    {
        size_t count = 0;
        for (CHUDWindow* window : GetWindowManager()->FindScreen(kScreenWorld)->GetTopWindows())
            count += dynamic_cast<DlgLearner*>(window) != nullptr;
        return count;
    }
};

TEST_F(DlgLearnerTest, TheWindowNeedsEveryControlAndLogsNoneOfThem)
{
    DlgLearner* learner = Load();
    ASSERT_NE(learner, nullptr);
    EXPECT_EQ(learner->GetPrizeButton()->GetSprite()->GetFile(), DlgLearner::kPrizeSprite);
    EXPECT_FALSE(learner->GetPrizeButton()->GetSprite()->IsVisible());
    EXPECT_EQ(learner->GetCheckPointLabel()->GetSprite()->GetFile(), DlgLearner::kCheckSprite);
    for (const char* control :
         {"DlgLearner_BtnClose", "DlgLearner_BtnHelp", "DlgLearner_Frm", "DlgLearner_Frm1", "DlgLearner_BtnReward",
          "DlgLearner_Btn2Guild", "DlgLearner_LblTitle", "DlgLearner_RblIofo", "DlgLearner_RblCheckPoint"}) {
        SCOPED_TRACE(control);
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/DlgLearner.xml", LayoutWithout("DlgLearner.xml", control));
        EXPECT_EQ(Load(), nullptr);
        EXPECT_TRUE(ConsoleHas("LoadUi DlgLearner.xml failed"));
        EXPECT_FALSE(ConsoleHas("Load Control Failed"));
    }
}

TEST_F(DlgLearnerTest, AGuideFillsTheWindowAndAsksForActionOne)
{
    DlgLearner* learner = Load();
    ASSERT_NE(learner, nullptr);
    m_Spec.m_Guides[0].stChecks[0].nDone = 1;
    learner->ShowGuide(1);
    EXPECT_TRUE(learner->IsVisible());
    EXPECT_EQ(learner->GetGuideId(), 1u);
    EXPECT_EQ(learner->GetTitleLabel()->GetCaption(), u"Guide 1");
    EXPECT_EQ(learner->GetInfoLabel()->GetParagraphs().size(), 1u);
    EXPECT_EQ(learner->GetCheckPointLabel()->GetParagraphs().size(), 1u);
    EXPECT_TRUE(learner->GetCheckPointLabel()->GetSprite()->IsVisible());
    // A prize not yet earned: the button offers it without its sprite.
    EXPECT_TRUE(learner->GetPrizeButton()->IsEnable());
    EXPECT_EQ(learner->GetPrizeButton()->GetCaption(), GetHUDString("IDS_DLG_GUIDE_REWARD_BT"));
    EXPECT_FALSE(learner->GetPrizeButton()->GetSprite()->IsVisible());
    EXPECT_EQ(m_Spec.m_Actions, (std::vector<LearnerAction>{{1, 1, 0}}));

    // Finished: the prize is there to take.
    m_Spec.m_Guides[0].nState = 1;
    learner->ShowGuide(1);
    EXPECT_EQ(learner->GetPrizeButton()->GetCaption(), GetHUDString("IDS_DLG_GUIDELEVEL_BTNGETPRIZE"));
    EXPECT_TRUE(learner->GetPrizeButton()->GetSprite()->IsVisible());

    // Another kind leaves the window as it was.
    learner->ShowGuide(3);
    EXPECT_EQ(learner->GetGuideId(), 1u);
    EXPECT_EQ(learner->GetTitleLabel()->GetCaption(), u"Guide 1");

    // A guide that was seen is filled but not shown.
    learner->Show(false);
    m_Spec.m_Guides[1].nValueB = 1;
    learner->ShowGuide(2);
    EXPECT_EQ(learner->GetGuideId(), 2u);
    EXPECT_FALSE(learner->IsVisible());
    EXPECT_FALSE(learner->GetPrizeButton()->IsEnable());
    EXPECT_FALSE(learner->GetCheckPointLabel()->GetSprite()->IsVisible());

    // A guide whose entry is gone hides the window and its prize.
    learner->Show(true);
    m_Spec.m_Guides.erase(m_Spec.m_Guides.begin());
    learner->ShowGuide(1);
    EXPECT_FALSE(learner->IsVisible());
    EXPECT_FALSE(learner->GetPrizeButton()->IsEnable());
    EXPECT_EQ(learner->GetPrizeButton()->GetCaption(), GetHUDString("IDS_DLG_GUIDELEVEL_BTNGETPRIZE"));
}

TEST_F(DlgLearnerTest, ThePrizeIsTakenWhenEarnedAndTheGuideButtonOpensTheBook)
{
    DlgLearner* learner = Load();
    ASSERT_NE(learner, nullptr);
    // A guide without a prize can be taken at once.
    learner->ShowGuide(2);
    m_Spec.m_Actions.clear();
    learner->GetPrizeButton()->Enable(true);
    learner->GetPrizeButton()->Click();
    EXPECT_EQ(m_Spec.m_Actions, (std::vector<LearnerAction>{{2, 3, 0}}));

    // One with a prize only when finished; before that the first check is
    // named.
    learner->ShowGuide(1);
    m_Spec.m_Actions.clear();
    const size_t prompts = Prompts();
    learner->GetPrizeButton()->Click();
    EXPECT_TRUE(m_Spec.m_Actions.empty());
    EXPECT_EQ(Prompts(), prompts + 1);
    m_Spec.m_Guides[0].nState = 1;
    learner->GetPrizeButton()->Click();
    EXPECT_EQ(m_Spec.m_Actions, (std::vector<LearnerAction>{{1, 3, 0}}));

    // The guide button opens the guide on the teaching page and the window
    // stays.
    ClearSent();
    learner->GetGuideButton()->Click();
    EXPECT_EQ(SelfNotices(), (std::vector<std::vector<uint32_t>>{{7, INLMSG_GUIDE_SHOW_LEVEL, 0, 1}}));
    EXPECT_EQ(Sent(EMessageRoute::ToClient, 7).front().m_Flags, 1u);
    EXPECT_TRUE(learner->IsVisible());
    // Escape and the close button hide it.
    m_pBed->PressKey(27);
    EXPECT_FALSE(learner->IsVisible());
    learner->Show(true);
    learner->GetCloseButton()->Click();
    EXPECT_FALSE(learner->IsVisible());
}

TEST_F(DlgLearnerTest, TheManagerKeepsOneWindowPerGuide)
{
    // As the HUD's start registers it, twice: one handler stays.
    ASSERT_TRUE(CLearnerMgr::Init());
    ASSERT_TRUE(CLearnerMgr::Init());
    auto notify = [this](uint32_t eventId, uint32_t guide) {
        Notify(eventId, [guide](IMessageWriter& w) { w.WriteBits(guide, 32); });
    };
    CLearnerMgr* manager = CLearnerMgr::GetInstance();
    // An update for a guide without a window makes none.
    notify(INLMSG_S2C_GUIDE_UPDATE, 1);
    EXPECT_EQ(manager->GetLearnerCount(), 0u);
    EXPECT_EQ(LearnersOnScreen(), 0u);

    notify(INLMSG_S2C_GUIDE_ADD, 1);
    notify(INLMSG_S2C_GUIDE_ADD, 1);
    EXPECT_EQ(manager->GetLearnerCount(), 1u);
    EXPECT_EQ(LearnersOnScreen(), 1u);
    DlgLearner* learner = manager->FindLearner(1);
    ASSERT_NE(learner, nullptr);
    EXPECT_TRUE(learner->IsVisible());
    EXPECT_EQ(m_Spec.m_Actions, (std::vector<LearnerAction>{{1, 1, 0}, {1, 1, 0}}));
    // An update refills it; a short message changes nothing.
    m_Spec.m_Guides[0].nState = 1;
    notify(INLMSG_S2C_GUIDE_UPDATE, 1);
    EXPECT_EQ(learner->GetPrizeButton()->GetCaption(), GetHUDString("IDS_DLG_GUIDELEVEL_BTNGETPRIZE"));
    Notify(INLMSG_S2C_GUIDE_ADD);
    EXPECT_EQ(manager->GetLearnerCount(), 1u);

    // A guide of another kind gets a window that stays hidden.
    notify(INLMSG_S2C_GUIDE_ADD, 3);
    EXPECT_EQ(manager->GetLearnerCount(), 2u);
    EXPECT_FALSE(manager->FindLearner(3)->IsVisible());

    // Logout hides them; the same guide later shows the same window.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(learner->IsVisible());
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    Notify(INLMSG_S2C_GUIDE_CLEAR);
    notify(INLMSG_S2C_GUIDE_ADD, 1);
    EXPECT_EQ(manager->FindLearner(1), learner);
    EXPECT_TRUE(learner->IsVisible());
    EXPECT_EQ(LearnersOnScreen(), 2u);

    // A window the screen deletes leaves the manager.
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(learner, true);
    EXPECT_EQ(manager->FindLearner(1), nullptr);
    EXPECT_EQ(manager->GetLearnerCount(), 1u);
}

} // namespace

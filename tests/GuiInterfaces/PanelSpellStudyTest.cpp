// The study page: the hidden cells of the pose tabs, the study button's
// rules by level and cost, the confirmation and the upgrade check before
// the study request, and the arrows between cells.
#include "SkillBookTestSupport.h"

#include "CurrencyManageSpec.h"
#include "DlgRichMessageBox.h"
#include "DlgSpell.h"
#include "HUDArrow.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDSlot.h"
#include "PanelSpellStudy.h"
#include "SlotObject.h"
#include "SpecPointers.h"

namespace {

using booktest::SkillBookTest;
using worldtest::Request;

class PanelSpellStudyTest : public SkillBookTest {
protected:
    void SetUp() override
    {
        SkillBookTest::SetUp();
        m_pBook = LoadWorld<DlgSpell>("DlgSpell.xml");
        ASSERT_NE(m_pBook, nullptr);
        m_pStudy = m_pBook->GetStudyPanel();
        ASSERT_NE(m_pStudy, nullptr);
    }
    void Show(int32_t type, int32_t page = 0)
    {
        Notify(INLMSG_SPELL_BOOK);
        m_pBook->Show(true);
        m_pBook->ShowSchool(type, false);
        if (page)
            m_pStudy->Fill(type, page);
    }
    // Answers the next rich box with OK (true) or Cancel.
    void AnswerRichBox(bool ok)
    {
        m_pBed->QueueInput([this, ok] {
            auto* box = Newest<DlgRichMessageBox>("DlgRichMessageBox");
            ASSERT_NE(box, nullptr);
            m_RichBoxes.push_back(box->GetCaption() ? std::u16string(u"asked") : std::u16string());
            (ok ? box->GetOKButton() : box->GetCancelButton())->Click();
        });
    }

    DlgSpell* m_pBook = nullptr;
    PanelSpellStudy* m_pStudy = nullptr;
    std::vector<std::u16string> m_RichBoxes;
};

TEST_F(PanelSpellStudyTest, PoseTabsHideCellsFiveAndTenOnTheirFirstPage)
{
    m_Data.Add(1, 20);
    const struct {
        int32_t type, page;
        bool shown;
    } cases[] = {{0, 0, true}, {100, 0, false}, {200, 0, false}, {100, 1, true}, {200, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.page);
        Show(c.type, c.page);
        EXPECT_TRUE(m_pStudy->IsVisible());
        for (int32_t cell : {5, 10}) {
            EXPECT_EQ(m_pStudy->GetSlot(cell)->IsVisible(), c.shown);
            EXPECT_EQ(m_pStudy->GetNameLabel(cell)->IsVisible(), c.shown);
            EXPECT_EQ(m_pStudy->GetLevelLabel(cell)->IsVisible(), c.shown);
        }
        EXPECT_TRUE(m_pStudy->GetSlot(4)->IsVisible());
    }
}

TEST_F(PanelSpellStudyTest, TheStudyButtonFollowsLevelAndCost)
{
    SetLevel(30);
    // Not learned, by requirement and cost; cells are the nodes.
    m_Data.Add(100, 0).iReqLevel = 40; // L + 10: hidden
    m_Data.Add(101, 1).iReqLevel = 39; // L + 9: shown, disabled
    m_Data.Add(102, 2).iReqLevel = 30; // enabled
    SpellTemplate& free = m_Data.Add(103, 3);
    free.iReqLevel = 1; // costs "0" and has no next level: hidden
    std::strncpy(free.szConsume, "0", sizeof(free.szConsume));
    SpellTemplate& costly = m_Data.Add(104, 4);
    costly.iReqLevel = 1;
    std::strncpy(costly.szConsume, "7", sizeof(costly.szConsume));
    // Learned, with and without a next level of the same node.
    m_Data.Add(105, 5).nNextSpellId = 106;
    m_Data.Add(106, 5, 2).iReqLevel = 31;
    m_Book.Learn(105, 5);
    m_Data.Add(107, 6).nNextSpellId = 108;
    m_Data.Add(108, 99, 2); // another node
    m_Book.Learn(107, 6);
    Show(0);
    const struct {
        int32_t cell;
        bool shown, enabled;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, false, false},
                 {4, true, true},   {5, true, false}, {6, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        CHUDButton* button = m_pStudy->GetStudyButton(c.cell);
        EXPECT_EQ(button->IsVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(button->IsEnable(), c.enabled);
        }
    }
    // A level up (event 802) refills: the upgrade of node 5 opens.
    SetLevel(31);
    Notify(802);
    EXPECT_TRUE(m_pStudy->GetStudyButton(5)->IsEnable());
    EXPECT_EQ(m_pStudy->GetNameLabel(5)->GetCaption(), u"S105");
}

TEST_F(PanelSpellStudyTest, StudyRequestsAfterTheConfirmationAndTheUpgradeCheck)
{
    SetLevel(50);
    // Cost 5 is 10 gold, and the purse holds 100.
    CCurrencyManageSpec purse;
    purse.m_Currency.nGold = 100;
    g_pCurrencyManageSpec = &purse;
    struct PurseGuard {
        ~PurseGuard() { g_pCurrencyManageSpec = nullptr; }
    } purseGuard;
    ConsumeTemplate gold{};
    gold.nConsumeType = 1;
    gold.nConsumeNum = 10;
    m_Data.m_Consumes[5] = gold;
    // An empty cost: sent at once without asking.
    m_Data.Add(200, 0);
    std::memset(m_Data.m_Spells[200].szConsume, 0, sizeof(m_Data.m_Spells[200].szConsume));
    // An upgrade whose previous level is not learned.
    m_Data.Add(210, 1).nNextSpellId = 211;
    SpellTemplate& refused = m_Data.Add(211, 1, 2);
    std::strncpy(refused.szConsume, "5", sizeof(refused.szConsume));
    refused.nLastSpellId = 999;
    m_Book.Learn(210, 1);
    // An upgrade that passes.
    m_Data.Add(220, 2).nNextSpellId = 221;
    SpellTemplate& upgrade = m_Data.Add(221, 2, 2);
    std::strncpy(upgrade.szConsume, "5,x", sizeof(upgrade.szConsume));
    upgrade.nLastSpellId = 220;
    m_Book.Learn(220, 2);
    Show(0);
    const uint32_t stepsBefore = m_pBed->GetStepsRun();

    ClearSent();
    m_pStudy->GetStudyButton(0)->Click();
    std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_C2S_SPELL_STUDY, 200}));
    EXPECT_EQ(m_pBed->GetStepsRun(), stepsBefore);

    // Cancel ends it; OK on a failed check shows 764 and sends nothing.
    ClearSent();
    AnswerRichBox(false);
    m_pStudy->GetStudyButton(1)->Click();
    EXPECT_TRUE(Requests().empty());
    const size_t prompts = Prompts();
    AnswerRichBox(true);
    m_pStudy->GetStudyButton(1)->Click();
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(Prompts(), prompts + 1);
    EXPECT_FALSE(PanelSpellStudy::CheckUpgrade(refused));

    // The passing upgrade sends the learned spell's id.
    AnswerRichBox(true);
    m_pStudy->GetStudyButton(2)->Click();
    sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_C2S_SPELL_STUDY, 220}));
    EXPECT_EQ(m_RichBoxes.size(), 3u);
    // A cost list without any id fails quietly.
    SpellTemplate quiet = upgrade;
    std::strncpy(quiet.szConsume, ",", sizeof(quiet.szConsume));
    const size_t before = Prompts();
    EXPECT_FALSE(PanelSpellStudy::CheckUpgrade(quiet));
    EXPECT_EQ(Prompts(), before);
}

// The question runs frames and server messages: the skill book may be
// destroyed before the player answers. The answer then goes nowhere, and
// nothing is written into the gone panel.
TEST_F(PanelSpellStudyTest, TheBookMayGoWhileTheStudyQuestionRuns)
{
    SetLevel(50);
    CCurrencyManageSpec purse;
    purse.m_Currency.nGold = 100;
    g_pCurrencyManageSpec = &purse;
    struct PurseGuard {
        ~PurseGuard() { g_pCurrencyManageSpec = nullptr; }
    } purseGuard;
    ConsumeTemplate gold{};
    gold.nConsumeType = 1;
    gold.nConsumeNum = 10;
    m_Data.m_Consumes[5] = gold;
    std::strncpy(m_Data.Add(300, 0).szConsume, "5", sizeof(SpellTemplate::szConsume));
    Show(0);
    ClearSent();
    m_pBed->QueueInput([this] {
        auto* box = Newest<DlgRichMessageBox>("DlgRichMessageBox");
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(m_pStudy->GetOpenBox(), box);
        GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pBook, true);
        m_pBook = nullptr;
        m_pStudy = nullptr;
        box->GetOKButton()->Click();
    });
    auto* study = m_pStudy;
    study->GetStudyButton(0)->Click();
    EXPECT_EQ(m_pBook, nullptr);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(PanelSpellStudyTest, ArrowsJoinASpellToTheNodeItLeadsTo)
{
    m_Data.Add(300, 100).nPointToNode = 101;
    m_Data.Add(301, 101).nPointToNode = 150; // target not on this page
    m_Data.Add(302, 102).nPointToNode = 103; // target cell empty
    Show(100);
    ASSERT_EQ(m_pStudy->GetArrowCount(), 1u);
    EXPECT_NE(m_pStudy->GetArrow(0)->GetPartsMask(), 0u);
    // A refill replaces the arrows.
    m_pStudy->Refill();
    EXPECT_EQ(m_pStudy->GetArrowCount(), 1u);
    m_pStudy->Fill(100, 1);
    EXPECT_EQ(m_pStudy->GetArrowCount(), 0u);
}

} // namespace

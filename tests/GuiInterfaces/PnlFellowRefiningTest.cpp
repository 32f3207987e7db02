// The refining furnace panel on its layout: every control needed, the
// furnaces laid out up to the partner's maximum (15 at most), the cursor a
// furnace suggests and the operation its click sends, the tools, the
// talisman grade and furnace phase checks of a dropped item, and the
// requirement texts of the questions.
#include "FellowTestSupport.h"

#include <cstring>

#include <DataRecords.h>

#include "DlgRichMessageBox.h"
#include "GuideTestSupport.h"
#include "HUDButton.h"
#include "HUDPicture.h"
#include "HUDProgressBar.h"
#include "HUDSlot.h"
#include "PnlFellowRefining.h"
#include "PnlFellowRefiningCnt.h"
#include "TKyvMessageBox.h"

namespace {

using fellowtest::FellowWindowTest;

class PnlFellowRefiningTest : public FellowWindowTest {
protected:
    static constexpr uint32_t kFriend = 21;

    void SetUp() override
    {
        FellowWindowTest::SetUp();
        m_Data.AddPartner(900, 6);
        m_Partners.AddDetail(kPlayer, 900, 20).nStoves = 3;
        LoadFellowWindows();
        m_pPanel = m_pFellow->GetRefiningPanel()->GetFurnacePanel();
        ASSERT_EQ(m_pPanel, g_pPnlFellowRefining);
        m_pPanel->ShowCharacter(int32_t(kPlayer));
        ClearSent();
    }
    void TearDown() override
    {
        CloseKyvBoxes(kScreenWorld);
        FellowWindowTest::TearDown();
    }

    std::vector<std::vector<uint32_t>> Operations() const
    {
        std::vector<std::vector<uint32_t>> operations;
        for (const worldtest::Request& r : Requests())
            if (r.words.size() >= 2 && r.words[1] == uint32_t(INLMSG_C2S_REFINE_OPERATE_REQUEST))
                operations.emplace_back(r.words.begin() + 2, r.words.end());
        return operations;
    }
    void Hover(int32_t furnace) { m_pPanel->GetFurnace(furnace)->RaisePlainEvent(110); }
    void Click(int32_t furnace) { m_pPanel->GetFurnace(furnace)->RaisePlainEvent(107); }
    // A bag item at the slot; a talisman when the aptitude is given.
    void PutBagItem(uint8_t slot, uint32_t templateId, uint32_t type, int32_t aptitude = 0)
    {
        m_Data.AddItem(templateId, type);
        const std::string key = "KEY" + std::to_string(slot);
        m_Items.Put(2, slot, templateId, key.c_str());
        if (aptitude)
            m_Trumps.Add(key.c_str(), aptitude);
    }
    void AnswerRichBox(bool ok)
    {
        m_pBed->QueueInput([this, ok] {
            auto* box = Newest<DlgRichMessageBox>("DlgRichMessageBox");
            ASSERT_NE(box, nullptr);
            (ok ? box->GetOKButton() : box->GetCancelButton())->Click();
        });
    }

    PnlFellowRefining* m_pPanel = nullptr;
};

TEST_F(PnlFellowRefiningTest, EveryControlIsNeeded)
{
    const struct {
        const char* control;
        const char* logged;
    } controls[] = {
        {"DlgFellow_Property_Make_PicFurnace_07", "Load Control Failed pWinArray[ndx]"},
        {"DlgFellow_Property_Make_SlotItem_6", "Load Control Failed pWinArray[ndx]"},
        {"DlgFellow_Property_Make_PbrEnergy", "Load Control Failed m_pPbrEnergy, File GuiInterfaces\\PnlFellowRefining"},
        {"DlgFellow_Property_Make_LblPickUp", "Load Control Failed m_pLblPickUp, File GuiInterfaces\\PnlFellowRefining"},
        {"DlgFellow_Property_Make_BtnState_2", "Load Control Failed pBtn, File GuiInterfaces\\PnlFellowRefining"},
        {"DlgFellow_Property_Make_BtnOpen", "Load Control Failed m_pBtnOpen, File GuiInterfaces\\PnlFellowRefining"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile("HUD/DlgFellow_Property_Make.xml", LayoutWithout("DlgFellow_Property_Make.xml", c.control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgFellow>("DlgFellow.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(c.logged));
    }
}

// The pictures up to the partner's maximum; the open button on the first
// unopened one, gone at the maximum; a maximum above 15 counts as 15.
TEST_F(PnlFellowRefiningTest, FurnacesAreLaidOutUpToTheMaximum)
{
    const struct {
        int32_t stoveMax;
        uint32_t opened;
        int32_t shown;
        bool open;
    } cases[] = {{6, 3, 6, true}, {6, 6, 6, false}, {15, 14, 15, true}, {40, 15, 15, false}, {40, 40, 15, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stoveMax << "/" << c.opened);
        m_Data.m_Partners[900].stoveMax = c.stoveMax;
        m_Partners.m_Details[kPlayer].nStoves = c.opened;
        m_pPanel->FullRefresh();
        int32_t shown = 0;
        for (int32_t i = 0; i < PnlFellowRefining::kFurnaceCount; ++i)
            shown += m_pPanel->GetFurnace(i)->IsVisible() ? 1 : 0;
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(m_pPanel->GetOpenButton()->IsVisible(), c.open);
        if (c.open) {
            EXPECT_EQ(m_pPanel->GetOpenButton()->GetPos().x, m_pPanel->GetFurnace(int32_t(c.opened))->GetPos().x);
        }
    }
}

// Without a tool the hovered furnace suggests its own: a finished one the
// collect cursor 27, whose click collects (3 own, 6 a friend's).
TEST_F(PnlFellowRefiningTest, AFinishedFurnaceIsCollectedByItsCursor)
{
    m_Refine.AddFurnace(kPlayer, 2, CRefineState::kFinished, 0, 0);
    m_pPanel->FullRefresh();
    Hover(2);
    EXPECT_EQ(m_pPanel->GetCursor(), 27);
    Click(2);
    EXPECT_EQ(Operations(), (std::vector<std::vector<uint32_t>>{{kPlayer, 2, 3, 0}}));
    m_pPanel->GetFurnace(2)->RaisePlainEvent(111);
    EXPECT_EQ(m_pPanel->GetCursor(), 1);
    ClearSent();
    Click(2);
    EXPECT_TRUE(Operations().empty());

    m_Partners.AddDetail(kFriend, 900, 9).nStoves = 2;
    m_Refine.AddFurnace(kFriend, 1, CRefineState::kFinished);
    m_pPanel->ShowCharacter(int32_t(kFriend));
    EXPECT_FALSE(m_pPanel->IsOwnPartner());
    EXPECT_TRUE(m_pPanel->GetBackButton()->IsEnable());
    EXPECT_FALSE(m_pPanel->GetOpenButton()->IsEnable());
    Hover(1);
    Click(1);
    EXPECT_EQ(Operations(), (std::vector<std::vector<uint32_t>>{{kFriend, 1, 6, 0}}));
}

TEST_F(PnlFellowRefiningTest, FurnacesSuggestTheirCare)
{
    m_Partners.m_Details[kPlayer].nStoves = 6;
    m_Refine.AddFurnace(kPlayer, 0, 5);
    m_Refine.AddFurnace(kPlayer, 1, 2, 0x6);
    m_Refine.AddFurnace(kPlayer, 2, 3, 0x4);
    m_Refine.AddFurnace(kPlayer, 3, 1, 0);
    m_Refine.AddFurnace(kPlayer, 4, 0);
    m_Refine.AddFurnace(kPlayer, 6, CRefineState::kFinished); // not opened
    m_pPanel->FullRefresh();
    const int32_t expected[] = {PnlFellowRefining::TOOL_CLEAN, PnlFellowRefining::TOOL_CURE2,
                                PnlFellowRefining::TOOL_CURE3, PnlFellowRefining::TOOL_NONE,
                                PnlFellowRefining::TOOL_NONE,  PnlFellowRefining::TOOL_NONE,
                                PnlFellowRefining::TOOL_NONE};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(m_pPanel->GetSuggestedTool(i), expected[i]) << i;
    EXPECT_EQ(m_pPanel->GetPanelSuggestedTool(), PnlFellowRefining::TOOL_CLEAN);
    // The need marks: need 2 on the furnace itself, need 3 below.
    EXPECT_EQ(m_pPanel->GetFurnaceSprite(1), "hud\\Sprite\\CompanionSpr\\C_A_Badness_2.spr");
    EXPECT_FALSE(m_pPanel->GetTopMark(1)->IsVisible());
    EXPECT_TRUE(m_pPanel->GetBottomMark(1)->IsVisible());
    EXPECT_TRUE(m_pPanel->GetFurnaceSprite(6).empty());

    // A chosen tool wins over the suggestion; choosing it again drops it.
    m_pPanel->GetToolButton(PnlFellowRefining::TOOL_CURE1)->Click();
    EXPECT_EQ(m_pPanel->GetCursor(), 29);
    Hover(0);
    EXPECT_EQ(m_pPanel->GetCursor(), 29);
    Click(1);
    EXPECT_EQ(Operations(), (std::vector<std::vector<uint32_t>>{{kPlayer, 1, 4, 0}}));
    m_pPanel->GetToolButton(PnlFellowRefining::TOOL_CURE1)->Click();
    EXPECT_EQ(m_pPanel->GetTool(), PnlFellowRefining::TOOL_NONE);
    EXPECT_EQ(m_pPanel->GetCursor(), 1);
}

// A talisman above grade 3 is not refined, but the grade comes from the
// aptitudes, which the talisman record does not hold (the words the panel
// once read them from do not count): no talisman is refused for its grade,
// whatever those words hold.
TEST_F(PnlFellowRefiningTest, ATalismanIsNotRefusedForAGradeItsRecordDoesNotHold)
{
    m_Data.m_Refines[1] = fellowtest::FellowZeroed<RefineTemplate>();
    PutBagItem(4, 5001, 1, 1500);
    PutBagItem(5, 5002, 1, 1350);
    m_pFellow->Show(true);
    m_pPanel->Show(true);
    for (uint8_t slot : {4, 5}) {
        SCOPED_TRACE(int(slot));
        ClearSent();
        AnswerRichBox(true);
        m_pPanel->DropBagItem(slot, m_pPanel->GetFurnace(0));
        EXPECT_TRUE(OpenKyvBoxes(kScreenWorld).empty());
        EXPECT_EQ(Operations(), (std::vector<std::vector<uint32_t>>{{kPlayer, 0, 1, slot}}));
    }

    // Cancelled, or on a furnace beyond the opened ones: nothing.
    ClearSent();
    AnswerRichBox(false);
    m_pPanel->DropBagItem(5, m_pPanel->GetFurnace(0));
    m_pPanel->DropBagItem(5, m_pPanel->GetFurnace(3));
    EXPECT_TRUE(Operations().empty());
}

// A catalyst goes only into a refining furnace; a material only into a
// free one; anything else is not taken.
TEST_F(PnlFellowRefiningTest, DroppedItemsNeedTheRightPhase)
{
    m_Data.m_Refines[1] = fellowtest::FellowZeroed<RefineTemplate>();
    PutBagItem(1, 6001, 50);
    PutBagItem(2, 6002, 1);
    PutBagItem(3, 6003, 9);
    m_Refine.AddFurnace(kPlayer, 0, CRefineState::kFinished);
    m_Refine.AddFurnace(kPlayer, 1, 2, 0);
    m_pPanel->DropBagItem(1, m_pPanel->GetFurnace(0));
    m_pPanel->DropBagItem(2, m_pPanel->GetFurnace(1));
    m_pPanel->DropBagItem(3, m_pPanel->GetFurnace(1));
    EXPECT_EQ(SystemMessageIds(), (std::vector<uint32_t>{17572, 17572, 17327}));
    EXPECT_TRUE(Operations().empty());
    // No furnace entry: the catalyst is not taken and nothing is said.
    m_pPanel->DropBagItem(1, m_pPanel->GetFurnace(2));
    EXPECT_EQ(SystemMessageIds().size(), 3u);
    m_pPanel->DropBagItem(1, m_pPanel->GetFurnace(1));
    EXPECT_EQ(Operations(), (std::vector<std::vector<uint32_t>>{{kPlayer, 1, 5, 1}}));
}

// The list offers bag materials (type 49 first, then 1, then the rest) or
// catalysts, seven a page.
TEST_F(PnlFellowRefiningTest, TheItemListOffersMaterialsOrCatalysts)
{
    m_Data.m_Refines[1] = fellowtest::FellowZeroed<RefineTemplate>();
    m_Data.m_Refines[49] = fellowtest::FellowZeroed<RefineTemplate>();
    PutBagItem(0, 7001, 1);
    PutBagItem(1, 7002, 49);
    PutBagItem(2, 7003, 50);
    PutBagItem(3, 7004, 2); // no refine record
    PutBagItem(4, 7005, 50);
    m_Data.m_Items[7005].iLifeTime = 3600; // timed: never a catalyst
    for (uint8_t slot = 5; slot < 13; ++slot)
        PutBagItem(slot, 7100 + slot, 1);
    m_pPanel->Show(false);
    m_pPanel->Show(true);
    EXPECT_EQ(m_pPanel->GetListKind(), PnlFellowRefining::LIST_MATERIAL);
    ASSERT_EQ(m_pPanel->GetCandidates().size(), 10u);
    EXPECT_EQ(m_pPanel->GetCandidates()[0], 1);
    EXPECT_TRUE(m_pPanel->GetNextButton()->IsEnable());
    EXPECT_FALSE(m_pPanel->GetPrevButton()->IsEnable());
    EXPECT_EQ(m_pPanel->FindItemSlot(7002), m_pPanel->GetItemSlot(0));
    m_pPanel->GetNextButton()->Click();
    EXPECT_EQ(m_pPanel->GetListPage(), 1);
    EXPECT_NE(m_pPanel->GetItemSlot(2)->GetObject(), nullptr);
    EXPECT_EQ(m_pPanel->GetItemSlot(3)->GetObject(), nullptr);
    EXPECT_FALSE(m_pPanel->GetNextButton()->IsEnable());

    m_pPanel->GetListButton(PnlFellowRefining::LIST_CATALYST)->Click();
    EXPECT_EQ(m_pPanel->GetCandidates(), std::vector<int32_t>{2});
    m_pPanel->GetListButton(PnlFellowRefining::LIST_CATALYST)->Click();
    EXPECT_FALSE(m_pPanel->GetItemSlot(0)->IsVisible());
}

// A guide label of target type 8 points at the listed slot of an item.
TEST_F(PnlFellowRefiningTest, GuideLabelsPointAtTheListedSlotOfAnItem)
{
    m_Data.m_Refines[1] = fellowtest::FellowZeroed<RefineTemplate>();
    PutBagItem(0, 7001, 1);
    PutBagItem(1, 7002, 1);
    m_pFellow->Show(true);
    m_pPanel->Show(false);
    m_pPanel->Show(true);
    CHUDSlot* slot = m_pFellow->FindRefiningItemSlot(7002);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(guidetest::TargetOf(8, "7002"), guidetest::CentreOf(slot));
    EXPECT_EQ(guidetest::TargetOf(8, "7003"), guidetest::NoTarget());
    EXPECT_EQ(guidetest::TargetOf(8, ""), guidetest::NoTarget());
    // The partner window closed: nothing.
    m_pFellow->Show(false);
    EXPECT_EQ(guidetest::TargetOf(8, "7002"), guidetest::NoTarget());
}

TEST_F(PnlFellowRefiningTest, TheEnergyBarCountsTheEquipmentsMagicAttack)
{
    PartnerRecord& record = m_Partners.m_Details[kPlayer];
    record.nEnergy = 40;
    record.nHeadEquip = 8001;
    record.nBackEquip = 8002;
    m_Data.AddItem(8001, 5).fMaxMagicAtk = 12.9f;
    m_Data.AddItem(8002, 5).fMaxMagicAtk = -30.0f;
    m_pPanel->FullRefresh();
    int32_t low = 0, high = 0;
    m_pPanel->GetEnergyBar()->GetProgressRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 112);
    EXPECT_EQ(m_pPanel->GetEnergyBar()->GetProgress(), 40);
}

TEST_F(PnlFellowRefiningTest, TheRequirementTextsListWhatIsSet)
{
    RefineTemplate refine = fellowtest::FellowZeroed<RefineTemplate>();
    refine.nPartnerLevel = 12;
    refine.nItemId1 = 9001;
    refine.nItemCount1 = 2;
    refine.nItemId2 = 9002; // no count: left out
    refine.nRefinePhaseTime1 = 3600;
    refine.nRefinePhaseTime3 = 61;
    refine.nProduceExp = 500;
    m_Data.AddItem(9001, 1);
    const std::string text = BuildRefineText(refine);
    auto count = [&text](const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<Paragraph>"), 6u);
    EXPECT_EQ(count("item9001 x 2"), 1u);
    EXPECT_EQ(count("Partner level 12"), 1u);
    EXPECT_EQ(count("500 experience"), 1u);
    EXPECT_EQ(count("energy"), 0u);

    PartnerOpenSlotTemplate slot = fellowtest::FellowZeroed<PartnerOpenSlotTemplate>();
    slot.nPartnerLevel = 3;
    slot.nItemId3 = 9003; // no template: an empty line
    const std::string open = BuildOpenFurnaceText(slot);
    size_t paragraphs = 0;
    for (size_t at = open.find("<Paragraph>"); at != std::string::npos; at = open.find("<Paragraph>", at + 1))
        ++paragraphs;
    EXPECT_EQ(paragraphs, 4u);
}

} // namespace

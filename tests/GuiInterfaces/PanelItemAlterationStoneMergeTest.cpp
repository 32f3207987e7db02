// The stone making tab: the gem and luck item checks, the counts, fee and
// rate it shows, the bound and locked predictions of the product, the merge
// request (after a box when the product will be bound), and the result shown
// for 1.5 seconds before the tab empties itself.
#include "DlgItemAlterationTestSupport.h"

#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"
#include "KyvTime.h"
#include "PanelItemAlterationStoneMerge.h"
#include "SlotObject.h"
#include "TKyvMessageBox.h"

namespace {

using alterationtest::AlterationTest;
using alterationtest::BagItem;

// The ids serve as keys into m_Tables. What tells the gems apart is the data SetUp gives them:
// kGem alone gets a compose rule, kTimedGem alone a life time.
constexpr uint32_t kGem = 3000;
constexpr uint32_t kBetterGem = 3001;
constexpr uint32_t kTopGem = 3002;
constexpr uint32_t kTimedGem = 3003;
constexpr uint32_t kLuck = 4000;
constexpr uint32_t kWeakLuck = 4001;
constexpr uint32_t kSword = 1000;

// Loads the window with the merge tab shown, over tables holding one compose rule: five kGem make
// one kBetterGem at a rate of 60. The tests fill the bag, place a gem with SetMaterial and read
// the tab back. The tables must be complete before LoadAlteration, and a test that needs another
// price or luck value changes the table before it places the gem.
class StoneMergeTest : public AlterationTest {
protected:
    void SetUp() override
    {
        AlterationTest::SetUp();
        m_Tables.AddItem(kGem, "Gem", 9).iQuality = 3;
        m_Tables.AddItem(kBetterGem, "Better gem", 9).iQuality = 4;
        m_Tables.AddItem(kTopGem, "Top gem", 9).iQuality = 9;
        m_Tables.AddItem(kTimedGem, "Timed gem", 9).iLifeTime = 60;
        ItemTemplate& luck = m_Tables.AddItem(kLuck, "Luck", 56);
        // iReuseA is the gem quality a luck item serves and iReuseB what it adds to the rate. With
        // 3 this one fits kGem, whose quality is 3; the weak one with 2 does not.
        luck.iReuseA = 3;
        luck.iReuseB = 50;
        ItemTemplate& weak = m_Tables.AddItem(kWeakLuck, "Weak luck", 56);
        weak.iReuseA = 2;
        weak.iReuseB = 10;
        m_Tables.AddItem(kSword, "Sword", 1);
        // The rule is keyed by the id of the gem that goes in. kBetterGem has no entry, which is
        // what gets it refused as a material.
        StoneComposeTemplate& rule = m_Tables.m_Composes[kGem] = alterationtest::Zeroed<StoneComposeTemplate>();
        rule.m_nStoneId = kGem;
        rule.m_nStoneCount = 5;
        rule.m_nRate = 60;
        rule.m_nProduceId = kBetterGem;
        m_pDialog = LoadAlteration();
        // A fatal failure here leaves SetUp before the pointer is used, and the test body is then
        // not run.
        ASSERT_NE(m_pDialog, nullptr);
        m_pMerge = m_pDialog->GetPanelStoneMerge();
        m_pDialog->SelectPanel(ITEMALTERATION_PANEL_STONEMERGE, false);
        m_pDialog->Show(true);
        // Drops what opening the window may have sent, so that the tests can count requests from
        // zero.
        ClearSent();
    }
    // Gems of the kind in bag slots from 10 on: the flags of each.
    void Gems(std::initializer_list<uint32_t> flags)
    {
        // Gems left by an earlier round would count towards the five needed, so the range is
        // emptied first.
        for (uint8_t slot = 10; slot < 20; ++slot)
            m_Bag.m_Containers[2][slot] = ItemImage{};
        // The first flag lands in slot 10, the slot the tests place as the material. More than ten
        // flags would run past the range cleared above.
        uint8_t slot = 10;
        for (uint32_t f : flags)
            Put(BagItem(kGem, slot++, f));
    }
    std::u16string Rate(int32_t shown, int32_t base, int32_t bonus) const
    {
        // The expected text is built from the same string table entry the tab uses, so a change of
        // wording does not break the tests.
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLG_ITEMALTERATION_STONEMAKE_RATE").c_str(), shown, base, bonus);
        return text;
    }
    TKyvMessageBox* OpenBox() const
    {
        CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenWorld);
        // Picks the box by its type among the windows of the world screen. With no box open the
        // search gives null and the cast keeps it null, which is how the tests see that nothing
        // was asked.
        return dynamic_cast<TKyvMessageBox*>(screen->FindTopWindowIf(
            [](CHUDWindow* window, void*) { return dynamic_cast<TKyvMessageBox*>(window) != nullptr; }, nullptr,
            true));
    }

    DlgItemAlteration* m_pDialog = nullptr;
    PanelItemAlterationStoneMerge* m_pMerge = nullptr;
};

TEST_F(StoneMergeTest, ChecksOfTheGemAndTheLuckItem)
{
    Put(BagItem(kGem, 10));
    Put(BagItem(kTimedGem, 11));
    Put(BagItem(kBetterGem, 12));
    Put(BagItem(kSword, 13));
    Put(BagItem(kLuck, 14));
    Put(BagItem(kWeakLuck, 15));
    // A luck item before any gem.
    EXPECT_FALSE(m_pMerge->CheckLuckItem(At(14)));
    m_pMerge->SetLuckItem(At(14));
    // Two messages, not the values 2 and 13404: SetLuckItem runs the check itself, so it reports
    // once more after CheckLuckItem and places nothing.
    EXPECT_EQ(m_Tables.m_Messages, std::vector<uint32_t>(2, 13404));
    EXPECT_EQ(m_pMerge->GetLuckSlot()->GetObject(), nullptr);

    // A message of 0 stands for none. The timed gem has no rule either, yet it gets 13411 and not
    // 13414, so the life time is judged before the rule is looked up.
    const struct {
        const char* what;
        uint8_t slot;
        bool accepted;
        uint32_t message;
    } materials[] = {
        {"a gem with a rule", 10, true, 0},
        {"a timed gem", 11, false, 13411},
        {"a gem without a rule", 12, false, 13414},
        {"not a gem", 13, false, 13411},
    };
    for (const auto& c : materials) {
        SCOPED_TRACE(c.what);
        m_Tables.m_Messages.clear();
        EXPECT_EQ(m_pMerge->CheckMaterial(At(c.slot)), c.accepted);
        EXPECT_EQ(m_Tables.m_Messages, c.message ? std::vector<uint32_t>{c.message} : std::vector<uint32_t>{});
    }
    // The gem goes in first because a luck item is measured against the quality of the placed gem,
    // here 3.
    m_pMerge->SetMaterial(At(10));
    EXPECT_EQ(m_pMerge->GetMaterialIndex(), 10);
    const struct {
        const char* what;
        uint8_t slot;
        bool accepted;
    } lucks[] = {{"serves quality 3", 14, true}, {"serves only 2", 15, false}, {"not a luck item", 13, false}};
    for (const auto& c : lucks) {
        SCOPED_TRACE(c.what);
        m_Tables.m_Messages.clear();
        EXPECT_EQ(m_pMerge->CheckLuckItem(At(c.slot)), c.accepted);
        EXPECT_EQ(m_Tables.m_Messages, c.accepted ? std::vector<uint32_t>{} : std::vector<uint32_t>{13410});
    }
}

TEST_F(StoneMergeTest, CountsFeeAndRate)
{
    // Empty: zeros everywhere and no merge.
    EXPECT_EQ(m_pMerge->GetNeedLabel()->GetCaption(), u"0");
    EXPECT_EQ(m_pMerge->GetHaveLabel()->GetCaption(), u"0");
    EXPECT_EQ(m_pMerge->GetRateLabel()->GetCaption(), Rate(0, 0, 0));
    EXPECT_FALSE(m_pMerge->GetMakeButton()->IsEnable());

    Put(BagItem(kLuck, 5));
    Put(BagItem(kWeakLuck, 6));
    // Raised from 2 so that the weak luck item passes the quality check; refused, it would leave
    // the rate at 60 in the third row.
    m_Tables.m_Items[kWeakLuck].iReuseA = 3;
    // The shown rate is base plus bonus, cut at 100, while the bonus itself is shown uncut: 60 +
    // 50 gives 100 with a bonus of 50, 60 + 10 gives 70. Style 1214 marks the label that falls
    // short, 10009 one that is met, and either shortage alone keeps the button off. No row sets
    // the silver, so the last one relies on the fixture starting with less than 100.
    const struct {
        const char* what;
        size_t gems;
        uint32_t price;
        int32_t luckSlot; // -1 none
        std::u16string have;
        int32_t haveStyle;
        int32_t payStyle;
        std::u16string rate;
        bool ready;
    } cases[] = {
        {"enough, no luck", 5, 0, -1, u"5", 10009, 10009, Rate(60, 60, 0), true},
        {"luck of 50 caps at 100", 5, 0, 5, u"5", 10009, 10009, Rate(100, 60, 50), true},
        {"luck of 10", 5, 0, 6, u"5", 10009, 10009, Rate(70, 60, 10), true},
        {"too few gems", 3, 0, -1, u"3", 1214, 10009, Rate(60, 60, 0), false},
        {"silver below the price", 5, 100, -1, u"5", 10009, 1214, Rate(60, 60, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> flags(c.gems, 0);
        // Three gems fill slots 10 to 12 and blank the rest, so no row inherits gems from the one
        // before.
        for (uint8_t slot = 10; slot < 20; ++slot)
            m_Bag.m_Containers[2][slot] = slot - 10 < int(c.gems) ? BagItem(kGem, slot) : ItemImage{};
        // Must be in the rule before SetMaterial, which reads it for the fee and the button.
        m_Tables.m_Composes[kGem].m_nPrice = c.price;
        // Placing the gem again also drops the luck item of the row before: the fourth row expects
        // a bonus of 0 right after one with 10.
        m_pMerge->SetMaterial(At(10));
        if (c.luckSlot >= 0)
            m_pMerge->SetLuckItem(At(uint8_t(c.luckSlot)));
        EXPECT_EQ(m_pMerge->GetNeedLabel()->GetCaption(), u"5");
        EXPECT_EQ(m_pMerge->GetHaveLabel()->GetCaption(), c.have);
        EXPECT_EQ(m_pMerge->GetHaveStyle(), c.haveStyle);
        EXPECT_EQ(m_pMerge->GetPayStyle(), c.payStyle);
        EXPECT_EQ(m_pMerge->GetRateLabel()->GetCaption(), c.rate);
        EXPECT_EQ(m_pMerge->GetMakeButton()->IsEnable(), c.ready);
        auto* material = dynamic_cast<CItemSlotObject*>(m_pMerge->GetMaterialSlot()->GetObject());
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->GetCountString(), c.have);
    }
}

TEST_F(StoneMergeTest, TheProductIsBoundOrLockedWhenFlaggedGemsWillBeUsed)
{
    Put(BagItem(kLuck, 5, 0x2));
    Put(BagItem(kLuck, 6, 0x8));
    // The merge takes five gems. The placed one goes in any case, then plain ones before flagged
    // ones. With three plain and two bound, both bound gems are needed; with five plain and one
    // bound the bound one stays behind. A bound gem in the placed slot marks the product even
    // though five plain ones follow. The luck item's flag counts as well.
    const struct {
        const char* what;
        std::vector<uint32_t> gems; // the placed gem first
        int32_t luckSlot;
        bool bound;
        bool locked;
    } cases[] = {
        {"all plain", {0, 0, 0, 0, 0}, -1, false, false},
        {"three plain, two bound", {0, 0, 0, 0x2, 0x2}, -1, true, false},
        {"the placed gem bound", {0x2, 0, 0, 0, 0, 0}, -1, true, false},
        {"six plain, one bound: plain ones suffice", {0, 0, 0, 0, 0, 0x2}, -1, false, false},
        {"three plain, two locked", {0, 0, 0, 0x8, 0x8}, -1, false, true},
        {"bound luck item", {0, 0, 0, 0, 0}, 5, true, false},
        {"locked luck item", {0, 0, 0, 0, 0}, 6, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint8_t slot = 10; slot < 20; ++slot)
            m_Bag.m_Containers[2][slot] =
                slot - 10 < int(c.gems.size()) ? BagItem(kGem, slot, c.gems[slot - 10]) : ItemImage{};
        m_pMerge->SetMaterial(At(10));
        if (c.luckSlot >= 0)
            m_pMerge->SetLuckItem(At(uint8_t(c.luckSlot)));
        EXPECT_EQ(m_pMerge->PredictBound(), c.bound);
        EXPECT_EQ(m_pMerge->PredictLocked(), c.locked);
        auto* product = dynamic_cast<CItemSlotObject*>(m_pMerge->GetProduceSlot()->GetObject());
        ASSERT_NE(product, nullptr);
        // The marks on the product's picture have to agree with the two predictions, since they
        // are what the player sees before merging.
        EXPECT_EQ(product->IsBindMarkShown(), c.bound);
        EXPECT_EQ(product->IsSecondMarkShown(), c.locked);
    }
}

TEST_F(StoneMergeTest, MergingAsksFirstWhenTheProductWillBeBound)
{
    // Plain: sent at once, no luck item is 140.
    Gems({0, 0, 0, 0, 0});
    m_pMerge->SetMaterial(At(10));
    m_pMerge->GetMakeButton()->Click();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, 690, 10, 140}));
    // Sending turns the button off. The later rounds place the gem again before they click.
    EXPECT_FALSE(m_pMerge->GetMakeButton()->IsEnable());
    EXPECT_EQ(OpenBox(), nullptr);

    // Bound gems will go: a box first, and only OK sends.
    ClearSent();
    Gems({0, 0, 0, 0x2, 0x2});
    Put(BagItem(kLuck, 5));
    m_pMerge->SetMaterial(At(10));
    m_pMerge->SetLuckItem(At(5));
    m_pMerge->GetMakeButton()->Click();
    EXPECT_TRUE(Requests().empty());
    TKyvMessageBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLabel()->GetCaption(), GetHUDString("IDS_DLG_ITEMALTERATION_STONEMAKE_BIND"));
    // Cancel leaves the gem and the luck item in place, so the next click can ask again without
    // any new setup.
    box->PressButton(kKyvBoxCancel);
    EXPECT_TRUE(Requests().empty());
    m_pMerge->GetMakeButton()->Click();
    ASSERT_NE(OpenBox(), nullptr);
    OpenBox()->PressButton(kKyvBoxOK);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, 690, 10, 5}));

    // The gem changed while the box was up: nothing goes.
    ClearSent();
    // The bag still holds three plain and two bound gems, so this click asks as well.
    m_pMerge->SetMaterial(At(10));
    m_pMerge->GetMakeButton()->Click();
    ASSERT_NE(OpenBox(), nullptr);
    // Same template, same flags, same slot: just the last argument differs. Matching slot and kind
    // are therefore not enough for OK to send.
    Put(BagItem(kGem, 10, 0, 1, "another"));
    OpenBox()->PressButton(kKyvBoxOK);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(StoneMergeTest, TheResultEmptiesTheTabAfterOneAndAHalfSeconds)
{
    const struct {
        uint32_t event;
        const char* sprite;
    } cases[] = {{INLMSG_STONEMERGE_SUCCESS, "hud\\Sprite\\StoneMergeSuccess.spr"},
                 {INLMSG_STONEMERGE_FAILED, "hud\\Sprite\\StoneMergeFailed.spr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sprite);
        Gems({0, 0, 0, 0, 0});
        m_pMerge->SetMaterial(At(10));
        EXPECT_TRUE(Locked(10));
        Notify(c.event);
        EXPECT_TRUE(CTimerList::GetInstance()->Contains(m_pMerge->GetResultTimer()));
        EXPECT_EQ(m_pMerge->GetResultTimer()->GetInterval(), 1500u);
        // At exactly 1500 the timer has not run out yet; it takes one more tick of the clock,
        // 1501, to empty the tab. Update has to be called by hand after the clock moves.
        m_pBed->AdvanceClock(1500);
        CTimerList::GetInstance()->Update();
        EXPECT_EQ(m_pMerge->GetMaterialIndex(), 10);
        m_pBed->AdvanceClock(1);
        CTimerList::GetInstance()->Update();
        EXPECT_EQ(m_pMerge->GetMaterialIndex(), PanelItemAlterationStoneMerge::kNoSlot);
        EXPECT_EQ(m_pMerge->GetMaterialSlot()->GetObject(), nullptr);
        EXPECT_EQ(m_pMerge->GetNeedLabel()->GetCaption(), u"0");
        EXPECT_FALSE(m_pMerge->GetMakeButton()->IsEnable());
        // The bag slot went free again.
        EXPECT_FALSE(Locked(10));
    }
}

} // namespace
